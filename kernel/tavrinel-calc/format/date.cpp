/*
 * Converts between calendar dates and serials, and reads typed dates and times into serials. Both
 * directions go through a count of days from 1970-01-01, shifted to the 1900 base and bent around
 * its fictitious 29 February. The text readers try one fixed shape after another, and each date
 * they accept has passed the same range check; text that fits no shape gives nullopt. They work in
 * 1900 serials until parse_date_time_in, which moves dates to the requested system and applies its
 * limits.
 */
#include "tavrinel-calc/format/date.h"
#include "tavrinel-base/ascii.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::date {

namespace {

// Days from 1970-01-01 in the proleptic Gregorian calendar (Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // The year is counted from March, so the leap day falls at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // Division rounds toward zero, so negative years are shifted first to get the floor: year -1
    // lies in era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // (153 * n + 2) / 5 is the number of days before the n-th month counted from March: 0 for
    // March, 31 for April, 61 for May.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 days make a 400-year era, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, with the same eras and March-based years.
Ymd civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out of the day of the era before dividing by 365, so the last day of a
    // leap year doesn't spill into the next year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp + (mp < 10 ? 3 : -9);
    return {yoe + era * 400 + (m <= 2), static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(d)};
}

// One day before the base used for early serials, so that from 1 March 1900 on a serial is simply
// the distance from here: that day is 61.
const std::int64_t EPOCH = days_from_civil(1899, 12, 30);

bool leap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, as it indexes the table. 1900 is not a leap year here, so typed 1900-02-29
// is refused although from_serial(60) yields it.
std::uint32_t month_days(std::int64_t y, std::uint32_t m) {
    static constexpr std::array<std::uint8_t, 13> days = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m];
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::uint64_t> read_uint(std::string_view s) {
    if (!all_digits(s)) return std::nullopt;
    std::uint64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Digits alone can still overflow 64 bits; such text is refused.
    if (r.ec != std::errc()) return std::nullopt;
    return v;
}

// Empty parts are kept: "1//2" gives three parts, and text without the separator gives one.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// One or two characters: 2000 + y below 30, else 1900 + y; four: as written.
std::optional<std::int64_t> year_token(std::string_view s) {
    auto v = read_uint(s);
    if (!v) return std::nullopt;
    if (s.size() == 1 || s.size() == 2) return *v < 30 ? 2000 + std::int64_t(*v) : 1900 + std::int64_t(*v);
    if (s.size() == 4) return std::int64_t(*v);
    return std::nullopt;
}

std::optional<double> checked(std::int64_t y, std::uint64_t m, std::uint64_t d) {
    // The month is checked before it is narrowed or used as an index, and the day is compared at
    // full width, so huge typed numbers can't wrap into valid ones.
    if (m < 1 || m > 12 || y < 1900 || y > 9999) return std::nullopt;
    if (d < 1 || d > month_days(y, std::uint32_t(m))) return std::nullopt;
    return double(serial(y, std::uint32_t(m), std::uint32_t(d)));
}

std::optional<double> words_form(std::string_view s) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == ',' || s[i] == '-')) ++i;
        std::size_t start = i;
        while (i < s.size() && !(s[i] == ' ' || s[i] == ',' || s[i] == '-')) ++i;
        if (i > start) tokens.push_back(s.substr(start, i - start));
    }
    if (tokens.size() != 3) return std::nullopt;
    std::string_view day, year;
    std::optional<std::uint32_t> month;
    // The middle word is tried as the month first, for "5 Jan 2024" or "5-Jan-2024", then the
    // first word, for "Jan 5, 2024".
    if ((month = month_name(tokens[1]))) {
        day = tokens[0];
        year = tokens[2];
    } else if ((month = month_name(tokens[0]))) {
        day = tokens[1];
        year = tokens[2];
    } else {
        return std::nullopt;
    }
    auto d = read_uint(day);
    auto y = year_token(year);
    if (!d || !y) return std::nullopt;
    return checked(*y, *month, *d);
}

std::optional<double> read_decimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int points = 0;
    for (char c : s) {
        // Only digits and one point pass, which keeps out the signs, exponents and "inf" that
        // from_chars would read.
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            return std::nullopt;
    }
    if (points > 1 || s == ".") return std::nullopt;
    std::string t(s);
    if (t.front() == '.') t.insert(t.begin(), '0');
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string_view trim_space(std::string_view s) {
    return tavrinel_unicode::props::trim_white_space(s);
}

// The day is added to the first of the month, so a day past the month's end runs on into the next.
// Dates before March 1900 lose one: 28 February is 60 days from EPOCH and becomes 59, 1 March
// stays 61, and 60 is never returned.
std::int64_t serial(std::int64_t y, std::uint32_t m, std::uint32_t d) {
    std::int64_t days = days_from_civil(y, m, 1) + std::int64_t(d) - 1 - EPOCH;
    return days < 61 ? days - 1 : days;
}

