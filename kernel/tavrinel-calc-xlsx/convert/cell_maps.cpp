#include "tavrinel-calc-xlsx/convert/cell_maps.h"

#include <vector>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx::cell_maps {

namespace {

bool in_grid(std::uint32_t row, std::uint32_t col) {
    return row < tavrinel_calc::book::ROWS && col < tavrinel_calc::book::COLS;
}

// Calls f(row, col, style) for the cells whose style index `keep` marks,
// value cells first; the map is sized once, from a first count.
template <class Map, class F>
void each_kept(std::span<const CellData> cells, std::span<const StyledBlank> blanks,
               const std::vector<std::uint8_t>& keep, Map& out, F&& f) {
    auto kept = [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        return style < keep.size() && keep[style] && in_grid(row, col);
    };
    std::size_t count = 0;
    for (const CellData& c : cells) count += kept(c.row, c.col, c.style);
    for (const StyledBlank& b : blanks) count += kept(b.row, b.col, b.style);
    if (count == 0) return;
    out.reserve(out.size() + count);
    for (const CellData& c : cells)
        if (kept(c.row, c.col, c.style)) f(c.row, c.col, c.style);
    for (const StyledBlank& b : blanks)
        if (kept(b.row, b.col, b.style)) f(b.row, b.col, b.style);
}

}  // namespace

void add_formats(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                 std::span<const std::string> xf_formats, FormatMap& out) {
    std::vector<std::uint8_t> keep(xf_formats.size());
    for (std::size_t i = 0; i < xf_formats.size(); ++i)
        keep[i] = !tavrinel_base::ascii::equal_fold(xf_formats[i], "General");
    each_kept(cells, blanks, keep, out, [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        out.insert_or_assign(CellKey{sheet, row, col}, xf_formats[style]);
    });
}

void add_styles(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                std::span<const style::CellStyle> cell_styles, StyleMap& out) {
    std::vector<std::uint8_t> keep(cell_styles.size());
    for (std::size_t i = 0; i < cell_styles.size(); ++i) keep[i] = !cell_styles[i].is_default();
    each_kept(cells, blanks, keep, out, [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        out.insert_or_assign(CellKey{sheet, row, col}, cell_styles[style]);
    });
}

}  // namespace tavrinel_calc_xlsx::cell_maps
