// Block lists: list items and their continuations, framed paragraphs,
// tables, master pages, stories; and the paragraph styles they ask for.
#include <gtest/gtest.h>

#include "write_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// Levels count from 0, and a paragraph with no level stands outside the list. Going from level 0
// to level 2 opens two nested lists inside the item still open, the middle item holding no
// paragraph of its own; coming back closes both, then starts a sibling item. After an interruption
// the list is a new element with a new id, tied to the old one by text:continue-list. Level 12
// would need thirteen nested lists, but the writer stops at ten.
TEST(ListWriteTest, OpenCloseContinue) {
    const struct {
        std::string name;
        std::vector<std::pair<std::optional<std::uint8_t>, std::string>> paragraphs;  // level, text
        std::string expected;
    } cases[] = {
        {"jump two levels and back",
         {{0, "a"}, {2, "b"}, {0, "c"}},
         R"(<text:list xml:id="list1" text:style-name="L5"><text:list-item><text:p text:style-name="P1">a</text:p>)"
         R"(<text:list><text:list-item><text:list><text:list-item><text:p text:style-name="P1">b</text:p>)"
         R"(</text:list-item></text:list></text:list-item></text:list></text:list-item><text:list-item>)"
         R"(<text:p text:style-name="P1">c</text:p></text:list-item></text:list>)"},
        {"interrupted list continues",
         {{0, "a"}, {std::nullopt, "x"}, {0, "b"}},
         R"(<text:list xml:id="list1" text:style-name="L5"><text:list-item><text:p text:style-name="P1">a</text:p>)"
         R"(</text:list-item></text:list><text:p>x</text:p><text:list xml:id="list2" text:style-name="L5")"
         R"( text:continue-list="list1"><text:list-item><text:p text:style-name="P1">b</text:p></text:list-item></text:list>)"},
        {"level above nine at depth ten",
         {{12, "deep"}},
         R"(<text:list xml:id="list1" text:style-name="L5"><text:list-item>)"
         R"(<text:list><text:list-item><text:list><text:list-item><text:list><text:list-item>)"
         R"(<text:list><text:list-item><text:list><text:list-item><text:list><text:list-item>)"
         R"(<text:list><text:list-item><text:list><text:list-item><text:list><text:list-item>)"
         R"(<text:p text:style-name="P1">deep</text:p>)"
         R"(</text:list-item></text:list></text:list-item></text:list></text:list-item></text:list>)"
         R"(</text:list-item></text:list></text:list-item></text:list></text:list-item></text:list>)"
         R"(</text:list-item></text:list></text:list-item></text:list></text:list-item></text:list>)"
         R"(</text:list-item></text:list>)"},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The instance number 5 comes back in the output as the list style name L5, so the number
        // here and the expected strings must change together.
        add_list(f.doc, 5);
        std::vector<Block> blocks;
        for (const auto& [level, t] : c.paragraphs) {
            // A missing level makes an ordinary paragraph without numbering; testing the optional
            // itself matters, since level 0 is a real level.
            blocks.push_back(level ? numbered(t, 5, *level) : para({text(t)}));
        }
        EXPECT_EQ(f.body(blocks), c.expected) << c.name;
        // The whole text is compared, so this also proves that list paragraphs of different levels
        // share P1 and that the unnumbered "x" adds no style. The level shows in the nesting of
        // the lists, not in the paragraph style.
        EXPECT_EQ(f.autos, R"(<style:style style:name="P1" style:family="paragraph" style:list-style-name="L5">)"
                           R"(<style:paragraph-properties></style:paragraph-properties></style:style>)")
            << c.name;
    }
}

// A paragraph of list 6 ends list 5, although both are at level 0. When list 5 returns it is the
// third list written, and it must continue list1, the last one of its own instance, not list2,
// which merely stands before it. Were it tied to list2, "c" would count on from the wrong list.
TEST(ListWriteTest, OtherInstanceClosesTheList) {
    Fixture f;
    add_list(f.doc, 5);
    add_list(f.doc, 6);
    std::string out = f.body({numbered("a", 5, 0), numbered("b", 6, 0), numbered("c", 5, 0)});
    // The trailing space in the pattern picks out lists that carry attributes, which are the
    // outermost ones; nested lists are written as a bare tag.
    EXPECT_EQ(count(out, "<text:list "), 3u);
    EXPECT_TRUE(has(out, R"(<text:list xml:id="list3" text:style-name="L5" text:continue-list="list1">)"));
}

