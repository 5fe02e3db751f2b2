// ODT files shaped like those other programs write (tests/data/real-files,
// made by odfpy_real_files.py, and LibreOffice's ODT of the project's DOCX
// files, made by libreoffice_real_files.sh): what the reader makes of each,
// and what a save keeps of it when read again: paragraph texts, paragraph
// styles, the style list, list labels, tracked changes and notes.
//
// What comes back differently on purpose:
//
// | difference                                   | why                                            |
// |----------------------------------------------|------------------------------------------------|
// | empty paragraphs a folded page break alone   | ODF starts a page with a master page, not with |
// | filled go                                    | a break                                        |
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "change_list.h"
#include "codec-odf/package/odt_writer.h"
#include "read_support.h"
#include "tavrinel-archive/zip.h"

namespace TAVRINEL_FILE_LOCAL {

using read_support::Read;
using tavrinel_text_model::Document;
using tavrinel_text_model::Inline;
using tavrinel_text_model::Paragraph;

const std::filesystem::path FOLDER = std::filesystem::path(TAVRINEL_TEST_DATA) / "real-files";

Read read_path(const std::filesystem::path& file) {
    auto got = read_support::drive_file(file);
    EXPECT_TRUE(got.has_value()) << file << ": " << (got ? "" : got.error().display());
    return got ? std::move(*got) : Read{};
}

Read read_file(const std::string& name) {
    return read_path(FOLDER / (name + ".odt"));
}

Read round_trip(const Document& doc) {
    auto got = read_support::drive(codec_odf::write::write_odt(doc));
    EXPECT_TRUE(got.has_value()) << (got ? "" : got.error().display());
    return got ? std::move(*got) : Read{};
}

// The display name of each paragraph's style, in body order.
std::vector<std::string> paragraph_styles(const Document& doc) {
    std::vector<std::string> out;
    for (const Paragraph* p : doc.paragraphs()) {
        if (!p->style) {
            out.push_back("-");
            continue;
        }
        auto found = doc.styles.styles.find(*p->style);
        out.push_back(found == doc.styles.styles.end() ? "?" + *p->style : found->second.name);
    }
    return out;
}

std::set<std::string> style_list(const Document& doc) {
    std::set<std::string> out;
    for (const auto& [id, style] : doc.styles.styles) out.insert(style.name);
    return out;
}

std::vector<std::string> texts(const Document& doc) {
    std::vector<std::string> out;
    for (const Paragraph* p : doc.paragraphs()) out.push_back(p->text());
    return out;
}

using change_list::changes;

// The pictures the body's paragraphs show.
std::size_t pictures(const Document& doc) {
    std::size_t n = 0;
    for (const Paragraph* p : doc.paragraphs())
        for (const Inline& in : p->inlines) n += in.as<Inline::Picture>() != nullptr;
    return n;
}

TEST(RealFilesTest, AutomaticStylesStayOutOfTheStyleList) {
    Read before = read_file("automatic-styles");
    const std::vector<std::string> common = {"Text body", "Heading 1", "Quote", "List Paragraph", "Note"};
    auto styles = paragraph_styles(before.doc);
    ASSERT_EQ(styles.size(), 50u);
    for (std::size_t i = 0; i < styles.size(); ++i) EXPECT_EQ(styles[i], common[i % common.size()]) << i;
    std::set<std::string> listed(common.begin(), common.end());
    listed.insert("Standard");
    EXPECT_EQ(style_list(before.doc), listed);
    // The automatic style's own formatting stays on the paragraph.
    const auto& third = *before.doc.paragraphs().at(2);
    EXPECT_EQ(third.props.align, tavrinel_text_model::styles::Alignment::End);
    for (const Inline& in : before.doc.paragraphs().at(3)->inlines) {
        if (const auto* t = in.as<Inline::Text>()) EXPECT_EQ(t->props.italic, true) << t->text;
    }

    Read after = round_trip(before.doc);
    EXPECT_EQ(paragraph_styles(after.doc), styles);
    EXPECT_EQ(style_list(after.doc), listed);
    EXPECT_EQ(texts(after.doc), texts(before.doc));
    EXPECT_EQ(after.doc.paragraphs().at(2)->props.align, third.props.align);
}

// The text runs of the first paragraph, each as its text.
std::vector<const Inline::Text*> runs(const Document& doc) {
    std::vector<const Inline::Text*> out;
    for (const Inline& in : doc.paragraphs().at(0)->inlines) {
        if (const auto* t = in.as<Inline::Text>()) out.push_back(t);
    }
    return out;
}

bool warned_about(const Read& r, std::string_view part) {
    for (const std::string& w : r.warnings) {
        if (w.find(part) != std::string::npos) return true;
    }
    return false;
}

// Files that hold something the reader once refused, misread or let leak into
// the body: the paragraphs they read to, and the warning naming what went.
TEST(RealFilesTest, ReadsAsOtherProgramsRead) {
    struct Case {
        std::string file;
        std::vector<std::string> texts;
        std::string warning;  // a part of it; empty for none expected
    };
    const std::vector<Case> cases = {
        // The guide is not the paragraph's text; changed: it is kept, between
        // two marks of no size around the base, and written back (it went
        // with a warning).
        {"ruby", {"Город \uFFFC東京\uFFFC стоит"}, ""},
        // A line break is not white space: the spaces beside it stay.
        {"line-breaks", {"a \u2028 b"}, ""},
        {"link-styles", {"see the site"}, ""},
        // A group's title and description, and the text of shapes the model
        // cannot hold, are not paragraph text.
        {"drawing-text", {"Objective"}, "draw:circle"},
        {"deep-list",
         {"level 1", "level 2", "level 3", "level 4", "level 5", "level 6", "level 7", "level 8", "level 9", "level 10",
          "level 11", "after"},
         "десятом уровне"},
        {"missing-replacement", {"before  after"}, "ObjectReplacements/Object 1"},
        // The object's replacement is its picture.
        {"object-replacement", {"before \uFFFC after"}, ""},
        // A deletion opened by a start mark, closed by none: the deleted text
        // stands where the mark is, as a point mark's does.
        {"open-deletion", {"kept goneand more", "next"}, "Удаление отмечено начальной меткой"},
        {"wide-row", {"a", "b", "c", "d", "e"}, "сетка дополнена"},
        {"continue-missing", {"one"}, "список начат заново"},
        {"no-size", {"plain"}, ""},
        {"text-box-table", {"anchor"}, ""},
        {"changes", {"only one wordgone and more"}, ""},
        {"letter-list", {"first", "second"}, ""},
        // A field's text keeps its tabs and spaces, as its program does.
        {"field-spaces", {"ab\t\tc  de", "fg\t\thi"}, ""},
        {"note-mark", {"claim#* done"}, ""},
        {"empty-paragraphs", {"first", "", "cell", "", "next page"}, ""},
    };
    for (const Case& c : cases) {
        Read got = read_file(c.file);
        std::vector<std::string> all;
        for (const Paragraph* p : got.doc.paragraphs()) {
            std::string t = p->text();
            std::erase(t, '\0');
            if (t.starts_with("\uFFFC")) t.erase(0, 3);
            all.push_back(t);
        }
        EXPECT_EQ(all, c.texts) << c.file;
        if (!c.warning.empty()) EXPECT_TRUE(warned_about(got, c.warning)) << c.file;
    }
}

TEST(RealFilesTest, LinkStyleLiesBeneathItsSpans) {
    Read got = read_file("link-styles");
    auto texts = runs(got.doc);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->props.underline, std::nullopt);
    EXPECT_EQ(texts[1]->text, "the ");
    EXPECT_EQ(texts[1]->props.underline, true);
    EXPECT_EQ(texts[1]->props.color, 0x000080u);
    EXPECT_EQ(texts[2]->text, "site");
    EXPECT_EQ(texts[2]->props.underline, true);
    EXPECT_EQ(texts[2]->props.bold, true);
}

