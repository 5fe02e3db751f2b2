// Tables read into the model: the grid, spans and covered cells, refusals,
// right-to-left swaps, header rows, cell looks and approximate widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_support.h"

namespace TAVRINEL_FILE_LOCAL {

using read_support::read;
using tavrinel_text_model::CellVAlign;
using tavrinel_text_model::Paragraph;
using tavrinel_text_model::Table;
using tavrinel_text_model::VMerge;

// Loaded whole by most tests here, including the bad values in Neg, Odd, BadPad and BadFill: those
// fail the read only when a table uses them. Lengths come out in EMU, with 1cm as 360000, 1mm as
// 36000 and 1pt as 12700.
const std::string STYLES =
    R"(<office:automatic-styles>)"
    R"(<style:style style:name="C2" style:family="table-column"><style:table-column-properties style:column-width="2cm"/></style:style>)"
    R"(<style:style style:name="C3" style:family="table-column"><style:table-column-properties style:column-width="3cm"/></style:style>)"
    R"(<style:style style:name="Neg" style:family="table-column"><style:table-column-properties style:column-width="-1cm"/></style:style>)"
    R"(<style:style style:name="Rel" style:family="table-column"><style:table-column-properties style:rel-column-width="1*"/></style:style>)"
    R"(<style:style style:name="RTL" style:family="table"><style:table-properties style:writing-mode="rl-tb"/></style:style>)"
    R"(<style:style style:name="LTR" style:family="table"><style:table-properties style:writing-mode="lr" table:align="center" fo:margin-left="1cm"/></style:style>)"
    R"(<style:style style:name="Page" style:family="table"><style:table-properties style:writing-mode="page" table:align="right" style:width="12pt"/></style:style>)"
    R"(<style:style style:name="Wide" style:family="table"><style:table-properties style:width="10cm"/></style:style>)"
    R"(<style:style style:name="Left" style:family="table-cell"><style:table-cell-properties fo:border-left="0.5pt solid #ff0000" fo:padding-left="1mm" fo:padding-right="2mm"/></style:style>)"
    R"(<style:style style:name="Looks" style:family="table-cell"><style:table-cell-properties fo:padding="1mm" fo:padding-top="2mm" fo:border="none" fo:border-bottom="1pt solid #000000" fo:background-color="#00ff00" style:vertical-align="middle"/></style:style>)"
    R"(<style:style style:name="Bottom" style:family="table-cell"><style:table-cell-properties style:vertical-align="bottom" fo:background-color="transparent"/></style:style>)"
    R"(<style:style style:name="Vertical" style:family="table-cell"><style:table-cell-properties style:writing-mode="tb-rl" style:vertical-align="top"/></style:style>)"
    R"(<style:style style:name="BadPad" style:family="table-cell"><style:table-cell-properties fo:padding="wide"/></style:style>)"
    R"(<style:style style:name="BadFill" style:family="table-cell"><style:table-cell-properties fo:background-color="green"/></style:style>)"
    R"(<style:style style:name="Keep" style:family="table-row"><style:table-row-properties fo:keep-together="always" style:row-height="1cm"/></style:style>)"
    R"(<style:style style:name="Split" style:family="table-row"><style:table-row-properties fo:keep-together="auto" style:min-row-height="5mm"/></style:style>)"
    R"(<style:style style:name="Odd" style:family="table-row"><style:table-row-properties fo:keep-together="never"/></style:style>)"
    R"(</office:automatic-styles>)";

// Builds n cells whose paragraphs read 0, 1 and so on. The attributes are pasted right behind the
// tag name, so they must begin with a blank; the same holds for row and table below.
std::string cells(int n, std::string_view attrs = "") {
    std::string out;
    for (int i = 0; i < n; ++i)
        out +=
            "<table:table-cell" + std::string(attrs) + "><text:p>" + std::to_string(i) + "</text:p></table:table-cell>";
    return out;
}
std::string row(std::string_view inner, std::string_view attrs = "") {
    return "<table:table-row" + std::string(attrs) + ">" + std::string(inner) + "</table:table-row>";
}
std::string table(std::string_view inner, std::string_view attrs = "") {
    return "<table:table" + std::string(attrs) + ">" + std::string(inner) + "</table:table>";
}
// The placeholder ODF puts in each grid place that a spanning cell hides. A span is complete only
// when these follow it.
const std::string COVERED = "<table:covered-table-cell/>";
// The repeat count is written even when it is 1, so cols("C2", 3) is one element that stands for
// three columns.
std::string cols(std::string_view style, int repeat = 1) {
    return R"(<table:table-column table:style-name=")" + std::string(style) + R"(" table:number-columns-repeated=")" +
           std::to_string(repeat) + R"("/>)";
}