// Changed: a style at no outline level leaves the heading's own level to
// number it, so the headings keep "Heading" (they took a generated style
// beneath it, which put a name among the user's styles); only a style at
// another level gets one.
TEST(OutlineWriteTest, HeadingsShareHeadingStyles) {
    Fixture f;
    add_list(f.doc, 3, true);
    auto heading = style("Heading");
    // The numbering sits in the style but the style has no outline level; the paragraphs supply
    // level 0 themselves further down.
    heading.para_props.numbering = styles::NumRef{3, 0};
    f.doc.styles.styles.emplace("Heading", heading);
    // A style of the sheet already has the first candidate's name.
    f.doc.styles.styles.emplace("TavrinelOutlineHeading1", style("TavrinelOutlineHeading1"));
    auto plain = style("Other");
    // Level 1 here is the second level, since the model counts from 0 and ODF from 1. The
    // paragraph "x" takes it from its style and comes out with text:outline-level="2".
    plain.para_props.outline_level = 1;
    f.doc.styles.styles.emplace("Other", plain);
    // The override restarts the numbering at 4 on the first heading that uses list 3 at level 0.
    // It is used up there: "two", "three" and "four" are at the same level and must not carry the
    // restart again, or they would all be numbered 4.
    f.doc.numbering.nums[3].start_overrides[0] = 4;
    Paragraph one = para({text("one")}, "Heading"), two = para({text("two")}, "Heading");
    one.props.outline_level = two.props.outline_level = 0;
    Paragraph three = para({text("three")}, "Other"), four = para({text("four")}, "Other");
    three.props.outline_level = four.props.outline_level = 0;
    // These two ask for level 0 directly while their style "Other" says level 1. That mismatch is
    // what calls for a generated style beneath "Other"; both headings then share it.
    three.props.numbering = four.props.numbering = styles::NumRef{3, 0};
    // The "x" in the middle has an outline level but no numbering, neither its own nor from its
    // style, so it is written as a list header, which keeps it from taking a number.
    std::string out = f.body({one, two, para({text("x")}, "Other"), three, four});
    // Comparing all of the common styles shows that one style serves both "three" and "four" and
    // that "Heading" caused none. The name ends in 2 because the sheet already holds the one
    // ending in 1, and default-outline-level="1" is the model's level 0.
    EXPECT_EQ(f.common, R"(<style:style style:name="TavrinelOutlineHeading2" style:family="paragraph")"
                        R"( style:default-outline-level="1" style:parent-style-name="Other"/>)");
    EXPECT_EQ(out, R"(<text:h text:style-name="Heading" text:outline-level="1")"
                   R"( text:restart-numbering="true" text:start-value="4">one</text:h>)"
                   R"(<text:h text:style-name="Heading" text:outline-level="1">two</text:h>)"
                   R"(<text:h text:style-name="Other" text:outline-level="2" text:is-list-header="true">x</text:h>)"
                   R"(<text:h text:style-name="TavrinelOutlineHeading2" text:outline-level="1">three</text:h>)"
                   R"(<text:h text:style-name="TavrinelOutlineHeading2" text:outline-level="1">four</text:h>)");
}

// A heading whose own style is at its outline level keeps that style alone:
// LibreOffice numbers one style per level.
TEST(OutlineWriteTest, HeadingStyleAtItsLevelNeedsNoHeadingStyle) {
    Fixture f;
    add_list(f.doc, 3, true);
    auto heading = style("Heading");
    // Here the style states both the level and the numbering, and the paragraph states neither, so
    // the heading gets its level from the style alone.
    heading.para_props.outline_level = 0;
    heading.para_props.numbering = styles::NumRef{3, 0};
    f.doc.styles.styles.emplace("Heading", heading);
    std::string out = f.body({para({text("one")}, "Heading")});
    EXPECT_EQ(f.common, "");
    EXPECT_EQ(out, R"(<text:h text:style-name="Heading" text:outline-level="1">one</text:h>)");
}

