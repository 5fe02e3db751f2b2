#pragma once
// The interface's colour value: straight RGBA bytes, read as one
// little-endian word red is the lowest byte. Arithmetic is in 32-bit floats
// with halves rounded away from zero, so every build gives the same bytes.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrinel_ui::color {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    // "#RRGGBB" or "#RRGGBBAA", either case; anything else is none.
    static std::optional<Color> hex(std::string_view text);

    // `other` drawn source-over onto this colour.
    Color over(Color other) const;
    // Alpha times the factor limited to 0..1; NaN gives alpha 0.
    Color alpha(float factor) const;
    // Red, green and blue divided; a divisor below 1 lightens.
    Color darker(float divisor) const;

    std::uint32_t word() const {
        return std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16 | std::uint32_t{a} << 24;
    }
    static constexpr Color from_word(std::uint32_t w) {
        return {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w >> 16),
                static_cast<std::uint8_t>(w >> 24)};
    }
    friend bool operator==(const Color&, const Color&) = default;
};

// round(v) limited to 0..255, NaN as 0.
std::uint8_t to_byte(float v);

}  // namespace tavrinel_ui::color
