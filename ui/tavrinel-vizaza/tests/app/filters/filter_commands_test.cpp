// The autofilter's commands: turning it on and off, by the active cell,
// values shown and hidden, conditions, clearing and re-applying, each one
// undo step or none, a failure putting the earlier filter back.
#include <gtest/gtest.h>

#include "app/cells_support.h"
#include "tavrinel-vizaza/app/history/step_names.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using Rowset = std::set<std::uint32_t>;
using Texts = std::vector<std::string>;
namespace bf = book::filter;

// Город and Число over rows 1..6, the cursor in the table.
App cities() {
    // The expected rows below rest on this data: Омск in rows 1, 3 and 6, Тула in 2 and 5, Орёл in
    // 4. The active cell A2 lets toggle_filter find the table without a selected range.
    App a = blank_app();
    put(a, 0, 0,
        {{"Город", "Число"}, {"Омск", "5"}, {"Тула", "7"}, {"Омск", "9"}, {"Орёл", "5"}, {"Тула", "3"}, {"Омск", "1"}});
    select(a, 1, 0, 1, 0);
    return a;
}

// The step that turned the filter on is dropped from the three history lists together, so a test
// counts its own commands and undoing stops with the filter still on. EXPECT is used since a fatal
// ASSERT cannot stand in a function that returns a value.
App filtered() {
    App a = cities();
    EXPECT_FALSE(a.toggle_filter());
    a.undo.clear();
    a.undo_names.clear();
    a.undo_weights.clear();
    return a;
}

Rowset hidden(const App& a) {
    const auto rows = book::hidden_lines(a.book, 0, true, 0, 20);
    return {rows.begin(), rows.end()};
}

TEST(FilterCommands, ToggleOnAndOffWithUndo) {
    App a = cities();
    ASSERT_FALSE(a.toggle_filter());
    ASSERT_TRUE(a.filters[0]);
    EXPECT_EQ(a.filters[0]->range, (grid::Range{0, 0, 6, 1}));
    EXPECT_EQ(a.book.autofilter_range(0), (grid::Range{0, 0, 6, 1}));
    EXPECT_EQ(a.undo_names, (Texts{"Фильтр"}));

    // Off shows a row hidden by hand too; undo hides it again.
    ASSERT_TRUE(a.book.set_hidden(0, true, 3, 3, true));
    // set_hidden changes the workbook directly, past the App's commands, so the layout is loaded
    // again before the next command.
    a.load_layout(0);
    ASSERT_FALSE(a.toggle_filter());
    EXPECT_FALSE(a.filters[0]);
    EXPECT_FALSE(a.book.autofilter_range(0));
    EXPECT_EQ(hidden(a), Rowset{});
    ASSERT_TRUE(a.undo_step());
    ASSERT_TRUE(a.filters[0]);
    EXPECT_EQ(hidden(a), Rowset{3});
    ASSERT_TRUE(a.undo_step());
    EXPECT_FALSE(a.filters[0]);
    EXPECT_FALSE(a.book.autofilter_range(0));
}

TEST(FilterCommands, HeaderAndOneRowIsEnough) {
    App a = blank_app();
    put(a, 0, 0, {{"Город"}, {"Омск"}});
    ASSERT_FALSE(a.toggle_filter());
    ASSERT_TRUE(a.filters[0]);
    EXPECT_EQ(a.filters[0]->range, (grid::Range{0, 0, 1, 0}));
}

