/*
 * Lays out small documents from start to finish and checks what lands on each page: section
 * starts, columns, headers and footers, notes, table rows, page fields and the outline. Small
 * helpers build blocks and sections, lay runs the whole layout over them, and readers such as
 * footer_texts, separator_in and shown pull plain values out of the resulting pages. Tests that
 * need notes or settings build the document themselves and call the layout directly. A region is a
 * range of indexes into its page's items, which is how the readers tell footers and notes from
 * body text.
 */
#include "tavrinel-layout/pages/pagination.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "model_builder.h"
#include "tavrinel-layout/text_lines.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout::document;
namespace tm = tavrinel_text_model;

tm::Block words(std::string s) {
    return layout_test::para({layout_test::text(std::move(s))});
}

// Text stands on both sides of the break, so the page or column before it and the one after it
// each get a line. A section holding just this block with a page break fills two pages.
tm::Block broken(tm::BreakType kind) {
    return layout_test::para({layout_test::text("before"), layout_test::page_break(kind), layout_test::text("after")});
}

// Sets the start kind and the column count and leaves page size, margins and numbering at the
// model's defaults, which the tests expect to be letter paper with 1 inch margins.
tm::Section section(std::vector<tm::Block> blocks, tm::SectionStart start = tm::SectionStart::NextPage,
                    std::uint16_t columns = 1) {
    tm::Section s;
    s.blocks = std::move(blocks);
    s.props.start = start;
    s.props.columns = columns;
    return s;
}

Laidout lay(std::vector<tm::Section> sections) {
    tm::Document d = layout_test::doc_with();
    // Replaces the section made by doc_with, so an empty vector gives a document with no sections
    // at all.
    d.sections = std::move(sections);
    return layout_document_with_outline(layout_test::store(), d);
}

// Looks for text instead of an empty item list, so a page holding nothing but rules or images
// counts as blank.
bool has_text(const Page& page) {
    for (const PageItem& item : page.items)
        if (std::holds_alternative<TextMap>(item)) return true;
    return false;
}

TEST(Pagination, EmptyDocumentHasOneLetterPage) {
    const Laidout out = lay({});
    ASSERT_EQ(out.pages.size(), 1u);
    // Even without a section to take a size from, the page is 8.5 by 11 inches at 914400 EMU per
    // inch.
    EXPECT_EQ(out.pages[0].width.emu, 7772400);
    EXPECT_EQ(out.pages[0].height.emu, 10058400);
    EXPECT_TRUE(out.pages[0].items.empty());
    EXPECT_TRUE(out.pages[0].regions.empty());
    EXPECT_TRUE(out.outline.empty());
}