// An outline level alone makes a heading, even when the document has no list at all. With no
// outline numbering to hold back, text:is-list-header is left out, unlike for the unnumbered
// heading in the test with shared heading styles.
TEST(OutlineWriteTest, HeadingWithoutOutlineNumbering) {
    Fixture f;
    auto plain = style("H");
    plain.para_props.outline_level = 0;
    f.doc.styles.styles.emplace("H", plain);
    EXPECT_EQ(f.body({para({text("x")}, "H")}), R"(<text:h text:style-name="H" text:outline-level="1">x</text:h>)");
}

// Lengths are in units of 12700 to the point, so the width is 10pt and the side distance 1pt.
// Height and offsets stay unset and come out as a minimum height and a position of 0pt; the
// expected strings of the frame tests depend on these values.
styles::Frame box_frame() {
    styles::Frame fr;
    fr.width = Length{127000};
    fr.rel_x = styles::AnchorRel::Margin;
    fr.rel_y = styles::AnchorRel::Paragraph;
    fr.h_space = Length{12700};
    return fr;
}

// Every call builds a new frame with equal values, so neighbours made here can be grouped because
// their frames compare equal, not because they share an object.
Paragraph framed(std::string t) {
    Paragraph p = para({text(std::move(t))});
    p.props.frame = box_frame();
    return p;
}

// A frame anchored to a paragraph needs a paragraph to stand in. The three framed paragraphs are
// therefore held back, gathered in one text box and written at the start of the next unframed
// paragraph, before its own text "after".
TEST(FrameGroupTest, ConsecutiveEqualFramesShareOneFrame) {
    Fixture f;
    std::string out = f.body({framed("a"), framed("b"), framed("c"), para({text("after")})});
    EXPECT_EQ(out,
              R"(<text:p><draw:frame draw:style-name="fr1" draw:name="Рамка 1" text:anchor-type="paragraph")"
              R"( svg:x="0pt" svg:y="0pt" svg:width="10pt" draw:z-index="1"><draw:text-box fo:min-height="0pt">)"
              R"(<text:p>a</text:p><text:p>b</text:p><text:p>c</text:p></draw:text-box></draw:frame>after</text:p>)");
    // The margin anchor turns into page-content, and the horizontal distance of 1pt into the left
    // and right margins, while top and bottom stay at 0pt.
    EXPECT_TRUE(has(f.autos,
                    R"(<style:style style:name="fr1" style:family="graphic" style:parent-style-name="Frame">)"
                    R"(<style:graphic-properties style:wrap="run-through" style:run-through="foreground")"
                    R"( style:horizontal-pos="from-left" style:horizontal-rel="page-content")"
                    R"( style:vertical-pos="from-top" style:vertical-rel="paragraph" fo:margin-top="0pt")"
                    R"( fo:margin-bottom="0pt" fo:margin-left="1pt" fo:margin-right="1pt")"
                    R"( style:number-wrapped-paragraphs="no-limit" draw:fill="none")"
                    R"( fo:background-color="transparent" draw:stroke="none" fo:border="none" fo:padding="0pt"/>)"));
}

// A waiting frame goes into the next paragraph when there is one to take it. Before a table, or at
// the end of the blocks, an empty paragraph is made for it. Between two items of a list it waits
// for the second item, because a paragraph of its own there would break the list in two.
TEST(FrameGroupTest, WhereTheFrameLands) {
    Table t;
    t.rows.push_back(TableRow{.cells = {TableCell{.blocks = {framed("in cell")}}}});
    Fixture f;
    add_list(f.doc, 5);
    const struct {
        std::string name;
        std::vector<Block> blocks;
        std::string expected_start;
    } cases[] = {
        {"before a table: an empty paragraph", {framed("a"), t}, "<text:p><draw:frame"},
        {"ending the list", {framed("a")}, "<text:p><draw:frame"},
        {"inside a list: waits, the list stays open",
         {numbered("1", 5, 0), framed("a"), numbered("2", 5, 0)},
         R"(<text:list xml:id="list1" text:style-name="L5"><text:list-item><text:p text:style-name="P1">1</text:p>)"
         R"(</text:list-item><text:list-item><text:p text:style-name="P1"><draw:frame)"},
    };
    for (const auto& c : cases) {
        std::string out = f.body(c.blocks);
        // Only the beginning is compared, as it already shows which paragraph received the frame;
        // the frame's own attributes are covered by the test before.
        EXPECT_TRUE(out.starts_with(c.expected_start)) << c.name << "\n" << out;
    }
    // Inside a table a frame is an ordinary paragraph.
    std::string out = f.body({t});
    // The same framed paragraph that gave a frame in the body loses it in a cell, but its text
    // must still be there, which the next check makes sure of.
    EXPECT_FALSE(has(out, "draw:frame"));
    EXPECT_TRUE(has(out, "<text:p>in cell</text:p>"));
}