TEST(RealFilesTest, ListsTablesAndSizes) {
    Read deep = read_file("deep-list");
    std::vector<int> levels;
    for (const Paragraph* p : deep.doc.paragraphs())
        levels.push_back(p->props.numbering ? p->props.numbering->level : -1);
    // Ten levels, as ODF has; the eleventh reads at the tenth.
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, -1}));

    Read wide = read_file("wide-row");
    const auto* table = wide.doc.sections.at(0).blocks.at(0).table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->grid.size(), 3u);
    EXPECT_EQ(table->rows.at(1).cells.size(), 3u);

    Read continued = read_file("continue-missing");
    EXPECT_TRUE(continued.doc.paragraphs().at(0)->props.numbering.has_value());

    // ODF's default is 12 pt where nothing sets a size.
    Read plain = read_file("no-size");
    EXPECT_EQ(plain.doc.styles.resolve_char(std::nullopt, runs(plain.doc).at(0)->props).size,
              tavrinel_text_model::styles::Length{152400});
}

// An empty paragraph is content: before a table, and last before a page
// that starts with another master page.
TEST(RealFilesTest, EmptyParagraphsStay) {
    Read before = read_file("empty-paragraphs");
    ASSERT_EQ(before.doc.sections.size(), 2u);
    EXPECT_EQ(before.doc.sections[0].blocks.size(), 4u);
    Read after = round_trip(before.doc);
    ASSERT_EQ(after.doc.sections.size(), 2u);
    EXPECT_EQ(after.doc.sections[0].blocks.size(), 4u);
    EXPECT_EQ(texts(after.doc), texts(before.doc));
}

