/*
 * Counts working days between two dates, finds the date a number of working days away, and
 * measures spans by day-count conventions. The lazily called entry points set the `intl` flag and
 * go to networkdays or workday, which evaluate the dates and build a Calendar from the weekend and
 * holiday arguments. Calendar::count does not walk over the days, so step can bisect on it.
 * days360 and yearfrac take values already evaluated and use no calendar.
 */
#include "tavrinel-calc/functions/time/workdays.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/time/time.h"

namespace tavrinel_calc::functions::time {

using eval::Ev;
using value::ErrorKind;
using value::Value;

namespace {

std::int64_t trunc64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9.2233720368547758e18) return INT64_MAX;
    if (x <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<std::int64_t>(x);
}

// Counts from Monday as 0 to Sunday as 6, the index order of WeekendMask.
int monday_first(std::int64_t serial) {
    return (day_of_week(serial) + 6) % 7;
}

// Working days of the calendar in closed form: whole weeks at once, the
// holidays that fall on working days looked up in a sorted set.
class Calendar {
  public:
    Calendar(const WeekendMask& weekend, std::vector<std::int64_t> holidays) : weekend_(weekend) {
        for (bool off : weekend) per_week_ += !off;
        // Holidays on weekend days and repeated ones must go, because count takes one day off for
        // each entry left. Sorting comes before unique, which only compares neighbours, and serves
        // the binary searches.
        std::erase_if(holidays, [&](std::int64_t h) { return weekend_[std::size_t(monday_first(h))]; });
        std::sort(holidays.begin(), holidays.end());
        holidays.erase(std::unique(holidays.begin(), holidays.end()), holidays.end());
        holidays_ = std::move(holidays);
    }

    bool working(std::int64_t d) const {
        return !weekend_[std::size_t(monday_first(d))] && !std::binary_search(holidays_.begin(), holidays_.end(), d);
    }

    // Working days from a to b, both included; 0 when b < a.
    std::int64_t count(std::int64_t a, std::int64_t b) const {
        if (b < a) return 0;
        std::int64_t n = b - a + 1;
        // Whole weeks hold a fixed number of working days, and the n % 7 days left share their
        // weekdays with the first ones from a. Monday to the Wednesday of the next week: n = 10,
        // so 5 + 3 = 8.
        std::int64_t total = n / 7 * per_week_;
        int first = monday_first(a);
        for (std::int64_t i = 0; i < n % 7; ++i) total += !weekend_[std::size_t((first + i) % 7)];
        auto lo = std::lower_bound(holidays_.begin(), holidays_.end(), a);
        auto hi = std::upper_bound(holidays_.begin(), holidays_.end(), b);
        return total - (hi - lo);
    }

  private:
    WeekendMask weekend_;
    std::int64_t per_week_ = 0;
    std::vector<std::int64_t> holidays_;
};

// The day reached by passing `k` working days from `start` (k != 0), or
// #NUM! when the serial range runs out first.
std::expected<std::int64_t, ErrorKind> step(const Calendar& cal, std::int64_t start, std::int64_t k) {
    // Negating after the cast gives the magnitude even of INT64_MIN, whose signed negation would
    // overflow.
    std::uint64_t need = k < 0 ? 0 - std::uint64_t(k) : std::uint64_t(k);
    bool forward = k > 0;
    std::int64_t lo = forward ? start + 1 : 1, hi = forward ? LAST_SERIAL : start - 1;
    auto within = [&](std::int64_t d) { return forward ? cal.count(start + 1, d) : cal.count(d, start - 1); };
    // Makes sure an answer exists, which the bisection relies on; it also refuses an empty
    // interval, whose count is 0.
    if (std::uint64_t(cal.count(lo, hi)) < need) return std::unexpected(ErrorKind::Num);
    // The nearest day at which the working days passed reach `need`.
    while (lo < hi) {
        // Rounded towards the start in both directions, so that with two days left either branch
        // shrinks the interval and the loop ends.
        std::int64_t mid = forward ? lo + (hi - lo) / 2 : hi - (hi - lo) / 2;
        if (std::uint64_t(within(mid)) >= need)
            (forward ? hi : lo) = mid;
        else
            (forward ? lo : hi) = forward ? mid + 1 : mid - 1;
    }
    // The count rises only on working days, so this is one: with the usual weekend, a Friday plus
    // 1 gives Monday, as Saturday and Sunday leave the count at 0.
    return lo;
}

// A date argument of the working-day functions: evaluated, reduced to one value.
std::expected<std::int64_t, ErrorKind> date_arg(eval::Eval& ev, const ast::Expr& e) {
    return serial_arg_in(ev.book.date_system, ev.scalar(e));
}

// The weekend, then the holidays, of a working-day call.
std::expected<Calendar, ErrorKind> calendar(eval::Eval& ev, std::span<const ast::Expr> args, bool intl) {
    std::optional<Value> weekend;
    if (intl && written(args, 2)) weekend = ev.scalar(args[2]);
    TAVRINEL_LET(mask, weekend_mask(weekend ? &*weekend : nullptr));
    std::size_t at = intl ? 3 : 2;
    TAVRINEL_LET(days, holidays(ev, at < args.size() ? &args[at] : nullptr));
    return Calendar(mask, std::move(days));
}

int days_of_february(std::int64_t y) {
    return leap_year(y) ? 29 : 28;
}

}  // namespace

