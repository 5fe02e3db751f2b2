// What the body writers write, as LibreOffice lays it out and converts it:
// the PDF's text holds every paragraph in order with the labels our
// numberer gives, and the DOCX made of it reads in python-docx and pandoc
// with the model's formatting, tables, page sizes, headers, notes, links,
// comments and changes. The set is the one odfpy checks (our small
// documents, the DOCX writer's model fixtures, every committed DOCX, ODT and
// OTT as our readers read them); one soffice call per target for all of it.
//
// Differences the writers make on purpose, so left out of the comparison:
// - field instruction texts are not written: a page-number field shows
//   LibreOffice's own number, and field results are not compared;
// - foreign content other than object previews is left out (it has no text
//   in the model to compare);
// - note citations are numbered afresh across the export, so citation marks
//   are not compared, only the notes' texts in order.
// What LibreOffice itself does, so also left out: bullet labels are glyphs
// of a symbol font, so only labels with a letter or digit are looked for;
// text in frames and shapes is placed where the frame is, so it is looked
// for anywhere; deleted text shows struck through, so it is not looked for
// (the odfpy check keeps it out of the live text); the text of a row of
// exact height, or of a table wider than its cell (our reader gives a table
// without absolute widths 6.5 in, and warns), may be cut off, so it is not
// looked for either; a relative link is relative to the package in ODF, so
// LibreOffice resolves it against the file's folder; fields' results are
// LibreOffice's own, so the run formatting of their paragraphs is not
// compared; punctuation and symbols may be drawn apart from their words in a
// fallback face, and right-to-left words in the order they are drawn, so
// words are matched without them and right-to-left ones anywhere in their
// paragraph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include "reference_support.h"
#include "tavrinel-base/ascii.h"
#include "testing/reference.h"
#include "write_fixture_set.h"
#include "write_package_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

struct Converted {
    std::map<std::string, std::string> pdf_text;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> docx;  // file, kind, lines
};

class LibreOfficeWriteTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new reference::TempDir("lo-write");
        codec_odf::write::MediaPaths media;
        docs_ = new std::map<std::string, Document>;
        for (auto& [file, doc] : write_fixtures::whole_set(media)) (*docs_)[file.substr(0, file.size() - 4)] = doc;
        // A page size of its own for the DOCX check to find.
        auto& lists = (*docs_)["lists"];
        lists.sections[0].props.page_width = Length{12700 * 420};
        lists.sections[0].props.page_height = Length{12700 * 595};
        std::filesystem::create_directories(dir_->path() / "odt");
        for (const auto& [name, doc] : *docs_) {
            auto parts = write_package::write(doc);
            std::ofstream(dir_->path() / "odt" / (name + ".odt"), std::ios::binary)
                .write(reinterpret_cast<const char*>(parts.package.data()),
                       static_cast<std::streamsize>(parts.package.size()));
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete docs_;
    }

    static bool have_tools() {
        return reference::run("soffice --version").status == 0 && reference::run("pdftotext -v").status == 0 &&
               reference::python_has("docx") && reference::run("pandoc --version").status == 0;
    }

    // One soffice start converts the whole set; the profile is made once.
    static void convert(const std::string& target) {
        const auto& d = dir_->path();
        std::string files;
        for (const auto& [name, doc] : *docs_) files += " '" + (d / "odt" / (name + ".odt")).string() + "'";
        reference::run("soffice -env:UserInstallation=file://" + (d / "profile").string() +
                       " --headless --norestore --convert-to " + target + " --outdir '" + (d / target).string() + "'" +
                       files);
    }

    // The DOCX the set converts to, as the check script reads it: per file,
    // per kind, its lines; converted and read once for the tests that ask.
    using DocxLines = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
    static DocxLines& docx_read() {
        static DocxLines got;
        if (!got.empty()) return got;
        convert("docx");
        auto r = reference::run("/usr/bin/python3 " + reference::data_script("odf_write_docx_check.py") + " '" +
                                (dir_->path() / "docx").string() + "'");
        EXPECT_EQ(r.status, 0) << r.out;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            auto a = line.find('\t'), b = line.find('\t', a + 1);
            got[line.substr(0, a)][line.substr(a + 1, b - a - 1)].push_back(
                b == std::string::npos ? "" : line.substr(b + 1));
        }
        return got;
    }

    static reference::TempDir* dir_;
    static std::map<std::string, Document>* docs_;
};