// A note's own mark is its citation after a save.
TEST(RealFilesTest, NoteMarkStays) {
    Read before = read_file("note-mark");
    Read after = round_trip(before.doc);
    const auto& inlines = after.doc.paragraphs().at(0)->inlines;
    ASSERT_GE(inlines.size(), 3u);
    const auto* ref = inlines[1].as<Inline::NoteRef>();
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->custom_mark);
    EXPECT_EQ(inlines[2].as<Inline::Text>()->text, "*");
}

// What every file reads to is what it reads to again after a save.
TEST(RealFilesTest, SaveKeepsWhatWasRead) {
    // With LibreOffice's ODT of the project's DOCX files (made once by
    // libreoffice_real_files.sh).
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FOLDER)) {
        if (entry.path().extension() != ".odt") continue;
        std::string name = entry.path().stem().string();
        Read before = read_path(entry.path());
        Read after = round_trip(before.doc);
        EXPECT_EQ(texts(after.doc), texts(before.doc)) << name;
        EXPECT_EQ(paragraph_styles(after.doc), paragraph_styles(before.doc)) << name;
        EXPECT_EQ(style_list(after.doc), style_list(before.doc)) << name;
        EXPECT_EQ(read_support::labels(after), read_support::labels(before)) << name;
        EXPECT_EQ(changes(after.doc), changes(before.doc)) << name;
        EXPECT_EQ(after.doc.footnotes.size(), before.doc.footnotes.size()) << name;
        EXPECT_EQ(pictures(after.doc), pictures(before.doc)) << name;
        EXPECT_EQ(after.doc.media.size(), before.doc.media.size()) << name;
    }
}

// An object's replacement picture is the frame's one picture, held once, and
// saved once.
TEST(RealFilesTest, ObjectReplacementIsHeldOnce) {
    Read before = read_file("object-replacement");
    EXPECT_EQ(pictures(before.doc), 1u);
    EXPECT_EQ(before.doc.media.size(), 1u);
    const auto package = codec_odf::write::write_odt(before.doc);
    auto zip = tavrinel_archive::zip::ZipArchive::open(package);
    ASSERT_TRUE(zip.has_value());
    std::vector<std::string> held;
    for (const auto& e : zip->entries())
        if (e.name.starts_with("Pictures/") || e.name.starts_with("ObjectReplacements/")) held.push_back(e.name);
    EXPECT_EQ(held.size(), 1u) << ::testing::PrintToString(held);
    Read after = round_trip(before.doc);
    EXPECT_EQ(pictures(after.doc), 1u);
    EXPECT_EQ(after.doc.media.size(), 1u);
}

