/*
 * Checks how tables become positioned row boxes: column widths, margins, borders, heights, merged
 * cells, right-to-left order, nesting and the spacing of blocks inside a cell. The tests build
 * small tables in the document model with cell and row, and rows_of lays them out in a fresh
 * context and returns the boxes for comparison. The last two tests call layout_cell_blocks
 * directly, because they look at the slices stacked in one cell. Measures are in EMU throughout,
 * and positions inside a slice count from the top of that slice.
 */
#include "tavrinel-layout/tables/table_layout.h"

#include <gtest/gtest.h>

#include "model_builder.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace layout_test;
using namespace tavrinel_layout::document;

// The span is the number of grid columns the cell covers; 0 is a possible input too, tested below.
tm::TableCell cell(std::vector<tm::Block> blocks = {}, std::uint16_t span = 1) {
    tm::TableCell c;
    c.span = span;
    c.blocks = std::move(blocks);
    return c;
}

tm::TableRow row(std::vector<tm::TableCell> cells) {
    tm::TableRow r;
    r.cells = std::move(cells);
    return r;
}

// The document is taken by value, so a test can pass one with its own styles and the context gets
// a copy to keep.
std::vector<RowBox> rows_of(const tm::Table& table, std::int64_t width = 6 * INCH, tm::Document d = doc_with()) {
    Laid laid(std::move(d));
    auto rows = table_rows(laid.ctx, table, Length{width}, 0);
    // Laying out a table must take back off whatever table styles it put on the context, or they
    // would reach the content laid out next.
    EXPECT_TRUE(laid.ctx.table_styles.get().empty());
    return rows;
}

std::vector<std::pair<std::int64_t, std::int64_t>> cell_spans(const RowBox& r) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const CellBox& c : r.cells) out.emplace_back(c.x.emu, c.width.emu);
    return out;
}

