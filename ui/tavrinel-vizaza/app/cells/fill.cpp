#include "tavrinel-vizaza/app/cells/fill.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <variant>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app::fill {

namespace {

namespace utf = tavrinel_unicode::utf;

// A number above this many characters in plain form is written with an
// exponent, as a typed number of that size would be.
constexpr std::size_t PLAIN_DIGITS = 21;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Lower case of the Russian and Latin letters the lists hold.
std::u32string folded(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = utf::next_utf8(s, i);
        if (c >= U'A' && c <= U'Z')
            c += 32;
        else if (c >= U'А' && c <= U'Я')
            c += 32;
        else if (c == U'Ё')
            c = U'ё';
        out.push_back(c);
    }
    return out;
}

char32_t upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= U'а' && c <= U'я') return c - 32;
    if (c == U'ё') return U'Ё';
    return c;
}

bool is_upper(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я') || c == U'Ё';
}

// The entry written in the case the source entry had: all capitals, a
// capital first letter, or as the list has it.
std::string cased_like(std::string_view source, std::string_view entry) {
    std::size_t i = 0;
    std::size_t letters = 0, capitals = 0;
    bool first_capital = false;
    while (i < source.size()) {
        const char32_t c = utf::next_utf8(source, i);
        if (is_upper(c) || upper(c) != c) {
            if (is_upper(c)) {
                ++capitals;
                if (letters == 0) first_capital = true;
            }
            ++letters;
        }
    }
    const bool all = letters > 1 && capitals == letters;
    std::string out;
    std::size_t k = 0;
    for (std::size_t j = 0; j < entry.size(); ++k) {
        const char32_t c = utf::next_utf8(entry, j);
        utf::append_utf8(out, all || (first_capital && k == 0) ? upper(c) : c);
    }
    return out;
}

struct ListPlace {
    const std::vector<std::string>* list;
    std::size_t index;
};

std::optional<ListPlace> in_lists(std::string_view value, const Lists& custom) {
    const std::u32string key = folded(trim(value));
    if (key.empty()) return std::nullopt;
    for (const Lists* lists : {&custom, &builtin_lists()})
        for (const auto& list : *lists)
            for (std::size_t i = 0; i < list.size(); ++i)
                if (folded(list[i]) == key) return ListPlace{&list, i};
    return std::nullopt;
}

// A text whose last characters are digits: the part before, the number and
// how many digits it was written with (leading zeros kept).
struct Counted {
    std::string head;
    std::uint64_t number = 0;
    std::size_t width = 0;
};

std::optional<Counted> counted(std::string_view value) {
    std::size_t end = value.size();
    std::size_t start = end;
    while (start > 0 && value[start - 1] >= '0' && value[start - 1] <= '9') --start;
    // A plain number is no counted text; at most 15 digits so the count stays exact.
    if (start == end || start == 0 || end - start > 15) return std::nullopt;
    Counted c{std::string(value.substr(0, start)), 0, end - start};
    std::from_chars(value.data() + start, value.data() + end, c.number);
    return c;
}

std::string counted_text(const Counted& c, std::int64_t by) {
    const std::int64_t n = std::max<std::int64_t>(0, static_cast<std::int64_t>(c.number) + by);
    std::string digits = std::to_string(n);
    if (digits.size() < c.width) digits.insert(0, c.width - digits.size(), '0');
    return c.head + digits;
}

// A date typed as day, month and year with points between.
std::optional<std::int64_t> typed_date(std::string_view s) {
    unsigned part[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int p = 0; p < 3; ++p) {
        const std::size_t start = at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
        if (at == start || at - start > 4) return std::nullopt;
        std::from_chars(s.data() + start, s.data() + at, part[p]);
        if (p < 2) {
            if (at >= s.size() || s[at] != '.') return std::nullopt;
            ++at;
        }
    }
    if (at != s.size() || part[2] < 1900 || part[1] < 1 || part[1] > 12 || part[0] < 1) return std::nullopt;
    const series::Date d{static_cast<std::int32_t>(part[2]), part[1], part[0]};
    const std::int64_t serial = series::serial_of(d);
    const auto back = series::date_of(serial);
    if (!back || back->day != d.day || back->month != d.month) return std::nullopt;
    return serial;
}

std::string date_text(std::int64_t serial) {
    const auto d = series::date_of(serial);
    if (!d) return number_input(static_cast<double>(serial));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04d", d->day, d->month, d->year);
    return buf;
}