// Every page's picture tiles start at its top left corner and cover it, on
// pages of each section's size; a picture of a few pixels is drawn larger
// rather than as a million tiles.
TEST(Pagination, PagePictureTilesEveryPage) {
    struct Case {
        const char* what;
        std::int64_t tile;
        // Counts round up to cover the page: 8.5 by 11 inches takes 9 by 11 tiles of an inch, and
        // 1 by 2 tiles of ten inches. One pixel of 9525 EMU would take 816 by 1056 tiles; drawn 16
        // times larger it takes 51 by 66, which is 3366 and under the limit of 4096 checked below.
        std::size_t columns, rows;  // on the letter page
    };
    const Case cases[] = {
        {"an inch", 914400, 9, 11},
        {"wider than the page", 9144000, 1, 2},
        {"one pixel", 9525, 51, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tm::Document d = layout_test::doc_with();
        d.settings.page_picture = tm::PagePicture{"word/media/grain.png", tm::Length{c.tile}, tm::Length{c.tile}};
        tm::Section wide = section({words("wide")});
        // 15840 by 12240 twips at 635 EMU each is 11 by 8.5 inches, a letter page on its side, so
        // the third page shows whether tiling follows the size of its own section.
        wide.props.page_width = tm::Length{15840 * 635};
        wide.props.page_height = tm::Length{12240 * 635};
        d.sections = {section({words("one"), broken(tm::BreakType::Page)}), std::move(wide)};
        const Laidout out = layout_document_with_outline(layout_test::store(), d);
        ASSERT_EQ(out.pages.size(), 3u);
        for (const Page& page : out.pages) {
            ASSERT_FALSE(page.backdrop.empty());
            const Image& first = page.backdrop.front();
            EXPECT_EQ(first.media, "word/media/grain.png");
            EXPECT_EQ(first.x.emu, 0);
            EXPECT_EQ(first.y.emu, 0);
            EXPECT_LE(page.backdrop.size(), 4096u);
            // The last tile must begin inside the page and reach its right and bottom edges, which
            // holds for a tile of any size. The exact count is checked on page 1 alone, as the
            // third page has other dimensions.
            const Image& last = page.backdrop.back();
            EXPECT_LT(last.x.emu, page.width.emu);
            EXPECT_GE(last.x.emu + last.width.emu, page.width.emu);
            EXPECT_LT(last.y.emu, page.height.emu);
            EXPECT_GE(last.y.emu + last.height.emu, page.height.emu);
        }
        EXPECT_EQ(out.pages[0].backdrop.size(), c.columns * c.rows);
    }

    // None without a picture, and one on the page of an empty document.
    EXPECT_TRUE(lay({section({words("plain")})}).pages[0].backdrop.empty());
    tm::Document empty = layout_test::doc_with();
    empty.settings.page_picture = tm::PagePicture{"word/media/grain.png", tm::Length{914400}, tm::Length{914400}};
    EXPECT_EQ(layout_document_with_outline(layout_test::store(), empty).pages.at(0).backdrop.size(), 99u);
}

TEST(Pagination, SectionStarts) {
    using S = tm::SectionStart;
    struct Case {
        const char* what;
        std::vector<tm::Section> sections;
        // True where the page holds text, so comparing the whole vector checks the page count and
        // the place of a blank page at once. After two pages the next would be 3, which is odd, so
        // an even start passes over it and its text lands on page 4.
        std::vector<bool> text_on;  // per page
    } cases[] = {
        {"even start after two pages leaves page 3 blank",
         {section({broken(tm::BreakType::Page)}), section({words("even")}, S::EvenPage)},
         {true, true, false, true}},
        {"odd start after one page leaves page 2 blank",
         {section({words("one")}), section({words("odd")}, S::OddPage)},
         {true, false, true}},
        {"even start after one page needs no blank",
         {section({words("one")}), section({words("even")}, S::EvenPage)},
         {true, true}},
        {"next column from column 0 stays on the page",
         {section({words("one")}), section({words("next")}, S::NextColumn, 2)},
         {true}},
        {"next column from the last column opens a page",
         {section({broken(tm::BreakType::Column)}, S::NextPage, 2), section({words("next")}, S::NextColumn, 2)},
         {true, true}},
        {"continuous stays on the page", {section({words("one")}), section({words("two")}, S::Continuous)}, {true}},
    };
    // The two next-column cases differ in where the first section stops. From column 0 the
    // following section finds column 1 free on the same page; after the column break the text
    // already stands in the last of two columns, and only a new page is left.
    for (const Case& c : cases) {
        const Laidout out = lay(c.sections);
        std::vector<bool> text_on;
        for (const Page& p : out.pages) text_on.push_back(has_text(p));
        EXPECT_EQ(text_on, c.text_on) << c.what;
    }
}

TEST(Pagination, NextColumnSectionContinuesInTheSecondColumn) {
    const Laidout out = lay({section({words("one")}), section({words("next")}, tm::SectionStart::NextColumn, 2)});
    std::vector<std::int64_t> xs;
    for (const PageItem& item : out.pages[0].items)
        if (const auto* m = std::get_if<TextMap>(&item)) xs.push_back(m->x.emu);
    // The first text starts at the 1 inch margin. The second starts at 4.5 inches, which is the
    // margin, a 3 inch column and a half inch gap.
    EXPECT_EQ(xs, (std::vector<std::int64_t>{914400, 4114800}));
}

TEST(Pagination, ContinuousSectionHasNoFirstPage) {
    // The continuous section opens on page 1, which the first section has already begun, and its
    // break carries it onto page 2. Page 1 is not its own and page 2 is not where it starts, so
    // its title-page header must show on neither.
    tm::Section second = section({broken(tm::BreakType::Page)}, tm::SectionStart::Continuous);
    second.title_page = true;
    second.headers.first_page = std::vector<tm::Block>{words("title header")};
    const Laidout out = lay({section({words("one")}), second});
    ASSERT_EQ(out.pages.size(), 2u);
    for (const Page& p : out.pages) EXPECT_TRUE(p.regions.empty()) << "no title-page header anywhere";
}

// The text each page's footer shows.
std::vector<std::string> footer_texts(const Laidout& out) {
    std::vector<std::string> texts;
    for (const Page& page : out.pages) {
        // A footer may consist of several text items, each showing the part of its source text
        // from first up to second, so the pieces are joined in item order. A page without a footer
        // adds an empty string, which keeps entry p in step with page p + 1.
        std::string t;
        for (const Region& r : page.regions) {
            if (r.kind != RegionKind::Footer) continue;
            for (std::size_t i = r.start; i < r.end; ++i)
                if (const auto* m = std::get_if<TextMap>(&page.items[i]))
                    t += m->source->text->substr(m->range.first, m->range.second - m->range.first);
        }
        texts.push_back(t);
    }
    return texts;
}

// A whole paragraph holding just the field, for use as footer content; field further down gives
// the bare inline for mixing with text.
tm::Block page_field(tm::FieldKind kind) {
    return layout_test::para({tm::Inline::Field{kind, layout_test::font_props()}});
}

TEST(Pagination, PageNumbers) {
    tm::Section first = section({broken(tm::BreakType::Page)});
    first.footers.default_page = std::vector<tm::Block>{page_field(tm::FieldKind::Page)};
    tm::Section restarted = section({broken(tm::BreakType::Page)});
    restarted.props.page_number_start = 5;
    restarted.footers.default_page = std::vector<tm::Block>{page_field(tm::FieldKind::Page)};
    tm::Section counted = section({words("last")});
    counted.footers.default_page = std::vector<tm::Block>{page_field(tm::FieldKind::NumPages)};
    // The first section shows 1 and 2, and the second restarts and shows 5 and 6. The final 5 is
    // the count of pages made; a page number would have gone on to 7.
    EXPECT_EQ(footer_texts(lay({first, restarted, counted})), (std::vector<std::string>{"1", "2", "5", "6", "5"}));
}

TEST(Pagination, TitlePageWithoutFirstFooter) {
    tm::Section s = section({broken(tm::BreakType::Page)});
    s.title_page = true;
    s.footers.default_page = std::vector<tm::Block>{words("foot")};
    const std::vector<std::string> texts = footer_texts(lay({s}));
    // Page 1 shows nothing: with title_page set and no first-page footer given, the default footer
    // does not stand in for it and appears from page 2.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "foot"}));
}

// The id is the key under which the test stores the note's text, in the document's endnotes when
// endnote is true and in its footnotes otherwise.
tm::Block with_note(const char* id, bool endnote) {
    return layout_test::para(
        {layout_test::text("body"), tm::Inline::NoteRef{id, layout_test::font_props(), false, endnote}});
}

// The separator rule of a region: the 2 in rectangle among its items.
std::optional<Rect> separator_in(const Page& page, RegionKind kind) {
    for (const Region& r : page.regions) {
        if (r.kind != kind) continue;
        for (std::size_t i = r.start; i < r.end; ++i)
            if (const auto* rect = std::get_if<Rect>(&page.items[i]); rect && rect->width.emu == 1828800) return *rect;
    }
    // Empty when the page has no such region or the region has no rule of that width, so callers
    // check the result before reading it.
    return std::nullopt;
}

TEST(Pagination, NoteAreasUnderTheDefaultSeparator) {
    struct Case {
        const char* what;
        bool endnote;
        RegionKind kind;
    } cases[] = {
        {"footnotes at the foot", false, RegionKind::Footnotes},
        {"endnotes after the body", true, RegionKind::Endnotes},
    };
    for (const Case& c : cases) {
        tm::Document d = layout_test::doc_with({with_note("1", c.endnote)});
        (c.endnote ? d.endnotes : d.footnotes)["1"] = {words("note text")};
        const Laidout out = layout_document_with_outline(layout_test::store(), d);
        ASSERT_EQ(out.pages.size(), 1u) << c.what;
        const std::optional<Rect> rule = separator_in(out.pages[0], c.kind);
        ASSERT_TRUE(rule) << c.what;
        EXPECT_EQ(rule->height.emu, 6350) << c.what;
        EXPECT_EQ(rule->x.emu, 914400) << c.what;
        // The rule sits 73025 EMU into the 12 pt band; the note text starts below the band.
        std::int64_t note_top = -1;
        // note_top stays at -1 until the first text item of the wanted region sets it, and so ends
        // as the y of the note's first text. It should lie 152400 - 73025 = 79375 EMU below the
        // top of the rule.
        for (const Region& r : out.pages[0].regions)
            for (std::size_t i = r.start; i < r.end && r.kind == c.kind; ++i)
                if (const auto* m = std::get_if<TextMap>(&out.pages[0].items[i]); m && note_top < 0)
                    note_top = m->y.emu;
        EXPECT_EQ(note_top - rule->y.emu, 152400 - 73025) << c.what;
    }
}

// A header row repeated atop every column and page of a long table: its first
// placement is the one line not marked repeated, and no body row is marked.
TEST(Pagination, RepeatedHeaderLinesThroughAWholePass) {
    // The column count is also the number of headers due on a full page, one at the top of each
    // column.
    for (const std::uint16_t columns : {1, 2}) {
        tm::Table t;
        t.grid = {tm::Length{2 * layout_test::INCH}};
        for (int r = 0; r < 100; ++r) {
            tm::TableRow row;
            // Row 0 is the header, which leaves 99 body rows. The totals at the end show that none
            // is lost or doubled while the header repeats.
            row.header = r == 0;
            tm::TableCell cell;
            cell.blocks.push_back(words(r == 0 ? "Head" : "row"));
            row.cells.push_back(std::move(cell));
            t.rows.push_back(std::move(row));
        }
        const Laidout out = lay({section({tm::Block(std::move(t))}, tm::SectionStart::NextPage, columns)});
        // With everything on one page of one column the header would never repeat, and the checks
        // below would show nothing about repetition.
        ASSERT_GE(out.pages.size(), 2u) << columns;
        int originals = 0, rows = 0;
        for (std::size_t p = 0; p < out.pages.size(); ++p) {
            int heads = 0;
            for (const auto& line : tavrinel_layout::text_lines::page_lines(out.pages[p])) {
                if (line.text == "Head") {
                    ++heads;
                    // A header line without the mark is the original, and it is allowed only as
                    // the first header of the first page.
                    if (!line.repeated) {
                        ++originals;
                        EXPECT_TRUE(p == 0 && heads == 1) << columns << " columns, page " << p + 1;
                    }
                } else {
                    EXPECT_EQ(line.text, "row");
                    EXPECT_FALSE(line.repeated) << columns << " columns, page " << p + 1;
                    ++rows;
                }
            }
            // Pages before the last are full, so each of their columns opens with a header. The
            // last page may end before its second column is reached, which is why it is held to
            // one header at least.
            if (p + 1 < out.pages.size()) EXPECT_EQ(heads, columns) << columns << " columns, page " << p + 1;
            EXPECT_GE(heads, 1) << columns << " columns, page " << p + 1;
        }
        EXPECT_EQ(originals, 1) << columns;
        EXPECT_EQ(rows, 99) << columns;
    }
}

// The fixed "at " in front lets a test pick these lines out from the filler rows.
tm::Block at_page() {
    return layout_test::para(
        {layout_test::text("at "), tm::Inline::Field{tm::FieldKind::Page, layout_test::font_props()}});
}

tm::TableRow one_cell_row(std::vector<tm::Block> blocks, bool header = false) {
    tm::TableRow row;
    row.header = header;
    tm::TableCell cell;
    cell.blocks = std::move(blocks);
    row.cells.push_back(std::move(cell));
    return row;
}

tm::Block table_of(std::vector<tm::TableRow> rows) {
    tm::Table t;
    // The tests read whole cell texts from single lines, so this column has to stay wide enough
    // for them not to wrap.
    t.grid = {tm::Length{2 * layout_test::INCH}};
    t.rows = std::move(rows);
    return tm::Block(std::move(t));
}

// A page field in a table cell shows the page its row, or the part of a split
// row holding it, is placed on: not the page the paragraph before began on.
TEST(Pagination, PageFieldsInTableCells) {
    using Seen = std::vector<std::pair<std::size_t, std::string>>;
    auto filler = [](int n) {
        std::vector<tm::Block> out;
        for (int i = 0; i < n; ++i) out.push_back(words("row"));
        return out;
    };
    auto rows_then = [&](int n, std::vector<tm::TableRow> last) {
        std::vector<tm::TableRow> rows;
        for (int i = 0; i < n; ++i) rows.push_back(one_cell_row({words("row")}));
        for (tm::TableRow& r : last) rows.push_back(std::move(r));
        return rows;
    };
    // One cell of 62 paragraphs with a page field at each end. It has to overrun one page but not
    // two, so that the field at its top shows 1 and the one at its bottom shows 2.
    std::vector<tm::Block> split_cell = filler(60);
    split_cell.insert(split_cell.begin(), at_page());
    split_cell.push_back(at_page());
    // The header's field has to be worked out anew where the header repeats: the same row shows 1
    // on the first page and 2 on the second. The 80 rows under it must reach page 2 but not page
    // 3.
    std::vector<tm::TableRow> with_header;
    with_header.push_back(one_cell_row({at_page()}, true));
    for (tm::TableRow& r : rows_then(80, {})) with_header.push_back(std::move(r));

    struct Case {
        const char* what;
        std::vector<tm::Block> blocks;
        Seen expected;
    };
    std::vector<Case> cases;
    cases.push_back({"a table after a paragraph ending in a page break",
                     {broken(tm::BreakType::Page), table_of({one_cell_row({at_page()})})},
                     {{2, "at 2"}}});
    cases.push_back({"a row placed on the table's second page",
                     {table_of(rows_then(80, {one_cell_row({at_page()})}))},
                     {{2, "at 2"}}});
    cases.push_back({"a row split across pages", {table_of({one_cell_row(split_cell)})}, {{1, "at 1"}, {2, "at 2"}}});
    cases.push_back({"a nested table after a page break",
                     {broken(tm::BreakType::Page), table_of({one_cell_row({table_of({one_cell_row({at_page()})})})})},
                     {{2, "at 2"}}});
    cases.push_back(
        {"a header row repeated on each page", {table_of(std::move(with_header))}, {{1, "at 1"}, {2, "at 2"}}});
    for (const Case& c : cases) {
        const Laidout out = lay({section(c.blocks)});
        Seen seen;
        for (std::size_t p = 0; p < out.pages.size(); ++p)
            for (const auto& line : tavrinel_layout::text_lines::page_lines(out.pages[p]))
                if (line.text.starts_with("at ")) seen.emplace_back(p + 1, line.text);
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

tm::Inline field(tm::FieldKind kind) {
    return tm::Inline::Field{kind, layout_test::font_props()};
}

tm::Inline line_break() {
    return layout_test::page_break(tm::BreakType::Line);
}

// The body lines holding "pg " from there on, with their page, and each page's footer.
struct Shown {
    std::vector<std::pair<std::size_t, std::string>> body;
    std::vector<std::string> footers;
};

// Cuts each matching line at its first "pg ", so "row pg 2" gives "pg 2". Footer lines are kept
// out of body, since they are gathered separately and serve as the figures to compare with.
Shown shown(const Laidout& out) {
    Shown s{{}, footer_texts(out)};
    for (std::size_t p = 0; p < out.pages.size(); ++p)
        for (const auto& line : tavrinel_layout::text_lines::page_lines(out.pages[p]))
            if (const std::size_t at = line.text.find("pg "); at != std::string::npos && line.region == BODY_REGION)
                s.body.emplace_back(p + 1, line.text.substr(at));
    return s;
}

// Body lines on page 1 of a long run of one-line paragraphs.
std::size_t lines_per_page() {
    // Measured instead of written down, so that tests filling a page to within a line of its end
    // follow the font's real line height. The 200 paragraphs must overflow page 1, or the result
    // would be their number and not the page's capacity.
    std::vector<tm::Block> blocks;
    for (int i = 0; i < 200; ++i) blocks.push_back(words("row"));
    return tavrinel_layout::text_lines::page_lines(lay({section(blocks)}).pages[0]).size();
}

// A row showing its page, laid out again on a later page, keeps the note
// number it had: the rows before it moved the count on.
TEST(Pagination, PagedRowKeepsItsNoteNumber) {
    std::vector<tm::TableRow> rows;
    tm::Document d = layout_test::doc_with();
    // The ids "0" to "39" are only keys. The numbers shown count the references in order, 1 to 40,
    // so the row added after them has to show 41.
    for (int i = 0; i < 40; ++i) {
        const std::string id = std::to_string(i);
        rows.push_back(one_cell_row({with_note(id.c_str(), false)}));
        d.footnotes[id] = {words("note")};
    }
    rows.push_back(
        one_cell_row({layout_test::para({tm::Inline::NoteRef{"last", layout_test::font_props(), false, false},
                                         layout_test::text(" at "), field(tm::FieldKind::Page)})}));
    d.footnotes["last"] = {words("note")};
    d.sections = {section({table_of(std::move(rows))})};
    const Laidout out = layout_document_with_outline(layout_test::store(), d);
    std::vector<std::string> seen;
    for (std::size_t p = 0; p < out.pages.size(); ++p)
        for (const auto& line : tavrinel_layout::text_lines::page_lines(out.pages[p]))
            if (line.text.find(" at ") != std::string::npos && line.region == BODY_REGION)
                seen.push_back(line.text + " of " + std::to_string(p + 1));
    // A single match shows that laying the row out again replaced the earlier attempt and left no
    // second copy on another page.
    ASSERT_EQ(seen.size(), 1u);
    // The row must stand on the last page and show that page's number. Counting its reference a
    // second time would turn the 41 into 42.
    EXPECT_EQ(seen[0], "41 at " + std::to_string(out.pages.size()) + " of " + std::to_string(out.pages.size()));
    // On a single page there would be no later page for the row to move to, and the test would
    // miss its subject.
    EXPECT_GE(out.pages.size(), 2u);
}

// A PAGE field in the body shows the number of the page its line lands on,
// the one that page's footer shows: after a break inside its paragraph, in a
// paragraph moved or split onto the next page, and under a section counting anew.
TEST(Pagination, PageFieldsInTheBody) {
    using Seen = std::vector<std::pair<std::size_t, std::string>>;
    using layout_test::text;
    const std::size_t per_page = lines_per_page();
    // Keeps per_page - 1, an unsigned subtraction, well above zero and leaves several lines to
    // fill.
    ASSERT_GT(per_page, 3u);
    // Puts n one-line paragraphs before the block under test. With n one less than the page's
    // capacity, exactly one line of page 1 is left for that block.
    auto filled = [&](std::size_t n, tm::Block last) {
        std::vector<tm::Block> blocks;
        for (std::size_t i = 0; i < n; ++i) blocks.push_back(words("row"));
        blocks.push_back(std::move(last));
        return blocks;
    };
    // With widow control off, a paragraph may leave a single line behind on a page. The two split
    // cases need that, while the case that moves whole uses the default properties and takes both
    // its lines to page 2.
    tm::ParaProps no_widows;
    no_widows.widow_control = false;
    // Each section gets a footer with a page field, which gives a second source for the number a
    // body field must show. The sections given no start here are the first of their documents and
    // count from 1.
    auto numbered = [](tm::Section s, std::optional<std::uint32_t> start = {},
                       std::optional<tm::numbering::NumFormat> format = {}) {
        s.props.page_number_start = start;
        s.props.page_number_format = format;
        s.footers.default_page = std::vector<tm::Block>{page_field(tm::FieldKind::Page)};
        return s;
    };
    const tm::Block after_break =
        layout_test::para({text("x"), layout_test::page_break(), text("pg "), field(tm::FieldKind::Page)});
    const tm::Block pg_line = layout_test::para({text("pg "), field(tm::FieldKind::Page)});
    const tm::Block both_sides = layout_test::para(
        {text("pg "), field(tm::FieldKind::Page), layout_test::page_break(), text("pg "), field(tm::FieldKind::Page)});

    struct Case {
        const char* what;
        std::vector<tm::Section> sections;
        Seen expected;
    };
    std::vector<Case> cases;
    cases.push_back({"after a page break inside the paragraph", {numbered(section({after_break}))}, {{2, "pg 2"}}});
    cases.push_back({"before and after the break", {numbered(section({both_sides}))}, {{1, "pg 1"}, {2, "pg 2"}}});
    cases.push_back(
        {"after two breaks",
         {numbered(section({layout_test::para({text("x"), layout_test::page_break(), text("y"),
                                               layout_test::page_break(), text("pg "), field(tm::FieldKind::Page)})}))},
         {{3, "pg 3"}}});
    cases.push_back({"two lines with room for one move whole",
                     {numbered(section(filled(per_page - 1, layout_test::para({text("x"), line_break(), text("pg "),
                                                                               field(tm::FieldKind::Page)}))))},
                     {{2, "pg 2"}}});
    cases.push_back(
        {"the part of a split paragraph on the next page",
         {numbered(section(filled(per_page - 1, layout_test::para({text("x"), line_break(), text("y"), line_break(),
                                                                   text("pg "), field(tm::FieldKind::Page)},
                                                                  no_widows))))},
         {{2, "pg 2"}}});
    cases.push_back({"the part of a split paragraph left behind",
                     {numbered(section(filled(per_page - 1, layout_test::para({text("pg "), field(tm::FieldKind::Page),
                                                                               line_break(), text("y")},
                                                                              no_widows))))},
                     {{1, "pg 1"}}});
    // The first number of a pair is the real page and the text is the number shown. The second
    // section opens page 2 as 5, and its break takes the next field to page 3, shown as 6.
    cases.push_back({"a section counting from 5",
                     {numbered(section({words("first")})), numbered(section({pg_line, after_break}), 5)},
                     {{2, "pg 5"}, {3, "pg 6"}}});
    cases.push_back({"a section counting from 5 in lower roman",
                     {numbered(section({words("first")})),
                      numbered(section({both_sides}), 5, tm::numbering::NumFormat::LowerRoman)},
                     {{2, "pg v"}, {3, "pg vi"}}});
    // Page 2 is the section's first and counts as 3. The page break before the table moves the
    // cell to page 3, which counts as 4.
    cases.push_back(
        {"a table cell under a restart",
         {numbered(section({words("first")})),
          numbered(section({broken(tm::BreakType::Page),
                            table_of({one_cell_row({layout_test::para({text("pg "), field(tm::FieldKind::Page)})})})}),
                   3)},
         {{3, "pg 4"}}});
    // The continuous section begins on a page already numbered 7, so its own start of 2 is not
    // applied, and the page after its break goes on to 8.
    cases.push_back(
        {"a continuous section keeps the page's count",
         {numbered(section({words("first")}), 7), numbered(section({both_sides}, tm::SectionStart::Continuous), 2)},
         {{1, "pg 7"}, {2, "pg 8"}}});
    for (Case& c : cases) {
        const Shown got = shown(lay(std::move(c.sections)));
        EXPECT_EQ(got.body, c.expected) << c.what;
        for (const auto& [page, line] : got.body) {
            // Guards the index below: pages count from 1 while the footer list counts from 0.
            ASSERT_LE(page, got.footers.size()) << c.what;
            EXPECT_EQ(line, "pg " + got.footers[page - 1]) << c.what << ", page " << page;
        }
    }
}

// NUMPAGES in the body shows the count of the pages made, as a footer's
// does: the body is laid out again once the count is known.
TEST(Pagination, PageCountFieldsInTheBody) {
    using Seen = std::vector<std::pair<std::size_t, std::string>>;
    using layout_test::text;
    const tm::Inline count = field(tm::FieldKind::NumPages);
    auto counted_footer = [](tm::Section s) {
        s.footers.default_page = std::vector<tm::Block>{page_field(tm::FieldKind::NumPages)};
        return s;
    };
    struct Case {
        const char* what;
        std::vector<tm::Section> sections;
        Seen expected;
    };
    std::vector<Case> cases;
    cases.push_back({"one page", {section({layout_test::para({text("pg "), count})})}, {{1, "pg 1"}}});
    // The field on page 1 is reached before pages 2 and 3 exist, yet it must show 3. The PAGE
    // field beside the count on page 2 must still show its own page after the body is laid out
    // again.
    cases.push_back(
        {"three pages, the count on each beside a PAGE field",
         {section({layout_test::para({text("pg "), count, layout_test::page_break(), text("pg "), count, text(" at "),
                                      field(tm::FieldKind::Page), layout_test::page_break(), text("pg "), count})})},
         {{1, "pg 3"}, {2, "pg 3 at 2"}, {3, "pg 3"}}});
    cases.push_back(
        {"in a table cell before the page that makes the count",
         {section({table_of({one_cell_row({layout_test::para({text("pg "), count})})}), broken(tm::BreakType::Page)})},
         {{1, "pg 2"}}});
    // The first section fills two pages and the second makes the third, so the field stands on the
    // page that completes the count.
    cases.push_back({"in the second section, beside a footer showing the count",
                     {counted_footer(section({broken(tm::BreakType::Page)})),
                      counted_footer(section({layout_test::para({text("pg "), count})}))},
                     {{3, "pg 3"}}});
    for (Case& c : cases) {
        const Laidout out = lay(std::move(c.sections));
        const Shown got = shown(out);
        EXPECT_EQ(got.body, c.expected) << c.what;
        // Only the last case has footers; the others give empty strings, which are passed over.
        for (const std::string& footer : got.footers)
            if (!footer.empty()) EXPECT_EQ(footer, std::to_string(out.pages.size())) << c.what;
    }
}

// An edit that changes the page count a body field shows is laid out in full,
// pages kept from before the edit included; the result is a full pass's.
TEST(Pagination, PageCountFieldsAfterAnEdit) {
    using Seen = std::vector<std::pair<std::size_t, std::string>>;
    using layout_test::text;
    const std::size_t per_page = lines_per_page();
    ASSERT_GT(per_page, 3u);
    auto rows = [](std::size_t n) {
        std::vector<tm::Block> out;
        for (std::size_t i = 0; i < n; ++i) out.push_back(words("row"));
        return out;
    };
    // The count on page 1, then rows onto page 2.
    std::vector<tm::Block> counted = rows(per_page + 2);
    // The count field takes a line of its own, so there are per_page + 3 lines: page 1 is full and
    // three lines fall on page 2.
    counted.insert(counted.begin(), layout_test::para({text("pg "), field(tm::FieldKind::NumPages)}));
    // An edit is given as the index where the changed blocks start, the index where they ended
    // before and the index where they end now. With a capacity of 40, counted has 43 blocks:
    // typing in the last gives 42, 43, 43, adding 40 rows gives 43, 43, 83, and cutting back to 38
    // gives 38, 43, 38.
    struct Case {
        const char* what;
        std::vector<tm::Block> blocks;
        // Edits the blocks and says which changed.
        std::function<BlockEdit(std::vector<tm::Block>&)> edit;
        Seen expected;
        bool partial;  // the pages before the edit kept
    };
    std::vector<Case> cases;
    // The longer line still fits on page 2, so the total stays 2, the field on page 1 still shows
    // the right count and that page can be kept.
    cases.push_back({"typing on page 2 keeps the count and page 1",
                     counted,
                     [](std::vector<tm::Block>& b) {
                         b.back().paragraph()->inlines.push_back(layout_test::text(" more"));
                         return BlockEdit{b.size() - 1, b.size(), b.size()};
                     },
                     {{1, "pg 2"}},
                     true});
    cases.push_back({"rows added on page 2 make a third page",
                     counted,
                     [&](std::vector<tm::Block>& b) {
                         const std::size_t at = b.size();
                         for (tm::Block& r : rows(per_page)) b.push_back(std::move(r));
                         return BlockEdit{at, at, b.size()};
                     },
                     {{1, "pg 3"}},
                     false});
    cases.push_back({"rows taken from page 2 leave one page",
                     counted,
                     [&](std::vector<tm::Block>& b) {
                         const std::size_t before = b.size();
                         b.resize(per_page - 2);
                         return BlockEdit{per_page - 2, before, b.size()};
                     },
                     {{1, "pg 1"}},
                     false});
    // The total stays 2 here as well, but the edit brings in the document's first count field, and
    // the case expects a layout from the first page on.
    cases.push_back({"the first count field typed on page 2",
                     rows(per_page + 2),
                     [](std::vector<tm::Block>& b) {
                         tm::Paragraph& p = *b.back().paragraph();
                         p.inlines.push_back(layout_test::text(" pg "));
                         p.inlines.push_back(field(tm::FieldKind::NumPages));
                         return BlockEdit{b.size() - 1, b.size(), b.size()};
                     },
                     {{2, "pg 2"}},
                     false});
    for (Case& c : cases) {
        tm::Document d = layout_test::doc_with();
        d.sections = {section(std::move(c.blocks))};
        // The order matters: this layout has to be made before the edit, since it supplies the
        // pages that may be kept. The edit then changes d in place, and relayout_document gets the
        // changed document together with the old layout, handed over by move.
        KeptLayout kept = layout_document_kept(layout_test::store(), d);
        const BlockEdit edit = c.edit(d.sections[0].blocks);
        kept = relayout_document(layout_test::store(), d, std::move(kept), edit);
        // A fresh pass over the same edited document serves as the reference, and each page of the
        // relaid result has to equal its counterpart there, whether it was kept or made again.
        const Laidout full = layout_document_with_outline(layout_test::store(), d);
        EXPECT_EQ(shown(kept.laid).body, c.expected) << c.what;
        EXPECT_EQ(shown(full).body, c.expected) << c.what;
        // A different page count stops the test here, because the loop below indexes both page
        // lists with the same p.
        ASSERT_EQ(kept.laid.pages.size(), full.pages.size()) << c.what;
        for (std::size_t p = 0; p < full.pages.size(); ++p)
            EXPECT_TRUE(same_page(kept.laid.pages[p], full.pages[p])) << c.what << ", page " << p + 1;
        // A value above 0 means that pages before it were kept, and 0 that the layout was done
        // again from the start.
        EXPECT_EQ(kept.relaid_from > 0, c.partial) << c.what;
    }
}

// Endnotes too long for the rest of the first column go on in the next one,
// still in the endnote region, before any new page.
TEST(Pagination, EndnotesSpillIntoTheNextColumn) {
    struct Case {
        const char* what;
        int lines;
        std::size_t pages;
        // A pair of -1 leaves the exact split open, as it depends on the line height, and asks
        // only for some lines in both columns.
        std::vector<int> per_column;  // endnote lines in columns 0, 1 of page 1
    } cases[] = {
        {"a short note stays in the first column", 3, 1, {3, 0}},
        {"a long note goes on in the second column", 70, 1, {-1, -1}},
    };
    for (const Case& c : cases) {
        tm::Document d = layout_test::doc_with();
        d.sections = {section({with_note("1", true)}, tm::SectionStart::NextPage, 2)};
        std::vector<tm::Block> note;
        // Each paragraph makes one line, so the number of lines found can be compared with the
        // number put in.
        for (int i = 0; i < c.lines; ++i) note.push_back(words("note"));
        d.endnotes["1"] = std::move(note);
        const Laidout out = layout_document_with_outline(layout_test::store(), d);
        ASSERT_EQ(out.pages.size(), c.pages) << c.what;
        // Columns are told apart by the x of a line: the first starts at the left margin, and the
        // second of two equal columns starts right of the middle.
        const std::int64_t middle = out.pages[0].width.emu / 2;
        std::vector<int> per_column{0, 0};
        int body_lines_in_notes = 0;
        for (const auto& line : tavrinel_layout::text_lines::page_lines(out.pages[0])) {
            if (line.region != std::uint8_t(RegionKind::Endnotes)) continue;
            if (line.text.find("note") == std::string::npos) continue;
            ++per_column[line.x.emu < middle ? 0 : 1];
            if (line.text.find("body") != std::string::npos) ++body_lines_in_notes;
        }
        // The lines on page 1 add up to the whole note, so none was lost at the change of column
        // or sent on to another page.
        EXPECT_EQ(per_column[0] + per_column[1], c.lines) << c.what;
        EXPECT_EQ(body_lines_in_notes, 0) << c.what;
        if (c.per_column[0] >= 0) {
            EXPECT_EQ(per_column, c.per_column) << c.what;
        } else {
            EXPECT_GT(per_column[0], 0) << c.what;
            EXPECT_GT(per_column[1], 0) << c.what;
        }
    }
}

tm::Block heading(std::string s, std::uint8_t level) {
    tm::ParaProps props;
    // Levels count from 0. keep_next ties the heading to the block after it, so the heading moves
    // along when that block does not fit.
    props.outline_level = level;
    props.keep_next = true;
    return layout_test::para({layout_test::text(std::move(s))}, props);
}

// The outline of a whole pass: each heading with the page its first line
// lands on, after every move the flow makes.
TEST(Pagination, OutlineThroughAWholePass) {
    // Thirty lines leave room for the heading but not for the whole paragraph after it. keep_lines
    // stops that paragraph from splitting, so both move, and the outline must give the page they
    // end on.
    std::vector<tm::Block> filler;
    for (int i = 0; i < 30; ++i) filler.push_back(words("filler"));
    tm::ParaProps kept;
    kept.keep_lines = true;
    std::string long_text;
    // The 400 words have to be too long for the rest of page 1 yet leave room on the next page, as
    // the heading "After" is expected there too.
    for (int i = 0; i < 400; ++i) long_text += "word ";
    const tm::Block long_kept = layout_test::para({layout_test::text(long_text)}, kept);

    struct Case {
        const char* what;
        std::vector<tm::Block> blocks;
        // Text, page and level, with the page counted from 0: "Three" follows two page breaks and
        // so has page 2.
        std::vector<std::tuple<std::string, std::uint32_t, std::uint8_t>> outline;
    } cases[] = {
        {"headings after page breaks",
         {heading("One", 0), broken(tm::BreakType::Page), heading("Two", 1), broken(tm::BreakType::Page),
          heading("Three", 0)},
         {{"One", 0, 0}, {"Two", 1, 1}, {"Three", 2, 0}}},
        {"a heading kept with a paragraph that moves to the next page",
         [&] {
             std::vector<tm::Block> b = filler;
             b.push_back(heading("Moved", 0));
             b.push_back(long_kept);
             b.push_back(heading("After", 1));
             return b;
         }(),
         {{"Moved", 1, 0}, {"After", 1, 1}}},
    };
    for (const Case& c : cases) {
        const Laidout out = lay({section(c.blocks)});
        std::vector<std::tuple<std::string, std::uint32_t, std::uint8_t>> got;
        for (const OutlineItem& item : out.outline) got.emplace_back(item.text, item.page, item.level);
        EXPECT_EQ(got, c.outline) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
