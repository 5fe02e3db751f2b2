/*
 * Parses, blends and scales byte colours, doing the arithmetic in floats and returning through
 * to_byte, which does the rounding and limiting for the results.
 */
#include "tavrinel-ui/color.h"

#include <cmath>

#include "tavrinel-base/ascii.h"

namespace tavrinel_ui::color {

namespace {

std::optional<std::uint8_t> hex_pair(std::string_view text, std::size_t at) {
    const int hi = tavrinel_base::ascii::hex_digit(text[at]), lo = tavrinel_base::ascii::hex_digit(text[at + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<std::uint8_t>(hi * 16 + lo);
}

}  // namespace

std::uint8_t to_byte(float v) {
    if (std::isnan(v)) return 0;
    const float r = std::round(v);
    // The limits are tested before the cast because converting an out-of-range float to an integer
    // is undefined.
    if (r <= 0) return 0;
    if (r >= 255) return 255;
    return static_cast<std::uint8_t>(r);
}

std::optional<Color> Color::hex(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    Color c{0, 0, 0, 255};
    std::uint8_t* channels[] = {&c.r, &c.g, &c.b, &c.a};
    // Seven characters fill three channels and leave alpha at 255; nine fill all four.
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        auto v = hex_pair(text, 1 + 2 * i);
        if (!v) return std::nullopt;
        *channels[i] = *v;
    }
    return c;
}

Color Color::over(Color other) const {
    const float t = static_cast<float>(other.a) / 255.0f;
    const float s = static_cast<float>(a) / 255.0f;
    const float out = s * (1.0f - t) + t;
    // Both colours are fully transparent here, and the division below would be by zero. As an
    // example, black with alpha 128 over opaque white gives out = 1 and channels of 255 * (1 -
    // 128/255) = 127.
    if (out <= 0) return {};
    auto channel = [&](std::uint8_t mine, std::uint8_t theirs) {
        return to_byte((static_cast<float>(mine) * s * (1.0f - t) + static_cast<float>(theirs) * t) / out);
    };
    return {channel(r, other.r), channel(g, other.g), channel(b, other.b), to_byte(out * 255.0f)};
}

Color Color::alpha(float factor) const {
    if (std::isnan(factor)) return {r, g, b, 0};
    const float f = factor < 0 ? 0.0f : (factor > 1 ? 1.0f : factor);
    return {r, g, b, to_byte(f * static_cast<float>(a))};
}

Color Color::darker(float divisor) const {
    auto channel = [&](std::uint8_t c) { return to_byte(static_cast<float>(c) / divisor); };
    return {channel(r), channel(g), channel(b), a};
}

}  // namespace tavrinel_ui::color