// What one source value is to the continuation.
struct Number {
    double value;
    bool percent = false;  // typed with "%": the value is a hundredth
};
struct DateValue {
    std::int64_t serial;
};
struct Other {};
using Kind = std::variant<Number, DateValue, Counted, ListPlace, Other>;

Kind kind_of(const std::string& v, const Lists& custom) {
    if (v.empty() || v.front() == '=' || v.front() == '\'') return Other{};
    if (auto n = parse_number(v)) return Number{*n};
    if (v.size() > 1 && v.back() == '%')
        if (auto n = parse_number(std::string_view(v).substr(0, v.size() - 1))) return Number{*n / 100, true};
    if (auto d = typed_date(trim(v))) return DateValue{*d};
    if (auto l = in_lists(v, custom)) return *l;
    if (auto c = counted(v)) return *c;
    return Other{};
}

// The least-squares line through (1, v1) ... (n, vn): its value at x.
std::vector<double> trend(const std::vector<double>& v, std::size_t count) {
    const double n = static_cast<double>(v.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double x = static_cast<double>(i + 1);
        sx += x;
        sy += v[i];
        sxx += x * x;
        sxy += x * v[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double icept = (sy - slope * sx) / n;
    std::vector<double> out;
    for (std::size_t t = 0; t < count; ++t) {
        double y = icept + slope * (n + 1 + static_cast<double>(t));
        // A whole-number run stays whole despite rounding in the sums.
        if (std::all_of(v.begin(), v.end(), [](double d) { return d == std::floor(d); }) && slope == std::floor(slope))
            y = std::round(y);
        out.push_back(y);
    }
    return out;
}

std::vector<std::string> extend(const std::vector<std::string>& values, std::size_t count, StepVector step,
                                const Lists& custom, bool series) {
    std::vector<std::string> out;
    const std::size_t n = values.size();
    if (n == 0 || count == 0) return std::vector<std::string>(count);
    out.reserve(count);
    std::vector<Kind> kinds;
    for (const auto& v : values) kinds.push_back(kind_of(v, custom));
    const auto all = [&](auto pred) { return std::all_of(kinds.begin(), kinds.end(), pred); };
    const bool numbers = all([](const Kind& k) { return std::holds_alternative<Number>(k); });
    const bool dates = all([](const Kind& k) { return std::holds_alternative<DateValue>(k); });
    if ((numbers || dates) && (n >= 2 || series || dates)) {
        std::vector<double> v;
        for (const Kind& k : kinds)
            v.push_back(numbers ? std::get<Number>(k).value : static_cast<double>(std::get<DateValue>(k).serial));
        std::vector<double> next;
        if (n == 1) {
            for (std::size_t t = 0; t < count; ++t) next.push_back(v[0] + static_cast<double>(t + 1));
        } else {
            next = trend(v, count);
        }
        const bool percent = numbers && std::all_of(kinds.begin(), kinds.end(),
                                                    [](const Kind& k) { return std::get<Number>(k).percent; });
        for (double y : next) {
            if (dates)
                out.push_back(date_text(static_cast<std::int64_t>(std::llround(y))));
            else if (percent)
                out.push_back(number_input(std::round(y * 100 * 1e9) / 1e9) + "%");
            else
                out.push_back(number_input(y));
        }
        return out;
    }
    for (std::size_t t = 0; t < count; ++t) {
        const std::size_t i = t % n;
        const std::int64_t round = static_cast<std::int64_t>(t / n) + 1;  // periods past the source
        const std::string& v = values[i];
        const Kind& k = kinds[i];
        if (!v.empty() && v.front() == '=') {
            const std::int64_t by = round * static_cast<std::int64_t>(n);
            out.push_back(refs::shift_formula(v, by * step.first, by * step.second));
        } else if (const auto* l = std::get_if<ListPlace>(&k)) {
            const std::size_t size = l->list->size();
            const std::size_t at = (l->index + static_cast<std::size_t>(round) * n) % size;
            out.push_back(cased_like(v, (*l->list)[at]));
        } else if (const auto* c = std::get_if<Counted>(&k)) {
            out.push_back(counted_text(*c, round));
        } else if (const auto* d = std::get_if<DateValue>(&k)) {
            out.push_back(date_text(d->serial + round * static_cast<std::int64_t>(n)));
        } else {
            out.push_back(v);
        }
    }
    return out;
}

}  // namespace

const Lists& builtin_lists() {
    static const Lists lists = {
        {"пн", "вт", "ср", "чт", "пт", "сб", "вс"},
        {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"},
        {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"},
        {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь",
         "декабрь"},
    };
    return lists;
}

std::string number_input(double x) {
    if (std::isnan(x) || std::isinf(x)) return "0";
    if (x == 0) return "0";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string plain = ec == std::errc() ? std::string(buf, end) : std::string();
    if (!plain.empty() && plain.size() <= PLAIN_DIGITS) return plain;
    auto [e2, ec2] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, e2);
    // "1e+25" reads as "1E+25" when typed; keep the form the cells print.
    for (char& c : sci)
        if (c == 'e') c = 'E';
    return sci;
}

std::optional<double> parse_number(std::string_view text) {
    std::string_view s = trim(text);
    std::string digits;
    bool separator = false;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        const char32_t c = utf::next_utf8(s, i);
        if (c == U' ' || c == 0xA0 || c == 0x202F) {
            // Groups only between digits.
            if (digits.empty() || i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return std::nullopt;
            continue;
        }
        if (c == U',' || c == U'.') {
            if (separator) return std::nullopt;
            separator = true;
            digits.push_back('.');
            continue;
        }
        if ((c == U'-' || c == U'+') && at == 0) {
            digits.push_back(static_cast<char>(c));
            continue;
        }
        if ((c == U'e' || c == U'E') && !digits.empty()) {
            digits.push_back('e');
            if (i < s.size() && (s[i] == '-' || s[i] == '+')) digits.push_back(s[i++]);
            continue;
        }
        if (c < U'0' || c > U'9') return std::nullopt;
        digits.push_back(static_cast<char>(c));
    }
    if (digits.empty()) return std::nullopt;
    const char* first = digits.data();
    if (*first == '+') ++first;
    double v = 0;
    auto [end, ec] = std::from_chars(first, digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::vector<std::string> extend_with(const std::vector<std::string>& values, std::size_t count, StepVector step,
                                     const Lists& custom) {
    return extend(values, count, step, custom, false);
}

std::vector<std::string> extend_series_with(const std::vector<std::string>& values, std::size_t count, StepVector step,
                                            const Lists& custom) {
    return extend(values, count, step, custom, true);
}

}  // namespace tavrinel_vizaza::app::fill

namespace tavrinel_vizaza::app::series {

namespace {

// Serial 60 is the 29 February 1900 that never was; serial 61 is 1 March.
constexpr std::int64_t FAKE_LEAP_DAY = 60;
constexpr std::int64_t LAST_SERIAL = 2'958'465;  // 31 December 9999

// Days from 1 January 1970 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

Date civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Date{static_cast<std::int32_t>(y + (m <= 2)), m, d};
}

const std::int64_t DAY_ZERO = days_from_civil(1899, 12, 30);

std::uint32_t month_days(std::int32_t year, std::uint32_t month) {
    static constexpr std::uint32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 1900 counts as a leap year in this date system.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 || year == 1900;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<Date> date_of(std::int64_t serial) {
    if (serial < 1 || serial > LAST_SERIAL) return std::nullopt;
    if (serial == FAKE_LEAP_DAY) return Date{1900, 2, 29};
    return civil_from_days(DAY_ZERO + serial + (serial < FAKE_LEAP_DAY ? 1 : 0));
}

std::int64_t serial_of(Date d) {
    if (d.year == 1900 && d.month == 2 && d.day == 29) return FAKE_LEAP_DAY;
    const std::int64_t s = days_from_civil(d.year, d.month, d.day) - DAY_ZERO;
    return s <= FAKE_LEAP_DAY ? s - 1 : s;
}

std::int64_t add_months(std::int64_t serial, std::int64_t months) {
    const auto d = date_of(serial);
    if (!d) return serial;
    const std::int64_t index = static_cast<std::int64_t>(d->year) * 12 + (d->month - 1) + months;
    const std::int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    if (year < 1900 || year > 9999) return serial;
    const std::uint32_t month = static_cast<std::uint32_t>(index - year * 12) + 1;
    const std::uint32_t day = std::min(d->day, month_days(static_cast<std::int32_t>(year), month));
    return serial_of(Date{static_cast<std::int32_t>(year), month, day});
}

}  // namespace tavrinel_vizaza::app::series
