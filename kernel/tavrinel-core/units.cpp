/*
 * Turns length texts into whole EMU and does the rounding arithmetic on them. Parsing trims the
 * text, splits it at the first letter, reads the number as a double, scales it by unit and rounds
 * it. The integer operations widen to 128 bits and meet in one rounding division, so they share
 * the same treatment of halves, overflow and a zero divisor. Both routes stop at the 64-bit limits
 * instead of wrapping. Values are stored as zigzag varints.
 */
#include "tavrinel-core/units.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-core/trim.h"

namespace tavrinel_core::units {

namespace {

using i128 = __int128;

constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();
// The largest double below 2^63: anything above it does not fit in 64 bits.
constexpr double LARGEST_FITTING_DOUBLE = 9223372036854774784.0;

// The comparisons are done in 128 bits; narrowing first would already have lost the excess.
std::int64_t saturate(i128 v) {
    if (v > I64_MAX) return I64_MAX;
    if (v < I64_MIN) return I64_MIN;
    return static_cast<std::int64_t>(v);
}

// (value + h) ÷ divisor with h half the divisor, signed as the value: rounds to nearest.
std::int64_t rounded_div(i128 value, i128 divisor) {
    // Division by zero yields a zero length here, so callers get no error to handle.
    if (divisor == 0) return 0;
    // Lengths and their factors are far below 2^62, where 64-bit arithmetic
    // gives the same quotient without the slow 128-bit division.
    constexpr i128 FAST = i128(1) << 62;
    if (value > -FAST && value < FAST && divisor > -FAST && divisor < FAST) {
        const auto v = static_cast<std::int64_t>(value), d = static_cast<std::int64_t>(divisor);
        // For 10 / 4, h is 2 and (10 + 2) / 4 = 3. For -10 it is (-10 - 2) / 4 = -3. Below 2^62
        // the sum can't overflow, as h is under 2^61.
        const std::int64_t h = (d < 0 ? -d : d) / 2;
        return (v + (v < 0 ? -h : h)) / d;
    }
    i128 half = (divisor < 0 ? -divisor : divisor) / 2;
    return saturate((value + (value < 0 ? -half : half)) / divisor);
}

// Halves go away from zero, as in rounded_div. The limits are tested before the cast, because
// converting a double that doesn't fit is undefined.
std::int64_t round_saturate(double v) {
    if (std::isnan(v)) return 0;
    double r = std::round(v);
    if (r > LARGEST_FITTING_DOUBLE) return I64_MAX;
    // -2^63 itself can be held exactly, so only values below it are cut.
    if (r < -9223372036854775808.0) return I64_MIN;
    return static_cast<std::int64_t>(r);
}

// Sign, digits and at most one point, at least one digit; nothing else.
std::optional<double> parse_decimal(std::string number) {
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken off by hand because std::from_chars accepts no leading plus.
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    std::string_view body(number.data() + i, number.size() - i);
    int points = 0, digits = 0;
    // Tells overflow from underflow later: from_chars reports both with the same error code and
    // leaves value unset. 400 nines have a nonzero digit before the point and become infinity,
    // while "0." followed by 400 zeros and a 1 becomes 0.
    bool nonzero_integer_digit = false;
    for (char c : body) {
        if (c == '.') {
            ++points;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            if (points == 0 && c != '0') nonzero_integer_digit = true;
        } else {
            return std::nullopt;
        }
    }
    if (points > 1 || digits == 0) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        value = nonzero_integer_digit ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Expects the unit already in lower case. No unit means points, and an unknown one gives no value.
std::optional<double> emu_of(double number, std::string_view unit) {
    if (unit.empty() || unit == "pt") return number * 12700;
    if (unit == "tw" || unit == "twip" || unit == "twips") return (number / 20) * 12700;
    if (unit == "pc" || unit == "pica") return (number * 12) * 12700;
    if (unit == "in" || unit == "inch") return number * 914400;
    if (unit == "mm") return number * 36000;
    if (unit == "cm") return number * 360000;
    if (unit == "px") return (number * 914400) / 96;
    if (unit == "emu") return number;
    return std::nullopt;
}

}  // namespace

std::expected<Length, error::Error> Length::parse(std::string_view text) {
    std::string_view t = trim::trim_white_space(text);
    if (t.empty()) return std::unexpected(error::Error::parse("length", "пустая строка / empty string"));
    // Without any letter the split lands at the end, leaving the unit empty.
    std::size_t split = 0;
    while (split < t.size() && !tavrinel_base::ascii::is_alpha(t[split])) ++split;
    // A copy, because commas are changed to points in it while error messages still quote the text
    // as it was given.
    std::string number(trim::trim_white_space(t.substr(0, split)));
    for (char& c : number) {
        if (c == ',') c = '.';
    }
    std::optional<double> value = parse_decimal(number);
    if (!value)
        return std::unexpected(error::Error::parse(
            "length", "неверное число в `" + std::string(t) + "` / bad number in `" + std::string(t) + "`"));
    std::string unit = tavrinel_base::ascii::to_lower(trim::trim_white_space(t.substr(split)));
    std::optional<double> emu = emu_of(*value, unit);
    if (!emu)
        return std::unexpected(
            error::Error::parse("length", "неизвестная единица `" + unit + "` / unknown unit `" + unit + "`"));
    // Infinity from an oversized number ends up at the 64-bit limit here.
    return Length{round_saturate(*emu)};
}

Length Length::from_eighth_points(std::int64_t n) {
    // Widened before multiplying, so a large n can't overflow; the result is cut to the limits
    // afterwards.
    return Length{rounded_div(i128(n) * 12700, 8)};
}

Length Length::mul_div(std::int64_t numerator, std::int64_t divisor) const {
    return Length{rounded_div(i128(emu) * numerator, divisor)};
}

std::int64_t Length::to_twips() const {
    return rounded_div(emu, 635);
}
std::int64_t Length::to_half_points() const {
    return rounded_div(emu, 6350);
}

Length operator/(Length length, std::int64_t divisor) {
    return Length{rounded_div(length.emu, divisor)};
}

void Length::put(tavrinel_wire::Bytes& out) const {
    // Shifting an unsigned copy avoids signed overflow. emu >> 63 is all ones for a negative value
    // and 0 otherwise, so -3 is written as 5 and 3 as 6.
    auto v = static_cast<std::uint64_t>(emu);
    tavrinel_wire::put_uint(out, (v << 1) ^ static_cast<std::uint64_t>(emu >> 63));
}

tavrinel_wire::Result<Length> Length::take(tavrinel_wire::Reader& r) {
    TAVRINEL_LET(u, r.uint());
    // Undoes put: the lowest bit becomes a mask of all ones or zeros. 5 gives 2 with all bits
    // flipped, which is -3.
    return Length{static_cast<std::int64_t>((u >> 1) ^ (0 - (u & 1)))};
}

}  // namespace tavrinel_core::units
