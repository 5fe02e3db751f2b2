// The look of each cell beside the workbook's values: the number-format
// code of every cell not shown as "General" and the style of every cell
// whose style is not the default one, keyed by (sheet, row, column).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>

#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"

namespace tavrinel_calc_xlsx {

struct CellKey {
    std::size_t sheet = 0;  // the sheet's position in the book
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    friend bool operator==(const CellKey&, const CellKey&) = default;
};

struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const noexcept {
        std::uint64_t x = (std::uint64_t(k.row) << 14 | k.col) * 0x9E3779B97F4A7C15ull;
        return std::size_t(x ^ (x >> 29) ^ (std::uint64_t(k.sheet) * 0xC2B2AE3D27D4EB4Full));
    }
};

using FormatMap = std::unordered_map<CellKey, std::string, CellKeyHash>;
using StyleMap = std::unordered_map<CellKey, style::CellStyle, CellKeyHash>;

namespace cell_maps {

// One sheet's entries: value cells first, then the styled blanks, so a
// styled blank wins over a value cell at its place. Cells past the grid
// are left out, as the workbook leaves them out.
void add_formats(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                 std::span<const std::string> xf_formats, FormatMap& out);
void add_styles(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                std::span<const style::CellStyle> cell_styles, StyleMap& out);

}  // namespace cell_maps

}  // namespace tavrinel_calc_xlsx
