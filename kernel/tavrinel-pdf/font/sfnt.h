#pragma once
// SFNT font files assembled from tagged tables: the directory, the table
// checksums and the whole-file checkSumAdjustment.
#include <array>
#include <cstdint>
#include <vector>

namespace tavrinel_pdf::font {

struct Table {
    std::array<char, 4> tag{};
    std::vector<std::uint8_t> bytes;
};
using TableList = std::vector<Table>;

inline constexpr std::uint32_t sfnt_truetype = 0x00010000;
inline constexpr std::uint32_t sfnt_cff = 0x4F54544F;  // "OTTO"

// Tables sorted by tag (equal tags keep their order), each padded to four bytes.
std::vector<std::uint8_t> build_sfnt(std::uint32_t version, TableList tables);

}  // namespace tavrinel_pdf::font
