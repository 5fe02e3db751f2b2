#pragma once
// Continuing a run of cells: the values a fill writes past its source, the
// canonical input text of a number, and month steps over serial dates.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel_vizaza::app::fill {

// (rows, columns) one cell further in the direction of the fill.
using StepVector = std::pair<std::int32_t, std::int32_t>;
using Lists = std::vector<std::vector<std::string>>;

// The four built-in lists: short and full weekday names, short and full
// month names, lower case.
const Lists& builtin_lists();

// The shortest text that reads back as the same number: a point as the
// decimal separator, no grouping, an exponent only where the plain form
// would be longer than 21 characters.
std::string number_input(double x);

// A typed number after trimming: comma or point decimals, spaces (also
// U+00A0 and U+202F) as digit groups.
std::optional<double> parse_number(std::string_view text);

// The fill handle's continuation: numbers of two or more cells go on along
// their straight line (one number is copied), texts ending in a number count
// on, list entries walk their list, formulas shift by the period, anything
// else repeats. One value per target cell, nearest to the source first.
std::vector<std::string> extend_with(const std::vector<std::string>& values, std::size_t count, StepVector step,
                                     const Lists& custom);

// "Fill series": as `extend_with`, but one number counts on by one.
std::vector<std::string> extend_series_with(const std::vector<std::string>& values, std::size_t count, StepVector step,
                                            const Lists& custom);

}  // namespace tavrinel_vizaza::app::fill

namespace tavrinel_vizaza::app::series {

// Serial days of the 1900 date system, which counts a 29 February 1900.
struct Date {
    std::int32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
};
std::optional<Date> date_of(std::int64_t serial);
std::int64_t serial_of(Date date);

// The same day `months` months on, cut to the last day of a shorter month;
// days before 1 January 1900 or past 9999 are left as they are.
std::int64_t add_months(std::int64_t serial, std::int64_t months);

}  // namespace tavrinel_vizaza::app::series
