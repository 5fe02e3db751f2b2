/*
 * Works out the texts a fill writes past its example cells, and converts between serial days of
 * the 1900 system and calendar dates. A run of examples is tested against one kind after another,
 * and the first kind that fits all of them produces the whole continuation; plain repetition is
 * the last resort. The order of these tests is therefore part of the behaviour. The single-number
 * series is handled ahead of that chain, which takes everything else. The date half stands by
 * itself: month steps go from serial to date and back, with both directions agreeing on the extra
 * day in 1900.
 */
#include "tavrinel-vizaza/app/cells/fill.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app::fill {

namespace {

namespace utf = tavrinel_unicode::utf;
namespace props = tavrinel_unicode::props;
namespace casing = tavrinel_unicode::casing;
using tavrinel_vizaza::fill::civil_date;
using tavrinel_vizaza::fill::CivilDate;

// Trailing digits counted on by a numbered text; more would not stay exact.
constexpr std::size_t COUNTED_DIGITS = 15;

// Only the example gets trimmed; list items are compared with their white space as it stands.
std::string folded(std::string_view s) {
    return casing::to_lower_utf8(props::trim_white_space(s));
}

// The listed item in the case of the example as typed: as listed unless
// its first letter is a capital; all capitals when every character of a
// longer example is one; otherwise a capital first letter.
std::string cased_like(std::string_view example, std::string_view item) {
    // For the item "вт", the example "пн" gives "вт", "Пн" gives "Вт" and "ПН" gives "ВТ".
    std::size_t i = 0;
    if (example.empty() || !props::is_uppercase(utf::next_utf8(example, i))) return std::string(item);
    // One capital alone does not show whether the whole word was meant in capitals, so a
    // one-letter example asks only for a capital first letter.
    bool all = example.size() > i;
    while (all && i < example.size()) all = props::is_uppercase(utf::next_utf8(example, i));
    if (all) return casing::to_upper_utf8(item);
    std::size_t j = 0;
    const char32_t first = item.empty() ? 0 : utf::next_utf8(item, j);
    // Upper-casing one character can give several, hence a string and not a single character.
    std::u32string head;
    casing::append_upper(head, first);
    std::string out;
    for (char32_t c : head) utf::append_utf8(out, c);
    out.append(item.substr(j));
    return out;
}

struct Place {
    std::size_t list = 0;
    std::size_t index = 0;
};

// The built-in items are stored in lower case, so only the example has to be folded.
std::optional<Place> builtin_place(std::string_view example) {
    const std::string key = folded(example);
    // Full names are tried before short ones. This decides "май", which is in both month lists: it
    // is taken as the full name and goes on with "июнь", not "июн".
    for (std::size_t list : {1, 0, 3, 2}) {
        const auto& items = builtin_lists()[list];
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == key) return Place{list, i};
    }
    return std::nullopt;
}

// The first match in list order wins when several of the user's lists hold the same word.
std::optional<Place> custom_place(std::string_view example, const Lists& custom) {
    const std::string key = folded(example);
    for (std::size_t list = 0; list < custom.size(); ++list)
        for (std::size_t i = 0; i < custom[list].size(); ++i)
            if (casing::to_lower_utf8(custom[list][i]) == key) return Place{list, i};
    return std::nullopt;
}

// Every example found in one list: the positions, else nothing.
template <class Find>
std::optional<std::vector<Place>> same_list(const std::vector<std::string>& examples, Find find) {
    // The caller passes at least one example, so a returned vector is never empty; walk_list
    // relies on that when it reads the last place.
    std::vector<Place> places;
    for (const auto& e : examples) {
        const auto p = find(e);
        if (!p || (!places.empty() && p->list != places.front().list)) return std::nullopt;
        places.push_back(*p);
    }
    return places;
}