reference::TempDir* LibreOfficeWriteTest::dir_ = nullptr;
std::map<std::string, Document>* LibreOfficeWriteTest::docs_ = nullptr;

std::string squeeze(const std::string& text) {
    std::istringstream in(text);
    std::string out, w;
    while (in >> w) out += (out.empty() ? "" : " ") + w;
    return out;
}

// Words as a page's text gives them back: capitals set by formatting show
// as capitals, and punctuation and symbols may be drawn apart from their
// words in a fallback face, so they stand as spaces.
std::string page_words(const std::string& s) {
    std::string out;
    for (std::size_t k = 0; k < s.size();) {
        const auto c = static_cast<unsigned char>(s[k]);
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        n = std::min(n, s.size() - k);
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t j = 1; j < n; ++j) cp = (cp << 6) | (static_cast<unsigned char>(s[k + j]) & 0x3F);
        const bool symbol = (n == 1 && std::ispunct(c)) || (cp >= 0x80 && cp <= 0xBF) || (cp >= 0x2000 && cp <= 0x2BFF);
        out += symbol ? std::string(" ") : tavrinel_base::ascii::to_lower(s.substr(k, n));
        k += n;
    }
    return squeeze(out);
}

// What a reader of the page sees of a paragraph: the text outside deletions
// and fields, hidden text left out, tabs and breaks as spaces.
std::string shown_text(const Document& doc, const Paragraph& p) {
    std::string out;
    int deleted = 0, fields = 0;
    for (const Inline& in : p.inlines) {
        if (const auto* r = in.as<Inline::RevisionStart>()) {
            deleted += r->revision.kind == RevisionKind::Delete || r->revision.kind == RevisionKind::MoveFrom;
        } else if (const auto* r = in.as<Inline::RevisionEnd>()) {
            deleted -= deleted > 0 && (r->kind == RevisionKind::Delete || r->kind == RevisionKind::MoveFrom);
        } else if (in.as<Inline::FieldStart>()) {
            ++fields;
        } else if (in.as<Inline::FieldEnd>()) {
            fields -= fields > 0;
        } else if (const auto* t = in.as<Inline::Text>(); t && deleted == 0 && fields == 0) {
            // Control characters XML cannot carry are not written.
            if (!doc.styles.resolve_char(p.style, t->props).hidden)
                for (char c : t->text)
                    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
        } else if (in.as<Inline::Tab>() || in.as<Inline::Break>() || in.as<Inline::NoteRef>()) {
            out += ' ';
        }
        // A run raised or lowered apart from its neighbour, or a citation
        // between, may part a word on the page.
        if (in.as<Inline::Text>()) out += ' ';
    }
    return squeeze(out);
}

// Every body paragraph in reading order, as `Document::paragraphs`, each
// with whether the page may cut it off: it stands in a row of exact height,
// or in a table wider than the cell that holds it.
std::vector<std::pair<const Paragraph*, bool>> shown_paragraphs(const Document& doc) {
    std::vector<std::pair<const Paragraph*, bool>> out;
    std::function<void(const std::vector<Block>&, bool, std::int64_t)> walk = [&](const std::vector<Block>& blocks,
                                                                                  bool clipped, std::int64_t room) {
        for (const Block& b : blocks) {
            if (const auto* p = b.paragraph()) {
                out.emplace_back(p, clipped);
                continue;
            }
            const Table& t = *b.table();
            std::int64_t width = 0;
            for (Length g : t.grid) width += g.emu;
            const bool wide = clipped || width > room;
            for (const auto& row : t.rows) {
                std::size_t column = row.grid_before;
                for (const auto& cell : row.cells) {
                    std::int64_t cell_width = 0;
                    for (std::size_t k = column; k < column + std::max<std::uint16_t>(cell.span, 1); ++k)
                        if (k < t.grid.size()) cell_width += t.grid[k].emu;
                    column += std::max<std::uint16_t>(cell.span, 1);
                    walk(cell.blocks, wide || (row.height && row.height->exact), t.grid.empty() ? room : cell_width);
                }
            }
        }
    };
    for (const Section& s : doc.sections) walk(s.blocks, false, std::numeric_limits<std::int64_t>::max());
    return out;
}

