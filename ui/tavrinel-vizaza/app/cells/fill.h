#pragma once
// Continuing a run of cells: the values a fill writes past its source, the
// canonical input text of a number, and month steps over serial dates.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app::fill {

using tavrinel_vizaza::fill::auto_format;
using tavrinel_vizaza::fill::AutoFormat;
using tavrinel_vizaza::fill::day_number;
using tavrinel_vizaza::fill::exact_input;
using tavrinel_vizaza::fill::excel_time;
using tavrinel_vizaza::fill::number_input;
using tavrinel_vizaza::fill::parse_date;
using tavrinel_vizaza::fill::parse_number;
using tavrinel_vizaza::fill::SERIAL_OFFSET;

// (rows, columns) one cell further in the direction of the fill.
using StepVector = std::pair<std::int32_t, std::int32_t>;
using Lists = std::vector<std::vector<std::string>>;

// The four built-in lists: short and full weekday names, short and full
// month names, lower case; and the names the list dialogs show for them.
const Lists& builtin_lists();
std::string_view builtin_list_name(std::size_t index);

// Where a text stands in built-in list `index` (0 to 3), compared without
// regard to case, surrounding white space or trailing points.
std::optional<std::size_t> sort_list_index(std::size_t index, std::string_view text);

// The fill handle's continuation: numbers of two or more cells go on along
// their least-squares line, dates by their last step, weekday and month
// names and the user's lists by their last step, texts ending in a number
// count on; formulas shift with the copy and anything else repeats. One
// value per target cell, nearest to the source first.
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