// Insertions and deletions beside paragraph ends, each region its own change:
// one insertion over three paragraphs, then another of the same author right
// after it, and deletions ending and opening paragraphs.
TEST(RealFilesTest, ChangesAcrossParagraphsKeepTheirRegions) {
    auto region = [](std::string id, std::string kind, std::string inner = "") {
        return "<text:changed-region xml:id=\"" + id + "\" text:id=\"" + id + "\"><text:" + kind +
               "><office:change-info><dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Ann</dc:creator>"
               "</office:change-info>" +
               inner + "</text:" + kind + "></text:changed-region>";
    };
    const std::string body =
        "<text:tracked-changes>" + region("c1", "insertion") + region("c2", "insertion") +
        region("c3", "deletion", "<text:p>tail</text:p>") + region("c4", "deletion", "<text:p>head</text:p>") +
        "</text:tracked-changes>"
        "<text:p>one <text:change-start text:change-id=\"c1\"/>a</text:p><text:p>b</text:p>"
        "<text:p>c<text:change-end text:change-id=\"c1\"/></text:p>"
        "<text:p><text:change-start text:change-id=\"c2\"/>d<text:change-end text:change-id=\"c2\"/> two</text:p>"
        "<text:p>keep <text:change text:change-id=\"c3\"/></text:p>"
        "<text:p><text:change text:change-id=\"c4\"/> rest</text:p>";
    auto before = read_support::read(body);
    ASSERT_TRUE(before.has_value()) << before.error().display();
    const std::vector<std::string> expected = {"0Ann:abc", "0Ann:d", "1Ann:tail", "1Ann:head"};
    EXPECT_EQ(changes(before->doc), expected);
    Read after = round_trip(before->doc);
    EXPECT_EQ(changes(after.doc), expected);
    EXPECT_EQ(texts(after.doc), texts(before->doc));
}

// LibreOffice's own file: its insertion over two paragraphs stays one.
TEST(RealFilesTest, LibreOfficeInsertionOverParagraphsStaysOne) {
    Read before = read_path(FOLDER / "libreoffice" / "lo-changes.odt");
    auto listed = changes(before.doc);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "0Анна:inserted tailinserted head"), listed.end());
    EXPECT_EQ(changes(round_trip(before.doc).doc), listed);
}

// A heading's own outline level over a style that has none: the style chain
// keeps the file's display names and the save adds no style; a heading style
// of the outline keeps its level.
TEST(RealFilesTest, HeadingsOfTheirOwnLevelKeepTheirStyles) {
    struct Row {
        std::string text, style;
        std::uint8_t level;
        std::string label;
    };
    const Row rows[] = {
        {"Plain heading", "Standard", 0, "1."},
        {"Named heading", "Titre", 1, "1.1."},
        {"Titre heading", "Titre", 0, "2."},
        {"Heading one", "Heading 1", 0, "3."},
    };
    Read before = read_file("outline-headings");
    Read after = round_trip(before.doc);
    for (const Read* r : {&before, &after}) {
        const auto styles = paragraph_styles(r->doc);
        const auto labels = read_support::labels(*r);
        const auto ps = r->doc.paragraphs();
        for (const Row& row : rows) {
            std::size_t i = 0;
            while (i < ps.size() && ps[i]->text() != row.text) ++i;
            ASSERT_LT(i, ps.size()) << row.text;
            EXPECT_EQ(styles[i], row.style) << row.text << (r == &after ? " after" : " before");
            EXPECT_EQ(ps[i]->props.outline_level, row.level) << row.text;
            EXPECT_EQ(labels[i], row.label) << row.text;
        }
    }
    EXPECT_EQ(style_list(after.doc), style_list(before.doc));
    const auto package = codec_odf::write::write_odt(before.doc);
    const std::string text(package.begin(), package.end());
    EXPECT_EQ(text.find("TavrinelOutlineHeading"), std::string::npos);
}

// The unnumbered paragraphs of a list stay in it at their level: a header,
// an item's second paragraph and a nested list's header.
TEST(RealFilesTest, UnnumberedParagraphsOfAListStayInIt) {
    struct Row {
        std::string text;
        std::optional<std::uint8_t> level;  // none: not in the list
        std::string label;
    };
    const Row rows[] = {
        {"header", 0, "~"},        {"first", 0, "1."},  {"continued", 0, "~"},        {"second", 0, "2."},
        {"nested header", 1, "~"}, {"nested", 1, "1."}, {"after", std::nullopt, "-"},
    };
    Read before = read_file("list-headers");
    Read after = round_trip(before.doc);
    for (const Read* r : {&before, &after}) {
        const auto ps = r->doc.paragraphs();
        const auto labels = read_support::labels(*r);
        ASSERT_EQ(ps.size(), std::size(rows));
        std::optional<std::uint32_t> list;
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const auto& n = ps[i]->props.numbering;
            const char* when = r == &after ? " after" : " before";
            EXPECT_EQ(ps[i]->text(), rows[i].text);
            EXPECT_EQ(n ? std::optional(n->level) : std::nullopt, rows[i].level) << rows[i].text << when;
            EXPECT_EQ(labels[i], rows[i].label) << rows[i].text << when;
            if (!n) continue;
            if (!list) list = n->num_id;
            EXPECT_EQ(n->num_id, *list) << rows[i].text << when;  // one list, not split
        }
    }
}

