// Constants of the built-in styles.
#pragma once

#include <cstdint>

namespace tavrinel_text_model::builtin {

// EMU in one point. Lengths are whole EMU, so 11 * POINT is 139700 and half a point is still exact
// at 6350.
inline constexpr std::int64_t POINT = 12700;

// Row n - 1 describes heading n. Size and spacing are already in EMU, so readers must not multiply
// by POINT again.
struct HeadingRow {
    std::int64_t size;
    std::uint32_t color;
    bool italic;
    std::int64_t space_before;
};

// Headings 1 to 9.
inline constexpr HeadingRow HEADINGS[9] = {
    {16 * POINT, 0x2F5496, false, 12 * POINT}, {13 * POINT, 0x2F5496, false, 2 * POINT},
    {12 * POINT, 0x1F3763, false, 2 * POINT},  {11 * POINT, 0x2F5496, true, 2 * POINT},
    {11 * POINT, 0x2F5496, false, 2 * POINT},  {11 * POINT, 0x2F5496, false, 2 * POINT},
    {11 * POINT, 0x1F3763, true, 2 * POINT},   {11 * POINT, 0x272727, false, 2 * POINT},
    {11 * POINT, 0x272727, true, 2 * POINT},
};

}  // namespace tavrinel_text_model::builtin
