#include "tavrinel-text-model/properties/docx_variants.h"
#include "tavrinel-base/ascii.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tavrinel_text_model::properties::docx_parts {

namespace {

struct VariantType {
    std::string_view variant;
    std::string_view type_word;
};

constexpr std::array<VariantType, 19> VARIANTS = {{
    {"i1", "int"},        {"i2", "int"},       {"i4", "int"},        {"i8", "int"},
    {"int", "int"},       {"ui1", "int"},      {"ui2", "int"},       {"ui4", "int"},
    {"ui8", "int"},       {"uint", "int"},     {"r4", "float"},      {"r8", "float"},
    {"decimal", "float"}, {"bool", "bool"},    {"date", "datetime"}, {"filetime", "datetime"},
    {"bstr", "string"},   {"lpstr", "string"}, {"lpwstr", "string"},
}};

constexpr std::array<VariantType, 6> NEW_VARIANTS = {{
    {"i8", "int"},
    {"r8", "float"},
    {"bool", "bool"},
    {"lpwstr", "string"},
    {"filetime", "date"},
    {"filetime", "datetime"},
}};

struct IntegerRange {
    std::string_view variant;
    bool is_signed;
    std::uint64_t max;  // largest magnitude above zero
};

constexpr std::array<IntegerRange, 10> INTEGERS = {{
    {"i1", true, 0x7F},
    {"i2", true, 0x7FFF},
    {"i4", true, 0x7FFF'FFFF},
    {"int", true, 0x7FFF'FFFF},
    {"i8", true, 0x7FFF'FFFF'FFFF'FFFF},
    {"ui1", false, 0xFF},
    {"ui2", false, 0xFFFF},
    {"ui4", false, 0xFFFF'FFFF},
    {"uint", false, 0xFFFF'FFFF},
    {"ui8", false, UINT64_MAX},
}};

bool digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool integer_fits(const IntegerRange& range, std::string_view text) {
    bool negative = false;
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    } else if (range.is_signed && text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
    }
    if (!digits(text)) return false;
    std::uint64_t limit = negative ? range.max + 1 : range.max;
    std::uint64_t value = 0;
    for (char c : text) {
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// Decimal floating-point text; a value beyond the type's range reads as an
// infinity, so the grammar alone decides whether it fits.
bool float_text(std::string_view text) {
    if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
    for (std::string_view word : {"inf", "infinity", "nan"})
        if (tavrinel_base::ascii::equal_fold(text, word)) return true;
    std::size_t i = 0;
    auto run = [&] {
        std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    std::size_t whole = run();
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = run();
    }
    if (whole + fraction == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (run() == 0) return false;
    }
    return i == text.size();
}

}  // namespace

std::optional<std::string_view> type_word(std::string_view variant) {
    for (const auto& v : VARIANTS)
        if (v.variant == variant) return v.type_word;
    return std::nullopt;
}

std::expected<std::string_view, PropertyError> variant(const std::optional<std::string>& type_word) {
    if (type_word)
        for (const auto& v : NEW_VARIANTS)
            if (v.type_word == *type_word) return v.variant;
    return fail(UNSUPPORTED_TYPE);
}

std::expected<void, PropertyError> validate_variant(std::string_view variant, std::string_view value) {
    bool fits = true;
    if (auto range = std::ranges::find(INTEGERS, variant, &IntegerRange::variant); range != INTEGERS.end())
        fits = integer_fits(*range, value);
    else if (variant == "r4" || variant == "r8" || variant == "decimal")
        fits = float_text(value);
    else if (variant == "bool")
        fits = value == "0" || value == "1" || value == "true" || value == "false";
    if (!fits) return fail(VALUE_DOES_NOT_FIT);
    return {};
}

}  // namespace tavrinel_text_model::properties::docx_parts
