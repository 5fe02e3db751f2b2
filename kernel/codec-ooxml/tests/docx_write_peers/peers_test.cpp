// What other programs read of the packages we write. pandoc (tracked changes
// kept) and mammoth give the paragraph texts, hyperlink targets, table texts
// and tracked insertions and deletions of the model; LibreOffice converts the
// whole fixture set to PDF in one call, and pdftotext shows the text of each
// paragraph in order. Differences the writer is meant to have:
// | model                        | peers see               |
// | page and page-count fields   | nothing (pandoc, mammoth); the page number (LibreOffice) |
// | a link to a bookmark         | "#" and the name        |
// | deleted text                 | not in mammoth's text   |
#include "codec-ooxml/docx_write/package.h"
#include "fixture_set.h"
#include "libreoffice.h"
#include "reference_view.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace docx_write_test;
namespace fs = std::filesystem;
using offcrypto_test::quote;

std::string squeeze(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

const fs::path& fixture_folder() {
    static const fs::path dir = [] {
        const fs::path d = offcrypto_test::scratch() / "docx-write-peers";
        fs::create_directories(d);
        for (const auto& [name, doc] : fixture_set()) {
            auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
            if (bytes) offcrypto_test::write_file(d / name, *bytes);
        }
        return d;
    }();
    return dir;
}

std::map<std::string, std::vector<std::string>> read_views(const fs::path& report) {
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(report);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.starts_with("file "))
            current = line.substr(5), out[current];
        else
            out[current].push_back(line);
    }
    return out;
}

// The lines a peer gives for a model, by the rules at the top.
struct Expected {
    std::vector<std::string> paragraphs, cells, links, insertions, deletions, visible;
};

void paragraph_texts(const Paragraph& p, std::string& all, std::string& visible, std::vector<std::string>& links,
                     std::vector<std::string>& ins, std::vector<std::string>& del) {
    std::vector<std::pair<RevisionKind, std::string>> open;
    std::string current;
    for (const Inline& i : p.inlines) {
        if (const auto* t = i.as<Inline::Text>()) {
            const std::string text = clean(t->text);
            all += text;
            const bool deleted = !open.empty() && open.back().first == RevisionKind::Delete;
            if (!deleted) visible += text;
            if (!open.empty()) current += text;
        } else if (i.as<Inline::Tab>() || i.as<Inline::Break>()) {
            all += ' ', visible += ' ';
        } else if (i.as<Inline::Field>()) {
            // pandoc and mammoth read nothing of a w:fldSimple; LibreOffice
            // shows the page number, which the run text "1" does not decide.
        } else if (const auto* l = i.as<Inline::LinkStart>()) {
            links.push_back((l->target.kind == LinkTarget::Kind::Bookmark ? "#" : "") + l->target.text);
        } else if (const auto* rs = i.as<Inline::RevisionStart>()) {
            open.emplace_back(rs->revision.kind, rs->revision.id);
        } else if (const auto* re = i.as<Inline::RevisionEnd>()) {
            if (!open.empty() && open.back() == std::make_pair(re->kind, re->id)) {
                (open.back().first == RevisionKind::Delete ? del : ins).push_back(squeeze(current));
                current.clear();
                open.pop_back();
            }
        }
    }
}

Expected expected(const Document& doc) {
    Expected e;
    std::function<void(const std::vector<Block>&, bool)> walk = [&](const std::vector<Block>& blocks, bool cell) {
        for (const Block& b : blocks) {
            if (const auto* p = b.paragraph()) {
                std::string all, visible;
                paragraph_texts(*p, all, visible, e.links, e.insertions, e.deletions);
                if (!squeeze(all).empty()) (cell ? e.cells : e.paragraphs).push_back(squeeze(all));
                if (!squeeze(visible).empty() && !cell) e.visible.push_back(squeeze(visible));
            } else if (const auto* t = b.table()) {
                for (const TableRow& r : t->rows)
                    for (const TableCell& c : r.cells) walk(c.blocks, true);
            }
        }
    };
    for (const Section& s : doc.sections) walk(s.blocks, false);
    return e;
}

std::vector<std::string> with_prefix(const std::vector<std::string>& lines, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.starts_with(prefix)) out.push_back(l.substr(prefix.size()));
    return out;
}