std::vector<std::string> walk_list(const std::vector<Place>& places, std::size_t length, std::size_t count,
                                   const auto& item_text) {
    const auto len = static_cast<std::int64_t>(length);
    const auto last = static_cast<std::int64_t>(places.back().index);
    // One example steps by one item. With more, the distance between the last two counts, brought
    // into 0 to len - 1, so walking backwards wraps: "ср", "вт" stand at 2 and 1, the step is 6,
    // and the next place is (1 + 6) % 7 = 0, "пн".
    std::int64_t step = 1;
    if (places.size() > 1)
        step = ((last - static_cast<std::int64_t>(places[places.size() - 2].index)) % len + len) % len;
    std::vector<std::string> out;
    for (std::size_t k = 0; k < count; ++k) {
        // Reducing k + 1 by the length before multiplying keeps the product small however long the
        // fill is.
        const std::int64_t at = (last + static_cast<std::int64_t>(k + 1) % len * step) % len;
        out.push_back(item_text(static_cast<std::size_t>(at)));
    }
    return out;
}

struct Numbered {
    // A view into the example text, so the examples must outlive it.
    std::string_view prefix;
    std::int64_t number = 0;
};

std::optional<Numbered> numbered(std::string_view s) {
    // Only ASCII digits at the very end are counted; whatever stands before them, a minus sign
    // included, belongs to the prefix. "Кв12" splits into "Кв" and 12.
    std::size_t start = s.size();
    while (start > 0 && s[start - 1] >= '0' && s[start - 1] <= '9') --start;
    const std::size_t digits = s.size() - start;
    // The limit on digits also means that the conversion below cannot overflow.
    if (digits == 0 || digits > COUNTED_DIGITS) return std::nullopt;
    Numbered n{s.substr(0, start), 0};
    std::from_chars(s.data() + start, s.data() + s.size(), n.number);
    return n;
}

// Twelve decimals, halves away from zero, where a double still has them.
double to_twelve_places(double y) {
    // This takes off the tail of binary arithmetic: 0.30000000000000004 becomes 0.3 again. A value
    // too large to scale is returned unchanged.
    const double scaled = y * 1e12;
    if (!std::isfinite(scaled)) return y;
    return std::round(scaled) / 1e12;
}

// Day and month are padded to two digits, as in 05.03.2024, whatever form the examples were typed
// in.
std::string date_text(std::int64_t day) {
    const CivilDate d = civil_date(day);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld.%02lld.%lld", static_cast<long long>(d.day), static_cast<long long>(d.month),
                  static_cast<long long>(d.year));
    return buf;
}

// Repeats the examples in turn; there must be at least one, as their number is the divisor.
std::vector<std::string> copied(const std::vector<std::string>& examples, std::size_t count, StepVector step) {
    const std::size_t n = examples.size();
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t m = 0; m < count; ++m) {
        const std::string& e = examples[m % n];
        if (!e.empty() && e.front() == '=') {
            // The distance from the example to its copy, always a whole number of source lengths.
            // With three examples, target m = 4 repeats example 1 and lies 3 + 4 - 1 = 6 cells
            // beyond it, so its references shift by six. The sign of the step gives the direction.
            const auto distance = static_cast<std::int64_t>(n + m - m % n);
            out.push_back(refs::shift_formula(e, distance * step.first, distance * step.second));
        } else {
            out.push_back(e);
        }
    }
    return out;
}

}  // namespace

// The order of the lists is relied on by index in builtin_place, sort_list_index and
// builtin_list_name, and the items must stay in lower case because they are compared with
// lower-cased keys.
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

// Entries stand in the order of builtin_lists; an index past the last gives an empty name.
std::string_view builtin_list_name(std::size_t index) {
    static constexpr std::string_view NAMES[] = {"Пн, Вт, Ср…", "Понедельник, Вторник…", "янв, фев, мар…",
                                                 "Январь, Февраль…"};
    return index < std::size(NAMES) ? NAMES[index] : std::string_view();
}

std::optional<std::size_t> sort_list_index(std::size_t index, std::string_view text) {
    if (index >= builtin_lists().size()) return std::nullopt;
    // White space goes first, then the points: " Пн. " becomes "Пн." and then "Пн", which is found
    // at 0.
    std::string_view s = props::trim_white_space(text);
    while (!s.empty() && s.back() == '.') s.remove_suffix(1);
    const std::string key = casing::to_lower_utf8(s);
    const auto& items = builtin_lists()[index];
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == key) return i;
    return std::nullopt;
}

