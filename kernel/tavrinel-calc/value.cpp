/*
 * Maps error kinds to texts and back through one table, counts UTF-16 units, and compares values
 * by content. Value and array equality call each other, so nested arrays are compared element by
 * element.
 */
#include "tavrinel-calc/value.h"
#include "tavrinel-base/ascii.h"

#include <array>
#include <cstdlib>

namespace tavrinel_calc::value {

namespace {

// Indexed by code, so entries must keep the order of ErrorKind; slot 0 only holds the unused
// code's place.
constexpr std::array<std::string_view, ERROR_KINDS + 1> ERROR_TEXTS = {
    "",        "#NULL!",    "#DIV/0!",   "#VALUE!",   "#REF!",   "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA",
    "#SPILL!", "#CONNECT!", "#BLOCKED!", "#UNKNOWN!", "#FIELD!", "#CALC!",
};

}  // namespace

std::string_view error_text(ErrorKind e) {
    return ERROR_TEXTS[static_cast<std::uint8_t>(e)];
}

std::optional<ErrorKind> parse_error(std::string_view s) {
    // Starting at 1 keeps an empty input from matching the empty slot 0.
    for (std::uint8_t code = 1; code <= ERROR_KINDS; ++code) {
        std::string_view t = ERROR_TEXTS[code];
        if (tavrinel_base::ascii::equal_fold(t, s)) return static_cast<ErrorKind>(code);
    }
    return std::nullopt;
}

std::size_t utf16_units(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        // A four-byte character's lead byte passes both tests and counts 2; its continuation bytes
        // add nothing.
        if ((c & 0xC0) != 0x80) ++n;  // one unit per character start
        if ((c & 0xF8) == 0xF0) ++n;  // four-byte characters take a surrogate pair
    }
    return n;
}

std::optional<ErrorKind> error_from_code(std::uint32_t code) {
    // Checked before narrowing to eight bits, where 257 would turn into code 1.
    if (code < 1 || code > ERROR_KINDS) return std::nullopt;
    return static_cast<ErrorKind>(code);
}

Value Value::array(value::Array&& a) {
    return Value(std::make_shared<const value::Array>(std::move(a)));
}

bool operator==(const Value& a, const Value& b) {
    // The accessors below are valid only for their own kind, so differing kinds must leave here.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Value::Kind::Empty:
            return true;
        case Value::Kind::Number:
            return a.number() == b.number();
        case Value::Kind::Bool:
            return a.boolean() == b.boolean();
        case Value::Kind::Error:
            return a.error() == b.error();
        case Value::Kind::Text:
            return a.text() == b.text();
        case Value::Kind::Array:
            return a.array() == b.array();  // no shortcut: NaN elements stay unequal
    }
    return false;
}

std::span<const Value> Array::row(std::size_t r) const {
    if (r >= rows) std::abort();  // callers pass a row below `rows`
    // With 2 rows of 3, row 1 is elements 3 to 5.
    return std::span<const Value>(values).subspan(r * cols, cols);
}

bool operator==(const Array& a, const Array& b) {
    return a.rows == b.rows && a.cols == b.cols && a.values == b.values;
}

}  // namespace tavrinel_calc::value
