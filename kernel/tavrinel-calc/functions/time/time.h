#pragma once
// The date and time functions' rows of the function table and the bodies
// that build, take apart and compare date serials. Bodies of calling kind
// `Dates` work in 1900-system serials; the caller shifts 1904-system ones.

#include <cstdint>
#include <expected>
#include <span>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::time {

extern const Def DEFS[25];

// The largest serial: 9999-12-31.
inline constexpr std::int64_t LAST_SERIAL = 2'958'465;

// A date argument as a whole 1900-system serial: date text read, numbers
// converted, then checked to lie from 0 to the end of 9999-12-31 and floored.
std::expected<std::int64_t, value::ErrorKind> serial_arg_in(date::DateSystem dates, const value::Value& v);
// Day of the week of a serial: 0 Sunday to 6 Saturday (serial 1 is a Sunday).
int day_of_week(std::int64_t serial);
std::int64_t iso_week(std::int64_t serial);
bool leap_year(std::int64_t year);
std::uint32_t days_in_month(std::int64_t year, std::uint32_t month);

value::Value months(std::span<const value::Value> args, bool end_of_month);
value::Value weekday(std::span<const value::Value> args);
value::Value weeknum(std::span<const value::Value> args);
value::Value datedif(std::span<const value::Value> args);

value::Value date_fn(std::span<const value::Value> args);
value::Value time_fn(std::span<const value::Value> args);
value::Value year(std::span<const value::Value> args);
value::Value month(std::span<const value::Value> args);
value::Value day(std::span<const value::Value> args);
value::Value hour(std::span<const value::Value> args);
value::Value minute(std::span<const value::Value> args);
value::Value second(std::span<const value::Value> args);
value::Value isoweeknum(std::span<const value::Value> args);
value::Value edate(std::span<const value::Value> args);
value::Value eomonth(std::span<const value::Value> args);
value::Value datevalue(std::span<const value::Value> args);
value::Value timevalue(std::span<const value::Value> args);
value::Value days(std::span<const value::Value> args);
value::Value now(std::span<const value::Value> args);
value::Value today(std::span<const value::Value> args);

}  // namespace tavrinel_calc::functions::time
