// Which range a sort takes and whether its first row is a header, the
// print-area target, repeating, and the dispatcher's notices.
#include <gtest/gtest.h>

#include "cells_support.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cmd = app::cmd;
using grid::Range;

TEST(SortTarget, RangeOfTheSelection) {
    struct Case {
        const char* shows;
        Rows data;
        Range selection;
        // A single cell is widened to its block, so B2 gives A1:B3. A larger area is cut to the
        // used range instead: B1:Z100000 over one row of three cells gives B1:C1.
        std::optional<Range> range;  // none: nothing to sort
    } cases[] = {
        {"one cell inside a block takes the block",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}},
         {1, 1, 1, 1},
         Range{0, 0, 2, 1}},
        {"one cell in an empty area", {{"a", "1"}, {"b", "2"}}, {5, 5, 5, 5}, std::nullopt},
        {"an area is cut to the used range", {{"x", "1", "y"}}, {0, 1, 99'999, 25}, Range{0, 1, 0, 2}},
        {"an area below the used rows", {{"a"}, {"b"}}, {4, 0, 6, 1}, std::nullopt},
        {"an area right of the used columns", {{"a"}, {"b"}}, {0, 3, 1, 4}, std::nullopt},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        put(a, 0, 0, c.data);
        select(a, c.selection.first_row, c.selection.first_col, c.selection.last_row, c.selection.last_col);
        auto t = a.sort_target();
        // Three kinds of selection end here with the same error: a lone cell with no block around
        // it, an area below the data and an area to its right.
        if (!c.range) {
            ASSERT_FALSE(t) << c.shows;
            EXPECT_EQ(t.error(), "Нечего сортировать: выделите данные") << c.shows;
            continue;
        }
        ASSERT_TRUE(t) << c.shows << ": " << t.error();
        EXPECT_EQ(t->range, *c.range) << c.shows;
    }
}

TEST(SortTarget, SheetUsedToC50) {
    App a = blank_app();
    put(a, 0, 0, {{"a", "b", "c"}});
    // A lone value in C50 sets the end of the used range, and the empty rows between don't stop
    // it: B2:Z100000 is cut to B2:C50, not to the first block of data.
    put(a, 49, 2, {{"z"}});
    select(a, 1, 1, 99'999, 25);
    auto t = a.sort_target();
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->range.a1(), "B2:C50");
}