// Looks through the top-level blocks of the first section, not into cells, headers or later
// sections. The pointer leads into the result passed in, which has to outlive it.
const Table* first_table(const read_support::Read& r) {
    for (const auto& b : r.doc.sections.at(0).blocks) {
        if (const auto* t = b.table()) return t;
    }
    return nullptr;
}

// Each row as its cells: span, then "r"/"c" for a restart or continuation.
std::vector<std::string> shape(const Table& t) {
    // A cell two columns wide that starts a vertical merge, followed by a plain one, gives "2r 1
    // ". The blank after the last cell is part of the string.
    std::vector<std::string> out;
    for (const auto& r : t.rows) {
        std::string s;
        for (const auto& c : r.cells) {
            s += std::to_string(c.span);
            if (c.vmerge == VMerge::Restart) s += "r";
            if (c.vmerge == VMerge::Continue) s += "c";
            s += " ";
        }
        out.push_back(s);
    }
    return out;
}

// Column widths as plain EMU numbers, which print readably when a comparison fails.
std::vector<std::int64_t> grid(const Table& t) {
    std::vector<std::int64_t> out;
    for (auto w : t.grid) out.push_back(w.emu);
    return out;
}

// Expected exactly when some column has no absolute width; compared in full by the tests below.
const std::string APPROXIMATE = "Ширина колонок без абсолютного размера рассчитана приблизительно.";

// A covered place to the right of its cell disappears into the cell's span, while one below it
// becomes a continuation cell of the same width. The 2 by 3 block therefore reads 2r, 2c, 2c, with
// one cell per row for the merge and not two.
TEST(TableReadTest, GridsAndSpans) {
    struct Case {
        std::string table;
        std::vector<std::int64_t> grid;
        std::vector<std::string> rows;
        // Left out of the cases whose columns are all measured, where the warning must be absent.
        bool approximate = false;
    };
    // Unsized columns share a width: 5943600 / 3 is 1981200 with no table width, and 10cm over
    // three columns is 1200000 each. In the mixed case the unsized column gets 10cm / 2, or
    // 1800000, and not what the 2cm column leaves over. Repeats are expanded, so one row repeated
    // three times gives three rows. A soft page break in a row adds no cell.
    const std::vector<Case> cases = {
        {table(cols("C2") + cols("C3") + row(cells(2)) + row(cells(2))), {720000, 1080000}, {"1 1 ", "1 1 "}},
        {table(row(cells(3))), {1981200, 1981200, 1981200}, {"1 1 1 "}, true},
        {table(row(cells(3)), R"( table:style-name="Wide")"), {1200000, 1200000, 1200000}, {"1 1 1 "}, true},
        // A relative width is not read: the column counts as unsized.
        {table(cols("C2") + cols("Rel") + row(cells(2)), R"( table:style-name="Wide")"),
         {720000, 1800000},
         {"1 1 "},
         true},
        // Grouped columns and rows, repeats.
        {table("<table:table-columns>" + cols("C2", 2) + "</table:table-columns><table:table-row-group>" +
               row(cells(2), R"( table:number-rows-repeated="3")") + "</table:table-row-group>"),
         {720000, 720000},
         {"1 1 ", "1 1 ", "1 1 "}},
        {table(cols("C2", 3) + row(cells(1, R"( table:number-columns-repeated="3")"))),
         {720000, 720000, 720000},
         {"1 1 1 "}},
        {table(cols("C2", 2) + row(cells(1, R"( table:number-columns-spanned="2")") + COVERED)),
         {720000, 720000},
         {"2 "}},
        {table(cols("C2", 2) + row(cells(1) + cells(1, R"( table:number-rows-spanned="2")")) + row(cells(1) + COVERED)),
         {720000, 720000},
         {"1 1r ", "1 1c "}},
        // A block of 2 × 2 carried over three rows; the covered places to its
        // right are absorbed by the continuation.
        {table(
             cols("C2", 3) +
             row(cells(1, R"( table:number-columns-spanned="2" table:number-rows-spanned="3")") + COVERED + cells(1)) +
             row(COVERED + COVERED + cells(1)) +
             row(R"(<table:covered-table-cell table:number-columns-repeated="2"/>)" + cells(1))),
         {720000, 720000, 720000},
         {"2r 1 ", "2c 1 ", "2c 1 "}},
        // A merge that ends leaves the next row free.
        {table(cols("C2") + row(cells(1, R"( table:number-rows-spanned="2")")) + row(COVERED) + row(cells(1))),
         {720000},
         {"1r ", "1c ", "1 "}},
        {table(cols("C2") + row("<table:table-cell/>" + std::string("<text:soft-page-break/>"))), {720000}, {"1 "}},
    };
    for (const Case& c : cases) {
        auto got = read(c.table, STYLES);
        ASSERT_TRUE(got.has_value()) << c.table << ": " << got.error();
        const Table* t = first_table(*got);
        // Stops here when no table was read, since the pointer is dereferenced just below.
        ASSERT_TRUE(t) << c.table;
        EXPECT_EQ(grid(*t), c.grid) << c.table;
        EXPECT_EQ(shape(*t), c.rows) << c.table;
        // Compared in both directions: a stray warning fails the case just as a missing one does.
        EXPECT_EQ(got->warned(APPROXIMATE), c.approximate) << c.table;
    }
}

