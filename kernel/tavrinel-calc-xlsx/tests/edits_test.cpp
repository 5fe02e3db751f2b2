// Row, column and block edits on the attributes and items the side model
// holds beside merges and comments.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"

namespace sl = tavrinel_calc_xlsx::sheet_layout;
namespace validation = tavrinel_calc_xlsx::validation;
namespace cond = tavrinel_calc_xlsx::cond;
using sl::Merge;
using sl::SheetLayout;

namespace TAVRINEL_FILE_LOCAL {

// Rows count from 0, so this is the last of 1,048,576.
constexpr std::uint32_t LAST_ROW = 1'048'575;

// Builds a formula rule on the given areas and leaves its other fields at their defaults, so two
// rules made from the same arguments compare equal.
cond::CondFormat expression(std::vector<Merge> areas, std::string formula) {
    cond::CondFormat c{};
    c.areas = std::move(areas);
    c.kind.v = cond::CondKind::Expression{std::move(formula)};
    return c;
}

// Each map and set is keyed by row or column index, and an edit has to renumber the keys on its
// own axis and leave the other axis alone.
TEST(Restructure, RowAttributes) {
    SheetLayout s;
    s.custom_row_heights = {{2, 20}, {7, 30}, {12, 40}};
    s.row_heights = {{7, 1}, {12, 2}};
    s.hidden_rows = {7, 13};
    s.row_levels = {{6, 1}, {10, 2}};
    s.collapsed_rows = {4, 11};
    s.col_widths = {{7, 9}};
    // A negative count deletes: rows 5 to 9 go and later rows move up by 5. Height 40 goes from
    // row 12 to 7, where 30 was before, so the deleted entry must not survive or overwrite the
    // moved one.
    s.restructure(true, 5, -5, "Sheet1");
    EXPECT_EQ(s.custom_row_heights, (std::map<std::uint32_t, double>{{2, 20}, {7, 40}}));
    EXPECT_EQ(s.row_heights, (std::map<std::uint32_t, double>{{7, 2}}));
    EXPECT_EQ(s.hidden_rows, (std::set<std::uint32_t>{8}));
    EXPECT_EQ(s.row_levels, (std::map<std::uint32_t, std::uint8_t>{{5, 2}}));
    EXPECT_EQ(s.collapsed_rows, (std::set<std::uint32_t>{4, 6}));
    EXPECT_EQ(s.col_widths, (std::map<std::uint32_t, double>{{7, 9}}));

    SheetLayout c;
    c.col_widths = {{1, 5}, {3, 6}};
    c.hidden_cols = {3};
    c.custom_row_heights = {{3, 1}};
    // Inserts four columns before column 2: column 1 stays, 3 becomes 7, and the row height at 3
    // isn't touched.
    c.restructure(false, 2, 4, "Sheet1");
    EXPECT_EQ(c.col_widths, (std::map<std::uint32_t, double>{{1, 5}, {7, 6}}));
    EXPECT_EQ(c.hidden_cols, (std::set<std::uint32_t>{7}));
    EXPECT_EQ(c.custom_row_heights, (std::map<std::uint32_t, double>{{3, 1}}));
}

// Pushed past the end, attributes pile up on the last row; the one that was
// there already wins.
TEST(Restructure, SqueezedOntoTheLastRow) {
    SheetLayout s;
    for (std::uint32_t r = 1'048'570; r <= LAST_ROW; ++r) {
        // Heights run from 10 to 15, a different one for each row, so the result tells which row's
        // value was kept: 1,048,575 - 1,048,560 = 15.
        s.custom_row_heights[r] = r - 1'048'560.0;
        s.hidden_rows.insert(r);
        s.row_levels[r] = std::uint8_t(r % 7);
    }
    s.restructure(true, 1'048'570, 10, "Sheet1");
    EXPECT_EQ(s.custom_row_heights, (std::map<std::uint32_t, double>{{LAST_ROW, 15}}));
    EXPECT_EQ(s.hidden_rows, (std::set<std::uint32_t>{LAST_ROW}));
    EXPECT_EQ(s.row_levels, (std::map<std::uint32_t, std::uint8_t>{{LAST_ROW, std::uint8_t(LAST_ROW % 7)}}));
}

// The frozen value is a count, not an index, so the boundary matters. With 5 frozen, inserting at
// 5 falls just below the pane and changes nothing, while inserting at 4 is inside and gives 8.
// With 4 frozen, deleting rows 2 to 6 takes only the two that were frozen and leaves 2. A count of
// 0 stays 0, and growth stops at 1,048,575.
TEST(Restructure, FrozenCountTable) {
    struct Case {
        std::uint32_t frozen, at;
        std::int64_t count;
        std::uint32_t want;
    } cases[] = {
        {5, 5, 3, 5},  {5, 4, 3, 8}, {4, 2, -5, 2}, {10, 2, -5, 5},
        {2, 0, -4, 0}, {0, 0, 3, 0}, {3, 7, -2, 3}, {5, 0, 1'048'576, 1'048'575},
    };
    for (const auto& c : cases) {
        SheetLayout s;
        s.frozen = {c.frozen, 2};
        s.restructure(true, c.at, c.count, "Sheet1");
        EXPECT_EQ(s.frozen, (std::pair<std::uint32_t, std::uint32_t>{c.want, 2}))
            << c.frozen << " at " << c.at << " by " << c.count;
    }
    SheetLayout cols;
    cols.frozen = {3, 2};
    cols.restructure(false, 0, 1, "Sheet1");
    // The pair is rows, then columns, so a column edit changes the second number.
    EXPECT_EQ(cols.frozen, (std::pair<std::uint32_t, std::uint32_t>{3, 3}));
}

TEST(Restructure, BreaksNeverAtZero) {
    SheetLayout s;
    s.row_breaks = {5, 9};
    s.col_breaks = {5};
    // Deleting rows 0 to 4 would bring break 5 to 0, where there is nothing above to break from,
    // so it is dropped; 9 becomes 4. The column break with the same number stays.
    s.restructure(true, 0, -5, "Sheet1");
    EXPECT_EQ(s.row_breaks, (std::set<std::uint32_t>{4}));
    EXPECT_EQ(s.col_breaks, (std::set<std::uint32_t>{5}));
}

TEST(Restructure, PrintAreaAndProtectedRanges) {
    SheetLayout s;
    // Areas are first row, first column, last row, last column, both ends included.
    s.page_setup.print_area = Merge{4, 0, 6, 3};
    tavrinel_calc_xlsx::protect::ProtectedRange gone, part;
    gone.name = "gone";
    gone.areas = {{4, 0, 6, 0}};
    part.name = "part";
    part.areas = {{5, 0, 5, 0}, {10, 0, 12, 1}};
    s.protected_ranges = {gone, part};
    s.restructure(true, 2, 2, "Sheet1");
    EXPECT_EQ(s.page_setup.print_area, (Merge{6, 0, 8, 3}));
    // After the insert the areas lie two rows lower, and this removes rows 3 to 8. The print area
    // at 6 to 8 vanishes, and so does the range whose one area was there. The other range loses
    // its area at row 7, while its second one, now at 12 to 14, moves to 6 to 8 and keeps the
    // range alive.
    s.restructure(true, 3, -6, "Sheet1");
    EXPECT_EQ(s.page_setup.print_area, std::nullopt);
    ASSERT_EQ(s.protected_ranges.size(), 1u);
    EXPECT_EQ(s.protected_ranges[0].name, "part");
    EXPECT_EQ(s.protected_ranges[0].areas, (std::vector<Merge>{{6, 0, 8, 1}}));
}

// Rule formulas follow the edit like validation formulas, so that the rule
// keeps testing the cell it named; kept rule XML keeps its text.
TEST(Restructure, ConditionalFormulasFollowTheirCells) {
    // The edit is at index 0 each time. A reference without a sheet name belongs to the edited
    // sheet and shifts like one that says Sheet1; a reference to Other stays.
    struct Case {
        const char* formula;
        bool rows;
        std::int64_t count;
        const char* want;
    } cases[] = {
        {"$B$2>100", true, 1, "$B$3>100"},
        {"Sheet1!$B$2>100", true, 1, "Sheet1!$B$3>100"},
        {"Other!$B$2>100", true, 1, "Other!$B$2>100"},
        {"$B$2>100", false, 2, "$D$2>100"},
        {"$B$2>100", true, -1, "$B$1>100"},
    };
    for (const auto& c : cases) {
        SheetLayout s;
        s.cond_formats.push_back(expression({{5, 0, 9, 3}}, c.formula));
        cond::CondFormat cell{};
        cell.areas = {{5, 0, 9, 3}};
        // Both operands get the same formula, so a shift applied to just the first would show.
        cell.kind.v = cond::CondKind::CellIs{cond::CellOp{}, c.formula, std::string(c.formula)};
        s.cond_formats.push_back(cell);
        // The same formula once more, this time inside stored XML, where it must come through the
        // edit unchanged.
        tavrinel_calc_xlsx::raw::RawCond kept;
        kept.sqref = {{5, 0, 9, 3}};
        kept.rules.push_back({});
        kept.rules[0].xml = std::string("<cfRule><formula>") + c.formula + "</formula></cfRule>";
        s.raw.conds.push_back(kept);
        s.restructure(c.rows, 0, c.count, "Sheet1");
        ASSERT_EQ(s.cond_formats.size(), 2u) << c.formula;
        EXPECT_EQ(std::get<cond::CondKind::Expression>(s.cond_formats[0].kind.v).formula, c.want) << c.formula;
        auto& is = std::get<cond::CondKind::CellIs>(s.cond_formats[1].kind.v);
        EXPECT_EQ(is.formula1, c.want);
        EXPECT_EQ(is.formula2, c.want);
        EXPECT_EQ(s.raw.conds[0].rules[0].xml, kept.rules[0].xml);
    }
}

// The last row and the last column are found separately. The merge gives both here: its row 60 is
// beyond the comment at 40 and its column 6 beyond 2. With no content the answer is nullopt, not
// 0, which would mean the first row.
TEST(Restructure, LastContent) {
    SheetLayout s;
    EXPECT_EQ(s.last_content(true), std::nullopt);
    s.custom_row_heights[LAST_ROW] = 20;  // attributes are no content
    EXPECT_EQ(s.last_content(true), std::nullopt);
    s.comments[{40, 2}] = {"", "c"};
    s.merges = {{10, 5, 60, 6}};
    EXPECT_EQ(s.last_content(true), 60u);
    EXPECT_EQ(s.last_content(false), 6u);
}

// Inserting k and deleting them again restores a model that nothing was
// squeezed or dropped from.
TEST(Restructure, InsertThenDeleteRestores) {
    // A fixed seed repeats the same rounds in every run with one standard library. The
    // distribution's algorithm isn't fixed by the standard, so another library may draw other
    // values.
    std::mt19937 rng(4);
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    for (int round = 0; round < 300; ++round) {
        bool rows = round % 2 == 0;
        // Keeps all positions far from the end of the sheet: 2000 + 5 + 50 is well below the last
        // row, and 300 + 5 + 50 below the last column. Nothing can be squeezed, which is the
        // condition for getting the model back.
        std::uint32_t edge = rows ? 2000 : 300;
        SheetLayout s;
        for (int i = 0; i < 20; ++i) {
            std::uint32_t a = pick(0, edge), b = pick(0, edge);
            (rows ? s.custom_row_heights : s.col_widths)[a] = pick(1, 400) / 4.0;
            (rows ? s.hidden_rows : s.hidden_cols).insert(b);
            (rows ? s.row_levels : s.col_levels)[a] = std::uint8_t(pick(1, 7));
            (rows ? s.row_breaks : s.col_breaks).insert(pick(1, edge));
            s.comments[{pick(0, edge), pick(0, 300)}] = {"", std::to_string(i)};
            std::uint32_t r = pick(0, edge), c = pick(0, 300);
            s.merges.push_back({r, c, r + pick(1, 5), c + pick(1, 5)});
            s.cond_formats.push_back(expression({{r, c, r + 3, c}}, "A1>0"));
        }
        if (rows) s.row_heights = {{pick(0, edge), 12}};
        s.frozen = {pick(0, 20), pick(0, 20)};
        // The first corner is at most 50 and the last at least 60, so the area can't come out
        // inverted.
        s.page_setup.print_area = Merge{pick(0, 50), pick(0, 50), pick(60, edge), pick(60, 300)};
        // May lie past the positions drawn above, so edits below or to the right of the content
        // are covered too.
        std::uint32_t at = pick(0, edge + 10);
        std::int64_t k = pick(1, 50);
        SheetLayout edited = s;
        edited.restructure(rows, at, k, "Sheet1");
        // Removes exactly the k lines just inserted. They are empty apart from spans that were
        // stretched across them, and those must shrink back to their old size.
        edited.restructure(rows, at, -k, "Sheet1");
        EXPECT_TRUE(edited == s) << "round " << round << " at " << at << " k " << k;
    }
}

// Like the insert and delete test, but the shift applies to a band of the other axis: with rows
// true, just columns lo to hi move. Items across the band's edge have to survive both steps
// unchanged as well.
TEST(ShiftBand, ReverseRestores) {
    std::mt19937 rng(9);
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    for (int round = 0; round < 300; ++round) {
        bool rows = round % 2 == 0;
        SheetLayout s;
        for (int i = 0; i < 15; ++i) {
            std::uint32_t r = pick(0, 200), c = pick(0, 200);
            s.comments[{r, c}] = {"", std::to_string(i)};
            s.merges.push_back({r, c, r + pick(0, 4), c + pick(1, 4)});
            validation::Validation v;
            v.areas = {{r, c, r + pick(0, 3), c + pick(0, 3)}};
            s.validations.push_back(v);
            validation::Hyperlink h;
            h.area = {r, c, r, c};
            s.hyperlinks.push_back(h);
        }
        // The declarators are evaluated in order, so hi can build on lo and is never below it.
        std::uint32_t at = pick(0, 210), lo = pick(0, 150), hi = lo + pick(0, 60);
        std::int64_t k = pick(1, 30);
        SheetLayout edited = s;
        edited.shift_band(rows, at, k, lo, hi);
        edited.shift_band(rows, at, -k, lo, hi);
        EXPECT_TRUE(edited == s) << "round " << round;
    }
}

TEST(ShiftBand, SpanTable) {
    SheetLayout s;
    s.comments[{4, 2}] = {"", "C5"};
    s.comments[{8, 3}] = {"", "D9"};
    s.comments[{8, 4}] = {"", "E9"};
    validation::Hyperlink wide;
    wide.area = {4, 2, 4, 4};
    s.hyperlinks = {wide};
    // Deletes row 4 in columns 2 and 3 only. C5 is on it and goes, D9 moves up from row 8 to 7,
    // and E9 in column 4 is outside the band. The link covers columns 2 to 4, so it doesn't fit in
    // the band and stays whole, even on the deleted row.
    s.shift_band(true, 4, -1, 2, 3);
    EXPECT_EQ(s.comments,
              (std::map<sl::Cell, tavrinel_calc_xlsx::comments::Comment>{{{7, 3}, {"", "D9"}}, {{8, 4}, {"", "E9"}}}));
    EXPECT_EQ(s.hyperlinks, (std::vector<validation::Hyperlink>{wide}));

    SheetLayout edge;
    for (std::uint32_t r = 1'048'570; r <= LAST_ROW; ++r) edge.comments[{r, 1}] = {"", std::to_string(r)};
    // The same rule as for row attributes at the end of the sheet: six comments are pushed onto
    // the last row, and the one already there keeps its place.
    edge.shift_band(true, 1'048'570, 10, 0, 3);
    ASSERT_EQ(edge.comments.size(), 1u);
    EXPECT_EQ(edge.comments.begin()->first, (sl::Cell{LAST_ROW, 1}));
    EXPECT_EQ(edge.comments.begin()->second.text, std::to_string(LAST_ROW));
}

TEST(BlockMove, Table) {
    // Returns a new model on each call, so each move starts from the same state and the first can
    // be compared with an untouched copy.
    auto sheet = [] {
        SheetLayout s;
        s.comments[{1, 1}] = {"", "in"};
        s.comments[{9, 9}] = {"", "target"};
        s.comments[{20, 20}] = {"", "far"};
        s.merges = {{30, 0, 31, 1}, {1, 1, 2, 2}};
        validation::Validation inside, half, at_target;
        inside.formula1 = "$A$1";
        inside.areas = {{0, 0, 1, 1}};
        half.areas = {{0, 0, 0, 0}, {40, 0, 40, 0}};
        at_target.areas = {{9, 9, 9, 9}};
        s.validations = {inside, half, at_target};
        return s;
    };
    const Merge block{0, 0, 3, 3};

    // Onto itself: nothing lost, moved items at the end of their lists.
    SheetLayout self = sheet();
    // The last two arguments are offsets in rows and columns, not a target cell; 0, 0 puts the
    // block back where it was.
    self.put_block(self.take_block(block), 0, 0);
    EXPECT_EQ(self.comments, sheet().comments);
    EXPECT_EQ(self.merges, (std::vector<Merge>{{30, 0, 31, 1}, {1, 1, 2, 2}}));
    ASSERT_EQ(self.validations.size(), 3u);
    EXPECT_EQ(self.validations[2].areas, (std::vector<Merge>{{0, 0, 1, 1}}));

    // To (8, 8): the target comment goes, the half-inside validation stays
    // with its ranges, the target's validation stays and the moved one comes
    // after it with its formula unchanged.
    SheetLayout s = sheet();
    auto cut = s.take_block(block);
    // Has to come after the take and before the put: later it would wipe the items just placed.
    s.clear_block({8, 8, 11, 11});
    s.put_block(std::move(cut), 8, 8);
    EXPECT_EQ(s.comments, (std::map<sl::Cell, tavrinel_calc_xlsx::comments::Comment>{{{9, 9}, {"", "in"}},
                                                                                     {{20, 20}, {"", "far"}}}));
    EXPECT_EQ(s.merges, (std::vector<Merge>{{30, 0, 31, 1}, {9, 9, 10, 10}}));
    ASSERT_EQ(s.validations.size(), 3u);
    EXPECT_EQ(s.validations[0].areas, (std::vector<Merge>{{0, 0, 0, 0}, {40, 0, 40, 0}}));
    EXPECT_EQ(s.validations[1].areas, (std::vector<Merge>{{9, 9, 9, 9}}));
    // The area {0, 0, 1, 1} moved by 8 rows and 8 columns. It was first in the list and is now
    // last, because moved items are appended.
    EXPECT_EQ(s.validations[2].areas, (std::vector<Merge>{{8, 8, 9, 9}}));
    EXPECT_EQ(s.validations[2].formula1, "$A$1");
}

// Overlapping blocks on one sheet: what the move loses is exactly what lay
// inside the target block and not inside the source.
TEST(BlockMove, OverlapLosesOnlyTheCleared) {
    std::mt19937 rng(11);
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    for (int round = 0; round < 300; ++round) {
        SheetLayout s;
        for (int i = 0; i < 30; ++i) s.comments[{pick(0, 40), pick(0, 40)}] = {"", std::to_string(i)};
        std::uint32_t r = pick(0, 20), c = pick(0, 20);
        Merge from{r, c, r + pick(0, 10), c + pick(0, 10)};
        // Converted to signed before subtracting: in unsigned arithmetic a draw of 0 minus 5 would
        // wrap to a huge offset. The result lies between -5 and 5.
        std::int64_t dr = std::int64_t(pick(0, 10)) - 5, dc = std::int64_t(pick(0, 10)) - 5;
        // A block that would start above row 0 or left of column 0 has no valid target, so the
        // round is skipped. Checking the first corner is enough, since the last is never before
        // it.
        if (std::int64_t(r) + dr < 0 || std::int64_t(c) + dc < 0) continue;
        Merge to{std::uint32_t(from.first_row + dr), std::uint32_t(from.first_col + dc),
                 std::uint32_t(from.last_row + dr), std::uint32_t(from.last_col + dc)};
        // The expected result is worked out cell by cell, without the block functions. With a
        // source of rows and columns 0 to 3 moved by 2, a comment at (3, 3) goes to (5, 5), while
        // one at (4, 4) is in the target alone and is lost.
        std::map<sl::Cell, tavrinel_calc_xlsx::comments::Comment> want;
        for (const auto& [cell, comment] : s.comments) {
            if (from.contains(cell.first, cell.second))
                want[{std::uint32_t(cell.first + dr), std::uint32_t(cell.second + dc)}] = comment;
        }
        // What remains lies outside the target, so it can't meet a moved comment and emplace has
        // no clash to settle.
        for (const auto& [cell, comment] : s.comments)
            if (!from.contains(cell.first, cell.second) && !to.contains(cell.first, cell.second))
                want.emplace(cell, comment);
        // The source is lifted out before the target is cleared. In the other order, comments in
        // the overlap would be deleted before they could move.
        auto cut = s.take_block(from);
        s.clear_block(to);
        s.put_block(std::move(cut), dr, dc);
        EXPECT_EQ(s.comments, want) << "round " << round;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
