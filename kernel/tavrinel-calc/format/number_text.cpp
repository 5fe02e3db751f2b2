/*
 * Turns text into a double by trying readings in a fixed order: a plain number, a plain number in
 * parentheses, then a date or time. plain_number strips the sign, currency sign and percent signs,
 * takes out the thousands commas and hands a bare literal to decimal_literal, then applies
 * percents and sign to the result. Both give no value when a character is left over, so a partial
 * match does not count. Nothing is kept between calls.
 */
#include "tavrinel-calc/format/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/format/date.h"

namespace tavrinel_calc::number_text {

namespace {

std::string_view skip_space(std::string_view s) {
    return date::trim_space(s);
}

// Strips white space (Unicode) from the front only.
std::string_view skip_leading(std::string_view s) {
    // trim_space returns a view into `s`, so the pointer difference is the length of the leading
    // space in bytes; trailing space stays.
    std::string_view t = date::trim_space(s);
    if (t.empty()) return t;
    return s.substr(static_cast<std::size_t>(t.data() - s.data()));
}

std::string_view skip_trailing(std::string_view s) {
    std::string_view t = date::trim_space(s);
    if (t.empty()) return t;
    return s.substr(0, static_cast<std::size_t>(t.data() - s.data()) + t.size());
}

// Digits with optional point and exponent; the caller has checked the alphabet.
std::optional<double> decimal_literal(std::string_view s) {
    std::size_t i = 0, digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point will do: "5." and ".5" pass, "." does not.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars moves `ptr` past the whole literal even when the value is out of range, so such
    // input still reaches the range check below.
    if (r.ptr != s.data() + s.size()) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is no number.
        bool tiny = false;
        // "1e-400" has a minus after its "e" and reads as 0; "1e400" has none and is refused.
        for (std::size_t k = 0; k < s.size(); ++k)
            if ((s[k] == 'e' || s[k] == 'E') && k + 1 < s.size() && s[k + 1] == '-') tiny = true;
        return tiny ? std::optional<double>(0.0) : std::nullopt;
    }
    if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> plain_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s = skip_leading(s.substr(1));
        if (s.empty()) return std::nullopt;
    }
    // The sign is already off here, so "-$5" is -5, while "$-5" fails: its minus ends up first in
    // `candidate`.
    if (s.front() == '$') s = skip_leading(s.substr(1));
    if (s.empty()) return std::nullopt;
    int percents = 0;
    while (!s.empty() && s.back() == '%') {
        s = skip_trailing(s.substr(0, s.size() - 1));
        ++percents;
        if (s.empty()) return std::nullopt;
    }
    // Commas are taken out only before the point or exponent; in "1.2,345" the comma stays and
    // fails the alphabet check.
    std::size_t int_end = s.find_first_of(".eE");
    if (int_end == std::string_view::npos) int_end = s.size();
    std::string_view int_part = s.substr(0, int_end);
    std::string candidate;
    if (int_part.find(',') != std::string_view::npos) {
        std::size_t start = 0;
        bool first = true;
        // Runs one step past the end to close the last group: "1,234,567" has groups of 1, 3 and
        // 3, while "1,23" and "1,234," are refused.
        for (std::size_t i = 0; i <= int_part.size(); ++i) {
            if (i < int_part.size() && int_part[i] != ',') continue;
            std::size_t len = i - start;
            if (first ? (len < 1 || len > 3) : len != 3) return std::nullopt;
            candidate.append(int_part.substr(start, len));
            start = i + 1;
            first = false;
        }
    } else {
        candidate.append(int_part);
    }
    candidate.append(s.substr(int_end));
    bool any_digit = false;
    for (std::size_t i = 0; i < candidate.size(); ++i) {
        char c = candidate[i];
        if (c >= '0' && c <= '9')
            any_digit = true;
        else if (c == '+' || c == '-') {
            if (i == 0 || (candidate[i - 1] != 'e' && candidate[i - 1] != 'E')) return std::nullopt;
        } else if (c != '.' && c != 'e' && c != 'E') {
            return std::nullopt;
        }
    }
    if (!any_digit) return std::nullopt;
    auto v = decimal_literal(candidate);
    if (!v) return std::nullopt;
    double x = *v;
    // Each sign divides once more, so "50%%" is 0.005.
    for (int i = 0; i < percents; ++i) x /= 100;
    return negative ? -x : x;
}

std::optional<double> parse_number_in(std::string_view text, date::DateSystem system) {
    std::string_view s = skip_space(text);
    if (s.empty()) return std::nullopt;
    if (auto v = plain_number(s)) return v;
    // "(5)" is -5 and "(-5)" is 5. The inside is read as a plain number only: a date in
    // parentheses gives no value.
    if (s.size() > 1 && s.front() == '(' && s.back() == ')') {
        auto inner = plain_number(skip_space(s.substr(1, s.size() - 2)));
        if (!inner) return std::nullopt;
        return -*inner;
    }
    return date::parse_date_time_in(s, system);
}

std::optional<double> parse_number(std::string_view text) {
    return parse_number_in(text, date::DateSystem::Date1900);
}

// Does not trim, so " true" is no logical word.
std::optional<bool> logical_word(std::string_view s) {
    if (tavrinel_base::ascii::equal_fold(s, "true")) return true;
    if (tavrinel_base::ascii::equal_fold(s, "false")) return false;
    return std::nullopt;
}

}  // namespace tavrinel_calc::number_text