// A table whose spans do not add up is refused as a whole rather than repaired, and the message
// tells which rule was broken.
TEST(TableReadTest, Refusals) {
    struct Case {
        std::string table;
        std::string error;
    };
    // The spanning cell alone, without the covered places that must go with it. Followed by a
    // filled cell it overlaps that cell; followed by nothing it is incomplete. The same goes for
    // the next one and the row below it.
    const std::string span2 = cells(1, R"( table:number-columns-spanned="2")");
    const std::string down2 = cells(1, R"( table:number-rows-spanned="2")");
    // Limits are tested from both sides. A repeat of 4097 columns is refused as an attribute
    // value, while 4096 and then one more passes that check and fails on the column total. A span
    // of 4096 that starts in the second column is reported as an overlap. 200001 rows are too many
    // for a span; a repeat of 200000 is a valid number, but its cells run into the limit on
    // document elements. A repeat of 0 is refused too.
    const std::vector<Case> cases = {
        {table(row(span2 + cells(1))), "объединение таблицы перекрывает заполненную ячейку"},
        {table(row(span2)), "неполное объединение таблицы"},
        {table(row(cells(1) + down2) + row(cells(2))), "перекрывающиеся объединения таблицы"},
        {table(row(cells(1) + down2) + row(cells(1, R"( table:number-columns-spanned="2")"))),
         "перекрывающиеся объединения таблицы"},
        {table(row(cells(1) + down2) + row(cells(1))), "неполное объединение таблицы"},
        {table(row(COVERED + cells(1))), "покрытая ячейка без начала объединения"},
        {table(row(cells(1) + down2) + row(COVERED + COVERED)), "покрытая ячейка без начала объединения"},
        {table(row(down2)), "объединение выходит за последнюю строку"},
        {table(row(cells(1, R"( table:number-rows-spanned="3")")) + row(COVERED)),
         "объединение выходит за последнюю строку"},
        {table(cols("C2", 4096) + cols("C2")), "слишком много колонок таблицы"},
        {table(cols("C2", 4097)), "неверное или слишком большое table:number-columns-repeated"},
        {table(row(cells(1, R"( table:number-columns-repeated="4096")") + cells(1))), "слишком много колонок таблицы"},
        {table(row(cells(1) + cells(1, R"( table:number-columns-spanned="4096")"))),
         "перекрывающиеся объединения таблицы"},
        {table(row(cells(1, R"( table:number-rows-spanned="200001")"))),
         "неверное или слишком большое table:number-rows-spanned"},
        {table(row(cells(1), R"( table:number-rows-repeated="0")")),
         "неверное или слишком большое table:number-rows-repeated"},
        {table(cols("Neg") + row(cells(1))), "отрицательная ширина колонки"},
        {table(row(cells(1), R"( table:style-name="Odd")")), "неверный fo:keep-together строки"},
        {table(row(cells(1, R"( table:style-name="BadPad")"))), "неподдерживаемая единица длины: wide"},
        {table(row(cells(1, R"( table:style-name="BadFill")"))), "неверный цвет ODT"},
        {table(row(cells(1), R"( table:number-rows-repeated="200000")")),
         "превышен предел элементов импортируемого документа"},
    };
    for (const Case& c : cases) {
        // The styles load without error, so a failure comes from the table that uses them.
        auto got = read(c.table, STYLES);
        ASSERT_FALSE(got.has_value()) << c.table;
        EXPECT_EQ(got.error().message, c.error) << c.table;
    }
}