// 0 and 60 are no real dates and are answered directly, as 0 January and 29 February 1900. Above
// 60 the extra day is taken out again: 61 gives 1 March.
Ymd from_serial(std::int64_t s) {
    if (s == 0) return {1900, 1, 0};
    if (s == 60) return {1900, 2, 29};
    const std::int64_t base = days_from_civil(1899, 12, 31);
    return civil_from_days(base + (s < 60 ? s : s - 1));
}

std::optional<std::uint32_t> month_name(std::string_view w) {
    static constexpr std::array<std::string_view, 12> names = {"january",   "february", "march",    "april",
                                                               "may",       "june",     "july",     "august",
                                                               "september", "october",  "november", "december"};
    std::string lower;
    for (char c : w) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;  // English names only
        lower.push_back(tavrinel_base::ascii::lower(c));
    }
    if (lower.size() < 3) return std::nullopt;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].starts_with(lower)) return std::uint32_t(i + 1);
    return std::nullopt;
}

std::optional<double> parse_date(std::string_view text) {
    std::string_view s = trim_space(text);
    auto dash = split(s, '-');
    // Only a four-digit year first makes this form; "5-Jan-2024" falls through to words_form.
    if (dash.size() == 3 && dash[0].size() == 4 && all_digits(dash[0]) && all_digits(dash[1]) && all_digits(dash[2])) {
        auto y = read_uint(dash[0]), m = read_uint(dash[1]), d = read_uint(dash[2]);
        if (!y || !m || !d) return std::nullopt;
        return checked(std::int64_t(*y), *m, *d);
    }
    auto slash = split(s, '/');
    if (slash.size() == 3 && all_digits(slash[0]) && all_digits(slash[1]) && all_digits(slash[2])) {
        auto a = read_uint(slash[0]), b = read_uint(slash[1]);
        if (!a || !b) return std::nullopt;
        // A four-digit first part means year/month/day; otherwise the order is month/day/year, so
        // "3/4/25" is 4 March 2025.
        if (slash[0].size() == 4) {
            auto d = read_uint(slash[2]);
            if (!d) return std::nullopt;
            return checked(std::int64_t(*a), *b, *d);
        }
        auto y = year_token(slash[2]);
        if (!y) return std::nullopt;
        return checked(*y, *a, *b);
    }
    return words_form(s);
}

std::optional<double> parse_time(std::string_view text) {
    std::string s = tavrinel_base::ascii::to_lower(trim_space(text));
    int meridiem = 0;  // 1 morning, 2 afternoon
    for (auto [suffix, kind] : {std::pair{"am", 1}, {"a", 1}, {"pm", 2}, {"p", 2}}) {
        std::string_view sv(suffix);
        if (s.size() >= sv.size() && s.compare(s.size() - sv.size(), sv.size(), sv) == 0) {
            s.resize(s.size() - sv.size());
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
            meridiem = kind;
            break;
        }
    }
    auto parts = split(s, ':');
    // A lone number is a time only with a suffix: "5 pm" is read, "5" is not.
    if (parts.size() > 3 || (parts.size() == 1 && meridiem == 0)) return std::nullopt;
    double v[3] = {0, 0, 0};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto x = read_decimal(parts[i]);
        if (!x) return std::nullopt;
        v[i] = *x;
    }
    double h = v[0], m = v[1], sec = v[2];
    // Only seconds may have a fraction. Hours have no upper bound without a suffix, so "36:00"
    // gives 1.5 days.
    if (h != std::floor(h) || m != std::floor(m) || m >= 60 || sec >= 60) return std::nullopt;
    if (meridiem) {
        if (h < 1 || h > 12) return std::nullopt;
        // Hour 12 wraps to 0 before the afternoon half is added: 12 am is 0, 12 pm is 12.
        h = std::fmod(h, 12) + (meridiem == 2 ? 12 : 0);
    }
    return (h * 3600 + m * 60 + sec) / 86400;
}

std::optional<double> parse_date_time_in(std::string_view text, DateSystem system) {
    const double offset = system == DateSystem::Date1904 ? OFFSET_1904 : 0;
    auto in_range = [&](double v) -> std::optional<double> {
        if (v >= 0 && v < serial_limit(system)) return v;
        return std::nullopt;
    };
    // Dates before 1904 turn negative in the 1904 system and are refused. A time alone is a
    // fraction of days and is not shifted.
    if (auto d = parse_date(text)) return in_range(*d - offset);
    if (auto t = parse_time(text)) return in_range(*t);
    std::string_view s = trim_space(text);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Dates may contain spaces themselves, so each one is tried as the divider: in "Jan 5,
        // 2024 10:30" the first two fail and the third splits date from time.
        if (s[i] != ' ' && s[i] != 'T') continue;
        auto d = parse_date(s.substr(0, i));
        if (!d) continue;
        auto t = parse_time(s.substr(i + 1));
        if (!t) continue;
        return in_range(*d - offset + *t);
    }
    return std::nullopt;
}

}  // namespace tavrinel_calc::date
