// The weeks of the time-period rules are the ones the file's formulas build on
// WEEKDAY(TODAY()): Sunday to Saturday. (The autofilter's dynamic weeks run
// Monday to Sunday; its side of this pin sits with the filter conditions.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/functions/time/clock.h"

namespace cond = tavrinel_calc_xlsx::cond;
namespace time_fn = tavrinel_calc::functions::time;

namespace TAVRINEL_FILE_LOCAL {

// Wednesday 2026-12-16 12:00 UTC: the same date in every time zone within 11 hours.
time_fn::Instant wednesday() {
    return {1797422400, 0};
}
constexpr double WEDNESDAY = 46372;  // its date serial

struct ClockGuard {
    time_fn::Clock previous = time_fn::set_clock(wednesday);
    ~ClockGuard() { time_fn::set_clock(previous); }
};

// The days, as offsets from that Wednesday, on which a period's rule holds.
std::vector<int> days_of(const std::string& period) {
    tavrinel_calc::book::Workbook book;
    std::size_t s = book.add_sheet("S");
    cond::CondFormat rule;
    rule.kind = cond::CondKind{cond::CondKind::TimePeriod{period}};
    std::vector<int> days;
    for (int offset = -14; offset <= 14; ++offset) {
        std::uint32_t row = static_cast<std::uint32_t>(offset + 14);
        EXPECT_TRUE(book.set_input(s, row, 0, std::to_string(static_cast<int>(WEDNESDAY) + offset)));
        EXPECT_TRUE(book.set_formula(s, row, 1, "=" + *rule.formula_at(row, 0)));
    }
    book.recalc();
    for (int offset = -14; offset <= 14; ++offset) {
        auto v = book.value(s, static_cast<std::uint32_t>(offset + 14), 1);
        EXPECT_TRUE(v.is_bool()) << period << " " << offset;
        if (v.is_bool() && v.boolean()) days.push_back(offset);
    }
    return days;
}

TEST(TimePeriodWeeks, SundayToSaturday) {
    ClockGuard clock;
    // Wednesday's week runs from the Sunday three days before to the Saturday after.
    EXPECT_EQ(days_of("thisWeek"), (std::vector<int>{-3, -2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(days_of("lastWeek"), (std::vector<int>{-10, -9, -8, -7, -6, -5, -4}));
    EXPECT_EQ(days_of("nextWeek"), (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(days_of("today"), (std::vector<int>{0}));
    EXPECT_EQ(days_of("last7Days"), (std::vector<int>{-6, -5, -4, -3, -2, -1, 0}));
}

}  // namespace TAVRINEL_FILE_LOCAL