bool has_letter_or_digit(const std::string& s) {
    return std::ranges::any_of(s, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

TEST_F(LibreOfficeWriteTest, PdfShowsEveryParagraphInOrderWithItsLabel) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-writer-nogui, poppler-utils, python3-docx, pandoc");
    convert("pdf");
    for (const auto& [name, doc] : *docs_) {
        auto pdf = dir_->path() / "pdf" / (name + ".pdf");
        ASSERT_TRUE(std::filesystem::exists(pdf)) << name;
        // In the order the page draws it: a table's cells one after another.
        const std::string text = page_words(reference::run("pdftotext -raw '" + pdf.string() + "' -").out);
        // Each word after the one before it (a header or a note may come
        // between, and a line may end inside a word's run), the label
        // before the paragraph's first word.
        std::size_t at = 0;
        tavrinel_text_model::numbering::Numberer numberer;
        for (const auto& [p, clipped] : shown_paragraphs(doc)) {
            // What the page cuts off is not looked for.
            if (clipped) continue;
            std::vector<std::string> expected;
            if (p->props.numbering) {
                auto n = numberer.next(doc.numbering, p->props.numbering->num_id, p->props.numbering->level);
                if (n && has_letter_or_digit(n->label)) expected.push_back(page_words(squeeze(n->label)));
            }
            std::istringstream words(page_words(shown_text(doc, *p)));
            for (std::string w; words >> w;) expected.push_back(w);
            std::size_t from = p->props.frame ? 0 : at;
            const std::size_t start = from;
            for (const std::string& w : expected) {
                // Right-to-left words come in the order they are drawn.
                const bool rtl = std::ranges::any_of(w, [](char c) {
                    auto u = static_cast<unsigned char>(c);
                    return u >= 0xD6 && u <= 0xDD;
                });
                std::size_t found = text.find(w, rtl ? start : from);
                if (found == std::string::npos) {
                    ADD_FAILURE() << name << ": \"" << w << "\" of \"" << shown_text(doc, *p) << "\" not after " << from
                                  << " in\n"
                                  << text.substr(from > 200 ? from - 200 : 0, 600);
                    break;
                }
                from = std::max(from, found + w.size());
            }
            if (!p->props.frame) at = from;
        }
    }
    std::string changes =
        squeeze(reference::run("pdftotext '" + (dir_->path() / "pdf" / "changes.pdf").string() + "' -").out);
    for (std::string live : {"keep", "live1", "live2", "live3", "added", "more"})
        EXPECT_NE(changes.find(live), std::string::npos);
}

// The model's side of what the DOCX check prints: the same kinds of line.
struct DocxView {
    const Document& doc;
    std::map<std::string, std::vector<std::string>> lines;

    // A deletion open at a paragraph's end goes on into the next one.
    int deleted = 0;

    // Outside deletions and fields, as `shown_text`; with `flags` each
    // character but a space carries "B" and "I" as the cascade makes it.
    // One text per paragraph the writer makes: a page or column break
    // inside ends one. `fields` tells whether one holds a field, whose
    // result LibreOffice may compute afresh.
    std::vector<std::string> marked(const Paragraph& p, bool flags, std::vector<bool>* fields_in = nullptr) {
        std::vector<std::string> out(1);
        std::vector<bool> has_field(1, false);
        int fields = 0;
        for (const Inline& in : p.inlines) {
            if (const auto* r = in.as<Inline::RevisionStart>()) {
                deleted += r->revision.kind == RevisionKind::Delete || r->revision.kind == RevisionKind::MoveFrom;
            } else if (const auto* r = in.as<Inline::RevisionEnd>()) {
                deleted -= deleted > 0 && (r->kind == RevisionKind::Delete || r->kind == RevisionKind::MoveFrom);
            } else if (in.as<Inline::FieldStart>() || in.as<Inline::Field>()) {
                fields += in.as<Inline::FieldStart>() != nullptr;
                has_field.back() = true;
            } else if (in.as<Inline::FieldEnd>()) {
                fields -= fields > 0;
            } else if (const auto* b = in.as<Inline::Break>(); b && b->kind != BreakType::Line) {
                out.emplace_back();
                has_field.push_back(false);
            } else if (const auto* t = in.as<Inline::Text>(); t && deleted == 0 && fields == 0) {
                auto c = doc.styles.resolve_char(p.style, t->props);
                std::string marks = flags ? std::string(c.bold ? "B" : "") + (c.italic ? "I" : "") : "";
                for (std::size_t k = 0; k < t->text.size();) {
                    std::size_t n = 1;
                    while (k + n < t->text.size() && (static_cast<unsigned char>(t->text[k + n]) & 0xC0) == 0x80) ++n;
                    if (static_cast<unsigned char>(t->text[k]) >= 0x20) {
                        out.back() += t->text.substr(k, n);
                        if (t->text[k] != ' ') out.back() += marks;
                    }
                    k += n;
                }
            }
        }
        if (fields_in) *fields_in = has_field;
        return out;
    }
    std::string story_words(const std::vector<Block>& blocks) {
        std::string all;
        const int outer = std::exchange(deleted, 0);
        for (const Block& b : blocks)
            if (const auto* p = b.paragraph())
                for (const auto& piece : marked(*p, false)) all += piece + " ";
        deleted = outer;
        return squeeze(all);
    }
    // Notes, links, comments and changes where the text meets them, as pandoc walks
    // the document (a note's or comment's own content right after it).
    void walk(const std::vector<Block>& blocks) {
        for (const Block& b : blocks) {
            if (const auto* t = b.table()) {
                for (const auto& row : t->rows)
                    for (const auto& cell : row.cells) walk(cell.blocks);
                continue;
            }
            for (const Inline& in : b.paragraph()->inlines) {
                if (const auto* r = in.as<Inline::RevisionStart>()) {
                    const RevisionKind k = r->revision.kind;
                    authors[k == RevisionKind::Delete || k == RevisionKind::MoveFrom].insert(r->revision.author);
                } else if (const auto* n = in.as<Inline::NoteRef>(); n && n->id) {
                    const auto& notes = n->endnote ? doc.endnotes : doc.footnotes;
                    if (auto found = notes.find(*n->id); found != notes.end()) {
                        lines["note"].push_back(story_words(found->second));
                        walk(found->second);
                    }
                } else if (const auto* l = in.as<Inline::LinkStart>()) {
                    lines["link"].push_back((l->target.kind == LinkTarget::Kind::Bookmark ? "#" : "") + l->target.text);
                } else if (const auto* c = in.as<Inline::CommentStart>()) {
                    if (auto found = doc.comments.find(c->id); found != doc.comments.end()) {
                        lines["comment"].push_back(found->second.author);
                        walk(found->second.blocks);
                    }
                }
            }
        }
    }

    std::vector<bool> field_marks;  // per "marks" line: its paragraph holds a field

    explicit DocxView(const Document& d) : doc(d) {
        for (std::size_t i = 0; i < doc.sections.size(); ++i) {
            const Section& s = doc.sections[i];
            for (const Block& b : s.blocks) {
                if (const auto* p = b.paragraph(); p && !p->props.frame) {
                    std::vector<bool> fields;
                    auto pieces = marked(*p, true, &fields);
                    for (std::size_t k = 0; k < pieces.size(); ++k) {
                        if (squeeze(pieces[k]).empty()) continue;
                        lines["marks"].push_back(pieces[k]);
                        field_marks.push_back(fields[k]);
                    }
                }
                if (const auto* t = b.table()) {
                    int spanned = 0;
                    for (const auto& row : t->rows)
                        for (const auto& cell : row.cells) spanned += cell.span > 1 || cell.vmerge != VMerge::None;
                    lines["table"].push_back(std::to_string(t->rows.size()) + "\t" + std::to_string(t->grid.size()) +
                                             "\t" + std::to_string(spanned));
                }
            }
            // A continuous section is a text:section, which LibreOffice
            // makes a section on the page before it, with that page's
            // size, header and footer.
            const bool continuous = i > 0 && s.props.start == SectionStart::Continuous;
            if (!continuous) page_section = &s;
            const SectionProps& page = page_section->props;
            char size[64];
            std::snprintf(size, sizeof size, "%.1f\t%.1f", static_cast<double>(page.page_width.emu) / 12700,
                          static_cast<double>(page.page_height.emu) / 12700);
            lines["section"].push_back(size);
            // An absent header is none, not the one before.
            const auto& header = page_section->headers.default_page;
            const auto& footer = page_section->footers.default_page;
            lines["header-words"].push_back(header ? story_words(*header) : "");
            lines["footer-words"].push_back(footer ? story_words(*footer) : "");
            walk(s.blocks);
        }
    }
    const Section* page_section = nullptr;
    std::set<std::string> authors[2];  // of insertions, of deletions
};

TEST_F(LibreOfficeWriteTest, DocxReadsInPythonDocxAndPandoc) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-writer-nogui, poppler-utils, python3-docx, pandoc");
    auto& got = docx_read();
    ASSERT_FALSE(got.empty());
    auto& lists = got["lists"];
    auto has_run = [&](const std::string& run) {
        return std::find(lists["run"].begin(), lists["run"].end(), run) != lists["run"].end();
    };
    EXPECT_TRUE(has_run("strong\tNone\tNone\tStrong"));
    EXPECT_TRUE(has_run("direct\tTrue\tTrue\t"));
    EXPECT_EQ(lists["table"], (std::vector<std::string>{"3\t2\t3"}));
    EXPECT_EQ(lists["section"], (std::vector<std::string>{"420.0\t595.0"}));
    EXPECT_EQ(lists["header"], (std::vector<std::string>{"head"}));
    EXPECT_EQ(lists["note"], (std::vector<std::string>{"note text", "end text"}));
    EXPECT_EQ(lists["link"], (std::vector<std::string>{"https://example.org/"}));
    auto& drawings = got["drawings"];
    EXPECT_EQ(drawings["comment"], (std::vector<std::string>{"Rev", "Rev", "Rev"}));
    auto& changes = got["changes"];
    EXPECT_EQ(lists["footer"], (std::vector<std::string>{"1"}));
    // gone1 alone; gone2 to gone4 one region per paragraph; gone4 and gone5
    // apart at the page break; the insertion apart at the column break.
    EXPECT_EQ(changes["deletion"].size(), 5u);
    EXPECT_EQ(changes["insertion"].size(), 2u);
    for (const auto& a : changes["deletion"]) EXPECT_EQ(a, "Ann");
    for (const auto& a : changes["insertion"]) EXPECT_EQ(a, "Ann");
    std::string live;
    for (const auto& run : changes["run"]) live += run.substr(0, run.find('\t')) + " ";
    EXPECT_EQ(squeeze(live), "keep live1 live2 live3");
}