TEST(TableRows, ColumnWidths) {
    REQUIRE_BUNDLE();
    using Spans = std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>>;
    const std::int64_t W = 1000001;  // a third rounds to 333334
    // Without a usable grid, the width is shared by the largest column count of any row: rows of 2
    // and 3 cells give thirds, and the shorter row leaves the last third empty. A cell whose
    // columns have no width, as with a grid of −5 or a column past the end of the grid, gets a
    // quarter of the table: 1000001 / 4 = 250000. A span of 5 over columns of 10 and 20 stops at
    // 30.
    struct Case {
        const char* what;
        std::vector<Length> grid;
        std::vector<std::vector<std::uint16_t>> spans;
        std::uint16_t skip;
        Spans want;
    } cases[] = {
        {"cell counts, no grid",
         {},
         {{1, 1}, {1, 1, 1}},
         0,
         {{{0, 333334}, {333334, 333334}}, {{0, 333334}, {333334, 333334}, {666668, 333334}}}},
        {"span 0 counts as 1", {}, {{0, 2}}, 0, {{{0, 333334}, {333334, 666668}}}},
        {"negative grid entries are 0", {Length{-5}, Length{100}}, {{1, 1}}, 0, {{{0, W / 4}, {W / 4, 100}}}},
        {"all-zero grid falls back to counts",
         {Length{0}, Length{0}},
         {{1, 1, 1, 1}},
         0,
         {{{0, 250000}, {250000, 250000}, {500000, 250000}, {750000, 250000}}}},
        {"skipped columns", {Length{10}, Length{20}, Length{30}}, {{1, 1}}, 1, {{{10, 20}, {30, 30}}}},
        {"beyond the grid", {Length{10}}, {{1, 1}}, 0, {{{0, 10}, {10, W / 4}}}},
        {"span cut at the grid", {Length{10}, Length{20}}, {{5}}, 0, {{{0, 30}}}},
    };
    for (const Case& c : cases) {
        tm::Table t;
        t.grid = c.grid;
        for (const auto& spans : c.spans) {
            std::vector<tm::TableCell> cells;
            for (auto s : spans) cells.push_back(cell({}, s));
            t.rows.push_back(row(std::move(cells)));
            // Skipped columns move the first cell to the right: with one skipped in a grid of 10,
            // 20, 30, it starts at 10 and is 20 wide.
            t.rows.back().grid_before = c.skip;
        }
        const auto rows = rows_of(t, W);
        Spans got;
        for (const RowBox& r : rows) got.push_back(cell_spans(r));
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(TableRows, MarginsAndContentWidth) {
    REQUIRE_BUNDLE();
    tm::Table t;
    t.grid = {Length{INCH}, Length{80000}};
    tm::TableCell own = cell({para({text("x")})});
    // A negative margin counts as 0 and does not fall back to the default.
    own.margins.left = Length{-7};
    own.margins.top = Length{PT};
    t.rows.push_back(row({cell({para({text("x")})}), own}));
    const auto rows = rows_of(t);
    const CellBox& a = rows[0].cells[0];
    // With nothing set, the default margin applies to the left and right only; top and bottom are
    // 0.
    EXPECT_EQ(a.margin_left.emu, DEFAULT_CELL_MARGIN);
    EXPECT_EQ(a.margin_right.emu, DEFAULT_CELL_MARGIN);
    EXPECT_EQ(a.margin_top.emu, 0);
    EXPECT_EQ(a.margin_bottom.emu, 0);
    const CellBox& b = rows[0].cells[1];
    EXPECT_EQ(b.margin_left.emu, 0);
    EXPECT_EQ(b.margin_top.emu, PT);
    // 80000 − 68580 leaves under a point: the text is laid out a point wide.
    const auto& items = std::get<std::vector<PageItem>>(b.slices.at(0).content);
    // In numbers, 80000 − 0 − 68580 = 11420, less than the 12700 of one point, so the minimum
    // width takes over.
    EXPECT_EQ(std::get<TextMap>(items.at(0)).width.emu, MIN_CONTENT_WIDTH);
    EXPECT_EQ(std::get<TextMap>(std::get<std::vector<PageItem>>(a.slices.at(0).content).at(0)).width.emu,
              INCH - 2 * DEFAULT_CELL_MARGIN);
}

TEST(TableRows, StyleChainBordersAndMargins) {
    REQUIRE_BUNDLE();
    tm::Document d = doc_with();
    const tm::styles::Border thin{Length{PT}, 0x111111, {}}, thick{Length{3 * PT}, 0x333333, {}};
    tm::styles::Style base;
    base.id = "Base";
    base.kind = tm::styles::StyleKind::Table;
    // By position the first border is the top, the fifth the inside horizontal and the sixth the
    // inside vertical; in the margins the first is the top and the second the left.
    base.table_borders = tm::styles::TableBorders{thin, thin, thin, thin, thin, thin};
    base.cell_margins = tm::styles::CellMargins{Length{PT}, Length{2 * PT}, {}, {}};
    tm::styles::Style grid = base;
    grid.id = "Grid";
    grid.based_on = "Base";
    // Two kinds of empty meet here. A plain {} is unset and lets the base style's border through,
    // while the fifth member holds an empty optional: a value that is set, and says there is no
    // border.
    grid.table_borders = tm::styles::TableBorders{thick, {}, {}, {}, std::optional<tm::styles::Border>(), {}};
    grid.cell_margins = tm::styles::CellMargins{{}, Length{3 * PT}, {}, {}};
    // The table below names no style, so it gets this one only by its being the default.
    grid.is_default = true;
    d.styles.styles.emplace("Base", base);
    d.styles.styles.emplace("Grid", grid);
    tm::Table t;
    t.grid = {Length{INCH}, Length{INCH}};
    t.rows = {row({cell(), cell()}), row({cell(), cell()})};
    t.borders->right = std::optional<tm::styles::Border>();  // the table's own: none
    const auto rows = rows_of(t, 6 * INCH, d);               // no style id: the default table style
    const CellBox& tl = rows[0].cells[0];
    EXPECT_EQ(tl.top, thick);
    EXPECT_EQ(tl.left, thin);
    EXPECT_EQ(tl.right, thin);           // inside vertical from the base
    EXPECT_EQ(tl.bottom, std::nullopt);  // inside horizontal set to none by the derived style
    // The table's own setting wins over the styles, and none is a setting: the base's thin right
    // border must not come back.
    EXPECT_EQ(rows[0].cells[1].right, std::nullopt);
    EXPECT_EQ(rows[1].cells[0].bottom, thin);
    // One margin from each level: top from the base, left from the derived style over the base's 2
    // points, right from neither and so the built-in default.
    EXPECT_EQ(tl.margin_top.emu, PT);
    EXPECT_EQ(tl.margin_left.emu, 3 * PT);
    EXPECT_EQ(tl.margin_right.emu, DEFAULT_CELL_MARGIN);
}

TEST(TableRows, HeightRules) {
    REQUIRE_BUNDLE();
    std::string words;
    // Two hundred characters wrap onto many lines in a two-inch column, enough to pass the half
    // inch of the exact row.
    for (int i = 0; i < 40; ++i) words += "word ";
    struct Case {
        const char* what;
        std::optional<tm::RowHeight> height;
        bool exact;
        // The least height the row may have. At one point it is well below the wrapped text, so
        // the content decides in both rows that are not exact.
        std::int64_t at_least;
    } cases[] = {
        {"content decides", std::nullopt, false, PT},
        {"exact stays", tm::RowHeight{Length{INCH / 2}, true}, true, INCH / 2},
        {"at least grows", tm::RowHeight{Length{PT}, false}, false, PT},
    };
    for (const Case& c : cases) {
        tm::Table t;
        t.grid = {Length{2 * INCH}};
        t.rows = {row({cell({para({text(words)})})})};
        t.rows[0].height = c.height;
        const auto rows = rows_of(t);
        const RowBox& r = rows[0];
        EXPECT_EQ(r.exact, c.exact) << c.what;
        // The content keeps its full height even when the row is exact; only the row's own height
        // is held.
        const std::int64_t content = r.cells[0].content_height.emu;
        if (c.exact) {
            EXPECT_EQ(r.height.emu, INCH / 2) << c.what;
            EXPECT_GT(content, INCH / 2) << c.what;
            // The text runs on below the row's bottom edge.
            const auto items = row_items(r);
            std::int64_t lowest = 0;
            for (const PageItem& item : items)
                if (const auto* m = std::get_if<TextMap>(&item)) lowest = std::max(lowest, m->y.emu);
            EXPECT_GT(lowest, INCH / 2) << c.what;
        } else {
            EXPECT_EQ(r.height.emu, std::max(content, c.at_least)) << c.what;
        }
    }
}

TEST(TableRows, VerticalMerge) {
    REQUIRE_BUNDLE();
    const tm::styles::Border b{Length{PT}, 0xFF, {}};
    tm::Table t;
    t.grid = {Length{INCH}, Length{INCH}};
    t.borders = tm::styles::TableBorders{b, b, b, b, b, b};
    tm::TableCell top = cell({para({text("merged")})});
    // Restart opens the merged area and Continue carries it on into the next row, where the cell's
    // own content is not laid out.
    top.vmerge = tm::VMerge::Restart;
    top.valign = tm::CellVAlign::Bottom;
    tm::TableCell below = cell({para({text("lost")})});
    below.vmerge = tm::VMerge::Continue;
    below.fill = 0xABCDEF;
    t.rows = {row({top, cell()}), row({below, cell()})};
    const auto rows = rows_of(t);
    const CellBox& upper = rows[0].cells[0];
    // The border between the two merged cells is dropped on both sides, here and as the top of the
    // lower cell, while the neighbouring column keeps its own.
    EXPECT_EQ(upper.bottom, std::nullopt);
    // The merged cell asks for bottom alignment but comes out with 0.
    EXPECT_EQ(upper.valign, 0);
    EXPECT_EQ(rows[0].cells[1].bottom, b);
    const CellBox& lower = rows[1].cells[0];
    EXPECT_TRUE(lower.slices.empty());
    EXPECT_EQ(lower.content_height.emu, 0);
    EXPECT_EQ(lower.top, std::nullopt);
    // The sides still run along the merged area, so the lower cell keeps its left and right
    // borders.
    EXPECT_EQ(lower.left, b);
    EXPECT_EQ(lower.right, b);
    const auto items = row_items(rows[1]);
    ASSERT_FALSE(items.empty());
    // The continued cell loses its text but keeps its fill, which is the first item of the row.
    EXPECT_EQ(std::get<Rect>(items[0]).color, 0xABCDEFu);
}

TEST(TableRows, RightToLeft) {
    REQUIRE_BUNDLE();
    const tm::styles::Border left{Length{PT}, 0x1, {}}, right{Length{2 * PT}, 0x2, {}};
    tm::Table t;
    t.bidi_visual = true;
    t.grid = {Length{INCH}, Length{2 * INCH}};
    t.borders->left = left;
    t.borders->right = right;
    tm::TableCell first = cell();
    first.margins.left = Length{PT};
    t.rows = {row({first, cell()})};
    const auto rows = rows_of(t);
    const CellBox& c0 = rows[0].cells[0];
    // The first cell belongs to the one-inch column, which now stands to the right of the two-inch
    // one, so it starts at 2 inches and the second cell at 0.
    EXPECT_EQ(c0.x.emu, 2 * INCH);
    EXPECT_EQ(rows[0].cells[1].x.emu, 0);
    // The table's left border is drawn at the table's right edge.
    EXPECT_EQ(c0.right, left);
    EXPECT_EQ(rows[0].cells[1].left, right);
    // Margins swap sides as the borders do: the left margin set on the cell becomes its right one,
    // and the unset side keeps the default.
    EXPECT_EQ(c0.margin_right.emu, PT);
    EXPECT_EQ(c0.margin_left.emu, DEFAULT_CELL_MARGIN);
}

TEST(TableRows, CantSplitFromTheRowOrTheStyle) {
    REQUIRE_BUNDLE();
    tm::Document d = doc_with();
    tm::styles::Style s;
    s.id = "NoSplit";
    s.kind = tm::styles::StyleKind::Table;
    s.cant_split = true;
    d.styles.styles.emplace("NoSplit", s);
    tm::Table t;
    t.style = "NoSplit";
    t.rows = {row({cell()}), row({cell()})};
    // A row's false is a setting of its own and overrides the style's true; the first row sets
    // nothing and takes the style's.
    t.rows[1].cant_split = false;
    const auto rows = rows_of(t, 6 * INCH, d);
    EXPECT_TRUE(rows[0].cant_split);
    EXPECT_FALSE(rows[1].cant_split);
}

// Makes depth + 1 tables, each inside the only cell of the one around it, after a paragraph with
// its depth. nest(0) is a single table with none inside.
tm::Table nest(int depth) {
    tm::Table t;
    t.rows = {row({cell({para({text(std::to_string(depth))})})})};
    if (depth > 0) t.rows[0].cells[0].blocks.push_back(nest(depth - 1));
    return t;
}

// Counts the levels of nested rows below this one by its first cell: 0 with no table inside,
// otherwise one more than the deepest found.
int nested_depth(const RowBox& r) {
    int d = 0;
    for (const CellSlice& s : r.cells.at(0).slices)
        if (const auto* n = std::get_if<NestedRow>(&s.content)) d = std::max(d, 1 + nested_depth(n->row));
    return d;
}

TEST(TableRows, NestingStopsAfterDepthSixteen) {
    REQUIRE_BUNDLE();
    EXPECT_EQ(nested_depth(rows_of(nest(16))[0]), 16);
    // Of the 21 tables, the outermost is level 0 and those down to level 16 are laid out; the four
    // deeper ones leave no rows.
    EXPECT_EQ(nested_depth(rows_of(nest(20))[0]), 16);
}

TEST(TableRows, NestedHeaderRowsAreShared) {
    REQUIRE_BUNDLE();
    tm::Table inner;
    for (int i = 0; i < 4; ++i) inner.rows.push_back(row({cell({para({text("r")})})}));
    inner.rows[0].header = true;
    inner.rows[1].header = true;
    // Only header rows at the start of the table are repeated, so the run ends at the third row
    // and this flag adds nothing.
    inner.rows[3].header = true;  // not leading
    tm::Table outer;
    outer.rows = {row({cell({para({text("before")}), inner})})};
    const auto rows = rows_of(outer);
    std::vector<const NestedRow*> nested;
    for (const CellSlice& s : rows[0].cells[0].slices)
        if (const auto* n = std::get_if<NestedRow>(&s.content)) nested.push_back(n);
    ASSERT_EQ(nested.size(), 4u);
    // The header rows carry no headers themselves, or a header could be repeated above itself.
    EXPECT_TRUE(nested[0]->headers->empty());
    EXPECT_TRUE(nested[1]->headers->empty());
    EXPECT_EQ(nested[2]->headers->size(), 2u);
    // The pointers are compared, not the contents: the body rows share one list of headers and do
    // not each hold a copy.
    EXPECT_EQ(nested[2]->headers.get(), nested[3]->headers.get());
}

TEST(LayoutCellBlocks, SpacingBetweenParagraphsAndTables) {
    REQUIRE_BUNDLE();
    tm::Document d = doc_with();
    tm::styles::Style body;
    // All the paragraphs share this style, as contextual spacing only drops the space between
    // paragraphs of the same style.
    body.id = "Body";
    d.styles.styles.emplace("Body", body);
    auto p = [](std::int64_t before, std::int64_t after, bool contextual) {
        tm::ParaProps props;
        props.space_before = Length{before};
        props.space_after = Length{after};
        props.contextual_spacing = contextual;
        tm::Paragraph para_ = para({text("x")}, props);
        para_.style = "Body";
        return para_;
    };
    tm::Table small;
    small.rows = {row({cell({para({text("t")})})})};
    const std::vector<tm::Block> blocks = {p(10, 20, false), p(5, 30, true), p(40, 7, true), small, p(9, 3, false)};
    Laid laid(std::move(d));
    const CellBlocks laid_out = layout_cell_blocks(laid.ctx, blocks, Length{3 * INCH}, 0);
    ASSERT_EQ(laid_out.slices.size(), 5u);
    // Every paragraph is the same single letter, so the height of the first serves for all of
    // them.
    const std::int64_t h = laid_out.slices[0].height.emu;
    std::vector<std::int64_t> tops;
    for (const CellSlice& s : laid_out.slices) tops.push_back(s.y.emu);
    const std::int64_t row_h = laid_out.slices[3].height.emu;
    // First: its own space before. Second: contextual drops its 5, the first's 20 stays.
    // Third: both contextual, nothing. The table: the third's 7. After a table: the space before only.
    const std::int64_t t0 = 10, t1 = t0 + h + 20, t2 = t1 + h, t3 = t2 + h + 7, t4 = t3 + row_h + 9;
    EXPECT_EQ(tops, (std::vector<std::int64_t>{t0, t1, t2, t3, t4}));
    // The last paragraph's space after, 3, counts in the height although nothing follows it.
    EXPECT_EQ(laid_out.height.emu, t4 + h + 3);
}

TEST(LayoutCellBlocks, PicturesReachingAboveThePrecedingContentAreCut) {
    REQUIRE_BUNDLE();
    tm::ParaProps exact;
    // The exact line is 12 points high and the pictures an inch, 72 points, so they stand far
    // above their line and reach into the paragraph before.
    exact.line = tm::styles::LineRule::exact(Length{PT * 12});
    tm::Inline::Picture pic{"p.png", Length{INCH}, Length{INCH}, {}, "", font_props(), std::nullopt};
    tm::Inline::Picture cropped = pic;
    cropped.crop = {1000, 0, 0, 0};
    const std::vector<tm::Block> blocks = {para({text("above")}), para({pic, cropped}, exact)};
    Laid laid(doc_with());
    const CellBlocks out = layout_cell_blocks(laid.ctx, blocks, Length{4 * INCH}, 0);
    ASSERT_EQ(out.slices.size(), 2u);
    // Where the first paragraph ends is as far up as a picture may show.
    const std::int64_t line_top = out.slices[1].y.emu, content_top = out.slices[0].y.emu + out.slices[0].height.emu;
    for (const PageItem& item : std::get<std::vector<PageItem>>(out.slices[1].content)) {
        if (const auto* d = std::get_if<Drawing>(&item)) {
            // The clip is measured from the top of its own slice, so the limit is given as the
            // difference between the two positions.
            EXPECT_EQ(d->clip.y.emu, content_top - line_top);
            EXPECT_LT(d->clip.height.emu, INCH);
        }
        // Both pictures, with and without a crop of their own, must come out as drawings, the kind
        // of item whose clip is checked above, and not as plain images.
        EXPECT_FALSE(std::holds_alternative<Image>(item));
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