// One command at a time against the fixture; none leaves a step or moves a row.
TEST(FilterCommands, Refusals) {
    const std::string busy(app::FINISH_JOB_TEXT), editing(app::FINISH_EDIT_TEXT), table(app::SELECT_TABLE_TEXT),
        needs(app::FILTER_NEEDS_DATA_TEXT), none(app::NO_FILTER_TEXT), outside(app::CELL_OUTSIDE_FILTER_TEXT),
        numbers(app::NO_NUMBERS_TEXT);
    struct Case {
        const char* what;
        bool with_filter;
        std::function<std::optional<std::string>(App&)> run;
        std::optional<std::string> text;  // none: the workbook's own words
    } cases[] = {
        {"a job runs", true,
         [](App& a) {
             a.bulk_job.emplace();
             return a.set_filter_value(0, "Тула", false);
         },
         busy},
        {"the open edit is refused", false,
         [](App& a) {
             // The formula is unfinished and cannot be entered, so the command has to stop at the
             // open edit and leave the filter off.
             a.cell_editor = edit::Editor::typed({0, 8, 5}, "=СУММ((");
             return a.toggle_filter();
         },
         editing},
        {"no table around one cell", false,
         [](App& a) {
             select(a, 20, 9, 20, 9);
             return a.toggle_filter();
         },
         table},
        {"a selection outside the used range", false,
         [](App& a) {
             select(a, 10, 0, 12, 1);
             return a.toggle_filter();
         },
         table},
        {"one row", false,
         [](App& a) {
             select(a, 0, 0, 0, 1);
             return a.toggle_filter();
         },
         needs},
        {"re-apply without a filter", false, [](App& a) { return a.reapply_filter(); }, none},
        {"clear without a filter", false, [](App& a) { return a.clear_filter_conditions(); }, none},
        {"average without a filter", false, [](App& a) { return a.filter_by_average(1, true); }, none},
        {"filter by the header cell", true,
         [](App& a) {
             select(a, 0, 1, 0, 1);
             return a.filter_by_cell();
         },
         outside},
        {"filter by a cell below the data", true,
         [](App& a) {
             // Row 7 is the first below the table and column 2, in the next case, the first to its
             // right, so both cases try the very edge of the range.
             select(a, 7, 0, 7, 0);
             return a.filter_by_cell();
         },
         outside},
        {"filter by a cell beside the data", true,
         [](App& a) {
             select(a, 2, 2, 2, 2);
             return a.filter_by_cell();
         },
         outside},
        {"average of a column of texts", true, [](App& a) { return a.filter_by_average(0, true); }, numbers},
        {"a condition with no filter on the sheet", false,
         [](App& a) { return a.set_filter_cond(0, bf::Custom{.op1 = 0, .text1 = "Омск"}); }, std::nullopt},
    };
    for (const Case& c : cases) {
        App a = c.with_filter ? filtered() : cities();
        // Row 2 is hidden by hand as a marker. Neither fixture hides it by a filter, so a refusal
        // that had first shown the rows again would be seen in the last check.
        ASSERT_TRUE(a.book.set_hidden(0, true, 2, 2, true));
        a.load_layout(0);
        const std::optional<app::AutoFilter> before = a.filters[0];
        const std::optional<std::string> got = c.run(a);
        ASSERT_TRUE(got) << c.what;
        if (c.text)
            EXPECT_EQ(*got, *c.text) << c.what;
        else
            EXPECT_FALSE(got->empty()) << c.what;
        EXPECT_TRUE(a.undo_names.empty()) << c.what;
        EXPECT_EQ(a.filters[0], before) << c.what;
        EXPECT_EQ(hidden(a), Rowset{2}) << c.what;
        a.bulk_job.reset();
    }
}

