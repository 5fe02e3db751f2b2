#pragma once
// Numbers, dates and times as people type them here (decimal comma, spaces
// between digit groups, day.month.year, hour:minute) and numbers written
// back as cell input in the same conventions. No state, no messages: a text
// that does not match gives nothing and the caller says what it must.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_vizaza::fill {

// Day numbers count from 1 March of year 0 (proleptic Gregorian); the
// workbook serial is the day number less this, so 30 December 1899 is 0.
inline constexpr std::int64_t SERIAL_OFFSET = 693899;

// A typed number: white space trimmed, spaces (also U+00A0 and U+202F)
// dropped anywhere, a comma always the decimal separator.
std::optional<double> parse_number(std::string_view text);

// A number as cell input: whole numbers below 1e15 plainly, others with at
// most twelve decimals and a comma; "NaN", "inf" and "-inf" as they are.
std::string number_input(double x);

// The shortest text with a point that reads back as exactly `x`: for values
// copied from cells, where twelve decimals would lose what the cell holds.
std::string exact_input(double x);

// day.month.year with a one- or two-digit day and month and a four-digit year.
std::optional<std::int64_t> parse_date(std::string_view text);

// The calendar arithmetic under `parse_date`; the date must be valid.
std::int64_t day_number(std::int64_t year, std::int64_t month, std::int64_t day);

struct CivilDate {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
};
CivilDate civil_date(std::int64_t day_number);

// hours:minutes or hours:minutes:seconds as a fraction of a day.
std::optional<double> excel_time(std::string_view text);

// Shape tests of the automatic format: three dot-separated groups of 1 to 4
// digits, the last of 2 or 4; two or three colon-separated groups of 1 to 4
// digits (the number of groups is returned).
bool date_shape(std::string_view word);
std::optional<int> time_shape(std::string_view word);

// year-month-day with a four-digit year and one- or two-digit month and day.
bool iso_date_shape(std::string_view word);

// The number format a freshly typed value gets, with the input to store in
// place of the typed one where the format carries part of it (a currency).
struct AutoFormat {
    std::string code;
    std::optional<std::string> input;
};
std::optional<AutoFormat> auto_format(std::string_view text);

}  // namespace tavrinel_vizaza::fill