// Rows longer than the column grid, which LibreOffice writes: the grid grows
// by columns of no width of their own, as LibreOffice's does.
TEST(TableReadTest, RowsWiderThanTheGrid) {
    // The number of columns expected after the grid has grown to the longest row.
    struct Case {
        std::string table;
        std::size_t columns;
    };
    // Covered places count towards the length, so a span of 2 over a single column makes two. In
    // the last case the first row fits and the second one makes the grid grow from 2 to 3.
    const std::vector<Case> cases = {
        {table(cols("C2", 3) + row(cells(4))), 4},
        {table(cols("C2") + row(cells(1, R"( table:number-columns-spanned="2")") + COVERED)), 2},
        {table(cols("C2", 2) + row(cells(2)) + row(cells(3))), 3},
    };
    for (const Case& c : cases) {
        auto got = read(c.table, STYLES);
        ASSERT_TRUE(got.has_value()) << c.table << ": " << got.error();
        const Table* t = got->doc.sections.at(0).blocks.at(0).table();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->grid.size(), c.columns) << c.table;
        // Growing the grid is accepted but reported. This is the opposite case to a span without
        // its covered places, which is refused.
        EXPECT_TRUE(got->warned("Строка таблицы длиннее сетки колонок; сетка дополнена колонками без ширины."))
            << c.table;
    }
}

TEST(TableReadTest, TableAndRowProperties) {
    // Four tables in a row: LTR, Page, one without a style, and one with a header row and a body
    // row.
    auto got = read(table(row(cells(1)), R"( table:style-name="LTR")") +
                        table(row(cells(1)), R"( table:style-name="Page")") + table(row(cells(1))) +
                        table(R"(<table:table-header-rows>)" + row(cells(1), R"( table:style-name="Keep")") +
                              "</table:table-header-rows>" + row(cells(1), R"( table:style-name="Split")")),
                    STYLES);
    ASSERT_TRUE(got.has_value()) << got.error();
    std::vector<const Table*> t;
    // Dereferences without a check, so each block has to be a table; the count below also shows
    // that no paragraph is put between adjacent tables.
    for (const auto& b : got->doc.sections[0].blocks) t.push_back(&(*(b).table()));
    ASSERT_EQ(t.size(), 4u);
    // Direction has three states: lr gives an explicit false, while page and a missing style leave
    // it unset. Only page is expected to come with a warning, since the inherited direction is not
    // carried over.
    EXPECT_EQ(t[0]->bidi_visual, false);
    EXPECT_EQ(t[0]->align, tavrinel_text_model::TableAlign::Center);
    EXPECT_EQ(t[0]->indent, tavrinel_text_model::styles::Length{360000});
    EXPECT_EQ(t[1]->bidi_visual, std::nullopt);
    EXPECT_EQ(t[1]->align, tavrinel_text_model::TableAlign::Right);
    // The width of 12pt goes to the single unsized column, 12 × 12700.
    EXPECT_EQ(grid(*t[1]), std::vector<std::int64_t>{152400});
    EXPECT_TRUE(got->warned("Унаследованное или вертикальное направление колонок таблицы не перенесено."));
    EXPECT_EQ(t[2]->bidi_visual, std::nullopt);
    EXPECT_EQ(t[2]->indent, std::nullopt);
    // Both rows sit in one list in reading order; the wrapper around the header row survives only
    // as the flag on that row.
    const auto& header = t[3]->rows[0];
    const auto& body = t[3]->rows[1];
    EXPECT_EQ(header.header, true);
    EXPECT_EQ(header.cant_split, true);
    // The flag is true for a fixed row height and false for a minimum one. 1cm is 360000 and 5mm
    // is 180000.
    EXPECT_EQ(header.height, (tavrinel_text_model::RowHeight{{360000}, true}));
    // A body row leaves the flag unset and not false, whereas keep-together set to auto does give
    // an explicit false just below.
    EXPECT_EQ(body.header, std::nullopt);
    EXPECT_EQ(body.cant_split, false);
    EXPECT_EQ(body.height, (tavrinel_text_model::RowHeight{{180000}, false}));
}

