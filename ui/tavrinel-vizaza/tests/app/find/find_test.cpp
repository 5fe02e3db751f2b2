// Finding: the matches of a sheet, stepping across sheets, selecting every
// match, and the texts of a search without result.
#include <gtest/gtest.h>

#include "app/cells_support.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::FindFlags;
using app::SheetCell;
using grid::Range;

// Three sheets: "кот" at B2 and D5 of the first, at A1 of the second and at
// C3 of the third.
App three_sheets() {
    // D5 holds "Кот дома" and the second sheet "котёнок", so a whole-cell search for "кот" finds
    // only B2 and C3. Each put writes to the sheet just added, which is why the first one is made
    // active again at the end. The undo history is cleared so that it starts empty for the caller.
    App a = blank_app();
    put(a, 0, 0, {{"", "", "", ""}, {"", "кот", "", ""}, {}, {}, {"", "", "", "Кот дома"}});
    EXPECT_TRUE(a.add_sheet());
    put(a, 0, 0, {{"котёнок"}});
    EXPECT_TRUE(a.add_sheet());
    put(a, 2, 2, {{"кот"}});
    a.switch_sheet(0);
    a.undo.clear();
    a.sync_cols();
    return a;
}

// The 50 by 50 block holds 2,499 matches, as A1 is "y", and the result is cut at 2,000. Row 0
// gives 49 of them, so index 48 is its last column and index 49 starts row 1. The last index,
// 1999, is 1,950 places further, 39 full rows, which lands on row 40, column 0.
TEST(Find, AllOnASheetInRowMajorOrderUpTo2000) {
    App a = blank_app();
    Rows data(50, std::vector<std::string>(50, "x"));
    data[0][0] = "y";
    put(a, 0, 0, data);
    const auto all = a.find_all_on_text(0, "x", {});
    ASSERT_EQ(all.size(), 2000u);
    EXPECT_EQ(all.front(), std::make_pair(0u, 1u));
    EXPECT_EQ(all[48], std::make_pair(0u, 49u));
    EXPECT_EQ(all[49], std::make_pair(1u, 0u));
    EXPECT_EQ(all.back(), std::make_pair(40u, 0u));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_TRUE(a.find_all_on_text(0, "нет", {}).empty());
}