std::expected<WeekendMask, ErrorKind> weekend_mask(const Value* v) {
    WeekendMask mask{};
    if (!v || v->is_empty()) {
        mask[5] = mask[6] = true;
        return mask;
    }
    if (v->is_text()) {
        // Text is a pattern from Monday to Sunday with 1 for a day off: "0000011" is Saturday and
        // Sunday. Text never reaches the numeric codes, so "1" fails on its length.
        std::string_view s = v->text_view();
        if (s.size() != 7) return std::unexpected(ErrorKind::Value);
        for (std::size_t i = 0; i < 7; ++i) {
            if (s[i] != '0' && s[i] != '1') return std::unexpected(ErrorKind::Value);
            mask[i] = s[i] == '1';
        }
        if (s == "1111111") return std::unexpected(ErrorKind::Value);  // no working day at all
        return mask;
    }
    TAVRINEL_LET(n, coerce::to_number_in(*v, date::DateSystem::Date1900));
    std::int64_t code = trunc64(n);
    if (code >= 1 && code <= 7) {
        // Codes 1 to 7 slide a two-day weekend along the week: 2 gives indexes 6 and 0, Sunday and
        // Monday.
        mask[std::size_t((code + 4) % 7)] = mask[std::size_t((code + 5) % 7)] = true;  // 1: Saturday and Sunday
    } else if (code >= 11 && code <= 17) {
        mask[std::size_t((code - 5) % 7)] = true;  // 11: Sunday
    } else {
        return std::unexpected(ErrorKind::Num);
    }
    return mask;
}

// Empty values are passed over; the first that is no valid date ends the call with its error.
// Order and duplicates are left for Calendar to settle.
std::expected<std::vector<std::int64_t>, ErrorKind> holidays(eval::Eval& ev, const ast::Expr* arg) {
    std::vector<std::int64_t> out;
    if (!arg || arg->is<ast::Expr::Missing>()) return out;
    for (const Value& v : values(ev, std::span<const ast::Expr>(arg, 1))) {
        if (v.is_empty()) continue;
        TAVRINEL_LET(s, serial_arg_in(ev.book.date_system, v));
        out.push_back(s);
    }
    return out;
}

Ev networkdays(eval::Eval& ev, std::span<const ast::Expr> args, bool intl) {
    TAVRINEL_LET(start, date_arg(ev, args[0]));
    TAVRINEL_LET(end, date_arg(ev, args[1]));
    TAVRINEL_LET(cal, calendar(ev, args, intl));
    // Both ends count, and a reversed span gives a negative result: Friday back to Monday of the
    // same week is -5 when there are no holidays.
    std::int64_t n = cal.count(std::min(start, end), std::max(start, end));
    return Ev(Value(double(end < start ? -n : n)));
}

Ev workday(eval::Eval& ev, std::span<const ast::Expr> args, bool intl) {
    TAVRINEL_LET(start, date_arg(ev, args[0]));
    TAVRINEL_LET(count, coerce::to_number_in(ev.scalar(args[1]), date::DateSystem::Date1900));
    TAVRINEL_LET(cal, calendar(ev, args, intl));
    std::int64_t k = trunc64(count);
    std::int64_t day = start;
    // A count that truncates to 0 returns the start as it is, even on a weekend or holiday; step
    // requires k != 0.
    if (k != 0) {
        TAVRINEL_LET(reached, step(cal, start, k));
        day = reached;
    }
    // The search ran on 1900-system serials, so the result is shifted back here; networkdays
    // returns a count and needs no shift.
    if (ev.book.date_system == date::DateSystem::Date1904) {
        double x = double(day) - date::OFFSET_1904;
        if (x < 0 || x >= date::LIMIT_1904) return Ev(ErrorKind::Num);
        return Ev(Value(x));
    }
    return Ev(Value(double(day)));
}