TEST(FilterCommands, ShowingAndHidingValues) {
    struct Case {
        const char* what;
        std::function<std::optional<std::string>(App&)> run;
        Rowset hidden;
        // These are the values switched off, by column, while the workbook's list holds the ones
        // left on. Hiding Тула gives Тула here and Омск, Орёл there.
        std::map<std::uint32_t, std::set<std::string>> hidden_texts;
        // Columns with nothing selected are noted apart. Their list in the workbook is empty, just
        // as for a column without a filter, and filter_value_list is what tells the two apart.
        std::set<std::uint32_t> none;
        Texts book_values;  // the workbook's list for column A
        bool step = true;
    } cases[] = {
        {"hiding a value",
         [](App& a) { return a.set_filter_value(0, "Тула", false); },
         {2, 5},
         {{0, {"Тула"}}},
         {},
         {"Омск", "Орёл"}},
        {"showing a shown value changes nothing",
         [](App& a) { return a.set_filter_value(0, "Омск", true); },
         {},
         {},
         {},
         {},
         false},
        {"hiding every value selects nothing",
         [](App& a) { return a.set_filter_many(0, std::nullopt, false); },
         {1, 2, 3, 4, 5, 6},
         {{0, {"Омск", "Орёл", "Тула"}}},
         {0},
         {}},
        {"hiding each value by name selects nothing too",
         [](App& a) {
             return a.set_filter_many(0, Texts{"Омск", "Орёл", "Тула"}, false);
         },
         {1, 2, 3, 4, 5, 6},
         {{0, {"Омск", "Орёл", "Тула"}}},
         {0},
         {}},
        {"only one value",
         [](App& a) { return a.set_filter_only(0, {"Орёл"}); },
         {1, 2, 3, 5, 6},
         {{0, {"Омск", "Тула"}}},
         {},
         {"Орёл"}},
        {"only two values",
         [](App& a) {
             return a.set_filter_only(0, {"Орёл", "Тула"});
         },
         {1, 3, 6},
         {{0, {"Омск"}}},
         {},
         {"Орёл", "Тула"}},
        {"hiding all, then showing one",
         [](App& a) -> std::optional<std::string> {
             // Two commands make two steps. Showing Омск must end the state of nothing selected
             // and leave Орёл and Тула hidden, that is rows 2, 4 and 5.
             if (auto e = a.set_filter_many(0, std::nullopt, false)) return e;
             return a.set_filter_value(0, "Омск", true);
         },
         {2, 4, 5},
         {{0, {"Орёл", "Тула"}}},
         {},
         {"Омск"}},
        {"showing all again clears the column",
         [](App& a) -> std::optional<std::string> {
             // Once the last hidden value is shown, the column must leave the filter rather than
             // keep a list naming each value: the map is empty and the workbook has no list.
             if (auto e = a.set_filter_value(0, "Тула", false)) return e;
             return a.set_filter_many(0, std::nullopt, true);
         },
         {},
         {},
         {},
         {}},
        {"by the active cell",
         [](App& a) {
             select(a, 4, 0, 4, 0);
             return a.filter_by_cell();
         },
         {1, 2, 3, 5, 6},
         {{0, {"Омск", "Тула"}}},
         {},
         {"Орёл"}},
    };
    for (const Case& c : cases) {
        App a = filtered();
        ASSERT_FALSE(c.run(a)) << c.what;
        EXPECT_EQ(hidden(a), c.hidden) << c.what;
        EXPECT_EQ(a.filters[0]->hidden_texts, c.hidden_texts) << c.what;
        EXPECT_EQ(a.filters[0]->none_selected, c.none) << c.what;
        EXPECT_EQ(a.book.filter_values(0, 0), c.book_values) << c.what;
        EXPECT_EQ(a.book.filter_value_list(0, 0), !c.hidden_texts.empty()) << c.what;
        EXPECT_EQ(!a.undo_names.empty(), c.step) << c.what;
        if (c.step)
            EXPECT_EQ(a.undo_names.back(),
                      c.what == std::string("by the active cell") ? "Фильтр по ячейке" : "Фильтр по значениям")
                << c.what;
        // Undo takes the whole command back.
        while (a.undo_step()) {}
        EXPECT_EQ(hidden(a), Rowset{}) << c.what;
        // The filter is still on after the undoing, as filtered() dropped the step that made it,
        // so it is compared with a fresh one.
        EXPECT_EQ(a.filters[0], filtered().filters[0]) << c.what;
    }
}

TEST(FilterCommands, FilterByCellTurnsTheFilterOnInOneStep) {
    App a = cities();
    select(a, 2, 0, 2, 0);
    // Тула is in rows 2 and 5. There is no filter yet, so the command also turns one on, but the
    // two parts share a step: a single undo must remove the range along with the hiding.
    ASSERT_FALSE(a.filter_by_cell());
    ASSERT_TRUE(a.filters[0]);
    EXPECT_EQ(hidden(a), (Rowset{1, 3, 4, 6}));
    EXPECT_EQ(a.undo_names, (Texts{"Фильтр по ячейке"}));
    ASSERT_TRUE(a.undo_step());
    EXPECT_FALSE(a.filters[0]);
    EXPECT_FALSE(a.book.autofilter_range(0));
    EXPECT_EQ(hidden(a), Rowset{});
}

TEST(FilterCommands, ConditionsAndValuesReplaceEachOther) {
    App a = filtered();
    ASSERT_FALSE(a.set_filter_value(1, "9", false));
    // The condition drops the hidden value of the same column, so row 3 with its 9 is shown again,
    // and 3 and 1, in rows 5 and 6, are hidden.
    ASSERT_FALSE(a.set_filter_cond(1, bf::Custom{.op1 = 2, .text1 = "4"}));
    EXPECT_EQ(a.undo_names.back(), "Условие фильтра");
    EXPECT_FALSE(a.filters[0]->hidden_texts.contains(1));
    ASSERT_TRUE(a.filters[0]->conds.contains(1));
    EXPECT_EQ(app::filter::describe_cond(a.filters[0]->conds.at(1)), "больше 4");
    EXPECT_EQ(hidden(a), (Rowset{5, 6}));
    // The other way round, the value drops the condition: rows 5 and 6 come back and row 3 goes.
    ASSERT_FALSE(a.set_filter_value(1, "9", false));
    EXPECT_FALSE(a.filters[0]->conds.contains(1));
    EXPECT_EQ(a.filters[0]->hidden_texts.at(1), (std::set<std::string>{"9"}));
    EXPECT_EQ(hidden(a), (Rowset{3}));
    // No condition clears the column.
    ASSERT_FALSE(a.set_filter_cond(1, std::nullopt));
    EXPECT_FALSE(a.filters[0]->filtered(1));
    EXPECT_EQ(hidden(a), Rowset{});
}