// Characters with a meaning in regular expressions stand for themselves: "a.c" does not find
// "abc", and ".*" finds nothing because no cell contains those two characters.
TEST(Find, QueriesAreTakenLiterally) {
    App a = blank_app();
    put(a, 0, 0, {{"a.c"}, {"abc"}, {"(a|b)*"}, {"[x]"}, {"a"}});
    struct Case {
        const char* query;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    } cases[] = {
        {"a.c", {{0, 0}}}, {"(a|b)*", {{2, 0}}}, {"[x]", {{3, 0}}}, {".*", {}}, {"\\", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(a.find_all_on_text(0, c.query, {}), c.found) << c.query;
    // A query of a million letters, longer than any cell here, has to come back empty.
    EXPECT_TRUE(a.find_all_on_text(0, std::string(1 << 20, 'a'), {}).empty());
}

// The results carry the sheet number first and run in sheet order. Hiding the second sheet drops
// its match from the book search, and asking for whole cells then drops D5, whose text goes on
// after "Кот".
TEST(Find, ScopeIsTheActiveSheetOrEveryVisibleOne) {
    App a = three_sheets();
    EXPECT_EQ(a.find_scope("кот", {}), (std::vector<SheetCell>{{0, 1, 1}, {0, 4, 3}}));
    a.find_in_book = true;
    EXPECT_EQ(a.find_scope("кот", {}), (std::vector<SheetCell>{{0, 1, 1}, {0, 4, 3}, {1, 0, 0}, {2, 2, 2}}));
    ASSERT_TRUE(book::set_sheet_hidden(a.book, 1, true));
    EXPECT_EQ(a.find_scope("кот", {}), (std::vector<SheetCell>{{0, 1, 1}, {0, 4, 3}, {2, 2, 2}}));
    EXPECT_EQ(a.find_scope("кот", {.whole_cell = true}), (std::vector<SheetCell>{{0, 1, 1}, {2, 2, 2}}));
}

// The step looks past the current cell, so starting on a match moves to the next one. At the end
// of the scope it wraps, round the same sheet or, in a book search, on to the next sheet.
TEST(Find, StepsForwardAndBackWrappingRound) {
    struct Case {
        const char* shows;
        bool in_book;
        std::uint32_t sheet;
        app::Cell from;
        bool forward;
        std::uint32_t to_sheet;
        app::Cell to;
    } cases[] = {
        {"forward to the next", false, 0, {0, 0}, true, 0, {1, 1}},
        {"forward past a match", false, 0, {1, 1}, true, 0, {4, 3}},
        {"forward from the last wraps", false, 0, {4, 3}, true, 0, {1, 1}},
        {"backward from before the first wraps", false, 0, {0, 0}, false, 0, {4, 3}},
        {"backward to the previous", false, 0, {4, 3}, false, 0, {1, 1}},
        {"forward into the next sheet", true, 0, {4, 3}, true, 1, {0, 0}},
        {"forward from the last sheet to the first visible", true, 2, {2, 2}, true, 0, {1, 1}},
        {"backward from the first sheet to the last", true, 0, {1, 1}, false, 2, {2, 2}},
    };
    for (const auto& c : cases) {
        App a = three_sheets();
        a.find_in_book = c.in_book;
        a.switch_sheet(c.sheet);
        a.anchor = a.cursor = c.from;
        // The return value is the number of matches in the whole scope, not the place of the one
        // reached: 2 on the first sheet and 4 in the book. The spaces around the query are
        // trimmed.
        const std::uint32_t n = a.find_step("  кот ", {}, c.forward);
        EXPECT_EQ(n, c.in_book ? 4u : 2u) << c.shows;
        EXPECT_EQ(a.active_sheet, c.to_sheet) << c.shows;
        EXPECT_EQ(a.anchor, c.to) << c.shows;
        EXPECT_EQ(a.cursor, c.to) << c.shows;
    }
}

// While a walk through a selection is under way, its cell is the starting point and not the
// anchor. From A1 the next match would be B2; from the walk's A3 it is D5. The step also replaces
// the A1:D6 selection with the single cell found.
TEST(Find, StepStartsFromTheWalksCell) {
    App a = three_sheets();
    select(a, 0, 0, 5, 3);
    a.walk = App::Walk{a.selection(), {2, 0}};
    EXPECT_EQ(a.find_step("кот", {}, true), 2u);
    EXPECT_EQ(a.anchor, (app::Cell{4, 3}));
    EXPECT_EQ(a.selection(), (Range{4, 3, 4, 3}));
}

// Wrapping must go to the first visible sheet: with sheet 0 hidden, the step from C3 of the last
// sheet ends on A1 of sheet 1. The hidden sheet's two matches are not counted either.
TEST(Find, HiddenFirstSheetIsSkippedWhenWrapping) {
    App a = three_sheets();
    a.find_in_book = true;
    ASSERT_TRUE(book::set_sheet_hidden(a.book, 0, true));
    a.switch_sheet(2);
    a.anchor = a.cursor = {2, 2};
    EXPECT_EQ(a.find_step("кот", {}, true), 2u);
    EXPECT_EQ(a.active_sheet, 1u);
    EXPECT_EQ(a.anchor, (app::Cell{0, 0}));
}

// Queries of blanks and a word that is not there end the same way: a count of 0 and the active
// cell left in place.
TEST(Find, NothingToFindMovesNothing) {
    for (const char* q : {"", "   ", "\t ", "собака"}) {
        App a = three_sheets();
        a.anchor = a.cursor = {3, 3};
        EXPECT_EQ(a.find_step(q, {}, true), 0u) << q;
        EXPECT_EQ(a.anchor, (app::Cell{3, 3})) << q;
    }
}

// Five cells match, but the two-by-two block at the top left becomes one area and C3 another. The
// returned number counts the cells, so it differs from the number of areas.
TEST(Find, SelectAllCountsCellsNotAreas) {
    App a = blank_app();
    put(a, 0, 0, {{"да", "да", "нет"}, {"да", "да", ""}, {"", "", "да"}});
    auto n = a.select_all_matches("да", {});
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(*n, 5u);
    const auto areas = a.sel_areas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], (Range{0, 0, 1, 1}));
    EXPECT_EQ(areas[1], (Range{2, 2, 2, 2}));
}

// A selection lives on one sheet, so the whole-book setting is ignored here: 2 matches are
// selected out of the 4 in the book.
TEST(Find, SelectAllOnlyOnTheActiveSheet) {
    App a = three_sheets();
    a.find_in_book = true;
    auto n = a.select_all_matches("кот", {});
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 2u);
    EXPECT_EQ(a.active_sheet, 0u);
}

