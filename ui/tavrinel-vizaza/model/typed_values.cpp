/*
 * Recognises typed numbers, dates and clock times, converts between calendar dates and day
 * numbers, and chooses a display format for a typed value. Number parsing first rewrites the text
 * into a plain ASCII form, checks it against a strict grammar and only then converts it, so the
 * library's own looser spellings never get in. Format choice reuses that parser for percentages
 * and money, then falls back on shape tests that count digits without consulting the calendar.
 * Date parsing does consult it, and ends in the day-number arithmetic that `civil_date` reverses.
 */
#include "tavrinel-vizaza/model/typed_values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::fill {

namespace {

namespace utf = tavrinel_unicode::utf;
namespace props = tavrinel_unicode::props;

// Twelve decimals: what the formula bar shows of a computed number, and the
// precision the workbook's own reader gives back unchanged.
constexpr int INPUT_DECIMALS = 12;
// Whole numbers from here on are no longer exact in a double's 53 bits.
constexpr double PLAIN_WHOLE_LIMIT = 1e15;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Empty text is refused, and the callers rely on that to reject missing groups such as the middle
// of "1..2024".
bool all_digits(std::string_view s) {
    for (char c : s)
        if (!is_digit(c)) return false;
    return !s.empty();
}

// Always returns one more part than there are separators, empty ones included. The parts are views
// into `s`, so its characters must outlive them.
std::vector<std::string_view> split(std::string_view s, char at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == at) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// The standard decimal grammar over ASCII; `body` has no spaces and a point
// for the decimal separator.
bool decimal_grammar(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t whole = 0, fraction = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++whole;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++fraction;
    }
    // Digits may be missing on one side of the point but not on both: "5." and ".5" pass, "." does
    // not.
    if (whole + fraction == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // Leftover characters refuse the text: "1.2.3" stops at its second point and "1-2" at the
    // minus.
    return i == s.size();
}

// Whether a text that the grammar accepts but a double cannot hold is too
// large (refused) or too small (zero): the power of ten of its first
// significant digit, with the exponent saturated.
bool too_large(std::string_view s) {
    // Reads `s[0]` and the character after the exponent letter unchecked, so `s` must already have
    // passed `decimal_grammar`.
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    std::int64_t place = 0;
    bool seen = false, point = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            point = true;
            continue;
        }
        if (!seen && s[i] != '0') seen = true;
        // `place` ends as the power of ten when the number is written 0.d... with a nonzero first
        // digit: 2 for "12", -2 for "0.001".
        if (seen && !point) ++place;
        if (!seen && point) --place;
    }
    std::int64_t exponent = 0;
    if (i < s.size()) {
        ++i;
        const bool negative = s[i] == '-';
        if (s[i] == '+' || s[i] == '-') ++i;
        // The cap keeps an exponent of any length from overflowing the integer.
        for (; i < s.size(); ++i) exponent = std::min<std::int64_t>(exponent * 10 + (s[i] - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    // The sign is enough, because only values far outside a double's range get here: "12e400"
    // gives 402, too large, and "0.001e-400" gives -402, too small.
    return place + exponent > 0;
}

std::string_view trimmed(std::string_view s) {
    return props::trim_white_space(s);
}

// A sign counts towards the width the caller has checked, so "+5" passes as a two-character day,
// while "-5" parses and is then refused by the range check. Overflow is not tested here; the
// caller's length limits rule it out.
std::optional<std::int64_t> signed_part(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) negative = s[i++] == '-';
    if (!all_digits(s.substr(i))) return std::nullopt;
    std::int64_t v = 0;
    std::from_chars(s.data() + i, s.data() + s.size(), v);
    return negative ? -v : v;
}

bool leap(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, since it indexes the table directly.
std::int64_t month_length(std::int64_t year, std::int64_t month) {
    static constexpr std::int64_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

// Rounds towards minus infinity where plain division rounds towards zero: -1 over 400 gives -1,
// not 0. The 400-year cycles need this for years and day numbers below zero.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < s.size();) {
        // The position is kept before decoding moves `i`, so a word ends exactly before its white
        // space, even when that takes several bytes.
        const std::size_t at = i;
        const bool space = props::is_white_space(utf::next_utf8(s, i));
        if (space && start != std::string_view::npos) {
            out.push_back(s.substr(start, at - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) out.push_back(s.substr(start));
    return out;
}

bool contains_separator(std::string_view s) {
    return s.find_first_of(",.") != std::string_view::npos;
}

}  // namespace

// "1 234,5" becomes "1234.5" and then the value 1234.5. Nothing is returned for empty text, a
// formula, or a number too large for a double.
std::optional<double> parse_number(std::string_view text) {
    const std::string_view s = trimmed(text);
    std::string body;
    body.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        const char32_t c = utf::next_utf8(s, i);
        // Comparing decoded characters is what lets the two multi-byte spaces be dropped; the
        // others are copied as their original bytes.
        if (c == U' ' || c == 0xA0 || c == 0x202F) continue;
        body.append(s.substr(at, i - at));
    }
    if (body.empty() || body.front() == '=') return std::nullopt;
    // A typed point is accepted as well as a comma. Two of either, as in "1,234,567", fail the
    // grammar below.
    for (char& c : body)
        if (c == ',') c = '.';
    for (char c : body)
        if (!is_digit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return std::nullopt;
    if (!decimal_grammar(body)) return std::nullopt;
    // `std::from_chars` accepts a leading minus but not a leading plus, so the plus is stepped
    // over.
    const char* first = body.data() + (body.front() == '+' ? 1 : 0);
    double v = 0;
    const auto [end, ec] = std::from_chars(first, body.data() + body.size(), v);
    // The same error code covers overflow and underflow and leaves `v` unset, so the text itself
    // has to decide: "1e400" is refused, "-1e-400" becomes negative zero.
    if (ec == std::errc::result_out_of_range) {
        if (too_large(body)) return std::nullopt;
        return body.front() == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string number_input(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    // The limit also keeps the cast to a 64-bit integer in range.
    if (x == std::trunc(x) && std::fabs(x) < PLAIN_WHOLE_LIMIT) {
        if (x == 0) return "0";
        return std::to_string(static_cast<std::int64_t>(x));
    }
    // 309 integer digits at most, the point and the decimals.
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, INPUT_DECIMALS);
    // Twelve decimals always put a point in the text, so stripping zeros stops there and never
    // eats digits of the whole part: 1e15 keeps its zeros and loses only the point. 1.5 ends as
    // "1,5".
    std::string out(buf, ec == std::errc() ? end : buf);
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

std::string exact_input(double x) {
    // Beyond this many characters the plain form is written with an exponent,
    // as a typed number of that size would be.
    constexpr std::size_t PLAIN_DIGITS = 21;
    if (!std::isfinite(x) || x == 0) return "0";
    char buf[400];
    // Without a precision argument `std::to_chars` writes the fewest digits that read back as the
    // same double.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string plain = ec == std::errc() ? std::string(buf, end) : std::string();
    // Sign and point count towards the limit: 1e20 has 21 characters and stays plain, 1e21 becomes
    // "1E+21". A failed plain conversion leaves the text empty and also takes the exponent form.
    if (!plain.empty() && plain.size() <= PLAIN_DIGITS) return plain;
    const auto [e2, ec2] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, ec2 == std::errc() ? e2 : buf);
    for (char& c : sci)
        if (c == 'e') c = 'E';
    return sci;
}

// Returns a day number, not a workbook serial; SERIAL_OFFSET is not subtracted here.
std::optional<std::int64_t> parse_date(std::string_view text) {
    const auto parts = split(trimmed(text), '.');
    if (parts.size() != 3) return std::nullopt;
    if (parts[0].empty() || parts[0].size() > 2 || parts[1].empty() || parts[1].size() > 2 || parts[2].size() != 4)
        return std::nullopt;
    const auto day = signed_part(parts[0]);
    const auto month = signed_part(parts[1]);
    const auto year = signed_part(parts[2]);
    if (!day || !month || !year) return std::nullopt;
    // The month is tested first because `month_length` indexes a table with it.
    if (*month < 1 || *month > 12 || *day < 1 || *day > month_length(*year, *month)) return std::nullopt;
    return day_number(*year, *month, *day);
}

// Counts in years that begin in March, which puts the leap day last, where it shifts no other
// month. 30 December 1899 has m = 9, era 4, yoe 299, doy 304 and doe 109511, giving 4 * 146097 +
// 109511 = 693899, the serial offset.
std::int64_t day_number(std::int64_t year, std::int64_t month, std::int64_t day) {
    if (month <= 2) year -= 1;
    const std::int64_t m = (month + 9) % 12;
    const std::int64_t era = floor_div(year, 400);
    const std::int64_t yoe = year - 400 * era;
    // The fraction gives the days before month `m` counted from March: 0, 31, 61, 92 and so on,
    // following the pattern of 153 days in five months.
    const std::int64_t doy = (153 * m + 2) / 5 + day - 1;
    const std::int64_t doe = 365 * yoe + yoe / 4 - yoe / 100 + doy;
    return 146097 * era + doe;
}

CivilDate civil_date(std::int64_t z) {
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of a
    // cycle: for 146096 the sum is 146096 - 100 + 4 - 1 = 145999, which gives year 399; without it
    // the result would be 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the previous March-based year, so they get one year
    // back.
    return CivilDate{yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// "18:00" gives 0.75. Seconds left out stay at zero, and each group may carry a plus sign.
std::optional<double> excel_time(std::string_view text) {
    const auto parts = split(trimmed(text), ':');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    std::uint32_t v[3] = {0, 0, 0};
    for (std::size_t p = 0; p < parts.size(); ++p) {
        std::string_view s = parts[p];
        if (!s.empty() && s[0] == '+') s.remove_prefix(1);
        if (!all_digits(s)) return std::nullopt;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v[p]);
        // Catches groups of digits too long for 32 bits, which `all_digits` lets through.
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    }
    // 24:00 is refused, so the result is always below 1.
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return std::nullopt;
    return (3600.0 * v[0] + 60.0 * v[1] + v[2]) / 86400.0;
}

// Looks at digit counts alone: "45.13.2024" has the shape, though `parse_date` refuses it.
bool date_shape(std::string_view word) {
    const auto parts = split(word, '.');
    if (parts.size() != 3) return false;
    for (std::string_view p : parts)
        if (p.size() > 4 || !all_digits(p)) return false;
    // A last group of one or three digits is refused, so "1.2.3" is not taken for a date.
    return parts[2].size() == 2 || parts[2].size() == 4;
}

std::optional<int> time_shape(std::string_view word) {
    const auto parts = split(word, ':');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    for (std::string_view p : parts)
        if (p.size() > 4 || !all_digits(p)) return std::nullopt;
    return static_cast<int>(parts.size());
}

bool iso_date_shape(std::string_view word) {
    const auto parts = split(word, '-');
    return parts.size() == 3 && parts[0].size() == 4 && all_digits(parts[0]) && parts[1].size() <= 2 &&
           all_digits(parts[1]) && parts[2].size() <= 2 && all_digits(parts[2]);
}

// The tests run from the most specific ending to the bare shapes, and the first that matches
// decides. A plain number such as "1234,5" reaches the end and gets no format.
std::optional<AutoFormat> auto_format(std::string_view text) {
    const std::string_view s = trimmed(text);
    if (s.empty() || s.front() == '\'' || s.front() == '=') return std::nullopt;
    if (s.back() == '%') {
        const std::string_view number = s.substr(0, s.size() - 1);
        if (!parse_number(number)) return std::nullopt;
        // Decimals appear in the format only if they were typed: "5%" gets "0%" and "5,5%" gets
        // "0.00%". The typed text itself stays the input.
        return AutoFormat{contains_separator(number) ? "0.00%" : "0%", std::nullopt};
    }
    // Lengths here are in UTF-8 bytes: the sign takes three, "руб." seven and "р." three.
    static constexpr std::string_view ROUBLE = "\u20bd";
    static constexpr std::string_view RUB = "руб.";
    static constexpr std::string_view R = "р.";
    std::optional<std::string_view> money;
    if (s.size() >= 3 && s.ends_with(ROUBLE))
        money = s.substr(0, s.size() - ROUBLE.size());
    else if (s.size() >= 7 && s.ends_with(RUB))
        money = s.substr(0, s.size() - RUB.size());
    else if (s.ends_with(R))
        money = s.substr(0, s.size() - R.size());
    if (money) {
        const auto value = parse_number(*money);
        if (!value) return std::nullopt;
        // The currency moves from the text into the format, so the bare number is handed back as
        // input: "1 500,50 ₽" is stored as "1500,5". A currency mark with no number before it was
        // refused above.
        return AutoFormat{contains_separator(*money) ? "#,##0.00 \u20bd" : "#,##0 \u20bd", number_input(*value)};
    }
    const auto w = words(s);
    // Two words mean a date followed by a time and nothing else, so digits grouped with a space,
    // as in "1 500", get no format.
    if (w.size() == 2) {
        if (date_shape(w[0]) && time_shape(w[1])) return AutoFormat{"dd.mm.yyyy h:mm", std::nullopt};
        return std::nullopt;
    }
    if (w.size() != 1) return std::nullopt;
    if (date_shape(w[0])) return AutoFormat{"dd.mm.yyyy", std::nullopt};
    if (const auto parts = time_shape(w[0])) return AutoFormat{*parts == 2 ? "h:mm" : "h:mm:ss", std::nullopt};
    // A yyyy-mm-dd date keeps the form it was typed in.
    if (iso_date_shape(w[0])) return AutoFormat{"yyyy-mm-dd", std::nullopt};
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::fill