// Items overriding their list's style show the other style's labels and go
// on counting in the list, as LibreOffice shows them; a paragraph style's
// list style gives way to its list's, and a list of no style whose
// paragraphs name two is read with the default look. A save keeps them.
TEST(RealFilesTest, ListItemsKeepTheirStyleOverrides) {
    const std::pair<std::string, std::string> rows[] = {
        {"one", "1."},   {"two", "B)"}, {"three", "3."},  {"four", "4."}, {"five", "v]"}, {"more", "~"},
        {"inner", "1."}, {"six", "6."}, {"between", "-"}, {"x", "1."},    {"y", "2."},
    };
    Read before = read_file("list-overrides");
    EXPECT_TRUE(before.warned("Абзацы списка называют разные стили списка; использовано оформление по умолчанию."));
    Read after = round_trip(before.doc);
    for (const Read* r : {&before, &after}) {
        const auto ps = r->doc.paragraphs();
        const auto labels = read_support::labels(*r);
        ASSERT_EQ(ps.size(), std::size(rows));
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const char* when = r == &after ? " after" : " before";
            EXPECT_EQ(ps[i]->text(), rows[i].first) << when;
            EXPECT_EQ(labels[i], rows[i].second) << rows[i].first << when;
        }
    }
}

// Ten thousand headers read and save in one pass each, all in the one list.
TEST(RealFilesTest, ManyListHeadersStayBounded) {
    constexpr std::size_t HEADERS = 10'000;
    std::string body = R"(<text:list text:style-name="L1">)";
    for (std::size_t i = 0; i < HEADERS; ++i) body += "<text:list-header><text:p>h</text:p></text:list-header>";
    body += "<text:list-item><text:p>a</text:p></text:list-item></text:list>";
    const std::string head = R"(<text:list-style style:name="L1"><text:list-level-style-number text:level="1")"
                             R"( style:num-format="1"/></text:list-style>)";
    auto before = read_support::read(body, head);
    ASSERT_TRUE(before.has_value()) << before.error().display();
    Read after = round_trip(before->doc);
    for (const Read* r : {&*before, &after}) {
        const auto labels = read_support::labels(*r);
        ASSERT_EQ(labels.size(), HEADERS + 1);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "~"), std::ptrdiff_t(HEADERS));
        EXPECT_EQ(labels.back(), "1.");
    }
}

// White space at the edges of a deletion's paragraph is text the deletion
// holds: "where only one word", not "where onlyone word".
TEST(RealFilesTest, DeletedTextKeepsItsEdgeSpaces) {
    const std::pair<std::string, std::vector<std::string>> rows[] = {
        {"<text:p>only </text:p>", {"1Ann:only "}},
        {"<text:p> only</text:p>", {"1Ann: only"}},
        {"<text:p>  two  words  </text:p>", {"1Ann: two words "}},
        {"<text:p>one </text:p><text:p> two</text:p>", {"1Ann:one  two"}},
    };
    for (const auto& [deleted, expected] : rows) {
        const std::string body =
            "<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion><office:change-info>"
            "<dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Ann</dc:creator></office:change-info>" +
            deleted +
            "</text:deletion></text:changed-region></text:tracked-changes>"
            "<text:p>where <text:change text:change-id=\"c1\"/>one word</text:p>";
        auto before = read_support::read(body);
        ASSERT_TRUE(before.has_value()) << before.error().display();
        EXPECT_EQ(changes(before->doc), expected) << deleted;
        Read after = round_trip(before->doc);
        EXPECT_EQ(changes(after.doc), expected) << deleted;
        EXPECT_EQ(texts(after.doc), texts(before->doc)) << deleted;
    }
    Read file = read_file("deletion-spaces");
    EXPECT_EQ(texts(file.doc), std::vector<std::string>{"where only one word"});
    EXPECT_EQ(texts(round_trip(file.doc).doc), std::vector<std::string>{"where only one word"});
}

