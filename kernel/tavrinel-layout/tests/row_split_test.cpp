/*
 * Exercises how a table row is cut across columns, driving take_part, row_next_height and
 * next_table_column on rows built by hand. The builders make cells from stub lines whose rectangle
 * colour holds an id, and seen reads the ids and positions back from a finished part. Progress
 * lives in a RowState that take_part advances, so consecutive calls in a test depend on their
 * order: each resumes where the one before stopped. Expected heights are written as top margin +
 * content + bottom margin, mostly 10 + content + 20.
 */
#include "tavrinel-layout/pages/row_split.h"

#include <gtest/gtest.h>

#include <memory>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout::document;

Length L(std::int64_t v) {
    return Length{v};
}

constexpr std::int64_t LINE_MARK = 7;  // the width that tells line rectangles apart
constexpr Color SHADE = 0xcccccc, BORDER = 0x111111;

// A slice standing for line `id`; its rectangle's colour is the id.
CellSlice line(std::uint32_t id, std::int64_t y, std::int64_t h) {
    // The rectangle sits at y 0 within its slice, while the slice's own y counts from the top of
    // the cell's content. The positions seen in a part therefore come from take_part moving the
    // item.
    return {std::vector<PageItem>{Rect{L(0), L(0), L(LINE_MARK), L(h), id}}, {}, {}, L(y), L(h)};
}

CellBox cell(std::int64_t x, std::vector<CellSlice> slices) {
    CellBox c;
    c.x = L(x), c.width = L(1000);
    c.margin_top = L(10), c.margin_bottom = L(20), c.margin_left = L(5);
    std::int64_t h = 0;
    // The content ends at the lowest slice edge, not at the sum of the heights, so gaps count:
    // slices of 100 at 0, 100, 250 and 350 give 450, not 400. This has to run before the slices
    // are moved away.
    for (const CellSlice& s : slices) h = std::max(h, s.y.emu + s.height.emu);
    c.content_height = L(h);
    c.slices = std::move(slices);
    return c;
}

// Stacks n lines without gaps, line k at k * h with id first_id + k. Give cells of one row
// separate id ranges, or seen cannot tell their lines apart.
CellBox lines_cell(std::int64_t x, int n, std::uint32_t first_id = 0, std::int64_t h = 100) {
    std::vector<CellSlice> slices;
    for (int k = 0; k < n; ++k) slices.push_back(line(first_id + k, k * h, h));
    return cell(x, std::move(slices));
}

// What a test can observe of a part. lines and ys run in parallel, in item order; glyphs counts
// the text items and repeated those among them flagged as a repeated header.
struct Seen {
    std::vector<std::uint32_t> lines;
    std::vector<std::int64_t> ys;
    int repeated = 0, glyphs = 0;
};

Seen seen(const RowPart& part) {
    Seen s;
    for (const PageItem& item : part.items) {
        if (const auto* r = std::get_if<Rect>(&item); r && r->width.emu == LINE_MARK) {
            s.lines.push_back(r->color);
            s.ys.push_back(r->y.emu);
        }
        // The comma keeps both counts under the if; the flag adds 0 or 1.
        if (const auto* g = std::get_if<Glyphs>(&item)) ++s.glyphs, s.repeated += g->repeated;
    }
    return s;
}

