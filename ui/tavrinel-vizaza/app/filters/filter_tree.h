#pragma once
// A filter column's values as the drop-down's rows: dates as a tree of
// years, months and days, every other value a plain row, narrowed by a
// search; and a selection of date texts folded into the workbook's date
// groups. No state of its own: the expansion set is the drop-down's.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-vizaza/app/filters/filter.h"

namespace tavrinel_vizaza::app {

struct TreeRow {
    struct Year {
        std::vector<std::string> texts;
        std::uint32_t year = 0;
        bool expanded = false;
        bool operator==(const Year&) const = default;
    };
    struct Month {
        std::vector<std::string> texts;
        std::uint32_t year = 0;
        std::uint32_t month = 0;
        bool expanded = false;
        bool operator==(const Month&) const = default;
    };
    struct Day {
        std::string text;
        std::uint32_t day = 0;
        bool operator==(const Day&) const = default;
    };
    struct Value {
        std::string text;
        std::size_t count = 0;
        bool operator==(const Value&) const = default;
    };
    std::variant<Year, Month, Day, Value> row;
    bool operator==(const TreeRow&) const = default;

    // The displayed texts the row stands for.
    std::vector<std::string> values() const;
};

namespace filter_tree {

// Keys of the expansion set: year * 100 for a year, year * 100 + month for
// a month of it.
inline constexpr std::uint32_t year_key(std::uint32_t year) {
    return year * 100;
}
inline constexpr std::uint32_t month_key(std::uint32_t year, std::uint32_t month) {
    return year * 100 + month;
}

// Month 0 names January, above 12 December.
std::string_view month_genitive(std::uint32_t month);
std::string_view month_nominative(std::uint32_t month);

// The lower-cased text a date value is searched in: its displayed text, day,
// month in both forms and year.
std::string date_haystack(std::string_view text, const FilterDate& date);
// Whether the value's text (or date) holds the trimmed search, ignoring case;
// an empty search matches everything.
bool matches(std::string_view text, const FilterDates& dates, std::string_view search);
// The texts of the values that match the search, in the values' order;
// the search is prepared once, not once per value.
std::vector<std::string> matching_texts(const FilterValues& values, const FilterDates& dates, std::string_view search);
std::vector<TreeRow> tree_rows(const FilterValues& values, const FilterDates& dates, std::string_view search,
                               const std::set<std::uint32_t>& expanded);
// Sorted YYYYMMDD codes: a whole year or month when all its texts are
// selected, else the selected days.
std::vector<std::uint32_t> compress(const FilterDates& dates, const std::set<std::string>& selected);

}  // namespace filter_tree
}  // namespace tavrinel_vizaza::app
