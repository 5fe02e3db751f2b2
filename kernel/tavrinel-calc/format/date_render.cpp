/*
 * Writes a serial as text under a parsed date format section. date_layout scans the section for
 * facts that reach beyond a single item, such as a twelve-hour clock, elapsed totals or the
 * decimals of seconds. append_date then splits the serial into calendar and clock fields at that
 * precision and walks the items in order, appending a piece for each. Rounding to that precision
 * happens in the split, before the fields are taken apart, so a carry reaches minutes, hours and
 * the date alike. The layout must come from the same section, because the walk skips items by its
 * count of decimals.
 */
#include "tavrinel-calc/format/date_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "tavrinel-calc/format/decimal.h"

namespace tavrinel_calc::numfmt {

namespace {

using Kind = Item::Kind;
using Names = std::array<std::string_view, 12>;

// Sunday comes first in the weekday tables, to match Moment::weekday.
constexpr std::array<std::string_view, 7> EN_WEEKDAYS = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                         "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> RU_WEEKDAYS = {"воскресенье", "понедельник", "вторник", "среда",
                                                         "четверг",     "пятница",     "суббота"};
// Russian short names have tables of their own: English ones are cut to three bytes, which would
// split Cyrillic letters in UTF-8.
constexpr std::array<std::string_view, 7> RU_WEEKDAYS_SHORT = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
constexpr Names EN_MONTHS = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};
constexpr Names RU_MONTHS = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                             "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
constexpr Names RU_MONTHS_GENITIVE = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                      "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
constexpr Names RU_MONTHS_SHORT = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};

// Seconds decimals are worked out to microseconds: a serial of today's
// dates holds no finer time, and the whole time then fits 64 bits.
constexpr std::uint32_t MAX_DECIMALS = 6;
// Keeps the day count of absurd serials within the calendar's arithmetic.
constexpr double MAX_UNITS = 0x1p62;

// Indexed by the decimals worked out, so those must not exceed MAX_DECIMALS; append_date caps
// them.
constexpr std::int64_t POW10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Rounds down where plain division rounds toward zero, so a time just before the epoch falls on
// day -1, not day 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::string_view first_letter(std::string_view s) {
    // Steps over UTF-8 continuation bytes, so the two-byte "Я" stays whole.
    std::size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
    return s.substr(0, n);
}

void two_digits(std::string& out, std::uint64_t n) {
    decimal::append_padded(out, n, 2);
}

// The time split once, in units of 10^-decimals seconds.
struct Moment {
    date::Ymd ymd;
    int weekday = 0;
    // The time within the day, with hours from 0 to 23; `fraction` is in units, below `unit`.
    std::int64_t hours = 0, minutes = 0, seconds = 0, fraction = 0;
    std::int64_t units = 0;  // the whole time, for elapsed totals
    std::int64_t unit = 1;   // units per second
    // The whole time does not fit `units`: elapsed totals come from the
    // serial `days` itself.
    bool huge = false;
    double days = 0;
};

// Turns the serial into whole units, then into a day and a remainder that is never negative. With
// no decimals, 1.25 is 108000 units: day 1 and 21600 seconds, or 6:00. -0.25 is day -1 at 18:00.
Moment split(double x, std::uint32_t decimals, date::DateSystem dates) {
    Moment m;
    m.unit = POW10[decimals];
    const std::int64_t per_day = 86400 * m.unit;
    // NaN and infinities become 0, since converting them to an integer is undefined.
    if (!std::isfinite(x)) x = 0;
    const double t = std::floor(std::fabs(x) * double(per_day) + 0.5) * (x < 0 ? -1 : 1);
    std::int64_t days = 0, rest = 0;
    // Past this bound the units could overflow 64 bits. With six decimals that is reached at about
    // 53 million days.
    if (std::fabs(t) <= MAX_UNITS) {
        m.units = static_cast<std::int64_t>(t);
        days = floor_div(m.units, per_day);
        rest = m.units - days * per_day;
    } else {
        // The time of day is the serial's fraction, none at all past 2^52
        // where every serial is a whole number; the day count is clamped.
        m.huge = true;
        m.days = x;
        m.units = t < 0 ? -std::int64_t(MAX_UNITS) : std::int64_t(MAX_UNITS);
        const double whole = std::floor(x);
        rest = static_cast<std::int64_t>(std::floor((x - whole) * double(per_day) + 0.5));
        const double max_days = MAX_UNITS / 86400;
        days = static_cast<std::int64_t>(std::clamp(whole, -max_days, max_days));
        // The fraction of a day may round up to a full day, which is carried so that hours stay
        // below 24.
        if (rest >= per_day) {
            rest -= per_day;
            days += 1;
        }
    }
    // from_serial and the weekday below both expect 1900 serials.
    std::int64_t serial = days + (dates == date::DateSystem::Date1904 ? 1462 : 0);
    m.ymd = date::from_serial(serial);
    // Serial 1 gives 0, a Sunday, and 61 gives 4, a Thursday, as 1 March 1900 was. The second
    // remainder keeps negative serials within 0 to 6.
    m.weekday = int(((serial + 6) % 7 + 7) % 7);
    std::int64_t secs = rest / m.unit;
    m.fraction = rest % m.unit;
    m.hours = secs / 3600;
    m.minutes = secs % 3600 / 60;
    m.seconds = secs % 60;
    return m;
}

