// Go To Special's selection by kind over the window's workbook, and the
// merging of cells into rectangles.
#include <gtest/gtest.h>

#include <chrono>

#include "app/app_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using grid::Range;
namespace go = app::go_special;
using Cells = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Enters text through the App's input path, where a returned value is an error and an empty result
// means the text was accepted. A fatal assertion leaves just this helper, so the calling test goes
// on after a failed entry.
void set(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

std::vector<Range> selected(const App& a) {
    return a.sel_areas();
}

// Cells are (row, column) pairs and a Range is first row, first column, last row, last column. The
// expected areas come from joining neighbours in a row into runs, then joining a run to the one
// directly above when both span the same columns. In "an L", rows 0 and 1 both run over columns 0
// to 1 and become {0, 0, 1, 1}; row 2 covers column 0 alone, so it stays an area of its own.
TEST(CellsToAreas, Merging) {
    struct Case {
        const char* name;
        Cells cells;
        std::vector<Range> areas;
    } cases[] = {
        {"empty", {}, {}},
        {"an L", {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}, {{0, 0, 1, 1}, {2, 0, 2, 0}}},
        {"duplicates and disorder", {{2, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 0}, {0, 0}}, {{0, 0, 1, 1}, {2, 0, 2, 0}}},
        {"a 3 by 2 block", {{5, 3}, {5, 4}, {6, 3}, {6, 4}, {7, 3}, {7, 4}}, {{5, 3, 7, 4}}},
        {"a gap between runs", {{0, 0}, {0, 2}, {1, 0}, {1, 2}}, {{0, 0, 1, 0}, {0, 2, 1, 2}}},
        {"a row gap starts anew", {{0, 0}, {2, 0}}, {{0, 0, 0, 0}, {2, 0, 2, 0}}},
        {"wider below", {{0, 1}, {1, 0}, {1, 1}}, {{0, 1, 0, 1}, {1, 0, 1, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(go::cells_to_areas(c.cells), c.areas) << c.name;
}

// A1 5, B1 текст, C1 ИСТИНА, D1 #ДЕЛ/0!-constant? no: D1 =1/0, A2 =A1*2,
// B2 ="" (an empty result), C2 empty, A3 7.
App sample() {
    // The used range comes out as A1:D3, its width set by D1 and its height by A3. The expected
    // areas of the blank, last cell and current region cases depend on that, so a cell added here
    // changes them.
    App a = blank_app();
    set(a, 0, 0, "5");
    set(a, 0, 1, "текст");
    set(a, 0, 2, "ИСТИНА");
    set(a, 0, 3, "=1/0");
    set(a, 1, 0, "=A1*2");
    set(a, 1, 1, "=\"\"");
    set(a, 2, 0, "7");
    return a;
}

// A one-cell selection searches the whole used range even when it lies outside it, as F6 does
// here. A larger selection limits the search to its overlap with the used range: {1, 2, 9, 9} is
// cut to {1, 2, 2, 3}. The last cell is D3, the last used row crossed with the last used column,
// though D3 itself is empty.
TEST(SelectSpecial, Kinds) {
    struct Case {
        const char* name;
        // The numbers used in these tests are 0 notes, 1 constants, 2 formulas, 3 blanks, 4
        // current region, 5 last cell, 8 precedents, 9 dependents and 10 visible cells.
        std::uint8_t kind;
        // Passed on in this order; the first flag admits numbers and the last admits errors.
        std::array<bool, 4> types;
        Range selection;           // before
        std::vector<Range> areas;  // none: refused
    } cases[] = {
        {"constants", 1, {true, true, true, true}, {5, 5, 5, 5}, {{0, 0, 0, 2}, {2, 0, 2, 0}}},
        {"constants, numbers only", 1, {true, false, false, false}, {5, 5, 5, 5}, {{0, 0, 0, 0}, {2, 0, 2, 0}}},
        {"formulas skip the empty result", 2, {true, true, true, true}, {5, 5, 5, 5}, {{0, 3, 0, 3}, {1, 0, 1, 0}}},
        {"formulas, errors only", 2, {false, false, false, true}, {5, 5, 5, 5}, {{0, 3, 0, 3}}},
        {"blanks over the used range", 3, {true, true, true, true}, {5, 5, 5, 5}, {{1, 2, 1, 3}, {2, 1, 2, 3}}},
        {"blanks within a block", 3, {true, true, true, true}, {1, 2, 9, 9}, {{1, 2, 2, 3}}},
        {"a block outside the used range", 3, {true, true, true, true}, {5, 5, 9, 9}, {}},
        {"last cell", 5, {true, true, true, true}, {0, 0, 0, 0}, {{2, 3, 2, 3}}},
        {"current region", 4, {true, true, true, true}, {0, 0, 0, 0}, {{0, 0, 2, 3}}},
    };
    for (const Case& c : cases) {
        App a = sample();
        select(a, c.selection.first_row, c.selection.first_col, c.selection.last_row, c.selection.last_col);
        // Kept because a refusal must leave the selection as it was.
        const auto before = selected(a);
        const auto got = a.select_special(c.kind, c.types[0], c.types[1], c.types[2], c.types[3]);
        if (c.areas.empty()) {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error(), app::SPECIAL_NONE_TEXT) << c.name;
            EXPECT_EQ(selected(a), before) << c.name;
            continue;
        }
        ASSERT_TRUE(got) << c.name << ": " << got.error();
        // On success the result holds the number of areas selected.
        EXPECT_EQ(*got, c.areas.size()) << c.name;
        EXPECT_EQ(selected(a), c.areas) << c.name;
    }
}

// With nothing entered there is no used range to take a corner from, so this is a refusal and not
// A1.
TEST(SelectSpecial, LastCellOfAnEmptySheet) {
    App a = blank_app();
    const auto got = a.select_special(5, true, true, true, true);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), app::SPECIAL_NONE_TEXT);
}

TEST(SelectSpecial, PrecedentsAndDependents) {
    App a = blank_app();
    // The second sheet has to exist before the formulas that name Лист2 are entered.
    ASSERT_TRUE(a.book.add_sheet(std::nullopt));
    a.sync_cols();
    set(a, 9, 9, "=СУММ(A1:B3)+C5+Лист2!D4");
    set(a, 0, 0, "1");
    set(a, 20, 0, "=J10*2");
    set(a, 21, 1, "=СУММ(J1:J20)");
    set(a, 22, 2, "=Лист2!J10");
    // J10 holds the formula. Its precedents are A1:B3 and C5; Лист2!D4 is left out because a
    // selection covers one sheet.
    select(a, 9, 9, 9, 9);
    auto got = a.select_special(8, true, true, true, true);
    ASSERT_TRUE(got);
    EXPECT_EQ(selected(a), (std::vector<Range>{{0, 0, 2, 1}, {4, 2, 4, 2}}));
    // The last call replaced the selection with the precedents, so J10 is selected again. A21
    // names J10 directly and B22 reaches it through J1:J20, while C23 points at J10 of the other
    // sheet and is left out.
    select(a, 9, 9, 9, 9);
    got = a.select_special(9, true, true, true, true);
    ASSERT_TRUE(got);
    EXPECT_EQ(selected(a), (std::vector<Range>{{20, 0, 20, 0}, {21, 1, 21, 1}}));
    // A constant has no precedents.
    select(a, 0, 0, 0, 0);
    EXPECT_FALSE(a.select_special(8, true, true, true, true));
}

TEST(SelectSpecial, VisibleCells) {
    App a = blank_app();
    // The second argument is true for rows and false for columns, so this hides row 5 and the next
    // line hides column B. Together they cut A1:D10 into four blocks.
    ASSERT_TRUE(a.book.set_hidden(0, true, 4, 4, true));
    ASSERT_TRUE(a.book.set_hidden(0, false, 1, 1, true));
    // The lines were hidden straight in the book, so the layout is loaded again before anything is
    // selected.
    a.load_layout(0);
    select(a, 0, 0, 9, 3);
    const auto got = a.select_special(10, true, true, true, true);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 4u);
    EXPECT_EQ(selected(a), (std::vector<Range>{{0, 0, 3, 0}, {0, 2, 3, 3}, {5, 0, 9, 0}, {5, 2, 9, 3}}));
}

TEST(SelectSpecial, NotesInTheSelectionOrTheSheet) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_comment(0, 1, 1, std::string_view("a"), "т"));
    ASSERT_TRUE(a.book.set_comment(0, 8, 8, std::string_view("b"), "т"));
    select(a, 0, 0, 0, 0);
    ASSERT_TRUE(a.select_special(0, true, true, true, true));
    EXPECT_EQ(selected(a), (std::vector<Range>{{1, 1, 1, 1}, {8, 8, 8, 8}}));
    // A block of several cells confines the search, so the note at (8, 8) drops out.
    select(a, 0, 0, 3, 3);
    ASSERT_TRUE(a.select_special(0, true, true, true, true));
    EXPECT_EQ(selected(a), (std::vector<Range>{{1, 1, 1, 1}}));
}

