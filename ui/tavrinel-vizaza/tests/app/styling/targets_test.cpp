// The cells a formatting command reaches, restyling as one step, and the
// format painter's copy, tiling and life.
#include <gtest/gtest.h>

#include "app/styling/styling_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace styling_test;
namespace cmd = tavrinel_vizaza::app::cmd;
using tavrinel_vizaza::app::LAST_COL;
using tavrinel_vizaza::app::LAST_ROW;
using tavrinel_vizaza::grid::Range;

// A1:B2 of the fixture hold four different looks and number formats.
TEST(Painter, TilesTheSourceFromTheTargetsCorner) {
    // Range lists first row, first column, last row, last column, zero-based and inclusive, so {0,
    // 4, 2, 7} is E1:H3. Between them the cases make the target a whole multiple of the source, an
    // uneven multiple, smaller than it, and narrower but longer.
    struct Case {
        const char* what;
        Range source, target;
    } cases[] = {
        {"1 x 1 onto 3 x 4", {0, 0, 0, 0}, {0, 4, 2, 7}},
        {"2 x 2 onto 3 x 3", {0, 0, 1, 1}, {0, 4, 2, 6}},
        {"3 x 3 onto one cell", {0, 0, 2, 2}, {5, 5, 5, 5}},
        {"2 x 2 onto a single column", {0, 0, 1, 1}, {12, 3, 16, 3}},
    };
    for (const Case& c : cases) {
        App a = styling_app();
        select(a, c.source.first_row, c.source.first_col, c.source.last_row, c.source.last_col);
        a.start_brush();
        ASSERT_TRUE(a.brush) << c.what;
        select(a, c.target.first_row, c.target.first_col, c.target.last_row, c.target.last_col);
        // Counted after the selection is made, so the step expected below can come from the
        // painting alone, however many cells it covers.
        const std::size_t steps = a.undo.size();
        // Selecting the target paints nothing by itself; this call, the end of the drag, applies
        // the brush to the current selection.
        a.after_selection_drag();
        EXPECT_EQ(a.undo.size(), steps + 1) << c.what;
        EXPECT_FALSE(a.brush) << c.what << ": an unpinned brush works once";
        const std::uint32_t rows = c.source.last_row - c.source.first_row + 1;
        const std::uint32_t cols = c.source.last_col - c.source.first_col + 1;
        // The loops walk the target, not the source: with the 3 x 3 source and the single cell F6,
        // just the first tile cell is compared, and the check after the loops wants F7 still
        // plain.
        for (std::uint32_t r = c.target.first_row; r <= c.target.last_row; ++r)
            for (std::uint32_t col = c.target.first_col; col <= c.target.last_col; ++col) {
                // The offset from the target's corner wraps at the source's size. For A1:B2 onto
                // D13:D17, row 15 gives 0 + (15 - 12) % 2 = 1 and column 3 gives 0, so D16 must
                // look like A2.
                const std::uint32_t sr = c.source.first_row + (r - c.target.first_row) % rows;
                const std::uint32_t sc = c.source.first_col + (col - c.target.first_col) % cols;
                // The source is read back after painting, which works because none of the targets
                // overlaps its source; an overlapping case would need the looks saved beforehand.
                EXPECT_EQ(style_at(a, r, col), style_at(a, sr, sc)) << c.what << " " << r << "," << col;
                EXPECT_EQ(a.book.format(0, r, col), a.book.format(0, sr, sc)) << c.what << " " << r << "," << col;
            }
        // Nothing outside the target changed.
        EXPECT_EQ(style_at(a, c.target.last_row + 1, c.target.first_col), CellStyle{}) << c.what;
    }
}

TEST(Painter, TheSavedTargetsReadAsTheirSourceTiles) {
    // The comparison below depends on openpyxl, so the test first states that requirement.
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    App a = styling_app();
    select(a, 0, 0, 1, 1);
    a.start_brush();
    select(a, 11, 4, 13, 6);  // E12:G14
    a.after_selection_drag();
    const std::string dump = app_test::dump(a);
    // Returns the part of a cell's dump line that starts at its number format. The spaces around
    // the name keep E1 from matching E12. An absent cell gives "missing E12", which differs from
    // "missing A1", so a pair absent on both sides still fails.
    const auto look = [&](const std::string& cell) {
        const std::size_t at = dump.find(" cell " + cell + " ");
        if (at == std::string::npos) return std::string("missing ") + cell;
        // On the last line without a newline this is npos; the length passed to substr is then
        // huge and is cut at the end of the dump.
        const std::size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        // The value differs; the number format and the style must not.
        const std::size_t fmt = line.find(" '", line.find(' ', line.find(cell) + cell.size() + 1));
        // A line with no quoted part after the value comes back whole, with its cell name in it,
        // so it can't equal the line of another cell by accident.
        return fmt == std::string::npos ? line : line.substr(fmt);
    };
    // The target starts at E12, so G14 is two rows and two columns on and both offsets wrap to 0,
    // giving A1, while F13 is one and one on and gives B2.
    const std::pair<const char*, const char*> tiles[] = {
        {"E12", "A1"}, {"F12", "B1"}, {"G12", "A1"}, {"E13", "A2"}, {"F13", "B2"}, {"E14", "A1"}, {"G14", "A1"},
    };
    for (const auto& [target, source] : tiles) EXPECT_EQ(look(target), look(source)) << target;
}

