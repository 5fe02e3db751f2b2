#include "tavrinel-calc-xlsx/attr_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tavrinel-calc-xlsx/xml_text.h"

namespace tavrinel_calc_xlsx::numbers {

namespace {

// The power of ten of the first significant digit of a number text that
// parsed, so an out-of-range result says whether it over- or underflowed.
long long decimal_exponent(std::string_view body) {
    auto e = body.find_first_of("eE");
    std::string_view mantissa = body.substr(0, e);
    long long exp = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = body.substr(e + 1);
        bool minus = digits.starts_with('-');
        if (minus || digits.starts_with('+')) digits.remove_prefix(1);
        for (char c : digits) exp = std::min<long long>(exp * 10 + (c - '0'), 1'000'000'000);
        if (minus) exp = -exp;
    }
    auto point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    auto first = whole.find_first_not_of('0');
    if (first != std::string_view::npos) return exp + (long long)(whole.size() - first) - 1;
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    auto nz = fraction.find_first_not_of('0');
    return exp - (long long)(nz == std::string_view::npos ? 0 : nz) - 1;
}

// Digits with at most one point and at most 15 digits in all, the usual
// stored number: the digits as an integer are exact in a double, and so is
// a power of ten up to 1e22, so one division gives the correctly rounded
// value, the one from_chars gives. Nothing for any other text.
std::optional<double> plain_decimal(std::string_view body) {
    static constexpr double POW10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (body.empty() || body.size() > 16) return std::nullopt;
    std::uint64_t m = 0;
    std::size_t digits = 0, point = std::string_view::npos;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c >= '0' && c <= '9') {
            m = m * 10 + unsigned(c - '0');
            ++digits;
        } else if (c == '.' && point == std::string_view::npos) {
            point = i;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || digits > 15) return std::nullopt;
    std::size_t fraction = point == std::string_view::npos ? 0 : body.size() - point - 1;
    return double(m) / POW10[fraction];
}

}  // namespace

std::optional<double> decimal_float(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // from_chars takes no "+" and would read a second sign after ours.
    if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
    if (auto plain = plain_decimal(body)) return negative ? -*plain : *plain;
    double v = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (end != body.data() + body.size()) return std::nullopt;
    // Out of range still says which way: an overflow is an infinity, an
    // underflow a zero, as strtod gives them.
    if (ec == std::errc::result_out_of_range) {
        v = decimal_exponent(body) < 0 ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

std::optional<double> measure(std::string_view text) {
    auto v = decimal_float(xml_text::trim(text));
    if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
    return *v == 0 ? 0.0 : *v;
}

std::uint32_t index_of(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(v);
}

}  // namespace tavrinel_calc_xlsx::numbers
