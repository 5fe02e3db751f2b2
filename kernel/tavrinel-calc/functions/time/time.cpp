/*
 * Turns worksheet arguments into date serials or seconds of the day, computes on them, and gives
 * back a number or an error value. Bodies that work on whole dates pass them through serial_1900,
 * which checks the range and drops the time of day, then split them with date::from_serial or
 * build new ones with date::serial. HOUR, MINUTE and SECOND share second_of_day instead, so they
 * round alike. Month arithmetic counts months from year 0 and divides with floor_div.
 */
#include "tavrinel-calc/functions/time/time.h"
#include "tavrinel-base/ascii.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/time/clock.h"

namespace tavrinel_calc::functions::time {

using value::ErrorKind;
using value::Value;

namespace {

// A date argument may carry a time of day up to the last microsecond of 9999-12-31.
static constexpr double LAST_MOMENT = 2'958'465.999999;
// The longest hour TIME accepts.
static constexpr double MAX_HOUR = 32'767;
// Month counts beyond this are out of the serial range whatever the other
// arguments; clamped, they keep the year within 10^11 and the first day's
// serial within 4 * 10^13, so a day count beyond 10^14 is out of range too.
static constexpr std::int64_t COUNT_CLAMP = 1'000'000'000'000;
static constexpr std::int64_t DAY_CLAMP = 100'000'000'000'000;

std::expected<double, ErrorKind> number(const Value& v) {
    return coerce::to_number_in(v, date::DateSystem::Date1900);
}

// Saturates instead of casting directly, because converting an out-of-range double to an integer
// is undefined behaviour. NaN becomes 0; the bounds are 2^63, the first double past INT64_MAX.
std::int64_t trunc64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9.2233720368547758e18) return INT64_MAX;
    if (x <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<std::int64_t>(x);
}

// Rounds towards negative infinity where C++ division rounds towards zero: for -1 and 12 the
// quotient 0 is lowered to -1, so negative month counts land in the right year.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::expected<std::int64_t, ErrorKind> serial_1900(const Value& v) {
    double x;
    if (v.is_text()) {
        auto d = date::parse_date_time_in(v.text_view(), date::DateSystem::Date1900);
        if (!d) return std::unexpected(ErrorKind::Value);
        x = *d;
    } else {
        TAVRINEL_LET(n, number(v));
        x = n;
    }
    // Written as a negated conjunction so that NaN, which fails both comparisons, is refused too.
    if (!(x >= 0 && x <= LAST_MOMENT)) return std::unexpected(ErrorKind::Num);
    return std::int64_t(std::floor(x));
}

// HOUR, MINUTE and SECOND: the second of the day, rounded to the nearest.
std::expected<double, ErrorKind> second_of_day(const Value& v) {
    double x;
    if (v.is_text()) {
        auto d = date::parse_date_time_in(v.text_view(), date::DateSystem::Date1900);
        if (!d) return std::unexpected(ErrorKind::Value);
        x = *d;
    } else {
        TAVRINEL_LET(n, number(v));
        x = n;
    }
    if (x < 0) return std::unexpected(ErrorKind::Num);
    // The outer fmod folds a fraction that rounds up to 86400 back to 0, so a time less than half
    // a second before midnight reads as 0:00:00 and not as hour 24.
    return std::fmod(std::round((x - std::trunc(x)) * 86400), 86400);
}

// An optional type argument (WEEKDAY, WEEKNUM): absent or empty means 1.
std::expected<std::int64_t, ErrorKind> type_arg(std::span<const Value> args, std::size_t i) {
    if (i >= args.size() || args[i].is_empty()) return 1;
    TAVRINEL_LET(n, number(args[i]));
    return trunc64(n);
}

Value days_value(std::int64_t d) {
    return Value(double(d));
}

}  // namespace