// A language set in the section wins over the locale.
bool russian(const Section& s, const NumberLocale& loc) {
    if (s.lang == Lang::English) return false;
    if (s.lang == Lang::Russian) return true;
    return loc.russian_names;
}

void year(std::string& out, std::int64_t y, std::uint32_t width) {
    // The remainder is made non-negative first, so years before 0 also give two digits.
    if (width <= 2) return two_digits(out, std::uint64_t((y % 100 + 100) % 100));
    if (y < 0) out += '-';
    decimal::append_padded(out, std::uint64_t(y < 0 ? -y : y), 4);
}

void month(std::string& out, std::uint32_t m, std::uint32_t width, bool ru, bool has_day) {
    if (width == 1) return decimal::append_padded(out, m, 1);
    if (width == 2) return two_digits(out, m);
    // Relies on a month of 1 to 12, which from_serial always gives.
    std::size_t k = m - 1;
    if (width == 3) {
        out += ru ? RU_MONTHS_SHORT[k] : EN_MONTHS[k].substr(0, 3);
        return;
    }
    if (width == 5) {
        out += first_letter(ru ? RU_MONTHS[k] : EN_MONTHS[k]);
        return;
    }
    // Russian puts the month in the genitive beside a day number ("5 января") and in the
    // nominative alone ("Январь").
    out += ru ? (has_day ? RU_MONTHS_GENITIVE[k] : RU_MONTHS[k]) : EN_MONTHS[k];
}

void day(std::string& out, const Moment& m, std::uint32_t width, bool ru) {
    if (width == 1) return decimal::append_padded(out, m.ymd.day, 1);
    if (width == 2) return two_digits(out, m.ymd.day);
    // From three letters on, the code shows the weekday instead of the day number.
    if (width == 3) {
        out += ru ? RU_WEEKDAYS_SHORT[m.weekday] : EN_WEEKDAYS[m.weekday].substr(0, 3);
        return;
    }
    out += ru ? RU_WEEKDAYS[m.weekday] : EN_WEEKDAYS[m.weekday];
}

// The magnitude of the elapsed total: the sign is written before the section.
void elapsed(std::string& out, const Moment& m, const Item& it) {
    if (m.huge) {
        // Works in floating point from the serial itself, because `units` was clamped and no
        // longer holds the total.
        const double total = std::floor(std::fabs(m.days) * (it.ch == 'h' ? 24 : it.ch == 'm' ? 1440 : 86400));
        if (!std::isfinite(total)) {
            out += NOT_FINITE;
            return;
        }
        std::string digits;
        decimal::append_integer(digits, total);
        if (digits.size() < it.width) out.append(std::min<std::size_t>(it.width, MAX_WIDTH) - digits.size(), '0');
        out += digits;
        return;
    }
    std::int64_t per = it.ch == 'h' ? 3600 * m.unit : it.ch == 'm' ? 60 * m.unit : m.unit;
    // Whole units only, the rest is dropped: 1.5 days is 36 under [h] and 2160 under [m].
    decimal::append_padded(out, std::uint64_t(m.units < 0 ? -m.units : m.units) / std::uint64_t(per), it.width);
}

void am_pm(std::string& out, const Moment& m, const Item& it) {
    bool short_form = it.text.size() == 3;  // "a/p" in any case
    bool lower = !it.text.empty() && it.text[0] >= 'a' && it.text[0] <= 'z';
    bool pm = m.hours >= 12;
    // "a/p" keeps the case of its first letter; "am/pm" shows in capitals
    // whatever its case, as the saving program's cached texts do.
    if (short_form)
        out += pm ? (lower ? "p" : "P") : (lower ? "a" : "A");
    else
        out += pm ? "PM" : "AM";
}

}  // namespace

DateLayout date_layout(const Section& section) {
    DateLayout l;
    const auto& items = section.items;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Item& it = items[k];
        if (it.kind == Kind::AmPm) l.twelve_hour = true;
        if (it.kind == Kind::Elapsed) {
            l.elapsed = true;
            // Kept for each unit, because a plain code of the same unit then prints the total as
            // well.
            l.elapsed_h = l.elapsed_h || it.ch == 'h';
            l.elapsed_m = l.elapsed_m || it.ch == 'm';
            l.elapsed_s = l.elapsed_s || it.ch == 's';
        }
        // Wider day codes print a weekday, which doesn't call for the genitive month.
        if (it.kind == Kind::DateCode && it.ch == 'd' && it.width <= 2) l.has_day = true;
        // The decimals are the "0"s after the point that follows the seconds.
        if ((it.kind == Kind::DateCode || it.kind == Kind::Elapsed) && it.ch == 's' && l.decimals == 0 &&
            k + 1 < items.size() && items[k + 1].kind == Kind::Point) {
            // For "ss.000" the count starts after the point and stops past the third zero, giving
            // 3.
            std::size_t j = k + 2;
            while (j < items.size() && items[j].kind == Kind::Digit && items[j].ch == '0') ++j;
            l.decimals = std::uint32_t(std::min<std::size_t>(j - k - 2, MAX_WIDTH));
        }
    }
    return l;
}