// A table of no width inside a frame's text box takes the box's width, not
// the page's, before and after a save.
TEST(RealFilesTest, TableInATextBoxTakesTheBoxsWidth) {
    Read before = read_file("text-box-inputs");
    Read after = round_trip(before.doc);
    for (const Read* r : {&before, &after}) {
        const auto& p = *r->doc.sections.at(0).blocks.at(0).paragraph();
        const tavrinel_text_model::Shape* box = nullptr;
        for (const Inline& i : p.inlines)
            if (const auto* s = i.as<Inline::Shape>()) box = s->shape.get();
        ASSERT_TRUE(box);
        ASSERT_EQ(box->blocks.size(), 1u);
        const auto* table = box->blocks[0].table();
        ASSERT_TRUE(table);
        std::int64_t width = 0;
        for (const auto& w : table->grid) width += w.emu;
        EXPECT_NEAR(double(width), double(box->width.emu), 12700.0) << (r == &after ? "after" : "before");
    }
}

// A deletion holding lists keeps them: its paragraphs come back as the
// paragraphs they were, list items in their list at their level, the empty
// paragraph kept, all under the one change; so does a save.
TEST(RealFilesTest, DeletedListsKeepTheirItems) {
    const std::string letters =
        R"(<office:automatic-styles><text:list-style style:name="Letters"><text:list-level-style-number text:level="1")"
        R"( style:num-format="A" style:num-suffix="."/><text:list-level-style-number)"
        R"x( text:level="2" style:num-format="i" style:num-suffix=")"/></text:list-style></office:automatic-styles>)x";
    const auto item = [](std::string_view inner) {
        return "<text:list-item>" + std::string(inner) + "</text:list-item>";
    };
    const auto p = [](std::string_view t) { return "<text:p>" + std::string(t) + "</text:p>"; };
    struct Row {
        std::string name, deleted, body;
        std::vector<std::string> texts, labels, changes;
    };
    const Row rows[] = {
        {"an unstyled list between paragraphs",
         p("intro") + "<text:list>" + item(p("one")) + item(p("two")) + "</text:list><text:p/>",
         "<text:p>before <text:change text:change-id=\"c1\"/>after</text:p>",
         {"before intro", "one", "two", "after"},
         {"-", "1.", "2.", "-"},
         {"1Ann:introonetwo"}},
        {"a styled list ending the deletion, inside a list item",
         p("x") + "<text:list text:style-name=\"Letters\">" + item(p("y")) + item(p("z")) + "</text:list>",
         "<text:list text:style-name=\"Letters\">" + item(p("first")) +
             item("<text:p>in <text:change "
                  "text:change-id=\"c1\"/>item</text:p>") +
             "</text:list>",
         {"first", "in x", "y", "zitem"},
         {"A.", "B.", "A.", "B."},
         {"1Ann:xyz"}},
        {"a nested level and a header",
         p("x") + "<text:list text:style-name=\"Letters\"><text:list-header>" + p("head") + "</text:list-header>" +
             item(p("y") + "<text:list>" + item(p("deep")) + "</text:list>") + "</text:list>" + p("tail"),
         "<text:p>a<text:change text:change-id=\"c1\"/>b</text:p>",
         {"ax", "head", "y", "deep", "tailb"},
         {"-", "~", "A.", "i)", "-"},
         {"1Ann:xheadydeeptail"}},
    };
    for (const Row& row : rows) {
        const std::string body =
            "<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion><office:change-info>"
            "<dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Ann</dc:creator></office:change-info>" +
            row.deleted + "</text:deletion></text:changed-region></text:tracked-changes>" + row.body;
        auto before = read_support::read(body, letters);
        ASSERT_TRUE(before.has_value()) << row.name << ": " << before.error().display();
        EXPECT_FALSE(warned_about(*before, "одним фрагментом")) << row.name;
        Read after = round_trip(before->doc);
        for (const Read* r : {&*before, &after}) {
            const char* which = r == &after ? " (saved)" : "";
            EXPECT_EQ(texts(r->doc), row.texts) << row.name << which;
            EXPECT_EQ(read_support::labels(*r), row.labels) << row.name << which;
            EXPECT_EQ(changes(r->doc), row.changes) << row.name << which;
        }
    }
    Read file = read_file("deleted-list");
    const std::vector<std::string> shown = {"before intro", "one", "two", "after", "first", "in x", "y", "zitem"};
    EXPECT_EQ(texts(file.doc), shown);
    EXPECT_EQ(texts(round_trip(file.doc).doc), shown);
}

}  // namespace TAVRINEL_FILE_LOCAL