// In ODF a change of master page is a property of a paragraph or table style, so the first block
// of a section has to carry it. An empty section gets an empty paragraph for the purpose. A table
// takes the master page name, but the page number is left for the paragraph after it.
TEST(MasterPageTest, FirstParagraphOrTableTakesIt) {
    Table t;
    t.rows.push_back(TableRow{.cells = {TableCell{}}});
    const struct {
        std::string name;
        std::vector<Block> blocks;
        std::string expected;
        std::string autos;
    } cases[] = {
        {"empty section",
         {},
         R"(<text:p text:style-name="P1"></text:p>)",
         R"(<style:style style:name="P1" style:family="paragraph" style:master-page-name="M0">)"
         R"(<style:paragraph-properties style:page-number="3"></style:paragraph-properties></style:style>)"},
        {"plain paragraph",
         {para({text("x")})},
         R"(<text:p text:style-name="P1">x</text:p>)",
         R"(<style:style style:name="P1" style:family="paragraph" style:master-page-name="M0">)"
         R"(<style:paragraph-properties style:page-number="3"></style:paragraph-properties></style:style>)"},
        {"table first, number to the next paragraph",
         {t, para({text("x")})},
         R"(<table:table table:style-name="Ta1"><table:table-column table:style-name="Tc1"/><table:table-row>)"
         R"(<table:table-cell table:style-name="Td1" office:value-type="string"></table:table-cell></table:table-row>)"
         R"(</table:table><text:p text:style-name="P1">x</text:p>)",
         R"(<style:style style:name="Ta1" style:family="table" style:master-page-name="M0">)"},
    };
    // A new fixture for each case lets the style names start again at P1 and Ta1, as the expected
    // strings assume.
    for (const auto& c : cases) {
        Fixture f;
        std::string out = f.body(c.blocks, "M0", 3);
        EXPECT_EQ(out, c.expected) << c.name;
        // A search instead of a full comparison, because the table case also writes column and
        // cell styles.
        EXPECT_TRUE(has(f.autos, c.autos)) << c.name << "\n" << f.autos;
    }
    // The table case again, now for the other half: the paragraph after the table has the page
    // number 3 but no master page name. Repeating the name there would start the page a second
    // time.
    Fixture f;
    f.body({t, para({text("x")})}, "M0", 3);
    EXPECT_TRUE(has(f.autos, R"(<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties)"
                             R"( style:page-number="3"></style:paragraph-properties></style:style>)"))
        << f.autos;
}

// An empty text gives a cell with no blocks at all, not one with an empty paragraph; the cells
// that continue a vertical merge are made this way.
TableCell cell(std::string t, VMerge merge = VMerge::None, std::uint16_t span = 1) {
    TableCell c;
    c.vmerge = merge;
    c.span = span;
    if (!t.empty()) c.blocks.push_back(para({text(std::move(t))}));
    return c;
}

