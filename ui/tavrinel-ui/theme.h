/*
 * Compile-time colour tables: each look is one Theme, an array read by the indices in `slot`. A
 * colour is reached in two steps, first the look in THEMES and then the slot in that Theme, so
 * code that draws names a slot and stays the same under every look. The looks differ in alpha as
 * well as in hue, so a slot that is opaque in one may be see-through in another. Everything here
 * is constant, and nothing needs setting up before use.
 */
#pragma once
// The three looks every window program shares: 25 colours each, addressed by
// slot. The toolkit reads the named slots; the programs' own frame code reads
// the rest (3, 4, 11, 12, 16, 17, 19, 23, 24).
#include <array>
#include <cstdint>

#include "tavrinel-ui/color.h"

namespace tavrinel_ui::widgets {

using color::Color;
using Theme = std::array<Color, 25>;

namespace slot {
inline constexpr std::size_t field = 0;
inline constexpr std::size_t surface = 1;
inline constexpr std::size_t button_hover = 2;
// In the high contrast look this and strong_border are the same white, so the difference between
// them is lost there.
inline constexpr std::size_t border = 5;
inline constexpr std::size_t strong_border = 6;
// The three text slots all turn white in high contrast; a meaning carried only by the fainter ones
// disappears.
inline constexpr std::size_t text = 7;
inline constexpr std::size_t secondary_text = 8;
inline constexpr std::size_t muted_text = 9;
inline constexpr std::size_t selected = 10;
inline constexpr std::size_t hover = 13;
// The same base colour as `hover` at a higher alpha in each look, 0x1f against 0x0f in the light
// one.
inline constexpr std::size_t pressed = 14;
inline constexpr std::size_t backdrop = 15;
inline constexpr std::size_t error = 18;
inline constexpr std::size_t accent = 20;
inline constexpr std::size_t strong_accent = 21;
// Opaque in the light look, alpha 0x29 in the other two, where what lies beneath shows through.
inline constexpr std::size_t selection = 22;
}  // namespace slot

// Written as the colours are, red first: 0xRRGGBBAA.
constexpr Color rgba(std::uint32_t v) {
    // Each cast keeps the low byte of the shifted value: 0x3b5bdb2e gives 0x3b, 0x5b, 0xdb and
    // alpha 0x2e.
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

// The values follow the order of THEMES, so a look's number is its index there.
enum class Look : std::uint8_t { Light = 0, Dark = 1, HighContrast = 2 };

// Rows count by position, not by the number beside them. Leaving one out still compiles: the later
// colours move up a slot and the last becomes a default Color.
inline constexpr std::array<Theme, 3> THEMES = {
    // Light
    Theme{{
        rgba(0xf5f6f8ff),  // 0
        rgba(0xffffffff),  // 1
        rgba(0xeef0f3ff),  // 2
        rgba(0xe9ebefff),  // 3
        rgba(0xffffffff),  // 4
        rgba(0xe1e4e8ff),  // 5
        rgba(0xc9ced6ff),  // 6
        rgba(0x1a1d21ff),  // 7
        rgba(0x5c636eff),  // 8
        rgba(0x8a919cff),  // 9
        rgba(0x3b5bdb2e),  // 10
        rgba(0x3b5bdbff),  // 11
        rgba(0x1a1d211a),  // 12
        rgba(0x1a1d210f),  // 13
        rgba(0x1a1d211f),  // 14
        rgba(0x10182859),  // 15
        rgba(0x2f9e44ff),  // 16
        rgba(0xe8590cff),  // 17
        rgba(0xc92a2aff),  // 18
        rgba(0x1c7ed6ff),  // 19
        rgba(0x3b5bdbff),  // 20
        rgba(0x3b5bdbff),  // 21
        rgba(0xe5edffff),  // 22
        rgba(0xf2a541ff),  // 23
        rgba(0x0b3c5dff),  // 24
    }},
    // Dark
    Theme{{
        rgba(0x16181dff),  // 0
        rgba(0x1f2228ff),  // 1
        rgba(0x262a31ff),  // 2
        rgba(0x111317ff),  // 3
        rgba(0x24272dff),  // 4
        rgba(0x2e3238ff),  // 5
        rgba(0x3c4149ff),  // 6
        rgba(0xe6e8ebff),  // 7
        rgba(0x9aa1abff),  // 8
        rgba(0x6f7680ff),  // 9
        rgba(0x6080ff47),  // 10
        rgba(0x6587ecff),  // 11
        rgba(0xe6e8eb1f),  // 12
        rgba(0xe6e8eb14),  // 13
        rgba(0xe6e8eb24),  // 14
        rgba(0x00000080),  // 15
        rgba(0x74be7bff),  // 16
        rgba(0xf68659ff),  // 17
        rgba(0xee887eff),  // 18
        rgba(0x73aeedff),  // 19
        rgba(0x6587ecff),  // 20
        rgba(0x88a6f8ff),  // 21
        rgba(0x3b5bdb29),  // 22
        rgba(0xf2a541ff),  // 23
        rgba(0x0b3c5dff),  // 24
    }},
    // High contrast
    Theme{{
        rgba(0x000000ff),  // 0
        rgba(0x000000ff),  // 1
        rgba(0x1a1a1aff),  // 2
        rgba(0x000000ff),  // 3
        rgba(0x000000ff),  // 4
        rgba(0xffffffff),  // 5
        rgba(0xffffffff),  // 6
        rgba(0xffffffff),  // 7
        rgba(0xffffffff),  // 8
        rgba(0xffffffff),  // 9
        rgba(0x6080ff47),  // 10
        rgba(0x4868f5ff),  // 11
        rgba(0xe6e8eb1f),  // 12
        rgba(0xe6e8eb14),  // 13
        rgba(0xe6e8eb24),  // 14
        rgba(0x00000080),  // 15
        rgba(0x74be7bff),  // 16
        rgba(0xf68659ff),  // 17
        rgba(0xee887eff),  // 18
        rgba(0x73aeedff),  // 19
        rgba(0x4868f5ff),  // 20
        rgba(0x4767f7ff),  // 21
        rgba(0x3b5bdb29),  // 22
        rgba(0xf2a541ff),  // 23
        rgba(0x0b3c5dff),  // 24
    }},
};

}  // namespace tavrinel_ui::widgets