TEST(TakePart, TenLineCellBesideAOneLineCell) {
    RowBox row;
    row.cells = {lines_cell(0, 10), lines_cell(1000, 1, 100)};
    row.cells[1].shading = SHADE;
    row.cells[1].bottom = Border{};
    row.cells[1].bottom->width = L(10);
    row.cells[1].bottom->color = BORDER;
    row.height = L(10 + 1000 + 20);

    RowState state = RowState::fresh(row);
    // The margins take 30 of the 430, leaving 400: four lines of 100 fit exactly, so an exact fit
    // counts as fitting. The short cell places its one line and is done, hence next is {4, 1}.
    const RowPart first = take_part(row, state, L(10 + 400 + 20), false);
    EXPECT_TRUE(first.placed);
    EXPECT_EQ(first.height.emu, 430);
    EXPECT_EQ(seen(first).lines, (std::vector<std::uint32_t>{0, 1, 2, 3, 100}));
    EXPECT_EQ(state.next, (std::vector<std::size_t>{4, 1}));

    const RowPart second = take_part(row, state, L(100000), false);
    EXPECT_EQ(second.height.emu, 10 + 600 + 20);
    EXPECT_EQ(seen(second).lines, (std::vector<std::uint32_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(seen(second).ys.front(), 10) << "the continuation starts under the top margin";
    EXPECT_TRUE(state.finished(row));
    // The finished cell is still shaded and boxed to the part's height.
    ASSERT_TRUE(std::holds_alternative<Rect>(second.items.front()));
    // Shading comes first among the items, so it is painted behind the rest, and the border last.
    // Both references point into second.items and need second to stay alive.
    const Rect& shade = std::get<Rect>(second.items.front());
    EXPECT_EQ(shade.color, SHADE);
    EXPECT_EQ(shade.x.emu, 1000);
    EXPECT_EQ(shade.height.emu, 630);
    const Rect& border = std::get<Rect>(second.items.back());
    EXPECT_EQ(border.color, BORDER);
    EXPECT_EQ(border.y.emu, 630);
}

TEST(TakePart, GapsBetweenParagraphs) {
    struct Case {
        const char* what;
        std::vector<std::size_t> start;
        std::int64_t available;
        std::vector<std::int64_t> ys;
    } cases[] = {
        {"kept inside a part", {0}, 100000, {10, 110, 260, 360}},
        {"the part ends before the gap", {0}, 10 + 200 + 20, {10, 110}},
        {"dropped at the top of the next part", {2}, 100000, {10, 110}},
    };
    RowBox row;
    row.cells = {cell(0, {line(0, 0, 100), line(1, 100, 100), line(2, 250, 100), line(3, 350, 100)})};
    for (const Case& c : cases) {
        RowState state = RowState::fresh(row);
        state.next = c.start;
        EXPECT_EQ(seen(take_part(row, state, L(c.available), false)).ys, c.ys) << c.what;
    }
}

// A line of 500 cannot fit in 100. Unforced, the call places nothing and leaves the state
// untouched, so the same line can be tried again; forced, it is placed and the part grows to 10 +
// 500 + 20, past the available height.
TEST(TakePart, ForcedAtTheTopOverflows) {
    RowBox row;
    row.cells = {cell(0, {line(0, 0, 500)})};
    RowState state = RowState::fresh(row);
    EXPECT_FALSE(take_part(row, state, L(100), false).placed);
    EXPECT_EQ(state.next[0], 0u);
    const RowPart forced = take_part(row, state, L(100), true);
    EXPECT_TRUE(forced.placed);
    EXPECT_EQ(forced.height.emu, 530);
    EXPECT_EQ(state.next[0], 1u);
}

NestedRow nested_row(int lines, bool exact, std::shared_ptr<const std::vector<RowBox>> headers = nullptr) {
    RowBox inner;
    CellBox c = lines_cell(0, lines, 200, 60);
    // Without margins the inner row is exactly lines * 60 high, so five lines make 300.
    c.margin_top = c.margin_bottom = c.margin_left = L(0);
    inner.cells = {c};
    inner.height = L(lines * 60);
    inner.exact = exact;
    return {inner, std::move(headers)};
}

RowBox outer_with(NestedRow nested) {
    // Read the height before nested is moved into the slice below.
    const std::int64_t h = nested.row.height.emu;
    RowBox row;
    row.cells = {cell(0, {line(0, 0, 100), CellSlice{std::move(nested), {}, {}, L(100), L(h)}})};
    return row;
}

TEST(TakePart, NestedRowWithExactHeightIsNeverSplit) {
    RowBox row = outer_with(nested_row(5, true));
    RowState state = RowState::fresh(row);
    const RowPart first = take_part(row, state, L(10 + 100 + 200 + 20), false);
    EXPECT_EQ(seen(first).lines, (std::vector<std::uint32_t>{0})) << "it waits";
    EXPECT_EQ(state.next[0], 1u);
    EXPECT_FALSE(state.nested[0]);
    const RowPart forced = take_part(row, state, L(100), true);
    EXPECT_EQ(seen(forced).lines.size(), 5u) << "placed whole when forced";
    EXPECT_EQ(forced.height.emu, 10 + 300 + 20);
    EXPECT_TRUE(state.finished(row));
}

std::shared_ptr<const std::vector<RowBox>> one_header() {
    RowBox header;
    CellBox c;
    c.width = L(1000);
    // The header holds text instead of a marked rectangle, so seen counts it apart from the lines.
    Glyphs g;
    g.text = std::make_shared<const std::string>("Head");
    c.slices = {CellSlice{std::vector<PageItem>{g}, {}, {}, L(0), L(50)}};
    header.cells = {c};
    header.height = L(50);
    return std::make_shared<const std::vector<RowBox>>(std::vector<RowBox>{header});
}

TEST(TakePart, NestedRowContinuesWithItsHeadersWhenTheyFit) {
    struct Case {
        const char* what;
        std::int64_t second_available;
        int repeated;
        std::size_t lines;
        std::int64_t first_line_y;
    } cases[] = {
        {"header and the next line fit", 100000, 1, 3, 10 + 50},
        {"no room for both: no header", 10 + 50 + 59 + 20, 0, 1, 10},
    };
    for (const Case& c : cases) {
        RowBox row = outer_with(nested_row(5, false, one_header()));
        RowState state = RowState::fresh(row);
        const RowPart first = take_part(row, state, L(10 + 100 + 130 + 20), false);
        EXPECT_EQ(seen(first).lines, (std::vector<std::uint32_t>{0, 200, 201})) << c.what;
        EXPECT_EQ(first.height.emu, 10 + 100 + 120 + 20) << c.what;
        ASSERT_TRUE(state.nested[0]) << c.what;
        EXPECT_EQ(state.nested[0]->next[0], 2u) << c.what;

        const RowPart second = take_part(row, state, L(c.second_available), false);
        const Seen s = seen(second);
        EXPECT_EQ(s.repeated, c.repeated) << c.what;
        EXPECT_EQ(s.glyphs, c.repeated) << c.what;
        ASSERT_EQ(s.lines.size(), c.lines) << c.what;
        EXPECT_EQ(s.lines.front(), 202u) << c.what;
        EXPECT_EQ(s.ys.front(), c.first_line_y) << c.what;
    }
}

TEST(TakePart, CantSplitNestedRowWaits) {
    NestedRow nested = nested_row(5, false);
    nested.row.cant_split = true;
    RowBox row = outer_with(nested);
    RowState state = RowState::fresh(row);
    EXPECT_EQ(seen(take_part(row, state, L(10 + 100 + 200 + 20), false)).lines, (std::vector<std::uint32_t>{0}));
    EXPECT_FALSE(state.nested[0]);
}

// The inner row has height but no slice to place. A forced call must still step past it, or a
// caller repeating the call would make no progress.
TEST(TakePart, ForcedNestedRowWithoutSlicesStillAdvances) {
    RowBox inner;
    inner.cells = {CellBox{}};
    inner.height = L(5000);
    RowBox row;
    row.cells = {cell(0, {CellSlice{NestedRow{inner, nullptr}, {}, {}, L(0), L(5000)}})};
    RowState state = RowState::fresh(row);
    EXPECT_FALSE(take_part(row, state, L(100), false).placed);
    EXPECT_TRUE(take_part(row, state, L(100), true).placed);
    EXPECT_TRUE(state.finished(row));
}

TEST(TakePart, SliceAfterANestedRowFinishedInTheLastPartIsForced) {
    // The nested slice is taller than the column, its one line is not: split,
    // the line goes in the first part and the nested row ends there. The tall
    // line after it must then go at the top of the next column, or the row
    // would move from column to column for ever.
    RowBox inner;
    inner.cells = {lines_cell(0, 1, 0, 50)};
    inner.height = L(50);
    RowBox row;
    row.cells = {cell(0, {CellSlice{NestedRow{inner, nullptr}, {}, {}, L(0), L(600)}, line(1, 600, 1000)})};
    RowState state = RowState::fresh(row);
    // Margins leave 470: too little for the slice's stated 600, enough for the inner line of 50.
    const RowPart first = take_part(row, state, L(500), true);
    ASSERT_TRUE(first.placed);
    EXPECT_EQ(seen(first).lines, (std::vector<std::uint32_t>{0}));
    const RowPart second = take_part(row, state, L(500), true);
    ASSERT_TRUE(second.placed);
    EXPECT_EQ(seen(second).lines, (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(state.finished(row));
}

TEST(RowNextHeight, NextUnsplittablePiece) {
    RowBox empty;
    EXPECT_EQ(row_next_height(empty, nullptr).emu, 0);

    RowBox row;
    row.cells = {lines_cell(0, 3, 0, 100), lines_cell(1000, 1, 10, 40)};
    // The tallest cell decides: 130 against 10 + 40 + 20 = 70. A null state means the row has not
    // been started.
    EXPECT_EQ(row_next_height(row, nullptr).emu, 10 + 100 + 20);
    RowState state = RowState::fresh(row);
    state.next = {3, 0};
    EXPECT_EQ(row_next_height(row, &state).emu, 10 + 40 + 20) << "a finished cell keeps its margins";
    state.next = {3, 1};
    EXPECT_EQ(row_next_height(row, &state).emu, 30);

    RowBox outer = outer_with(nested_row(5, false));
    RowState partly = RowState::fresh(outer);
    partly.next[0] = 1;
    // Looks inside the nested row: its first line of 60 counts, not its full 300.
    EXPECT_EQ(row_next_height(outer, &partly).emu, 10 + 60 + 20) << "the nested row's first line";
}

TEST(NextTableColumn, ColumnsBeforePagesAndRepeatedHeaders) {
    Flow flow;
    flow.props.columns = 3;
    flow.new_page();
    flow.y = L(5000000);
    const std::vector<RowBox> headers = *one_header();
    struct Step {
        std::uint16_t column;
        std::size_t pages;
    } steps[] = {{1, 0}, {2, 0}, {0, 1}};
    for (const Step& s : steps) {
        // Set anew for each step, because the call clears it and hands the break to the header's
        // unit.
        flow.column_break = true;
        next_table_column(flow, headers, L(1000), L(100));
        EXPECT_EQ(flow.column, s.column);
        EXPECT_EQ(flow.pages.size(), s.pages);
        EXPECT_TRUE(flow.moved);
        EXPECT_FALSE(flow.at_column_top);
        EXPECT_FALSE(flow.column_break);
        EXPECT_EQ(flow.y.emu, 914400 + 50);
        ASSERT_FALSE(flow.units.empty());
        const Unit& u = flow.units.back();
        EXPECT_EQ(u.column, s.column);
        EXPECT_TRUE(u.column_break);
        EXPECT_EQ(u.height.emu, 50);
        const Glyphs& g = std::get<Glyphs>(flow.page->items[u.first]);
        EXPECT_TRUE(g.repeated);
        flow.y = L(5000000);
    }
    EXPECT_EQ(flow.max_bottom.emu, 914400) << "a new page starts the region afresh";
}

TEST(NextTableColumn, NoHeadersWhereNotesLeaveNoRoom) {
    struct Case {
        const char* what;
        std::int64_t notes_height;
        bool repeated;
    } cases[] = {
        {"room left", 1000, true},
        {"notes fill the page", 9144000 - 914400 - 152400 - 100, false},
    };
    for (const Case& c : cases) {
        Flow flow;
        flow.props.columns = 2;  // the notes stay on this page
        flow.new_page();
        flow.note_separator = L(152400);
        flow.notes.push_back({{}, L(c.notes_height)});
        flow.notes_height = L(c.notes_height);
        flow.y = L(2000000);
        next_table_column(flow, *one_header(), L(0), L(100));
        EXPECT_EQ(flow.column, 1) << c.what;
        EXPECT_EQ(!flow.units.empty(), c.repeated) << c.what;
        // With no header placed, the column is still at its top; a placed header ends that.
        EXPECT_EQ(flow.at_column_top, !c.repeated) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