void append_date(std::string& out, const Section& section, const DateLayout& layout, double x, const NumberLocale& loc,
                 date::DateSystem dates) {
    // The 1904 system holds times before its epoch, and an elapsed time may
    // be negative in either: they show as the time of their magnitude with a
    // minus sign ("-2:3:4.000", "-36:00").
    if (x < 0 && (dates == date::DateSystem::Date1904 || layout.elapsed)) {
        out += '-';
        x = -x;
    }
    // Eight decimals are worked out to six and filled up with two zeros.
    const std::uint32_t worked = std::min(layout.decimals, MAX_DECIMALS);
    const Moment m = split(x, worked, dates);
    const bool ru = russian(section, loc);
    const auto& items = section.items;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Item& it = items[k];
        switch (it.kind) {
            case Kind::Literal:
                out += it.text;
                break;
            case Kind::Digit:
                out += char(it.ch);
                break;
            case Kind::Point:
                out += '.';
                break;
            case Kind::Comma:
                out += ',';
                break;
            case Kind::Percent:
                out += '%';
                break;
            case Kind::Slash:
                out += '/';
                break;
            // These have no meaning in a date and print nothing.
            case Kind::Exponent:
            case Kind::Text:
            case Kind::General:
                break;
            case Kind::Elapsed:
                // "[s].000": the elapsed seconds keep their decimals, of the
                // magnitude as every elapsed total shows.
                if (it.ch == 's' && layout.decimals > 0 && k + 1 < items.size() && items[k + 1].kind == Kind::Point) {
                    const std::uint64_t magnitude = std::uint64_t(m.units < 0 ? -m.units : m.units);
                    elapsed(out, m, it);
                    out += '.';
                    // For a huge serial the clamped `units` leave no usable remainder, so the
                    // fraction taken from the time of day stands in.
                    decimal::append_padded(out, m.huge ? std::uint64_t(m.fraction) : magnitude % std::uint64_t(m.unit),
                                           worked);
                    out.append(layout.decimals - worked, '0');
                    // Skips the point and its zeros, already written here; the loop's own step
                    // then leaves the last of them.
                    k += 1 + layout.decimals;
                } else {
                    elapsed(out, m, it);
                }
                break;
            case Kind::AmPm:
                am_pm(out, m, it);
                break;
            case Kind::DateCode:
                switch (it.ch) {
                    case 'y':
                        year(out, m.ymd.year, it.width);
                        break;
                    case 'm':
                        month(out, m.ymd.month, it.width, ru, layout.has_day);
                        break;
                    case 'd':
                        day(out, m, it.width, ru);
                        break;
                    case 'h': {
                        // With an elapsed [h] in the section, a plain hour shows the same total,
                        // not the hour of the day.
                        if (layout.elapsed_h) {
                            elapsed(out, m, Item{Kind::Elapsed, 'h', false, std::min<std::uint32_t>(it.width, 2), {}});
                            break;
                        }
                        // On a twelve-hour clock, 0 and 12 both show as 12, and 13 as 1.
                        std::int64_t h = layout.twelve_hour ? (m.hours % 12 == 0 ? 12 : m.hours % 12) : m.hours;
                        decimal::append_padded(out, std::uint64_t(h), it.width >= 2 ? 2 : 1);
                        break;
                    }
                    // Among date codes 'M' is minutes and 'm' is the month, while elapsed items
                    // use 'm' for minutes; hence the change of letter below.
                    case 'M':
                        if (layout.elapsed_m) {
                            elapsed(out, m, Item{Kind::Elapsed, 'm', false, std::min<std::uint32_t>(it.width, 2), {}});
                            break;
                        }
                        decimal::append_padded(out, std::uint64_t(m.minutes), it.width >= 2 ? 2 : 1);
                        break;
                    case 's':
                        if (layout.elapsed_s)
                            elapsed(out, m, Item{Kind::Elapsed, 's', false, std::min<std::uint32_t>(it.width, 2), {}});
                        else
                            decimal::append_padded(out, std::uint64_t(m.seconds), it.width >= 2 ? 2 : 1);
                        // Decimals are written together with the seconds, and only where a point
                        // follows directly; the items they cover are then skipped.
                        if (layout.decimals > 0 && k + 1 < items.size() && items[k + 1].kind == Kind::Point) {
                            out += '.';
                            decimal::append_padded(out, std::uint64_t(m.fraction), worked);
                            out.append(layout.decimals - worked, '0');
                            k += 1 + layout.decimals;
                        }
                        break;
                }
                break;
        }
    }
}

}  // namespace tavrinel_calc::numfmt