// Every other row hidden over the whole sheet: at most 4,000 areas, soon.
TEST(SelectSpecial, ManyAreasAreCut) {
    App a = blank_app();
    // Rows 0, 2, up to 19,998 stay visible one by one and the rest of the sheet follows as one
    // run, which makes 10,001 areas before the cut.
    for (std::uint32_t r = 1; r < 20'000; r += 2) ASSERT_TRUE(a.book.set_hidden(0, true, r, r, true));
    a.load_layout(0);
    select(a, 0, 0, app::LAST_ROW, 0);
    const auto start = std::chrono::steady_clock::now();
    const auto got = a.select_special(10, true, true, true, true);
    // A wide bound that catches runaway work; it does not measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, app::MAX_SPECIAL_AREAS);
    EXPECT_EQ(selected(a).size(), app::MAX_SPECIAL_AREAS);
    // The cut keeps areas from the top.
    EXPECT_EQ(selected(a).front(), (Range{0, 0, 0, 0}));
}

// Every other row of the whole sheet hidden: the first rows' runs, cut at
// the area limit.
TEST(SelectSpecial, VisibleCellsOverEveryRowEveryOtherHidden) {
    App a = blank_app();
    std::vector<std::uint32_t> hidden;
    for (std::uint32_t r = 1; r <= app::LAST_ROW; r += 2) hidden.push_back(r);
    // One call takes the whole list, where set_hidden would need a call for each row.
    ASSERT_TRUE(a.book.set_hidden_rows(0, 0, app::LAST_ROW, hidden));
    a.load_layout(0);
    select(a, 0, 0, app::LAST_ROW, 2);
    const auto got = a.select_special(10, true, true, true, true);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, app::MAX_SPECIAL_AREAS);
    // Each visible row is one area over columns 0 to 2, so the 4,000th starts at row 2 * 3999 =
    // 7998.
    EXPECT_EQ(selected(a).back(), (Range{7998, 0, 7998, 2}));
}

// Dependents look through the first cells of the used range only: a
// formula past them is not found.
TEST(SelectSpecial, DependentsReadABoundedPartOfALongUsedRange) {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 1000; ++r) set(a, r, 0, "=B1*" + std::to_string(r + 1));
    set(a, 999'999, 0, "=B1+1");
    select(a, 0, 1, 0, 1);
    const auto got = a.select_special(9, true, true, true, true);
    ASSERT_TRUE(got);
    // The thousand adjacent dependents merge into one area.
    EXPECT_EQ(selected(a), (std::vector<Range>{{0, 0, 999, 0}}));
}

}  // namespace TAVRINEL_FILE_LOCAL