bool leap_year(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

std::uint32_t days_in_month(std::int64_t y, std::uint32_t m) {
    // The month is used directly as the index, so callers must pass 1 to 12.
    static constexpr std::uint8_t DAYS[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap_year(y) ? 29 : DAYS[m];
}

int day_of_week(std::int64_t serial) {
    return int(((serial + 6) % 7 + 7) % 7);
}

// A week belongs to the year that holds its Thursday. Serial 44197 (Friday 2021-01-01) has its
// Thursday at 44196, 2020-12-31, which is 365 days after 2020-01-01: 365 / 7 + 1 gives week 53.
std::int64_t iso_week(std::int64_t serial) {
    int monday_first = (day_of_week(serial) + 6) % 7;
    std::int64_t thursday = serial - monday_first + 3;
    std::int64_t y = date::from_serial(thursday).year;
    return (thursday - date::serial(y, 1, 1)) / 7 + 1;
}

std::expected<std::int64_t, ErrorKind> serial_arg_in(date::DateSystem dates, const Value& v) {
    if (dates == date::DateSystem::Date1900) return serial_1900(v);
    TAVRINEL_LET(n, coerce::to_number_in(v, dates));
    // The 1904 range is checked before the shift, so a date is held to the limits of its own
    // system; serial_1900 then does the flooring.
    if (!std::isfinite(n) || n < 0 || n >= date::LIMIT_1904) return std::unexpected(ErrorKind::Num);
    return serial_1900(Value(n + date::OFFSET_1904));
}

Value date_fn(std::span<const Value> args) {
    TAVRINEL_LET(y, number(args[0]));
    TAVRINEL_LET(m, number(args[1]));
    TAVRINEL_LET(d, number(args[2]));
    std::int64_t year = trunc64(y);
    if (year > 9999 || year < 0) return Value(ErrorKind::Num);
    // Years 0 to 1899 are offsets from 1900: 108 means 2008.
    if (year < 1900) year += 1900;
    // Excess or negative months carry into the year. Year 2023 with month 14 gives t = 24289,
    // hence year 2024 and month 2; month 0 gives December of the year before.
    std::int64_t t = year * 12 + std::clamp(trunc64(m), -COUNT_CLAMP, COUNT_CLAMP) - 1;
    std::int64_t first_year = floor_div(t, 12);
    auto first_month = std::uint32_t(t - 12 * first_year + 1);
    // The 1900 leap day is decided by the month's first day, then days count on from it.
    std::int64_t s = date::serial(first_year, first_month, 1) + std::clamp(trunc64(d), -DAY_CLAMP, DAY_CLAMP) - 1;
    if (s < 0 || s > LAST_SERIAL) return Value(ErrorKind::Num);
    return days_value(s);
}

Value time_fn(std::span<const Value> args) {
    TAVRINEL_LET(h, number(args[0]));
    TAVRINEL_LET(m, number(args[1]));
    TAVRINEL_LET(s, number(args[2]));
    if (h > MAX_HOUR) return Value(ErrorKind::Num);
    // Each part loses its fraction before the sum. Parts may be negative as long as the total is
    // not, and whole days are dropped: 27 hours is 97200 seconds, which leaves 10800, or 0.125.
    double total = std::trunc(s) + std::trunc(m) * 60 + std::trunc(h) * 3600;
    if (total < 0) return Value(ErrorKind::Num);
    double r = std::fmod(total, 86400) / 86400;
    // An infinite total makes fmod return NaN, which is caught here.
    if (!std::isfinite(r)) return Value(ErrorKind::Num);
    return Value(r == 0 ? 0.0 : r);
}

Value year(std::span<const Value> args) {
    TAVRINEL_LET(s, serial_1900(args[0]));
    return Value(double(date::from_serial(s).year));
}

Value month(std::span<const Value> args) {
    TAVRINEL_LET(s, serial_1900(args[0]));
    return Value(double(date::from_serial(s).month));
}

Value day(std::span<const Value> args) {
    TAVRINEL_LET(s, serial_1900(args[0]));
    return Value(double(date::from_serial(s).day));
}

Value hour(std::span<const Value> args) {
    TAVRINEL_LET(s, second_of_day(args[0]));
    return Value(std::floor(s / 3600));
}

Value minute(std::span<const Value> args) {
    TAVRINEL_LET(s, second_of_day(args[0]));
    return Value(std::floor(std::fmod(std::floor(s / 60), 60)));
}

Value second(std::span<const Value> args) {
    TAVRINEL_LET(s, second_of_day(args[0]));
    return Value(std::floor(std::fmod(s, 60)));
}

Value weekday(std::span<const Value> args) {
    TAVRINEL_LET(s, serial_1900(args[0]));
    TAVRINEL_LET(type, type_arg(args, 1));
    int d = day_of_week(s);
    // Types 11 to 17 choose the day numbered 1, from Monday to Sunday; 2 and 1 repeat 11 and 17,
    // and 3 counts Monday as 0. With type 12 a Tuesday (d = 2) gives (2 + 5) % 7 + 1 = 1.
    switch (type) {
        case 1:
        case 17:
            return Value(double(d + 1));
        case 2:
        case 11:
            return Value(double((d + 6) % 7 + 1));
        case 3:
            return Value(double((d + 6) % 7));
        case 12:
            return Value(double((d + 5) % 7 + 1));
        case 13:
            return Value(double((d + 4) % 7 + 1));
        case 14:
            return Value(double((d + 3) % 7 + 1));
        case 15:
            return Value(double((d + 2) % 7 + 1));
        case 16:
            return Value(double((d + 1) % 7 + 1));
        default:
            return Value(ErrorKind::Num);
    }
}

Value weeknum(std::span<const Value> args) {
    TAVRINEL_LET(s, serial_1900(args[0]));
    TAVRINEL_LET(type, type_arg(args, 1));
    int first_day;
    switch (type) {
        case 1:
        case 17:
            first_day = 0;
            break;
        case 2:
        case 11:
            first_day = 1;
            break;
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            first_day = int(type - 10);
            break;
        case 21:
            return Value(double(iso_week(s)));
        default:
            return Value(ErrorKind::Num);
    }
    std::int64_t jan1 = date::serial(date::from_serial(s).year, 1, 1);
    // Days of the first week that fall before 1 January. With weeks from Sunday and 1 January a
    // Wednesday, the offset is 3: 4 January gives 6 / 7 + 1 = 1 and 5 January gives 7 / 7 + 1 = 2.
    int offset = ((day_of_week(jan1) - first_day) % 7 + 7) % 7;
    return Value(double(floor_div(s - jan1 + offset, 7) + 1));
}

Value isoweeknum(std::span<const Value> args) {
    TAVRINEL_LET(s, serial_1900(args[0]));
    return Value(double(iso_week(s)));
}

Value months(std::span<const Value> args, bool end_of_month) {
    TAVRINEL_LET(start, serial_1900(args[0]));
    TAVRINEL_LET(count, number(args[1]));
    date::Ymd ymd = date::from_serial(start);
    std::int64_t total = std::clamp(trunc64(count), -COUNT_CLAMP, COUNT_CLAMP) + ymd.month + ymd.year * 12 - 1;
    std::int64_t y = floor_div(total, 12);
    auto m = std::uint32_t(total - y * 12 + 1);
    if (y < 1900 || y > 9999) return Value(ErrorKind::Num);
    std::uint32_t last = days_in_month(y, m);
    // The start day is kept but capped at the target month's length: 31 January 2023 plus one
    // month gives 28 February.
    return days_value(date::serial(y, m, end_of_month ? last : std::min(ymd.day, last)));
}

Value edate(std::span<const Value> args) {
    return months(args, false);
}

Value eomonth(std::span<const Value> args) {
    return months(args, true);
}

Value datevalue(std::span<const Value> args) {
    TAVRINEL_LET(t, coerce::to_text(args[0]));
    auto d = date::parse_date_time_in(t.view(), date::DateSystem::Date1900);
    // A value below 1 has no day part, so text that holds just a time of day is refused.
    if (!d || *d < 1) return Value(ErrorKind::Value);
    return Value(std::trunc(*d));
}

Value timevalue(std::span<const Value> args) {
    TAVRINEL_LET(t, coerce::to_text(args[0]));
    auto d = date::parse_date_time_in(t.view(), date::DateSystem::Date1900);
    if (!d) return Value(ErrorKind::Value);
    double f = *d - std::trunc(*d);
    if (!std::isfinite(f)) return Value(ErrorKind::Num);
    return Value(f == 0 ? 0.0 : f);
}

Value days(std::span<const Value> args) {
    TAVRINEL_LET(end, serial_1900(args[0]));
    TAVRINEL_LET(start, serial_1900(args[1]));
    // Negative when the end lies before the start, an order that datedif refuses.
    return days_value(end - start);
}

Value datedif(std::span<const Value> args) {
    TAVRINEL_LET(start, serial_1900(args[0]));
    TAVRINEL_LET(end, serial_1900(args[1]));
    TAVRINEL_LET(unit_text, coerce::to_text(args[2]));
    std::string unit = tavrinel_base::ascii::to_upper(unit_text.view());
    if (end < start) return Value(ErrorKind::Num);
    date::Ymd a = date::from_serial(start), b = date::from_serial(end);
    // The last month counts only once its day is reached: 15 January to 10 March is 2 - 1 = 1
    // month.
    std::int64_t whole_months =
        (b.year - a.year) * 12 + std::int64_t(b.month) - std::int64_t(a.month) - (b.day < a.day);
    if (unit == "Y") return Value(double(whole_months / 12));
    if (unit == "M") return Value(double(whole_months));
    if (unit == "D") return days_value(end - start);
    if (unit == "YM") return Value(double(whole_months % 12));
    if (unit == "MD") {
        if (b.day >= a.day) return Value(double(b.day) - a.day);
        // Borrows the length of the month before `end`: 20 January to 5 March 2023 gives 28 + 5 -
        // 20 = 13. For an end in January, December's 31 is given directly, since days_in_month has
        // no month 0.
        std::uint32_t before = b.month == 1 ? 31 : days_in_month(b.year, b.month - 1);
        return Value(double(before) + b.day - a.day);
    }
    if (unit == "YD") {
        auto anniversary = [&](std::int64_t y) {
            return date::serial(y, a.month, std::min(a.day, days_in_month(y, a.month)));
        };
        // Looks for the latest anniversary of the start that is not after `end`. A start on 29
        // February uses 28 February in common years.
        std::int64_t from = anniversary(b.year);
        if (from > end) from = anniversary(b.year - 1);
        return days_value(end - from);
    }
    return Value(ErrorKind::Num);
}

Value now(std::span<const Value>) {
    return Value(local_serial(read_clock()));
}

Value today(std::span<const Value>) {
    return Value(std::floor(local_serial(read_clock())));
}

}  // namespace tavrinel_calc::functions::time