// A merged area is written as one cell with its span, followed by a covered cell for each place it
// hides. The merge of "a" runs over three rows and so hides two places, and "wide" spans two
// columns and hides one: three covered cells in total.
TEST(TableWriteTest, SpansAndCoveredCells) {
    Table t;
    // Two columns of 50pt, which add up to the table width of 100pt checked below.
    t.grid = {Length{12700 * 50}, Length{12700 * 50}};
    t.rows.push_back(TableRow{.cells = {cell("a", VMerge::Restart), cell("b")}});
    t.rows.push_back(TableRow{.cells = {cell("", VMerge::Continue), cell("c")}});
    t.rows.push_back(TableRow{.cells = {cell("", VMerge::Continue), cell("d")}});
    t.rows.push_back(TableRow{.cells = {cell("wide", VMerge::None, 2)}});
    // One grid column is skipped before "e". It is filled with a plain empty cell, which keeps "e"
    // in the second column and does not add to the count of covered cells.
    t.rows.push_back(TableRow{.grid_before = 1, .cells = {cell("e")}});
    Fixture f;
    std::string out = f.body({t});
    EXPECT_TRUE(has(out, R"(office:value-type="string" table:number-rows-spanned="3"><text:p>a</text:p>)")) << out;
    EXPECT_EQ(count(out, "<table:covered-table-cell/>"), 3u);
    EXPECT_TRUE(
        has(out,
            R"(table:number-columns-spanned="2"><text:p>wide</text:p></table:table-cell><table:covered-table-cell/>)"));
    EXPECT_TRUE(has(out, R"(<table:table-row><table:table-cell/><table:table-cell table:style-name=)"));
    EXPECT_TRUE(has(f.autos, R"(<style:table-properties style:width="100pt" table:align="left"/>)"));
    EXPECT_EQ(count(out, "<table:table-column "), 2u);
}

// The span is counted downwards from the restarting cell and ends at the first row that does not
// continue it. Here that is the very next row, so the span is 1 and no attribute is written, even
// though a continuing cell turns up further down.
TEST(TableWriteTest, MergeStopsAtARowWithoutContinue) {
    Table t;
    t.rows.push_back(TableRow{.cells = {cell("a", VMerge::Restart)}});
    t.rows.push_back(TableRow{.cells = {cell("b")}});
    t.rows.push_back(TableRow{.cells = {cell("", VMerge::Continue)}});
    Fixture f;
    std::string out = f.body({t});
    EXPECT_FALSE(has(out, "number-rows-spanned"));
    // A continue cell with nothing above it is covered all the same.
    EXPECT_EQ(count(out, "<table:covered-table-cell/>"), 1u);
}

// Two columns of 100 units make about 0.016pt, which is raised to 1pt. Without a grid there is no
// sum to write, so the table takes its full relative width, and the column comes from the cells of
// the row. A table without rows still gets one row with one empty cell, since ODF requires a row.
TEST(TableWriteTest, Widths) {
    const struct {
        std::string name;
        std::vector<Length> grid;
        bool rows;
        std::string props;
        std::string body;
    } cases[] = {
        {"below one point", {Length{100}, Length{100}}, true, R"(style:width="1pt")", ""},
        {"no grid", {}, true, R"(style:rel-width="100%")", R"(<table:table-column table:style-name="Tc1"/>)"},
        {"no rows, no grid",
         {},
         false,
         R"(style:rel-width="100%")",
         R"(<table:table table:style-name="Ta1"><table:table-row><table:table-cell/></table:table-row></table:table>)"},
    };
    for (const auto& c : cases) {
        Table t;
        t.grid = c.grid;
        if (c.rows) t.rows.push_back(TableRow{.cells = {cell("x")}});
        Fixture f;
        std::string out = f.body({t});
        EXPECT_TRUE(has(f.autos, c.props)) << c.name << "\n" << f.autos;
        EXPECT_TRUE(has(out, c.body)) << c.name << "\n" << out;
    }
}

