// Capturing a sheet's filter and putting it back, as undo and redo do.
#include <gtest/gtest.h>

#include "app/cells_support.h"
#include "tavrinel-vizaza/bridge/kernel.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::AutoFilter;
using app::FilterState;
namespace bf = book::filter;

// One row call that reached the kernel, both ends inclusive. The defaulted equality lets a test
// compare the whole recorded list at once, so the order of the calls and the way rows are joined
// into runs count, not just which rows end up hidden.
struct HideCall {
    std::uint32_t first, last;
    bool hide;
    bool operator==(const HideCall&) const = default;
};
// Shared by the tests that install the recorder. The recorder only appends, so a test clears the
// list after its setup and just before restore.
std::vector<HideCall> hide_calls;
// Takes the place of the kernel's set_hidden entry, so its signature has to match that pointer. It
// notes row calls only and forwards all calls, so the book really changes and its hidden rows can
// still be read back.
int recording_set_hidden(TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t first, uint32_t last,
                         uint8_t hidden) noexcept {
    if (is_row) hide_calls.push_back({first, last, hidden != 0});
    return tavrinel_book_set_hidden(book, sheet, is_row, first, last, hidden);
}

// Row 0 is the header. Odd rows hold Омск and even rows Тула, and the number in column 1 equals
// the row index. No filter is set.
App twelve_rows() {
    App a = blank_app();
    Rows rows{{"Город", "Число"}};
    for (int r = 1; r <= 12; ++r) rows.push_back({r % 2 ? "Омск" : "Тула", std::to_string(r)});
    put(a, 0, 0, rows);
    return a;
}

std::vector<std::uint32_t> hidden(const App& a, std::uint32_t first, std::uint32_t last) {
    return book::hidden_lines(a.book, 0, true, first, last);
}

TEST(FilterCapture, ValuesListsAndRows) {
    App a = twelve_rows();
    // Hidden by hand while no filter exists, so the capture has to read visibility from the rows
    // themselves.
    ASSERT_TRUE(a.book.set_hidden(0, true, 3, 4, true));
    // Without a filter: no lists, the rows all the same.
    const FilterState bare = FilterState::capture(a.book, 0, 1, 12, std::nullopt);
    EXPECT_TRUE(bare.values.empty());
    EXPECT_EQ(bare.hidden_rows, (std::vector<std::uint32_t>{3, 4}));
    // A first row past the last is an empty range and gives no rows.
    EXPECT_TRUE(FilterState::capture(a.book, 0, 5, 4, std::nullopt).hidden_rows.empty());

    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 12, 1}));
    ASSERT_TRUE(a.book.set_filter_values(0, 0, std::vector<std::string>{"Тула", "Омск"}));
    ASSERT_TRUE(a.book.set_filter_none_selected(0, 1));
    // Carries the range alone: the value lists expected below have to come from the workbook, not
    // from this filter.
    const AutoFilter f{.range = {0, 0, 12, 1}};
    const FilterState s = FilterState::capture(a.book, 0, 1, 12, f);
    // The list keeps the order it was set in, not sorted order. A column with nothing selected is
    // a key with an empty list, unlike a column that has no key.
    EXPECT_EQ(s.values, (std::map<std::uint32_t, std::vector<std::string>>{{0, {"Тула", "Омск"}}, {1, {}}}));
    EXPECT_EQ(s.filter, f);
    // Nothing changed between two captures: equal, so no step.
    EXPECT_EQ(FilterState::capture(a.book, 0, 1, 12, f), s);
}

// Restore compares the rows hidden now with those wanted and calls the kernel only where they
// differ, joining neighbours that change the same way: 5, 6, 7 and 10 become 5–7 and 10–10.
TEST(FilterRestore, RowsInRuns) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> hidden_now;
        std::vector<std::uint32_t> wanted;
        std::vector<HideCall> calls;
        std::uint32_t last = 12;
    } cases[] = {
        {"two runs from nothing hidden", {}, {5, 6, 7, 10}, {{5, 7, true}, {10, 10, true}}},
        {"all shown in one", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {{2, 12, false}}},
        {"already as wanted", {5, 6}, {5, 6}, {}},
        {"hide and show side by side", {5}, {6}, {{5, 5, false}, {6, 6, true}}},
        {"rows outside the range left alone", {1, 12}, {3}, {{3, 3, true}}, 11},
        {"a range ending before it starts", {5}, {}, {}, 1},
    };
    for (const Case& c : cases) {
        App a = twelve_rows();
        for (std::uint32_t r : c.hidden_now) ASSERT_TRUE(a.book.set_hidden(0, true, r, r, true));
        // Left without a filter, as the book is, so only the row calls are under test.
        FilterState s;
        s.hidden_rows = c.wanted;
        KernelGuard guard;
        book::kernel().set_hidden = &recording_set_hidden;
        hide_calls.clear();
        // The range starts at row 2. With rows 1 and 12 hidden and the range ending at 11, the
        // single call hides row 3.
        ASSERT_TRUE(s.restore(a.book, 0, 2, c.last)) << c.what;
        EXPECT_EQ(hide_calls, c.calls) << c.what;
    }
}

