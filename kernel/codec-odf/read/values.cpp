/*
 * Turns the text of ODF attributes into numbers, flags, lengths, colours and borders. The plain
 * parsers come first and the style parsers build on them: border splits its text and hands the
 * pieces to length and color, and length passes what stands before the unit to decimal. An absent
 * attribute yields a default, while a malformed one is mostly an error; number_format falls back
 * to decimal instead. Nothing is kept between calls.
 */
#include "codec-odf/read/values.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "tavrinel-base/try.h"
#include "tavrinel-core/trim.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace codec_odf::read {

namespace {

// An empty value comes back as an empty view, distinct from a missing attribute, and callers rely
// on the difference. Of two attributes with the same name the first wins.
std::optional<std::string_view> first_attr(Attributes attrs, std::string_view name) {
    for (const auto& [n, v] : attrs) {
        if (n == name) return v;
    }
    return std::nullopt;
}

// Whether an out-of-range decimal overflows (rather than underflows): the
// decimal order of its first nonzero digit plus its exponent is not negative.
bool overflows(std::string_view text) {
    // For "0.002e400" the mantissa is "0.002" and the exponent 400; the first nonzero digit has
    // order -3, and -3 + 400 is not negative, so the number overflows. Without an "e" the whole
    // text is the mantissa and the exponent stays 0.
    std::size_t e = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        bool negative = digits.starts_with('-');
        if (negative || digits.starts_with('+')) digits.remove_prefix(1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        // An exponent too big for long long decides by its sign alone.
        if (ec == std::errc::result_out_of_range) return !negative;
        if (negative) exponent = -exponent;
    }
    if (mantissa.starts_with('-') || mantissa.starts_with('+')) mantissa.remove_prefix(1);
    std::size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    std::size_t lead = whole.find_first_not_of('0');
    long long order;
    if (lead != std::string_view::npos) {
        // Leading zeros don't count: "00120" has lead 2, so its order is 5 - 2 - 1 = 2.
        order = static_cast<long long>(whole.size() - lead) - 1;
    } else {
        std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
        std::size_t nonzero = fraction.find_first_not_of('0');
        if (nonzero == std::string_view::npos) return false;
        order = -static_cast<long long>(nonzero) - 1;
    }
    return order + exponent >= 0;
}

}  // namespace

std::expected<std::uint64_t, OdtError> count(Attributes attrs, std::string_view name, std::uint64_t max) {
    return count_value(first_attr(attrs, name), name, max);
}

std::expected<std::uint64_t, OdtError> count_value(std::optional<std::string_view> value, std::string_view name,
                                                   std::uint64_t max) {
    // Only a missing attribute means 1; an empty one fails below for want of digits.
    if (!value) return 1;
    std::string_view digits = *value;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // from_chars takes no sign of its own, so a second "+" or a "-" fails here.
    bool whole = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
    // With a max of 1000, "+7" gives 7, while "0", "1001", "7 " and a number beyond 64 bits give
    // the error.
    if (!whole || n < 1 || n > max)
        return std::unexpected(OdtError::value("неверное или слишком большое " + std::string(name)));
    return n;
}

using tavrinel_text_model::numbering::NumFormat;

// Absence is tested before emptiness because they differ: Decimal for the first, None for the
// second. Case matters for the letters, and "1" reaches Decimal through the last return.
NumFormat number_format(std::optional<std::string_view> v) {
    if (!v) return NumFormat::Decimal;
    if (v->empty()) return NumFormat::None;
    if (*v == "01") return NumFormat::DecimalZero;
    if (*v == "a") return NumFormat::LowerLetter;
    if (*v == "A") return NumFormat::UpperLetter;
    if (*v == "i") return NumFormat::LowerRoman;
    if (*v == "I") return NumFormat::UpperRoman;
    return NumFormat::Decimal;
}

// The match is exact: "TRUE" or an empty value is an error, not false.
std::expected<bool, OdtError> boolean(Attributes attrs, std::string_view name) {
    auto value = first_attr(attrs, name);
    if (!value) return false;
    if (*value == "1" || *value == "true") return true;
    if (*value == "0" || *value == "false") return false;
    return std::unexpected(OdtError::value("неверное логическое " + std::string(name)));
}