TEST(TableReadTest, CellLooks) {
    using tavrinel_text_model::styles::Border;
    using tavrinel_text_model::styles::Length;
    // The first table has a cell for each look and one with a formula; the second uses the style
    // Left twice in a right-to-left table. Using it in both tables shows that the mirrored sides
    // do not carry over between uses.
    auto got = read(table(row(cells(1, R"( table:style-name="Left")") + cells(1, R"( table:style-name="Looks")") +
                              cells(1, R"( table:style-name="Bottom")") + cells(1, R"( table:style-name="Vertical")") +
                              cells(1, R"( table:formula="of:=1+1")"))) +
                        table(row(cells(1, R"( table:style-name="Left")") + cells(1, R"( table:style-name="Left")")),
                              R"( table:style-name="RTL")"),
                    STYLES);
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto& ltr = (*(got->doc.sections[0].blocks[0]).table()).rows[0].cells;
    const auto& rtl = (*(got->doc.sections[0].blocks[1]).table()).rows[0].cells;
    // A border is an optional inside an optional: the outer one tells whether the style mentions
    // the side, the inner one whether there is a line. Both have to be checked before the line is
    // read.
    ASSERT_TRUE(ltr[0].borders.left && *ltr[0].borders.left);
    // 0.5 × 12700 for a line of half a point.
    EXPECT_EQ((*ltr[0].borders.left)->width, Length{6350});
    EXPECT_EQ((*ltr[0].borders.left)->color, 0xff0000u);
    // The outer optional is empty because the style says nothing about the right side.
    EXPECT_FALSE(ltr[0].borders.right);
    EXPECT_EQ(ltr[0].margins.left, Length{36000});
    EXPECT_EQ(ltr[0].margins.right, Length{72000});
    // The right-to-left table mirrors the sides, every time the style is used.
    for (const auto& cell : rtl) {
        EXPECT_FALSE(cell.borders.left);
        ASSERT_TRUE(cell.borders.right && *cell.borders.right);
        // The 1mm of padding the style gives the left side, now on the right, with the 2mm on the
        // left.
        EXPECT_EQ(cell.margins.right, Length{36000});
        EXPECT_EQ(cell.margins.left, Length{72000});
    }
    const auto& looks = ltr[1];
    // The padding for one side wins over the shorthand: 2mm on top, and the 1mm of the shorthand
    // on the left.
    EXPECT_EQ(looks.margins.top, Length{72000});
    EXPECT_EQ(looks.margins.left, Length{36000});
    // A border of none is stored as a side that is set and has no line, which differs from a side
    // never mentioned. The in_place form builds just that; a bare nullopt would make the outer
    // optional empty.
    EXPECT_EQ(looks.borders.top, std::optional<std::optional<Border>>(std::in_place, std::nullopt));
    // The bottom line survives although the shorthand says none, because the side's own attribute
    // takes precedence.
    ASSERT_TRUE(looks.borders.bottom && *looks.borders.bottom);
    EXPECT_EQ(looks.fill, 0x00ff00u);
    EXPECT_EQ(looks.valign, CellVAlign::Center);
    EXPECT_EQ(ltr[2].valign, CellVAlign::Bottom);
    // A transparent background counts as no fill.
    EXPECT_EQ(ltr[2].fill, std::nullopt);
    // Vertical writing is dropped with a warning, but the alignment in the same style is still
    // read.
    EXPECT_EQ(ltr[3].valign, CellVAlign::Top);
    EXPECT_TRUE(got->warned("Свойство ячейки не перенесено: style:writing-mode"));
    EXPECT_TRUE(got->warned("Формулы таблиц Duver загружены как отображаемый текст без пересчёта."));
    // The formula is not evaluated: the cell keeps its stored text, here the 0 written by the
    // cells helper, and not the 2 that 1+1 would give.
    EXPECT_EQ((*(ltr[4].blocks.at(0)).paragraph()).text(), "0");
}