// Each kind below needs every example to fit it; one that does not sends the whole run on to the
// next test.
std::vector<std::string> extend_with(const std::vector<std::string>& examples, std::size_t count, StepVector step,
                                     const Lists& custom) {
    const std::size_t n = examples.size();
    if (count == 0 || n == 0) return {};
    const bool formula = std::any_of(examples.begin(), examples.end(),
                                     [](const std::string& e) { return !e.empty() && e.front() == '='; });
    const bool any_empty =
        std::any_of(examples.begin(), examples.end(), [](const std::string& e) { return e.empty(); });
    // A single formula or empty cell makes the whole run repeat, so "1", "", "3" keeps its gap
    // instead of being read as numbers.
    if (formula || any_empty) return copied(examples, count, step);

    if (n >= 2) {
        // A run of percentages goes on as percentages, as typed.
        const bool percents = std::all_of(examples.begin(), examples.end(), [](const std::string& e) {
            // The length test keeps a lone "%" from counting as a percentage.
            return e.size() > 1 && e.back() == '%' && parse_number(std::string_view(e).substr(0, e.size() - 1));
        });
        std::vector<double> y;
        for (const auto& e : examples)
            if (const auto v = parse_number(percents ? std::string_view(e).substr(0, e.size() - 1) : e))
                y.push_back(*v);
        if (y.size() == n) {
            // Least squares with the cells at x = 0 to n - 1. For 1, 2, 4 the slope is 3 / 2 = 1.5
            // and the intercept 7/3 - 1.5 = 0.8333, so the next value, at x = 3, is 5.3333. All
            // the examples shape the line, not just the last two.
            const double xbar = static_cast<double>(n - 1) / 2;
            double ybar = 0;
            for (double v : y) ybar += v;
            ybar /= static_cast<double>(n);
            double num = 0, den = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double dx = static_cast<double>(i) - xbar;
                num += dx * (y[i] - ybar);
                den += dx * dx;
            }
            const double slope = den == 0 ? 0 : num / den;
            const double intercept = ybar - xbar * slope;
            std::vector<std::string> out;
            for (std::size_t k = 0; k < count; ++k)
                out.push_back(number_input(to_twelve_places(intercept + slope * static_cast<double>(n + k))) +
                              (percents ? "%" : ""));
            return out;
        }
    }

    std::vector<std::int64_t> days;
    for (const auto& e : examples)
        if (const auto d = parse_date(e)) days.push_back(*d);
    if (days.size() == n) {
        // Only the last two dates set the step, and one date goes on day by day. The 1st, 2nd and
        // 5th of a month are followed by the 8th.
        const std::int64_t step_days = n == 1 ? 1 : days[n - 1] - days[n - 2];
        std::vector<std::string> out;
        for (std::size_t k = 0; k < count; ++k)
            out.push_back(date_text(days.back() + static_cast<std::int64_t>(k + 1) * step_days));
        return out;
    }

    // Built-in names come before the user's lists, so a user's list holding the same words does
    // not change how they continue. The last example decides the letter case.
    if (const auto places = same_list(examples, builtin_place)) {
        const auto& items = builtin_lists()[places->front().list];
        const std::string& last = examples.back();
        return walk_list(*places, items.size(), count, [&](std::size_t i) { return cased_like(last, items[i]); });
    }
    // The user's items are written as they stand in the list, without taking on the case of the
    // example.
    if (const auto places = same_list(examples, [&](std::string_view e) { return custom_place(e, custom); })) {
        const auto& items = custom[places->front().list];
        return walk_list(*places, items.size(), count, [&](std::size_t i) { return items[i]; });
    }

    std::vector<Numbered> numbers;
    for (const auto& e : examples)
        if (const auto c = numbered(e)) numbers.push_back(*c);
    // Prefixes must be equal to the letter, case included; otherwise the run is repeated.
    const bool one_prefix = numbers.size() == n && std::all_of(numbers.begin(), numbers.end(), [&](const Numbered& c) {
                                return c.prefix == numbers.front().prefix;
                            });
    if (one_prefix) {
        // "Кв1", "Кв3" goes on with "Кв5": the last two numbers set the step, and a lone text
        // counts by one.
        const std::int64_t by = n == 1 ? 1 : numbers[n - 1].number - numbers[n - 2].number;
        std::vector<std::string> out;
        for (std::size_t k = 0; k < count; ++k)
            out.push_back(std::string(numbers.back().prefix) +
                          std::to_string(numbers.back().number + static_cast<std::int64_t>(k + 1) * by));
        return out;
    }
    return copied(examples, count, step);
}