TEST(Painter, CopiesAtMostAThousandRowsByTwoHundredColumns) {
    App a = styling_app();
    // 5,000 rows by 300 columns, above both limits, so rows and columns are each seen to be cut.
    select(a, 0, 0, 4'999, 299);
    a.start_brush();
    ASSERT_TRUE(a.brush);
    // Styles and formats are lists of rows, each row a list of columns. Both must be cut alike,
    // since painting takes the two from the same source position.
    EXPECT_EQ(a.brush->styles.size(), 1000u);
    EXPECT_EQ(a.brush->styles[0].size(), 200u);
    EXPECT_EQ(a.brush->formats.size(), 1000u);
    EXPECT_EQ(a.brush->formats.back().size(), 200u);
    // The cut keeps the top left corner of the selection.
    EXPECT_EQ(a.brush->styles[0][0], style_at(a, 0, 0));
}

TEST(Painter, APinnedBrushPaintsUntilEscapeOrTheButton) {
    App a = styling_app();
    select(a, 0, 0, 0, 0);
    run(a, cmd::FormatPainter{});
    ASSERT_TRUE(a.brush);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, tavrinel_vizaza::app::format::PAINTER_TEXT);
    // The command alone gives a brush that works once; this flag is what keeps it through the
    // three drags below.
    a.brush_keep = true;
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Each target is two cells wide, A21:B21 to begin with, so that column B shows the
        // repeated tile of the one-cell source.
        select(a, 20 + i, 0, 20 + i, 1);
        a.after_selection_drag();
        ASSERT_TRUE(a.brush) << i;
        EXPECT_EQ(style_at(a, 20 + i, 1), style_at(a, 0, 0)) << i;
    }
    // The button again cancels and unpins.
    run(a, cmd::FormatPainter{});
    EXPECT_FALSE(a.brush);
    EXPECT_FALSE(a.brush_keep);
    select(a, 30, 0, 30, 0);
    const std::size_t steps = a.undo.size();
    // Without a brush the end of a drag is just a selection and must not add an undo step.
    a.after_selection_drag();
    EXPECT_EQ(a.undo.size(), steps);
}

TEST(Painter, ARefusedTargetUsesAnUnpinnedBrushUp) {
    App a = styling_app();
    select(a, 0, 0, 0, 0);
    a.start_brush();
    // The fixture uses A1:C10, so an area from column F to the sheet's end has nothing left once
    // it is cut to the used part.
    select(a, 0, 5, LAST_ROW, LAST_COL);  // beyond the used columns
    a.after_selection_drag();
    // The brush is spent although nothing was painted; the notice is then what tells the user why.
    EXPECT_FALSE(a.brush);
    ASSERT_TRUE(a.notice);
    EXPECT_TRUE(a.notice->text.starts_with("Выделите ячейки с данными")) << a.notice->text;
}

TEST(Painter, TenThousandPinnedSelectionsEndInBoundedTime) {
    App a = styling_app();
    select(a, 0, 0, 1, 1);
    a.start_brush();
    a.brush_keep = true;
    for (std::uint32_t i = 0; i < 10'000; ++i) {
        // Single cells in rows 101 to 150 and columns A to G. The two remainders meet again after
        // 350 turns, so the same 350 cells are painted over and over.
        select(a, 100 + i % 50, i % 7, 100 + i % 50, i % 7);
        a.after_selection_drag();
    }
    EXPECT_TRUE(a.brush);
    // Ten thousand drags may leave no more steps than the history's limit, or the list would grow
    // with each drag.
    EXPECT_LE(a.undo.size(), tavrinel_vizaza::app::HISTORY_STEPS);
}