TEST(TableReadTest, WarningsAndStylesDefinedNowhere) {
    // Styles that are not defined are named at the table, column, row and cell, and a paragraph
    // stands directly in a row. None of this stops the read.
    auto got = read(table(R"(<table:table-column table:style-name="Gone" table:default-cell-style-name="X"/>)" +
                              row("<text:p>stray</text:p>" + cells(1, R"( table:style-name="Absent")"),
                                  R"( table:style-name="Missing")"),
                          R"( table:style-name="Nowhere")"),
                    STYLES);
    ASSERT_TRUE(got.has_value()) << got.error();
    // The approximate width belongs in the list because the column's style Gone supplies no width.
    // Other warnings may occur as well; the loop only asks for these.
    for (const std::string& w : std::vector<std::string>{
             "Стиль ячеек по умолчанию для колонки не перенесён.", "Элемент таблицы не перенесён: text:p",
             "Стиль table/Nowhere не найден; использовано оформление по умолчанию.",
             "Стиль table-column/Gone не найден; использовано оформление по умолчанию.",
             "Стиль table-row/Missing не найден; использовано оформление по умолчанию.",
             "Стиль table-cell/Absent не найден; использовано оформление по умолчанию.", APPROXIMATE})
        EXPECT_TRUE(got->warned(w)) << w;
}

TEST(TableReadTest, NestedTablesAndListsInCells) {
    // The outer cell holds a table followed by a list, two different kinds of block in one cell.
    auto got = read(table(row("<table:table-cell>" + table(row(cells(2))) +
                              "<text:list><text:list-item><text:p>i</text:p></text:list-item></text:list>"
                              "</table:table-cell>")),
                    STYLES);
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto& cell = (*(got->doc.sections[0].blocks[0]).table()).rows[0].cells[0];
    // The list leaves no block of its own: its item becomes a paragraph with numbering, so the
    // cell has two blocks, in document order.
    ASSERT_EQ(cell.blocks.size(), 2u);
    EXPECT_EQ(shape((*(cell.blocks[0]).table())), std::vector<std::string>{"1 1 "});
    EXPECT_TRUE((*(cell.blocks[1]).paragraph()).props.numbering);
}

