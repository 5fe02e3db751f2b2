#pragma once
// CRC-32 lookup tables for the reflected polynomial 0xEDB88320, computed at
// compile time. Table 0 is the classic byte-at-a-time table; tables 1..15
// advance a byte through 1..15 further zero bytes, which lets the portable
// path consume 16 bytes per step (slicing-by-16) with identical results.

#include <array>
#include <cstdint>

namespace tavrinel_archive::crc32 {

inline constexpr uint32_t POLYNOMIAL = 0xEDB88320u;

constexpr std::array<std::array<uint32_t, 256>, 16> make_slice_tables() {
    std::array<std::array<uint32_t, 256>, 16> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ POLYNOMIAL : c >> 1;
        t[0][i] = c;
    }
    for (size_t s = 1; s < 16; ++s)
        for (uint32_t i = 0; i < 256; ++i) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

inline constexpr auto SLICE_TABLES = make_slice_tables();

}  // namespace tavrinel_archive::crc32