Ev networkdays_fn(eval::Eval& ev, std::span<const ast::Expr> args) {
    return networkdays(ev, args, false);
}
Ev networkdays_intl(eval::Eval& ev, std::span<const ast::Expr> args) {
    return networkdays(ev, args, true);
}
Ev workday_fn(eval::Eval& ev, std::span<const ast::Expr> args) {
    return workday(ev, args, false);
}
Ev workday_intl(eval::Eval& ev, std::span<const ast::Expr> args) {
    return workday(ev, args, true);
}

Value days360(std::span<const Value> args) {
    TAVRINEL_LET(start, serial_arg_in(date::DateSystem::Date1900, args[0]));
    TAVRINEL_LET(end, serial_arg_in(date::DateSystem::Date1900, args[1]));
    bool european = false;
    if (args.size() > 2 && !args[2].is_empty()) {
        TAVRINEL_LET(b, coerce::to_bool(args[2]));
        european = b;
    }
    date::Ymd a = date::from_serial(start), b = date::from_serial(end);
    std::int64_t d1 = a.day, d2 = b.day;
    if (european) {
        d1 = std::min<std::int64_t>(d1, 30);
        d2 = std::min<std::int64_t>(d2, 30);
    } else {
        // The start is adjusted first because the end's rule looks at the result. 15 January to 31
        // March gives 60 + 31 - 15 = 76, while the European rule caps the end and gives 75.
        if (d1 == 31 || (a.month == 2 && d1 == days_of_february(a.year))) d1 = 30;
        if (d2 == 31 && d1 == 30) d2 = 30;
    }
    return Value(double((b.year - a.year) * 360 + (std::int64_t(b.month) - a.month) * 30 + d2 - d1));
}

Value yearfrac(std::span<const Value> args) {
    TAVRINEL_LET(start, serial_arg_in(date::DateSystem::Date1900, args[0]));
    TAVRINEL_LET(end, serial_arg_in(date::DateSystem::Date1900, args[1]));
    std::int64_t basis = 0;
    if (args.size() > 2 && !args[2].is_empty()) {
        TAVRINEL_LET(n, coerce::to_number_in(args[2], date::DateSystem::Date1900));
        basis = trunc64(n);
    }
    // The unsigned cast turns a negative basis into a huge one, so the single test `basis > 4`
    // refuses both.
    auto f = year_frac(start, end, std::uint64_t(basis));
    if (!f || !std::isfinite(*f)) return Value(ErrorKind::Num);
    return Value(*f == 0 ? 0.0 : *f);
}

std::optional<double> year_frac(std::int64_t a, std::int64_t b, std::uint64_t basis) {
    if (basis > 4) return std::nullopt;
    std::int64_t start = std::min(a, b), end = std::max(a, b);
    date::Ymd p = date::from_serial(start), q = date::from_serial(end);
    double days = double(end - start);
    std::int64_t d1 = p.day, d2 = q.day;
    // Reads d1 and d2 by reference, so each case must adjust them before calling it.
    auto thirty = [&] {
        return double((q.year - p.year) * 360 + (std::int64_t(q.month) - p.month) * 30 + d2 - d1) / 360;
    };
    switch (basis) {
        case 0:
            if (d1 == 31) {
                d1 = 30;
                if (d2 == 31) d2 = 30;
            } else if (d1 == 30 && d2 == 31) {
                d2 = 30;
            } else if (p.month == 2 && d1 == days_of_february(p.year)) {
                d1 = 30;
                if (q.month == 2 && d2 == days_of_february(q.year)) d2 = 30;
            }
            return thirty();
        case 1: {
            if (p.year == q.year) return days / (leap_year(p.year) ? 366 : 365);
            // True when the end is no later than the start's anniversary in the following year.
            bool within_a_year = q.month < p.month || (q.month == p.month && q.day <= p.day);
            if (q.year == p.year + 1 && within_a_year) {
                // The divisor is 366 when the span takes in a 29 February: 1 March 2023 to 29
                // February 2024 is 365 / 366.
                bool long_year = (leap_year(p.year) && p.month <= 2) ||
                                 (leap_year(q.year) && (q.month > 2 || (q.month == 2 && q.day == 29)));
                return days / (long_year ? 366 : 365);
            }
            // Longer spans use the mean length of the calendar years touched: 2020 to 2022 gives
            // (366 + 365 + 365) / 3.
            double year_days = 0;
            for (std::int64_t y = p.year; y <= q.year; ++y) year_days += leap_year(y) ? 366 : 365;
            return days / (year_days / double(q.year - p.year + 1));
        }
        case 2:
            return days / 360;
        case 3:
            return days / 365;
        default:
            d1 = std::min<std::int64_t>(d1, 30);
            d2 = std::min<std::int64_t>(d2, 30);
            return thirty();
    }
}

}  // namespace tavrinel_calc::functions::time