// One style name in both parts: the header's cells and paragraphs take the
// styles part's, the body's the content part's, however they alternate and
// however cells nest.
TEST(TableReadTest, StyleNamesOfBothParts) {
    using read_support::styles_part;
    // Defined as common styles of the styles part: 20pt, or 254000 EMU, and a blue fill. The
    // content part gives the same two names 8pt and red, so a look-up in the wrong part shows in
    // both size and colour.
    const std::string both = R"(<style:style style:name="Same" style:family="paragraph">)"
                             R"(<style:text-properties fo:font-size="20pt"/></style:style>)"
                             R"(<style:style style:name="Same" style:family="table-cell">)"
                             R"(<style:table-cell-properties fo:background-color="#0000ff"/></style:style>)";
    const std::string header_cell =
        R"(<table:table-cell table:style-name="Same"><text:p text:style-name="Same">h</text:p></table:table-cell>)";
    // The master page needs the page layout L, which is why an empty one is defined. Two equal
    // header cells check that the second use gives the same result as the first.
    const std::string styles = styles_part(
        "<office:styles>" + both +
        R"(</office:styles><office:automatic-styles><style:page-layout style:name="L"/></office:automatic-styles>)"
        R"(<office:master-styles><style:master-page style:name="M" style:page-layout-name="L"><style:header>)" +
        table(row(header_cell + header_cell)) + "</style:header></style:master-page></office:master-styles>");
    const std::string head = R"(<office:automatic-styles>)"
                             R"(<style:style style:name="Same" style:family="paragraph">)"
                             R"(<style:text-properties fo:font-size="8pt"/></style:style>)"
                             R"(<style:style style:name="Same" style:family="table-cell">)"
                             R"(<style:table-cell-properties fo:background-color="#ff0000"/></style:style>)"
                             R"(<style:style style:name="Other" style:family="table-cell">)"
                             R"(<style:table-cell-properties fo:background-color="#00ff00"/></style:style>)"
                             R"(</office:automatic-styles>)";
    // By default the cell holds a paragraph of style Same; passing an inner text replaces it,
    // which is how the nested table gets in.
    auto cell = [](std::string_view style, std::string_view inner = "<text:p text:style-name=\"Same\">b</text:p>") {
        return R"(<table:table-cell table:style-name=")" + std::string(style) + R"(">)" + std::string(inner) +
               "</table:table-cell>";
    };
    // Same and Other alternate so that a style remembered from the previous cell would be noticed.
    // The fourth cell contains a table, and the fifth shows that the outer table picks up
    // correctly after it.
    const std::string body = table(row(cell("Same") + cell("Other") + cell("Same") +
                                       cell("Other", table(row(cell("Same") + cell("Other")))) + cell("Same")));
    auto got = read(body, head, styles);
    ASSERT_TRUE(got.has_value()) << got.error();

    using tavrinel_text_model::Inline;
    // Returns -1 when the first inline is not text or has no size, so the comparison fails with a
    // readable value and does not dereference nothing.
    auto size = [](const Paragraph& p) {
        const auto* run = p.inlines.at(0).as<Inline::Text>();
        return run && run->props.size ? run->props.size->emu : -1;
    };
    const auto& header = got->doc.sections.at(0).headers.default_page;
    ASSERT_TRUE(header && !header->empty());
    for (const auto& c : (*(header->at(0)).table()).rows.at(0).cells) {
        EXPECT_EQ(c.fill, 0x0000ffu);
        EXPECT_EQ(size(*c.blocks.at(0).paragraph()), 254000);
    }
    const auto& outer = (*(got->doc.sections.at(0).blocks.at(0)).table()).rows.at(0).cells;
    const auto& inner = (*(outer.at(3).blocks.at(0)).table()).rows.at(0).cells;
    // Listed in reading order: the nested cells come before the last outer one, which is read
    // after them.
    const std::vector<std::pair<const tavrinel_text_model::TableCell*, std::uint32_t>> fills = {
        {&outer[0], 0xff0000u}, {&outer[1], 0x00ff00u}, {&outer[2], 0xff0000u}, {&outer[3], 0x00ff00u},
        {&inner[0], 0xff0000u}, {&inner[1], 0x00ff00u}, {&outer[4], 0xff0000u}};
    for (std::size_t i = 0; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i].first->fill, fills[i].second) << i;
        // The fourth outer cell starts with a table, so it has no paragraph to measure and is
        // skipped; the others carry the content part's 8pt, 101600 EMU.
        if (const auto* p = fills[i].first->blocks.at(0).paragraph()) EXPECT_EQ(size(*p), 101600) << i;
    }
}