TEST_F(LibreOfficeWriteTest, DocxOfEveryDocumentHoldsWhatTheModelHolds) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-writer-nogui, poppler-utils, python3-docx, pandoc");
    auto& got = docx_read();
    ASSERT_FALSE(got.empty());
    for (const auto& [name, doc] : *docs_) {
        ASSERT_TRUE(got.contains(name)) << name << " was not converted";
        DocxView want(doc);
        auto& have = got[name];
        std::erase_if(have["marks"], [](const std::string& m) { return squeeze(m).empty(); });
        for (const char* kind : {"table", "header-words", "footer-words", "note", "comment"}) {
            EXPECT_EQ(have[kind], want.lines[kind]) << name << ": " << kind;
        }
        // Field results are LibreOffice's own: those paragraphs are left out.
        if (have["marks"].size() == want.lines["marks"].size()) {
            for (std::size_t k = 0; k < have["marks"].size(); ++k)
                if (!want.field_marks[k]) EXPECT_EQ(have["marks"][k], want.lines["marks"][k]) << name << ": marks";
        } else {
            EXPECT_EQ(have["marks"], want.lines["marks"]) << name << ": marks";
        }
        // Page sizes to the tenth of a point LibreOffice rounds them to.
        ASSERT_EQ(have["section"].size(), want.lines["section"].size()) << name;
        for (std::size_t k = 0; k < have["section"].size(); ++k) {
            double hw = 0, hh = 0, ww = 0, wh = 0;
            std::sscanf(have["section"][k].c_str(), "%lf %lf", &hw, &hh);
            std::sscanf(want.lines["section"][k].c_str(), "%lf %lf", &ww, &wh);
            EXPECT_NEAR(hw, ww, 0.2) << name << ": section " << k;
            EXPECT_NEAR(hh, wh, 0.2) << name << ": section " << k;
        }
        // A relative link stays relative to the package, as ODF reads it:
        // LibreOffice resolves it against the file.
        ASSERT_EQ(have["link"].size(), want.lines["link"].size()) << name;
        for (std::size_t k = 0; k < have["link"].size(); ++k) {
            const std::string& w = want.lines["link"][k];
            if (w.find(':') == std::string::npos && !w.starts_with("#"))
                EXPECT_TRUE(have["link"][k].ends_with("/" + w)) << name << ": " << have["link"][k];
            else
                EXPECT_EQ(have["link"][k], w) << name << ": link";
        }
        for (const auto& [kind, deletion] : {std::pair{"insertion", false}, std::pair{"deletion", true}}) {
            std::set<std::string> authors(have[kind].begin(), have[kind].end());
            EXPECT_EQ(authors, want.authors[deletion]) << name << ": " << kind;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