// A decimal number with an optional sign, fraction and exponent, nothing
// else; "inf" and "nan" read as numbers and are refused by the range check.
std::optional<double> decimal(std::string_view text) {
    // from_chars refuses a leading "+" but would accept the rest of "+-1".
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
    }
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // Must precede the range test: "1e999x" is out of range too, but its tail makes it no number
    // at all.
    if (text.empty() || end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return overflows(text) ? HUGE_VAL : 0.0;
    if (ec != std::errc()) return std::nullopt;
    return v;
}

// from_chars takes no minus for an unsigned type, so "-1" gives nothing, as do a lone "+" and
// 4294967296, one above the largest value.
std::optional<std::uint32_t> unsigned32(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// Each end is stripped on its own, without pairing the marks, and marks inside stay. Text made
// only of marks becomes empty.
std::string_view unquoted(std::string_view text) {
    auto quote = [](char c) { return c == '\'' || c == '"'; };
    while (!text.empty() && quote(text.front())) text.remove_prefix(1);
    while (!text.empty() && quote(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace codec_odf::read

namespace codec_odf::read::styles {

namespace {

struct Unit {
    std::string_view name;
    double points;
};

// Points in one of each unit. Every name must have two characters, since length cuts exactly two
// off the text.
constexpr Unit UNITS[] = {
    {"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}, {"in", 72.0}, {"pt", 1.0}, {"pc", 12.0}, {"px", 0.75},
};

// The pieces are views into `text` and must not outlive it. `start` is npos between pieces, so a
// run of white space gives no empty piece.
std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        // next_utf8 moves `pos` past the character, so its first byte is noted beforehand; a piece
        // ends there, however many bytes the white space takes.
        std::size_t at = pos;
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (tavrinel_unicode::props::is_white_space(c)) {
            if (start != std::string_view::npos) pieces.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

std::expected<Length, OdtError> length(std::string_view text) {
    std::string_view t = tavrinel_core::trim::trim_white_space(text);
    // The one length allowed without a unit; "0.0" is refused below.
    if (t == "0") return Length{0};
    const Unit* unit = nullptr;
    if (t.size() >= 2) {
        for (const Unit& u : UNITS) {
            if (t.ends_with(u.name)) unit = &u;
        }
    }
    if (!unit) return std::unexpected(OdtError::value("неподдерживаемая единица длины: " + std::string(t)));
    auto number = decimal(t.substr(0, t.size() - 2));
    if (!number) return std::unexpected(OdtError::value("неверная длина ODT"));
    double points = *number * unit->points;
    // Has to come before the cast, as converting a double that doesn't fit int64 is undefined.
    // Negative lengths pass within the same bound.
    if (!std::isfinite(points) || std::fabs(points) > MAX_LENGTH_POINTS) {
        return std::unexpected(OdtError::value("длина ODT вне допустимого диапазона"));
    }
    // std::round takes halves away from zero.
    return Length{static_cast<std::int64_t>(std::round(points * static_cast<double>(Length::emu_per_point)))};
}

std::expected<std::optional<std::uint32_t>, OdtError> color(std::string_view text) {
    // A successful result that holds no colour, not an error.
    if (text == "auto" || text == "transparent") return std::nullopt;
    auto bad = [] { return std::unexpected(OdtError::value("неверный цвет ODT")); };
    if (text.size() != 7 || text[0] != '#') return bad();
    std::uint32_t rgb = 0;
    for (char c : text.substr(1)) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return bad();
        }
        // Each digit pushes the earlier ones up four bits, so "#1a2b3c" ends as 0x1a2b3c.
        rgb = rgb << 4 | digit;
    }
    return rgb;
}

std::expected<std::optional<tavrinel_text_model::styles::Border>, OdtError> border(std::string_view text) {
    if (text == "none") return std::nullopt;
    auto pieces = split_white_space(text);
    // "0.5pt solid #ff0000" gives three pieces; the middle one is counted but not read.
    if (pieces.size() != 3) return std::unexpected(OdtError::value("неверная граница ODT"));
    tavrinel_text_model::styles::Border b;
    TAVRINEL_TRY_SET(b.width, length(pieces[0]));
    TAVRINEL_LET(rgb, color(pieces[2]));
    // "auto" and "transparent" both become 0, which is black.
    b.color = rgb.value_or(0);
    return b;
}

}  // namespace codec_odf::read::styles