// A table read more than once keeps its rows each time: a header's table for
// every section of its master page, a text box's in deleted text for every
// point mark of the deletion.
TEST(TableReadTest, TablesReadTwiceKeepTheirRows) {
    using read_support::styles_part;
    using tavrinel_text_model::Inline;
    // Used in the header, in the text box and directly in the body, so the expected number is 22
    // in every place.
    const std::string two_rows = table(row(cells(2)) + row(cells(2)));
    // The first table's cell count in each row, as the digits of one number.
    auto cells_of = [](const std::vector<tavrinel_text_model::Block>& blocks) -> std::size_t {
        std::size_t cells = 0;
        for (const auto& b : blocks) {
            if (const auto* t = b.table()) {
                // Two rows of two cells go from 0 to 2 to 22. A table that has lost its rows gives
                // 0, and one that has lost a row gives 2.
                for (const auto& r : t->rows) cells = cells * 10 + r.cells.size();
                // Only the first table counts; blocks that are no tables are passed over.
                break;
            }
        }
        return cells;
    };

    // ToN and ToM switch the master page at their paragraphs. M has the header with the table and
    // N has none, so coming back to M makes its header be read a second time.
    const std::string styles = styles_part(
        R"(<office:styles><style:style style:name="ToN" style:family="paragraph" style:master-page-name="N"/>)"
        R"(<style:style style:name="ToM" style:family="paragraph" style:master-page-name="M"/></office:styles>)"
        R"(<office:automatic-styles><style:page-layout style:name="L"/></office:automatic-styles>)"
        R"(<office:master-styles><style:master-page style:name="M" style:page-layout-name="L"><style:header>)" +
        two_rows +
        R"(</style:header></style:master-page><style:master-page style:name="N" style:page-layout-name="L"/>)"
        R"(</office:master-styles>)");
    auto pages =
        read(R"(<text:p>a</text:p><text:p text:style-name="ToN">b</text:p><text:p text:style-name="ToM">c</text:p>)",
             "", styles);
    ASSERT_TRUE(pages.has_value()) << pages.error();
    ASSERT_EQ(pages->doc.sections.size(), 3u);
    // The first and third sections stand on M. The first paragraph names no master page and gets
    // M, the one defined first.
    for (std::size_t s : {0u, 2u}) {
        const auto& header = pages->doc.sections[s].headers.default_page;
        ASSERT_TRUE(header) << s;
        EXPECT_EQ(cells_of(*header), 22u) << s;
    }

    // Anchored as a character, the frame becomes an inline shape in its paragraph, which is where
    // the loop below looks for it.
    const std::string box = R"(<draw:frame svg:width="2cm" svg:height="1cm" text:anchor-type="as-char">)"
                            R"(<draw:text-box>)" +
                            two_rows + "</draw:text-box></draw:frame>";
    // The dc prefix is declared here because the shared declarations in read_support do not
    // include it.
    const std::string changes =
        R"(<text:tracked-changes xmlns:dc="http://purl.org/dc/elements/1.1/"><text:changed-region text:id="d">)"
        R"(<text:deletion><office:change-info><dc:creator>B</dc:creator><dc:date>2024-01-02T03:04:05</dc:date>)"
        R"(</office:change-info><text:p>x)" +
        box + "</text:p></text:deletion></text:changed-region></text:tracked-changes>";
    // Both change marks point to the one deleted region d, so its text box is read twice. The same
    // table then follows as an ordinary block of the body.
    auto marks =
        read(changes + R"(<text:p>a<text:change text:change-id="d"/>b<text:change text:change-id="d"/></text:p>)" +
             two_rows);
    ASSERT_TRUE(marks.has_value()) << marks.error();
    std::vector<std::size_t> boxes;
    // Inlines other than shapes, such as the letters around the marks, are skipped.
    for (const Inline& i : (*marks->doc.sections.at(0).blocks.at(0).paragraph()).inlines)
        if (const auto* s = i.as<Inline::Shape>()) boxes.push_back(cells_of(s->shape->blocks));
    EXPECT_EQ(boxes, (std::vector<std::size_t>{22, 22}));
    // The first block is the paragraph with the marks, which cells_of passes over; the table after
    // it must still have its rows.
    EXPECT_EQ(cells_of(marks->doc.sections.at(0).blocks), 22u);
}

}  // namespace TAVRINEL_FILE_LOCAL