// The average is 30 / 6 = 5 and both comparisons are strict: above keeps 7 and 9, below keeps 3
// and 1, and the fives in rows 1 and 4 are hidden either way.
TEST(FilterCommands, AboveAndBelowTheAverage) {
    struct Case {
        bool above;
        Rowset hidden;
    } cases[] = {{true, {1, 4, 5, 6}}, {false, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        App a = filtered();
        ASSERT_FALSE(a.filter_by_average(1, c.above)) << c.above;
        EXPECT_EQ(hidden(a), c.hidden) << c.above;
        EXPECT_EQ(a.undo_names, (Texts{"Условие фильтра"})) << c.above;
    }
}

TEST(FilterCommands, ClearingKeepsTheRangeAndShowsEveryRow) {
    App a = filtered();
    ASSERT_FALSE(a.set_filter_value(0, "Тула", false));
    ASSERT_FALSE(a.set_filter_cond(1, bf::Custom{.op1 = 2, .text1 = "4"}));
    ASSERT_FALSE(a.set_filter_many(0, Texts{"Омск"}, false));
    // A record has to pass each column. The values hide Тула and Омск, rows 1, 2, 3, 5 and 6, and
    // the condition hides 5 and 6, so row 4 with Орёл and 5 is left.
    ASSERT_EQ(hidden(a), (Rowset{1, 2, 3, 5, 6}));
    // With row 4 hidden too, no record is visible. Clearing must show this row as well, not just
    // those the filter hid.
    ASSERT_TRUE(a.book.set_hidden(0, true, 4, 4, true));  // by hand
    a.load_layout(0);
    ASSERT_FALSE(a.clear_filter_conditions());
    EXPECT_EQ(a.undo_names.back(), "Очистить фильтр");
    ASSERT_TRUE(a.filters[0]);
    EXPECT_EQ(a.filters[0]->range, (grid::Range{0, 0, 6, 1}));
    EXPECT_FALSE(a.filters[0]->any_filtered());
    EXPECT_EQ(hidden(a), Rowset{});
    EXPECT_FALSE(a.book.filter_value_list(0, 0));
    EXPECT_FALSE(a.book.filter_value_list(0, 1));
}

TEST(FilterCommands, ReapplyTakesNewValues) {
    App a = filtered();
    ASSERT_FALSE(a.set_filter_value(0, "Тула", false));
    ASSERT_FALSE(a.reapply_filter());
    EXPECT_EQ(a.undo_names.size(), 1u) << "nothing new, no step";
    // The edit turns row 1 from Омск into Тула. The choice by value still stands, so applying it
    // again hides row 1 beside 2 and 5.
    ASSERT_FALSE(a.apply({app::Edit{.input = "Тула", .row = 1}}));
    ASSERT_FALSE(a.reapply_filter());
    EXPECT_EQ(hidden(a), (Rowset{1, 2, 5}));
    EXPECT_EQ(a.undo_names.back(), "Повторить фильтр");
}

TEST(FilterCommands, DatesGoToTheWorkbookAsGroups) {
    App a = blank_app();
    put(a, 0, 0, {{"Дата"}, {"15.03.2024"}, {"20.03.2024"}, {"02.04.2024"}, {"Нет"}});
    select(a, 1, 0, 1, 0);
    ASSERT_FALSE(a.toggle_filter());
    ASSERT_FALSE(a.set_filter_value(0, "02.04.2024", false));
    EXPECT_EQ(hidden(a), Rowset{3});
    EXPECT_EQ(a.book.filter_values(0, 0), (Texts{"Нет"}));
    // Year, month and day are written as one number, with day 00 for a whole month. With April
    // off, both March dates are still on, so the month goes as 20240300. Once 20 March is off too,
    // the month no longer fits and 15 March goes alone as 20240315.
    EXPECT_EQ(a.book.filter_dates(0, 0), (std::vector<std::uint32_t>{20240300}));
    ASSERT_FALSE(a.set_filter_value(0, "20.03.2024", false));
    EXPECT_EQ(a.book.filter_dates(0, 0), (std::vector<std::uint32_t>{20240315}));
    EXPECT_EQ(hidden(a), (Rowset{2, 3}));
}

// The count is kept outside the stub so that a test can choose which call fails: starting from 0
// it is the second one made, starting from 1 the very next. Calls before and after that reach the
// real function.
int set_values_calls = 0;
int failing_second_set_values(TavrinelBook* book, uint32_t sheet, uint32_t col, const char* const* values,
                              uint32_t count) noexcept {
    if (++set_values_calls == 2) return -1;
    return tavrinel_book_set_filter_values(book, sheet, col, values, count);
}
int refusing_set_autofilter(TavrinelBook*, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t) noexcept {
    return -1;
}

TEST(FilterCommands, AFailureHalfwayPutsTheColumnBack) {
    App a = filtered();
    ASSERT_FALSE(a.set_filter_value(0, "Тула", false));
    a.undo_names.clear();
    const std::optional<app::AutoFilter> before = a.filters[0];
    KernelGuard guard;
    // The earlier filter was set with the real function. From here the first call passes, the
    // second fails and the third, made by the restore, passes again.
    book::kernel().set_filter_values = &failing_second_set_values;
    set_values_calls = 0;
    ASSERT_TRUE(a.set_filter_only(0, {"Омск", "Орёл"}));
    EXPECT_EQ(set_values_calls, 3) << "the restore sets the list again";
    EXPECT_TRUE(a.undo_names.empty());
    EXPECT_EQ(a.filters[0], before);
    EXPECT_EQ(hidden(a), (Rowset{2, 5}));
    EXPECT_EQ(a.book.filter_values(0, 0), (Texts{"Омск", "Орёл"}));
}

TEST(FilterCommands, AFailedRestoreSaysBoth) {
    App a = filtered();
    KernelGuard guard;
    book::kernel().set_filter_values = &failing_second_set_values;
    book::kernel().set_autofilter = &refusing_set_autofilter;
    // The next call is the failing one, and the restore then meets refusing_set_autofilter. The
    // message must tell of both failures, the restore's after a semicolon.
    set_values_calls = 1;
    const auto got = a.set_filter_value(0, "Тула", false);
    ASSERT_TRUE(got);
    EXPECT_NE(got->find("; восстановление фильтра"), std::string::npos) << *got;
    EXPECT_TRUE(a.undo_names.empty());
}

TEST(FilterCommands, InsertedRowsMoveTheWindowsFilter) {
    App a = filtered();
    select(a, 0, 0, 1, 0);
    // Two rows are selected, so two go in above the header and the range starts at row 2 instead
    // of 0. The App holds its range apart from the workbook's, and the two have to agree after the
    // move.
    ASSERT_FALSE(a.insert_lines(true));
    ASSERT_TRUE(a.filters[0]);
    EXPECT_EQ(a.filters[0]->range, a.book.autofilter_range(0));
    EXPECT_EQ(a.filters[0]->range.first_row, 2u);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.filters[0]->range, (grid::Range{0, 0, 6, 1}));
}

TEST(FilterCommands, TheCommandsRunFromTheWindow) {
    App a = cities();
    app::Requests req;
    a.run(app::cmd::Filter{}, req);
    ASSERT_TRUE(a.filters[0]);
    EXPECT_EQ(a.undo_names.back(), "Фильтр");
    select(a, 2, 0, 2, 0);
    a.run(app::cmd::FilterByCell{}, req);
    EXPECT_EQ(hidden(a), (Rowset{1, 3, 4, 6}));
    // No advanced run was made here, so ClearFilter goes to the autofilter's conditions. The
    // filter itself stays on, which is why the next Filter turns it off.
    a.run(app::cmd::ClearFilter{}, req);
    EXPECT_EQ(hidden(a), Rowset{});
    a.run(app::cmd::Filter{}, req);
    EXPECT_FALSE(a.filters[0]);
    a.run(app::cmd::ReapplyFilter{}, req);
    // A command started through run reports its refusal in the notice, marked as an error, so the
    // text is read from there.
    EXPECT_EQ(notice_of(a), app::NO_FILTER_TEXT);
    EXPECT_TRUE(a.notice->error);
}

}  // namespace TAVRINEL_FILE_LOCAL