TEST(FilterRestore, ManyRunsGoInOneCall) {
    App a = blank_app();
    FilterState s;
    // Odd rows only: 200 runs of one row each, with no neighbours to join.
    for (std::uint32_t r = 1; r <= 400; r += 2) s.hidden_rows.push_back(r);
    KernelGuard guard;
    book::kernel().set_hidden = &recording_set_hidden;
    hide_calls.clear();
    ASSERT_TRUE(s.restore(a.book, 0, 1, 400));
    EXPECT_EQ(hidden(a, 1, 400), s.hidden_rows);
    // One call for each run would record 200, so the runs have to reach the book in some more
    // compact way.
    EXPECT_LT(hide_calls.size(), s.hidden_rows.size());
}

TEST(FilterRestore, TheWorkbookFilterComesBack) {
    App a = twelve_rows();
    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 12, 1}));
    ASSERT_TRUE(a.book.set_filter_values(0, 0, std::vector<std::string>{"Тула"}));
    ASSERT_TRUE(a.book.set_filter_none_selected(0, 1));
    ASSERT_TRUE(a.book.set_filter_cond(0, 1, bf::Top10{.value = 3}));
    // The filter was set on the book directly, so the app's own copy is read from it before being
    // applied and captured.
    a.reload_filter(0);
    ASSERT_FALSE(a.apply_filter(0));
    const FilterState s = FilterState::capture(a.book, 0, 1, 12, a.filters[0]);
    ASSERT_TRUE(s.filter);

    // Another filter, then back.
    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 5, 1}));
    // With a shorter range and all rows shown, neither the filter nor the rows match the capture
    // any more, so restore has to bring back both.
    ASSERT_TRUE(a.book.set_hidden(0, true, 1, 12, false));
    ASSERT_TRUE(s.restore(a.book, 0, 1, 12));
    EXPECT_EQ(a.book.autofilter_range(0), (grid::Range{0, 0, 12, 1}));
    EXPECT_EQ(a.book.filter_values(0, 0), (std::vector<std::string>{"Тула"}));
    EXPECT_EQ(a.book.filter_cond(0, 1), (std::optional<book::FilterCond>{bf::Top10{.value = 3}}));
    EXPECT_EQ(app::filter::load_book_filter(a.book, 0), s.filter);
    EXPECT_EQ(hidden(a, 1, 12), s.hidden_rows);

    // An absent filter removes the workbook's and puts the rows back only.
    FilterState none;
    ASSERT_TRUE(none.restore(a.book, 0, 1, 12));
    EXPECT_FALSE(a.book.autofilter_range(0));
    EXPECT_TRUE(hidden(a, 1, 12).empty());
}

TEST(FilterRestore, NothingSelectedAndDatesAlone) {
    App a = blank_app();
    put(a, 0, 0, {{"Дата"}, {"15.03.2024"}, {"02.04.2024"}, {"Нет"}});
    // The date group below can match only if the typed text became a real date.
    ASSERT_TRUE(a.book.cell_date(0, 1, 0));
    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 3, 0}));
    // Year, month and day as digits, with day 00 for the whole month: 15.03.2024 in row 1 belongs
    // to it, 02.04.2024 in row 2 does not.
    const std::uint32_t march[] = {20240300};
    ASSERT_TRUE(a.book.set_filter_dates(0, 0, march));
    const AutoFilter dated{.range = {0, 0, 3, 0}};
    const FilterState s = FilterState::capture(a.book, 0, 1, 3, dated);
    // Differs from the capture only in its dates, so the two restores below show what the dates
    // alone decide.
    FilterState empty = s;
    empty.dates.clear();
    ASSERT_TRUE(a.book.set_autofilter(0, std::nullopt));
    // Dates alone come back as dates, not as a column showing nothing.
    ASSERT_TRUE(s.restore(a.book, 0, 1, 3));
    EXPECT_EQ(a.book.filter_dates(0, 0), (std::vector<std::uint32_t>{20240300}));
    EXPECT_TRUE(a.book.filter_row_visible(0, 1));
    EXPECT_FALSE(a.book.filter_row_visible(0, 2));
    // An empty list without dates is a column with nothing selected.
    ASSERT_TRUE(empty.restore(a.book, 0, 1, 3));
    EXPECT_TRUE(a.book.filter_dates(0, 0).empty());
    EXPECT_FALSE(a.book.filter_row_visible(0, 1));
    EXPECT_FALSE(a.book.filter_row_visible(0, 3));
    EXPECT_EQ(app::filter::load_book_filter(a.book, 0)->none_selected, (std::set<std::uint32_t>{0}));
}

TEST(FilterRestore, ASetCancelFlagChangesNothing) {
    App a = twelve_rows();
    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 12, 1}));
    ASSERT_TRUE(a.book.set_hidden(0, true, 4, 4, true));
    FilterState s;
    // This state has no filter and other rows, so a restore that ran even partly would drop the
    // autofilter or change row 4.
    s.hidden_rows = {1, 2};
    app::Cancel cancel;
    cancel.request();
    const auto r = s.restore(a.book, 0, 1, 12, &cancel);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), app::CANCELLED_TEXT);
    EXPECT_EQ(a.book.autofilter_range(0), (grid::Range{0, 0, 12, 1}));
    EXPECT_EQ(hidden(a, 1, 12), (std::vector<std::uint32_t>{4}));
}

}  // namespace TAVRINEL_FILE_LOCAL