TEST(StyleTargets, LargeAreasAreCutToTheUsedPart) {
    struct Case {
        const char* what;
        // An area larger than the data is cut to the fixture's used range A1:C10, so B:Z becomes
        // B1:C10. The 11 x 11 area at U21 is small and is kept whole although it holds no data.
        std::vector<Range> areas;  // the last is the current selection
        std::vector<Range> targets;
        std::string error;
    } cases[] = {
        {"whole columns A:C", {{0, 0, LAST_ROW, 2}}, {{0, 0, 9, 2}}, ""},
        {"columns B:Z", {{0, 1, LAST_ROW, 25}}, {{0, 1, 9, 2}}, ""},
        {"a small area stays whole past the used part", {{20, 20, 30, 30}}, {{20, 20, 30, 30}}, ""},
        {"an area from column E is skipped", {{0, 0, LAST_ROW, 1}, {0, 4, LAST_ROW, 5}}, {{0, 0, 9, 1}}, ""},
        {"every area skipped", {{0, 4, LAST_ROW, 5}}, {}, "Выделите ячейки с данными"},
        {"the whole sheet", {{0, 0, LAST_ROW, LAST_COL}}, {{0, 0, 9, 2}}, ""},
    };
    for (const Case& c : cases) {
        App a = styling_app();
        a.select_areas(c.areas);
        const auto t = a.style_targets();
        // An area with nothing in the used columns is dropped silently as long as another remains;
        // the error comes when the list ends up empty.
        if (!c.error.empty()) {
            ASSERT_FALSE(t) << c.what;
            EXPECT_TRUE(t.error().starts_with(c.error)) << c.what << ": " << t.error();
            continue;
        }
        ASSERT_TRUE(t) << c.what << ": " << t.error();
        EXPECT_EQ(*t, c.targets) << c.what;
    }
}

TEST(StyleTargets, TooLargeInsideTheUsedPartIsRefused) {
    App a = blank_app();
    // One value in row 400, column 600 stretches the used range to the whole selection, so cutting
    // removes nothing and all 240,000 cells count.
    ASSERT_FALSE(a.input_cell(399, 599, "1"));
    select(a, 0, 0, 399, 599);  // 240,000 cells
    const auto many = a.style_targets();
    ASSERT_FALSE(many);
    EXPECT_TRUE(many.error().starts_with("Слишком большой диапазон для одной операции")) << many.error();
    // The single-range form must refuse with the same text as the list form above.
    const auto one = a.style_target();
    ASSERT_FALSE(one);
    EXPECT_TRUE(one.error().starts_with("Слишком большой диапазон для одной операции")) << one.error();
    const std::size_t steps = a.undo.size();
    // A refused command reports an error and leaves the undo list as it was, so undo can't land on
    // an empty step.
    EXPECT_FALSE(run(a, cmd::Bold{}).empty());
    EXPECT_EQ(a.undo.size(), steps);
}

TEST(StyleTargets, AWholeSheetWithOneUsedCell) {
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(0, 0, "1"));
    // The size is judged after the cut: the whole sheet shrinks to A1, and Bold then runs without
    // an error.
    select(a, 0, 0, LAST_ROW, LAST_COL);
    const auto t = a.style_target();
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(*t, (Range{0, 0, 0, 0}));
    EXPECT_EQ(run(a, cmd::Bold{}), "");
    EXPECT_TRUE(style_at(a, 0, 0).bold);
}

TEST(StyleTargets, MergesReachedByGrowthCount) {
    App a = styling_app();
    select(a, 11, 0, 12, 0);  // A12:A13
    ASSERT_FALSE(a.merge_variant(2));
    select(a, 12, 1, 13, 2);  // B13:C14
    ASSERT_FALSE(a.merge_variant(2));
    select(a, 0, 0, 0, 0);
    // The brush is loaded from A1 before the target is chosen, because it copies the selection of
    // that moment.
    a.start_brush();
    select(a, 11, 0, 11, 1);  // A12:B12 touches only the first merge
    const auto t = a.style_target();
    ASSERT_TRUE(t) << t.error();
    // Growth has to repeat until nothing more is touched: A12:B12 meets A12:A13 and becomes
    // A12:B13, which now meets B13:C14 and becomes A12:C14.
    EXPECT_EQ(*t, (Range{11, 0, 13, 2}));
    a.after_selection_drag();
    // C14 is the far corner, reached through the second merge alone.
    EXPECT_EQ(style_at(a, 13, 2), style_at(a, 0, 0));
}

TEST(Restyle, FontNamesAndOneStepOfChangedCells) {
    struct Case {
        std::uint8_t index;
        std::string font;
    } cases[] = {{0, ""}, {1, "Arial"}, {5, "Courier New"}, {6, ""}, {7, ""}, {255, ""}};
    for (const Case& c : cases) {
        App a = styling_app();
        select(a, 0, 0, 1, 1);
        // Arial is set first so that a return to the default shows. Index 0 and the indexes 6, 7
        // and 255, which have no font, must all give an empty name.
        run(a, cmd::FontFamily{1});
        run(a, cmd::FontFamily{c.index});
        for (std::uint32_t r = 0; r < 2; ++r)
            for (std::uint32_t col = 0; col < 2; ++col) EXPECT_EQ(style_at(a, r, col).font, c.font) << int(c.index);
    }
    App a = styling_app();
    select(a, 0, 0, 1, 1);
    run(a, cmd::FontFamily{2});
    const std::size_t steps = a.undo.size();
    // The same font a second time changes no cell, and an undo step for it would appear to do
    // nothing.
    run(a, cmd::FontFamily{2});
    EXPECT_EQ(a.undo.size(), steps) << "nothing changed, no step";
}

}  // namespace TAVRINEL_FILE_LOCAL