// The quoted query is trimmed in both messages. Selecting all names "this sheet", while not_found
// takes a flag that chooses between the sheet and the book.
TEST(Find, Texts) {
    App a = three_sheets();
    EXPECT_EQ(a.select_all_matches("  ", {}).error(), "Введите, что искать");
    EXPECT_EQ(a.select_all_matches(" пёс ", {}).error(), "«пёс» на этом листе не найдено");
    EXPECT_EQ(a.not_found(false, " пёс "), "«пёс» на листе не найдено");
    EXPECT_EQ(a.not_found(true, "пёс"), "«пёс» в книге не найдено");
}

// B1 and A2 are bold. With a format set, text and style must both fit, so "кот" finds B1 but not
// the plain A1. A blank query then means every cell in that style, unlike a blank query without a
// format, which finds nothing.
TEST(Find, ByFormat) {
    App a = blank_app();
    put(a, 0, 0, {{"кот", "кот", ""}, {"пёс", "", ""}});
    book::CellStyle bold;
    bold.bold = true;
    ASSERT_TRUE(a.book.set_style(0, 0, 1, 0, 1, bold));
    ASSERT_TRUE(a.book.set_style(0, 1, 0, 1, 0, bold));
    a.find_format = bold;
    EXPECT_EQ(a.find_all_on(0, "кот", {}), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}}));
    EXPECT_EQ(a.find_all_on(0, " ", {}), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {1, 0}}));
    EXPECT_EQ(a.find_step("", {}, true), 2u);
}

// The one pass over the used range finds what the workbook's own search
// finds from match to match, in the same order.
TEST(Find, OnePassAgreesWithTheWorkbooksSearch) {
    // The cells mix kinds of content whose shown text differs from the input: a formula that
    // yields "кот", a division by zero, a logical value, and A3*10, which shows 150.
    App a = blank_app();
    put(a, 0, 0,
        {{"Кот", "0,5", "=\"ко\"&\"т\"", "КОТ дома"},
         {"", "кот", "=СУММ(A3:A4)", "5"},
         {"15", "=1/0", "котик", ""},
         {"ИСТИНА", "=A3*10", "ко т", "кот"}});
    // B1 holds 0,5 and now shows as 50%, so the "50%" case can match only through the displayed
    // text.
    ASSERT_TRUE(a.book.set_format(0, 0, 1, "0%"));
    struct Case {
        const char* query;
        FindFlags flags;
    } cases[] = {
        {"кот", {}},
        {"кот", {.match_case = true}},
        {"кот", {.whole_cell = true}},
        {"сумм", {.in_formulas = true}},
        {"5", {}},
        {"50%", {}},
        {"a3", {.in_formulas = true}},
        {"#ДЕЛ/0!", {}},
        {"истина", {}},
        {"150", {}},
        {"т", {.in_formulas = true}},
        {"Кот", {.match_case = true}},
    };
    for (const auto& c : cases) {
        const auto scanned = a.find_all_on_text(0, c.query, c.flags);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> searched;
        const book::FindOptions o{c.flags.match_case, c.flags.whole_cell, c.flags.in_formulas};
        // The workbook's search looks after the given cell and wraps, so starting from the last
        // cell of the sheet makes A1 the first one examined.
        auto found = a.book.find(0, c.query, o, app::LAST_ROW, app::LAST_COL);
        // A result that is not past the previous one means the search has wrapped, and the loop
        // ends there. This also covers a single match, where the search returns the same cell
        // again.
        while (found && (searched.empty() || *found > searched.back())) {
            searched.push_back(*found);
            found = a.book.find(0, c.query, o, found->first, found->second);
        }
        // Only the agreement of the two searches is checked, so a case in which both find nothing
        // passes as well.
        EXPECT_EQ(scanned, searched) << c.query << " " << c.flags.match_case << c.flags.whole_cell
                                     << c.flags.in_formulas;
    }
}

// The used range spans the sheet from its first row to its last with just two filled cells, so
// both stepping and selecting have to get across all the empty rows between them.
TEST(Find, AMillionRowSheet) {
    App a = blank_app();
    put(a, 0, 0, {{"кот"}});
    put(a, app::LAST_ROW, 0, {{"кот"}});
    a.anchor = a.cursor = {0, 0};
    EXPECT_EQ(a.find_step("кот", {}, true), 2u);
    EXPECT_EQ(a.anchor, (app::Cell{app::LAST_ROW, 0}));
    EXPECT_EQ(a.select_all_matches("кот", {}), 2u);
}

}  // namespace TAVRINEL_FILE_LOCAL