TEST(SortTarget, TooLargeFromTheFirstCellPastTheCap) {
    App a = blank_app();
    put(a, 0, 0, {{"a"}});
    put(a, 99'999, 2, {{"z"}});  // used range: 100,000 rows by 3 columns
    struct Case {
        Range selection;
        // The cells are counted after the cut. Two columns of 100,000 rows make 200,000 and pass,
        // three make 300,000 and are refused. The last selection has one row more, but that row is
        // unused and is cut away, so it passes as well.
        bool refused;
    } cases[] = {{{0, 0, 99'999, 1}, false}, {{0, 0, 99'999, 2}, true}, {{0, 0, 100'000, 1}, false}};
    for (const auto& c : cases) {
        select(a, c.selection.first_row, c.selection.first_col, c.selection.last_row, c.selection.last_col);
        auto t = a.sort_target();
        // The target is empty when refused, so !t is compared directly with the flag.
        EXPECT_EQ(!t, c.refused) << c.selection.a1();
        if (!t) EXPECT_EQ(t.error(), "Слишком большой диапазон для одной операции");
    }
}

TEST(SortTarget, HeaderGuess) {
    struct Case {
        const char* shows;
        Rows data;
        // The guess needs a first row without numbers, logicals or errors and a number somewhere
        // in the second row. An empty cell in the first row counts neither way, and a table of one
        // row has no header.
        std::uint32_t active_col;
        bool header;
    } cases[] = {
        {"texts over a number in the active column", {{"Имя", "Сумма"}, {"а", "5"}}, 1, true},
        {"a number in the first row", {{"Имя", "7"}, {"а", "5"}}, 1, false},
        {"a logical in the first row", {{"Имя", "ИСТИНА"}, {"а", "5"}}, 1, false},
        {"an error in the first row", {{"Имя", "#Н/Д"}, {"а", "5"}}, 1, false},
        {"texts only", {{"Имя", "Город"}, {"а", "б"}}, 0, false},
        {"the second row is scanned past the active column", {{"Имя", "Сумма"}, {"а", "5"}}, 0, true},
        {"an empty header cell does not decide", {{"", "Сумма"}, {"а", "5"}}, 1, true},
        {"one row", {{"Имя", "Сумма"}}, 1, false},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        put(a, 0, 0, c.data);
        const auto rows = static_cast<std::uint32_t>(c.data.size());
        // Each case is two columns wide, and its last row follows from the data, so the one-row
        // case selects A1:B1.
        select(a, 0, 0, rows - 1, 1);
        // Sets the active cell in the first row at the wanted column while the selection stays
        // whole, so the guess can be tried from either column of the same range.
        a.walk = App::Walk{a.selection(), {0, c.active_col}};
        auto t = a.sort_target();
        ASSERT_TRUE(t) << c.shows << ": " << t.error();
        EXPECT_EQ(t->header, c.header) << c.shows;
    }
}

TEST(PrintArea, ASelectionBelowTheDataIsTakenAsItIs) {
    struct Case {
        Range selection;
        // What remains of the selection inside the used range A1:B3. A60:B61 has nothing there and
        // is stored unchanged; A2:J201 is cut to A2:B3.
        std::optional<Range> in_used;
        const char* notice;
        const char* stored;
    } cases[] = {
        {{59, 0, 60, 1}, std::nullopt, "Область печати: A60:B61", "$A$60:$B$61"},
        {{1, 0, 200, 9}, Range{1, 0, 2, 1}, "Область печати: A2:B3", "$A$2:$B$3"},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        put(a, 0, 0, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
        select(a, c.selection.first_row, c.selection.first_col, c.selection.last_row, c.selection.last_col);
        EXPECT_EQ(a.sel_in_used(), c.in_used) << c.notice;
        app::Requests req;
        a.run(cmd::SetPrintArea{}, req);
        EXPECT_EQ(notice_of(a), c.notice);
        EXPECT_FALSE(a.notice->error);
        auto ranges = a.book.print_ranges(0);
        ASSERT_TRUE(ranges);
        // The stored text is searched rather than compared, so anything written around the
        // absolute reference doesn't matter.
        EXPECT_NE(ranges->first.find(c.stored), std::string::npos) << ranges->first;
        a.run(cmd::ClearPrintArea{}, req);
        EXPECT_EQ(notice_of(a), "Область печати убрана — печатается весь лист");
        // Clearing leaves an empty text, which the undo below must fill again.
        EXPECT_EQ(a.book.print_ranges(0)->first, "");
        // Both are steps: undo brings the area back.
        a.run(cmd::Undo{}, req);
        EXPECT_NE(a.book.print_ranges(0)->first, "");
    }
}

TEST(Notices, NothingToUndoOrRepeat) {
    App a = blank_app();
    app::Requests req;
    // With an empty history the command still answers, and as plain information, not as an error.
    a.run(cmd::Undo{}, req);
    EXPECT_EQ(notice_of(a), "Отменять нечего");
    EXPECT_FALSE(a.notice->error);
    a.run(cmd::Redo{}, req);
    EXPECT_EQ(notice_of(a), "Повторять нечего");
    EXPECT_FALSE(a.notice->error);
    // Redo has just left the same text, so without this reset the check below would pass even if
    // repeating gave no notice.
    a.notice.reset();
    a.repeat_last(20'000);
    EXPECT_EQ(notice_of(a), "Повторять нечего");
    // The argument is the present time, and the notice runs out NOTICE_MS after it.
    EXPECT_EQ(a.notice->expires, 20'000 + app::NOTICE_MS);
}

TEST(Notices, RepeatRunsTheLastRepeatableCommand) {
    App a = blank_app();
    put(a, 0, 0, {{"x"}, {"y"}});
    app::Requests req;
    select(a, 0, 0, 0, 0);
    a.run(cmd::ClearContents{}, req);
    EXPECT_EQ(a.book.input(0, 0, 0), "");
    // The selection moves before the repeat, which must act on A2, the current selection, and not
    // on A1, where the command first ran.
    select(a, 1, 0, 1, 0);
    a.repeat_last(11'000);
    EXPECT_EQ(a.book.input(0, 1, 0), "");
    // The first run and the repeat are separate steps, so each can be undone by itself.
    EXPECT_EQ(a.undo.size(), 2u);
}

TEST(Notices, DeletingASheetNamesIt) {
    App a = blank_app();
    ASSERT_TRUE(a.add_sheet());
    // The name is taken before the command runs, because the sheet can't be asked for it
    // afterwards.
    const std::string name = a.book.sheet_name(a.active_sheet);
    app::Requests req;
    a.run(cmd::DeleteSheet{}, req);
    EXPECT_EQ(notice_of(a), "Лист «" + name + "» удалён — Ctrl+Z вернёт");
    EXPECT_FALSE(a.notice->error);
    EXPECT_EQ(a.book.sheet_count(), 1u);
}

TEST(Notices, FontZeroIsTheDefaultFontWithoutAName) {
    struct Case {
        std::uint8_t index;
        const char* font;
    } cases[] = {{1, "Arial"}, {0, ""}, {5, "Courier New"}, {6, ""}};
    App a = blank_app();
    put(a, 0, 0, {{"x"}});
    select(a, 0, 0, 0, 0);
    // One app serves all the cases, so their order matters: index 0 has to clear Arial, and index
    // 6, which has no font, has to clear Courier New.
    for (const auto& c : cases) {
        app::Requests req;
        a.run(cmd::FontFamily{c.index}, req);
        EXPECT_EQ(book::cell_style(a.book, 0, 0, 0).font, c.font) << int{c.index};
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