// Each border side is looked up on its own: first the cell, then the table, then the table style
// and the style it is based on. The table names no style, so "Grid" applies by being the default,
// and "Base" fills in what "Grid" leaves open.
TEST(TableWriteTest, BordersThroughTheStyleChain) {
    Fixture f;
    styles::Border thin{Length{12700}, 0x112233, {}};
    styles::Border thick{Length{25400}, 0x445566, {}};
    auto base = style("Base", styles::StyleKind::Table);
    base.table_borders = styles::TableBorders{
        .top = thin, .left = thin, .bottom = thin, .right = thin, .inside_h = thin, .inside_v = thin};
    base.cell_margins = styles::CellMargins{.top = Length{12700}};
    auto grid = style("Grid", styles::StyleKind::Table);
    grid.based_on = "Base";
    // An optional inside an optional: the outer one is set, the inner one is empty. That states
    // "no border" and stops the lookup, whereas leaving the member out would let the thin line of
    // "Base" through.
    grid.table_borders = styles::TableBorders{.inside_h = std::optional<styles::Border>()};
    grid.is_default = true;
    f.doc.styles.styles.emplace("Base", base);
    f.doc.styles.styles.emplace("Grid", grid);
    Table t;
    // Just the bottom is set on the table itself; its other sides still come from the styles.
    t.borders->bottom = thick;
    t.rows.push_back(TableRow{.cells = {cell("a"), cell("b")}});
    t.rows.push_back(TableRow{.cells = {cell("c"), cell("d")}});
    // The same explicit "no border", now on the cell "d", wins over the thin right side from
    // "Base".
    t.rows[1].cells[1].borders.right = std::optional<styles::Border>();
    f.body({t});
    // Top row: table top above, inside (none) below; bottom row: the table's thick bottom.
    EXPECT_TRUE(has(f.autos,
                    R"(fo:border-top="1pt solid #112233" fo:border-bottom="none" fo:border-left="1pt solid #112233")"
                    R"( fo:border-right="1pt solid #112233" fo:padding-top="1pt" fo:padding-bottom="0pt")"))
        << f.autos;
    EXPECT_TRUE(has(f.autos, R"(fo:border-top="none" fo:border-bottom="2pt solid #445566")")) << f.autos;
    // This is the cell "d": the thick bottom of the table and its own missing right side meet in
    // one style.
    EXPECT_TRUE(has(
        f.autos, R"(fo:border-bottom="2pt solid #445566" fo:border-left="1pt solid #112233" fo:border-right="none")"))
        << f.autos;
}

// A table laid out from right to left has its left and right exchanged for both borders and
// margins. The left border of 1pt and the left margin of 2pt therefore show up on the right.
TEST(TableWriteTest, RightToLeftSwapsSidesAndHeaderRows) {
    Fixture f;
    Table t;
    t.bidi_visual = true;
    t.borders->left = styles::Border{Length{12700}, 0, {}};
    t.cell_margins.left = Length{25400};
    t.rows.push_back(TableRow{.header = true, .cells = {cell("h")}});
    // A height with the flag set becomes style:row-height, which is fixed in ODF, and not a
    // minimum height.
    t.rows.push_back(TableRow{.cant_split = false, .height = RowHeight{Length{12700}, true}, .cells = {cell("b")}});
    std::string out = f.body({t});
    EXPECT_TRUE(has(f.autos, R"(fo:border-left="none" fo:border-right="1pt solid #000000")")) << f.autos;
    // The right side had no margin: the one drawn for none, 108 twips, goes left.
    EXPECT_TRUE(has(f.autos, R"(fo:padding-left="5.4pt" fo:padding-right="2pt")")) << f.autos;
    EXPECT_TRUE(has(f.autos, R"(style:writing-mode="rl-tb")"));
    EXPECT_TRUE(has(f.autos, R"(<style:table-row-properties style:row-height="1pt" fo:keep-together="auto"/>)"));
    EXPECT_TRUE(has(out, R"(<table:table-header-rows><table:table-row>)"));
    // The header row has no properties of its own and so no style, which is why the second row is
    // the one to get Tr1.
    EXPECT_TRUE(has(out, R"(</table:table-row></table:table-header-rows><table:table-row table:style-name="Tr1">)"));
}

TEST(StoryTest, EmptyHeaderGetsAParagraph) {
    Document doc;
    codec_odf::write::MediaPaths media;
    codec_odf::write::Writer w(doc, "M", media);
    std::string out;
    // The kind and the suffix together form the element name, here header-left.
    w.header_footer(out, "header", "-left", {});
    EXPECT_EQ(out, "<style:header-left><text:p/></style:header-left>");
}

// The list of changes has to stand before the paragraphs that refer to it, so it is written at the
// start of the footer itself. The id is built from "r", the writer's prefix "M" and the revision's
// id "1", and the region and both marks must agree on it.
TEST(StoryTest, ChangesOfTheStoryComeFirst) {
    Document doc;
    codec_odf::write::MediaPaths media;
    codec_odf::write::Writer w(doc, "M", media);
    Revision r{.kind = RevisionKind::Insert, .id = "1", .author = "A"};
    std::string out;
    w.header_footer(out, "footer", "", {para({Inline::RevisionStart{r}, text("x"), Inline::RevisionEnd{r.kind, "1"}})});
    EXPECT_EQ(out, R"(<style:footer><text:tracked-changes text:track-changes="false"><text:changed-region)"
                   R"( xml:id="rM1" text:id="rM1"><text:insertion><office:change-info><dc:creator>A</dc:creator>)"
                   R"(</office:change-info></text:insertion></text:changed-region></text:tracked-changes>)"
                   R"(<text:p><text:change-start text:change-id="rM1"/>x<text:change-end text:change-id="rM1"/>)"
                   R"(</text:p></style:footer>)");
}

// A paragraph keeps the name of its common style as long as that style says everything; an
// automatic style is made just for what it does not cover.
TEST(ParaStyleTest, WhatTheAutomaticStyleCarries) {
    Fixture f;
    auto body = style("Body");
    body.para_props.space_before = Length{12700};
    f.doc.styles.styles.emplace("Body", body);
    auto grid = style("Grid", styles::StyleKind::Table);
    grid.para_props.space_after = Length{25400};
    f.doc.styles.styles.emplace("Grid", grid);
    Paragraph with_props = para({text("x")}, "Body");
    with_props.props.align = styles::Alignment::Center;
    // A bookmark is not text, so this paragraph counts as empty. The format of its paragraph mark
    // then has nothing else to show it and must go into the style; with text present the mark is
    // left out.
    Paragraph empty_bold = para({Inline::BookmarkStart{1, "b"}}, "Body");
    empty_bold.mark.bold = true;
    Paragraph text_bold = para({text("x")}, "Body");
    text_bold.mark.bold = true;
    const struct {
        std::string name;
        Paragraph p;
        bool in_table;
        std::string expected_name;
        std::string autos;
    } cases[] = {
        {"common style only", para({text("x")}, "Body"), false, "Body", ""},
        {"no style at all", para({text("x")}), false, "", ""},
        {"direct alignment", with_props, false, "P1",
         R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Body">)"
         R"(<style:paragraph-properties fo:text-align="center"></style:paragraph-properties></style:style>)"},
        {"empty paragraph with a bold mark", empty_bold, false, "P1",
         R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Body">)"
         R"(<style:paragraph-properties></style:paragraph-properties><style:text-properties fo:font-weight="bold")"
         R"( style:font-weight-asian="bold"/></style:style>)"},
        {"text keeps the mark out", text_bold, false, "Body", ""},
        {"table style spacing, the other side completed", para({text("x")}, "Body"), true, "P1",
         R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Body">)"
         R"(<style:paragraph-properties fo:margin-top="1pt" fo:margin-bottom="2pt"></style:paragraph-properties>)"
         R"(</style:style>)"},
    };
    for (const auto& c : cases) {
        codec_odf::write::Writer w(f.doc, "", f.media);
        // The stack names the tables around the paragraph. "Grid" brings 2pt after and "Body" 1pt
        // before, and the automatic style states both sides.
        if (c.in_table) w.table_styles.push_back("Grid");
        EXPECT_EQ(w.para_style(c.p, "", std::nullopt), c.expected_name) << c.name;
        EXPECT_EQ(w.autos.xml, c.autos) << c.name;
    }
}

// One writer asked in turn for paragraphs alike in all but one thing gives
// each its own answer, and the first answer again when one comes back.
TEST(ParaStyleTest, NeighboursDifferingInOneThing) {
    // The paragraphs are put in turn to a single writer, so an answer wrongly carried over from
    // the request before would show. Each row differs from its neighbour in the mark, the table,
    // the extra attributes, the master page or the list.
    Fixture f;
    add_list(f.doc, 1);
    add_list(f.doc, 2);
    f.doc.styles.styles.emplace("Body", style("Body"));
    auto grid = style("Grid", styles::StyleKind::Table);
    grid.para_props.space_after = Length{25400};
    f.doc.styles.styles.emplace("Grid", grid);
    auto listed = style("Listed", styles::StyleKind::Table);
    // The table style itself numbers its paragraphs with list 2. The "second list" case asks for
    // the same list directly, arrives at the same style content and therefore gets P4 again
    // instead of a new name.
    listed.para_props.numbering = styles::NumRef{2, 0};
    f.doc.styles.styles.emplace("Listed", listed);
    auto empty = [](CharProps mark) {
        Paragraph p = para({Inline::BookmarkStart{1, "b"}}, "Body");
        p.mark = mark;
        return p;
    };
    CharProps italic;
    italic.italic = true;
    Paragraph text_bold = para({text("x")}, "Body");
    text_bold.mark = bold();
    Paragraph plain = para({text("x")}, "Body");
    Paragraph first = plain, second = plain;
    first.props.numbering = styles::NumRef{1, 0};
    second.props.numbering = styles::NumRef{2, 0};
    const struct {
        std::string name;
        Paragraph p;
        std::optional<std::string> table;
        std::string extra;
        std::optional<std::string> master;
        std::string expected;
    } cases[] = {
        {"empty, bold mark", empty(bold()), {}, "", {}, "P1"},
        {"empty, italic mark", empty(italic), {}, "", {}, "P2"},
        {"empty, bold mark again", empty(bold()), {}, "", {}, "P1"},
        {"text, bold mark", text_bold, {}, "", {}, "Body"},
        {"in a table with spacing", plain, "Grid", "", {}, "P3"},
        {"out of the table", plain, {}, "", {}, "Body"},
        {"in a table that numbers", plain, "Listed", "", {}, "P4"},
        {"out of that table", plain, {}, "", {}, "Body"},
        {"page break before", plain, {}, R"( fo:break-before="page")", {}, "P5"},
        {"master page", plain, {}, "", "M0", "P6"},
        {"first list", first, {}, "", {}, "P7"},
        {"second list", second, {}, "", {}, "P4"},
        {"first list again", first, {}, "", {}, "P7"},
        {"plain again", plain, {}, "", {}, "Body"},
    };
    codec_odf::write::Writer w(f.doc, "", f.media);
    for (const auto& c : cases) {
        // Push and pop go in pairs, so that the cases named as out of the table really run with an
        // empty stack.
        if (c.table) w.table_styles.push_back(*c.table);
        EXPECT_EQ(w.para_style(c.p, c.extra, c.master), c.expected) << c.name;
        if (c.table) w.table_styles.pop_back();
    }
    // Matching names alone would not show a style with the wrong list in it, so the contents of P4
    // and P7 are checked as well.
    EXPECT_TRUE(has(w.autos.xml, R"(<style:style style:name="P4" style:family="paragraph")"
                                 R"( style:parent-style-name="Body" style:list-style-name="L2">)"))
        << w.autos.xml;
    EXPECT_TRUE(has(w.autos.xml, R"(style:name="P7" style:family="paragraph" style:parent-style-name="Body")"
                                 R"( style:list-style-name="L1">)"))
        << w.autos.xml;
}

// A paragraph that names no style gets the default one by name, where a document without a default
// gives an empty name. The master page cannot be written into the shared style, so asking for one
// makes an automatic style with the default as its parent.
TEST(ParaStyleTest, DefaultStyleAsParent) {
    Fixture f;
    auto normal = style("Normal");
    normal.is_default = true;
    f.doc.styles.styles.emplace("Normal", normal);
    codec_odf::write::Writer w(f.doc, "", f.media);
    EXPECT_EQ(w.para_style(para({text("x")}), "", std::nullopt), "Normal");
    EXPECT_EQ(w.para_style(para({text("x")}), "", std::string("M0")), "P1");
    EXPECT_EQ(w.autos.xml, R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Normal")"
                           R"( style:master-page-name="M0"><style:paragraph-properties></style:paragraph-properties>)"
                           R"(</style:style>)");
}

}  // namespace TAVRINEL_FILE_LOCAL
