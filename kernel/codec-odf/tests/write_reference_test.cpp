// What the body writers write, as other programs read it: odfpy loads every
// package and its grammar tables accept every element and attribute,
// xmllint finds every part well-formed, every name refers to something, and
// the words are the model's. The set: our small documents, the DOCX writer's
// model fixtures, and every committed DOCX, ODT and OTT as our readers read
// them. Deleted words never come out as live text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "reference_support.h"
#include "testing/reference.h"
#include "write_fixture_set.h"
#include "write_package_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// The words of a story in reading order, a text box's at its place in the line.
void story_words(const std::vector<Block>& blocks, std::string& all) {
    for (const Block& b : blocks) {
        if (const Table* t = b.table()) {
            for (const auto& row : t->rows) {
                for (const auto& cell : row.cells) story_words(cell.blocks, all);
            }
            continue;
        }
        // Deleted text lives in the change regions; a page field shows "1"
        // until a layout fills it in.
        int deleted = 0;
        bool custom_mark = false;
        for (const Inline& in : b.paragraph()->inlines) {
            if (const auto* r = in.as<Inline::RevisionStart>()) {
                deleted += r->revision.kind == RevisionKind::Delete || r->revision.kind == RevisionKind::MoveFrom;
            }
            if (const auto* r = in.as<Inline::RevisionEnd>()) {
                deleted -= deleted > 0 && (r->kind == RevisionKind::Delete || r->kind == RevisionKind::MoveFrom);
            }
            if (deleted > 0) continue;
            // A note's own mark is its citation, which odfpy's words leave out.
            if (custom_mark) {
                custom_mark = false;
                if (in.as<Inline::Text>()) continue;
            }
            if (const auto* ref = in.as<Inline::NoteRef>()) custom_mark = ref->custom_mark;
            if (in.as<Inline::Field>()) all += "1";
            // Control characters XML cannot hold are not written.
            if (const auto* t = in.as<Inline::Text>()) {
                for (char c : t->text)
                    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') all += c;
            }
            if (in.as<Inline::Tab>() || in.as<Inline::Break>()) all += ' ';
            if (const auto* s = in.as<Inline::Shape>()) {
                all += ' ';
                story_words(s->shape->blocks, all);
            }
        }
        all += ' ';
    }
}

std::string model_words(const Document& doc) {
    std::string all;
    for (const auto& s : doc.sections) story_words(s.blocks, all);
    // odfpy's words split at every Unicode space, as Python's split does.
    for (std::string_view space :
         {"\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
          "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"}) {
        for (std::size_t at; (at = all.find(space)) != std::string::npos;) all.replace(at, space.size(), " ");
    }
    std::istringstream in(all);
    std::string out, w;
    while (in >> w) out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST(WriteReferenceTest, OdfpyAndXmllintAcceptWhatWeWrite) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.grammar") && reference::python_has("lxml") &&
                                   reference::run("xmllint --version").status == 0,
                               "python3-odf, python3-lxml, libxml2-utils");
    reference::TempDir dir("write-check");
    codec_odf::write::MediaPaths media;
    std::map<std::string, Document> set = write_fixtures::whole_set(media);
    auto from = [&](std::string_view prefix) {
        return std::ranges::count_if(set, [&](const auto& e) { return e.first.starts_with(prefix); });
    };
    EXPECT_GT(from("docx-"), 3) << "no DOCX fixture read";
    EXPECT_GT(from("odt-"), 10) << "no ODT fixture read";
    for (const auto& [name, doc] : set) {
        auto parts = write_package::write(doc);
        std::ofstream(dir.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(parts.package.data()),
                   static_cast<std::streamsize>(parts.package.size()));
    }
    auto r =
        reference::run("/usr/bin/python3 " + reference::data_script("odf_write_check.py") + " " + dir.path().string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> found;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto a = line.find('\t'), b = line.find('\t', a + 1);
        found[line.substr(0, a)][line.substr(a + 1, b - a - 1)].push_back(line.substr(b + 1));
    }
    for (const auto& [name, doc] : set) {
        for (const std::string& e : found[name]["error"]) ADD_FAILURE() << name << ": " << e;
        ASSERT_EQ(found[name]["words"].size(), 1u) << name;
        if (name != "changes.odt") EXPECT_EQ(found[name]["words"][0], model_words(doc)) << name;
    }
    // No deleted word is live, every one is kept in a region, and live words stay live.
    const std::string live = " " + found["changes.odt"]["words"][0] + " ";
    const std::string deleted = " " + found["changes.odt"]["deleted"][0] + " ";
    for (std::string w : {"gone1", "gone2", "gone3", "gone4", "gone5"}) {
        EXPECT_FALSE(has(live, " " + w + " ")) << w;
        EXPECT_TRUE(has(deleted, " " + w + " ")) << w;
    }
    EXPECT_EQ(live, " keep live1 live2 live3 added more ");
}

}  // namespace TAVRINEL_FILE_LOCAL
