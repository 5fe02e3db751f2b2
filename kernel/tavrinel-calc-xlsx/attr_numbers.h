// Numbers in SpreadsheetML attribute values, read the two ways the readers
// need: unsigned decimals as the schema writes them, and measures that any
// writer may give with a fraction.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tavrinel_calc_xlsx::numbers {

// Decimal digits after an optional "+", no white space, at most `max`.
// Inline, so that a constant `max` costs no division: the cell readers call
// it for the style and string index of every cell.
inline std::optional<std::uint64_t> unsigned_decimal(std::string_view text, std::uint64_t max) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // v * 10 + d <= max, checked without a division per digit.
    const std::uint64_t tenth = max / 10, last = max % 10;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        unsigned d = unsigned(c - '0');
        if (v > tenth || (v == tenth && d > last)) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

template <class T>
std::optional<T> unsigned_as(std::string_view text) {
    auto v = unsigned_decimal(text, std::numeric_limits<T>::max());
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}

// The whole text as a decimal floating-point number: optional sign, digits
// with an optional point and fraction, optional exponent; "inf", "infinity"
// and "nan" in any case read too.
std::optional<double> decimal_float(std::string_view text);

// A measure: trimmed, a decimal number, finite and not negative.
std::optional<double> measure(std::string_view text);

// A measure taken as an index: clamped to 0 .. 4,294,967,295, truncated.
std::uint32_t index_of(double v);

}  // namespace tavrinel_calc_xlsx::numbers
