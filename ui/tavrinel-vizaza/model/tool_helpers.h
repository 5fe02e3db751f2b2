#pragma once
// Small steps the solver, clean-data and text-to-columns tools share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::chars {

// UTF-8 as characters and back; ill-formed bytes read as U+FFFD.
std::u32string decoded(std::string_view s);
std::string encoded(std::u32string_view s);

}  // namespace tavrinel_vizaza::chars

namespace tavrinel_vizaza::solver {

// The row with a free variable's negated coefficient appended for each free
// index, after padding to `variables`: a free x becomes x' − x'' with both
// non-negative.
std::vector<double> relaxation_row(std::size_t variables, const std::vector<std::size_t>& free_indices,
                                   const std::vector<double>& row);

}  // namespace tavrinel_vizaza::solver

namespace tavrinel_vizaza::clean_data {

// 1 to 4 ASCII digits.
std::optional<std::uint32_t> date_part(std::string_view part);

// year-month-day with a four-digit year, or day.month.year and day/month/year;
// years below 100 are two-digit (below 30 as 20xx), as dd.mm.yyyy; nothing
// for a date that does not exist.
std::optional<std::string> text_date(std::string_view text);

}  // namespace tavrinel_vizaza::clean_data

namespace tavrinel_vizaza::text_columns {

struct Split {
    bool fixed_width = false;
    std::vector<std::uint32_t> breaks;  // character positions, fixed width
    std::u32string delimiters;
    bool keep_quoted = true;
    bool merge_delimiters = false;
};

// One cell's parts: `input` is what the cell holds, `shown` its displayed
// text; a formula is never split.
std::vector<std::string> split_cell(std::string_view input, std::string_view shown, const Split& how);

}  // namespace tavrinel_vizaza::text_columns