// The body's text runs as LibreOffice shows them, each with whether it stays
// in the reading order: hidden runs and field results (which it computes
// afresh: a date field shows today) are left out; it shows tracked deletions;
// all caps shows in capitals; a framed paragraph, and the text beside
// floating objects, is placed where the layout puts it, not in order.
std::vector<std::pair<std::string, bool>> shown_runs(const Document& doc) {
    std::vector<std::pair<std::string, bool>> out;
    for (const Section& s : doc.sections)
        for (const Block& b : s.blocks) {
            const auto* p = b.paragraph();
            if (!p) continue;
            bool result = false;
            bool floating = p->props.frame.has_value();
            for (const Inline& i : p->inlines) {
                if (const auto* pic = i.as<Inline::Picture>(); pic && pic->anchor) floating = true;
                if (const auto* sh = i.as<Inline::Shape>(); sh && sh->shape->anchor) floating = true;
            }
            for (const Inline& i : p->inlines) {
                if (i.as<Inline::FieldSeparator>()) result = true;
                if (i.as<Inline::FieldEnd>()) result = false;
                const auto* t = i.as<Inline::Text>();
                if (!t || result || t->props.hidden.value_or(false)) continue;
                std::string piece = squeeze(clean(t->text));
                if (t->props.caps.value_or(false))
                    for (char& c : piece) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (!piece.empty()) out.emplace_back(piece, !floating);
            }
        }
    return out;
}

TEST(WritePeers, PandocAndMammothReadTheModelsTextsLinksTablesAndChanges) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("command -v pandoc >/dev/null") &&
                                   offcrypto_test::run("command -v node >/dev/null") &&
                                   fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules/mammoth"),
                               "pandoc, node and mammoth@1.13.0");
    const fs::path report = fixture_folder() / "peers.txt";
    const std::string script = std::string(TAVRINEL_TEST_DATA) + "/docx_write/peer_views.py";
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote(script) + " " + quote(fixture_folder().string()) + " " +
                                    quote((fs::path(TAVRINEL_DEPS_DIR) / "node_modules").string()) + " > " +
                                    quote(report.string())));
    const auto views = read_views(report);
    for (const auto& [name, doc] : fixture_set()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(views.contains(name));
        const auto& v = views.at(name);
        const Expected e = expected(doc);
        EXPECT_EQ(with_prefix(v, "pandoc p "), e.paragraphs);
        EXPECT_EQ(with_prefix(v, "pandoc cell "), e.cells);
        EXPECT_EQ(with_prefix(v, "pandoc link "), e.links);
        EXPECT_EQ(with_prefix(v, "pandoc ins "), e.insertions);
        EXPECT_EQ(with_prefix(v, "pandoc del "), e.deletions);
        std::vector<std::string> mammoth_paragraphs = e.visible;
        for (const auto& c : e.cells) mammoth_paragraphs.push_back(c);
        std::vector<std::string> theirs = with_prefix(v, "mammoth p ");
        std::sort(mammoth_paragraphs.begin(), mammoth_paragraphs.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(theirs, mammoth_paragraphs);
        EXPECT_EQ(with_prefix(v, "mammoth link "), e.links);
    }
}

// One conversion for the whole set, in a profile copied from a template made
// once for this run.
TEST(WritePeers, LibreOfficeConvertsEveryFixtureAndShowsItsParagraphsInOrder) {
    TAVRINEL_REQUIRE_REFERENCE(
        offcrypto_test::run("command -v soffice >/dev/null") && offcrypto_test::run("command -v pdftotext >/dev/null"),
        "libreoffice-writer-nogui and poppler-utils");
    const fs::path root = offcrypto_test::scratch() / "libreoffice";
    const fs::path pdf = root / "pdf";
    fs::create_directories(pdf);
    std::vector<fs::path> files;
    for (const auto& [name, _] : fixture_set()) files.push_back(fixture_folder() / name);
    ASSERT_TRUE(libreoffice::convert(files, "pdf", pdf));
    for (const auto& [name, doc] : fixture_set()) {
        SCOPED_TRACE(name);
        const fs::path out = pdf / (fs::path(name).stem().string() + ".pdf");
        ASSERT_TRUE(fs::exists(out));
        ASSERT_TRUE(offcrypto_test::run("pdftotext " + quote(out.string()) + " " + quote(out.string() + ".txt")));
        const auto bytes = offcrypto_test::read_file(out.string() + ".txt");
        const std::string text = squeeze(std::string(bytes.begin(), bytes.end()));
        size_t at = 0;
        for (const auto& [piece, in_flow] : shown_runs(doc)) {
            const size_t found = text.find(piece, in_flow ? at : 0);
            EXPECT_NE(found, std::string::npos) << "after byte " << at << ": " << piece;
            if (found != std::string::npos && in_flow) at = found + piece.size();
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