std::vector<std::string> extend_series_with(const std::vector<std::string>& examples, std::size_t count,
                                            StepVector step, const Lists& custom) {
    // Just one number is handled here, 5 going on as 6, 7 and so on; two or more already carry
    // their own step.
    if (examples.size() == 1)
        if (const auto v = parse_number(examples.front())) {
            std::vector<std::string> out;
            for (std::size_t k = 1; k <= count; ++k) out.push_back(number_input(*v + static_cast<double>(k)));
            return out;
        }
    return extend_with(examples, count, step, custom);
}

}  // namespace tavrinel_vizaza::app::fill

namespace tavrinel_vizaza::app::series {

namespace {

// Serial 60 is the 29 February 1900 that never was; serial 61 is 1 March.
constexpr std::int64_t FAKE_LEAP_DAY = 60;
constexpr std::int64_t LAST_SERIAL = 2'958'465;  // 31 December 9999

// Days from 1 January 1970 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The adjustment makes the division round down for
    // negative years too.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Makes 1 January 1970 day 0: there era is 4 and doe 135080, and 4 * 146097 + 135080 = 719468.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil, with the same March-based year until the last lines.
Date civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 of the shifted year is March and 10 is January; for January and February the return
    // below adds the year back.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Date{static_cast<std::int32_t>(y + (m <= 2)), m, d};
}

// Chosen so that serials from 61 on need no correction: 61 days after it is 1 March 1900.
const std::int64_t DAY_ZERO = days_from_civil(1899, 12, 30);

std::uint32_t month_days(std::int32_t year, std::uint32_t month) {
    static constexpr std::uint32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 1900 counts as a leap year in this date system.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 || year == 1900;
    // The month must be 1 to 12, since it indexes the table.
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<Date> date_of(std::int64_t serial) {
    if (serial < 1 || serial > LAST_SERIAL) return std::nullopt;
    if (serial == FAKE_LEAP_DAY) return Date{1900, 2, 29};
    // Days before the extra one stand one further from DAY_ZERO than their serial says: serial 1
    // is two days after 30 December 1899, which is 1 January 1900.
    return civil_from_days(DAY_ZERO + serial + (serial < FAKE_LEAP_DAY ? 1 : 0));
}

std::int64_t serial_of(Date d) {
    if (d.year == 1900 && d.month == 2 && d.day == 29) return FAKE_LEAP_DAY;
    const std::int64_t s = days_from_civil(d.year, d.month, d.day) - DAY_ZERO;
    // Undoes the shift made in date_of: 28 February 1900 is 60 days from DAY_ZERO and gets serial
    // 59, while 1 March is 61 and keeps it.
    return s <= FAKE_LEAP_DAY ? s - 1 : s;
}

std::int64_t add_months(std::int64_t serial, std::int64_t months) {
    const auto d = date_of(serial);
    if (!d) return serial;
    // Months are counted from year 0 so that a step can cross years in either direction. 31
    // January 2023 plus one month gives 24277, which is year 2023 and month 2, and the day is cut
    // to 28.
    const std::int64_t index = static_cast<std::int64_t>(d->year) * 12 + (d->month - 1) + months;
    const std::int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    // A result outside the years 1900 to 9999 leaves the serial unchanged, as an unreadable serial
    // does above.
    if (year < 1900 || year > 9999) return serial;
    const std::uint32_t month = static_cast<std::uint32_t>(index - year * 12) + 1;
    const std::uint32_t day = std::min(d->day, month_days(static_cast<std::int32_t>(year), month));
    return serial_of(Date{static_cast<std::int32_t>(year), month, day});
}

}  // namespace tavrinel_vizaza::app::series
