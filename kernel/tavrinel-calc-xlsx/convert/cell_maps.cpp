#include "tavrinel-calc-xlsx/convert/cell_maps.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx::cell_maps {

namespace {

bool in_grid(std::uint32_t row, std::uint32_t col) {
    return row < tavrinel_calc::book::ROWS && col < tavrinel_calc::book::COLS;
}

template <class F>
void each_cell(std::span<const CellData> cells, std::span<const StyledBlank> blanks, F&& f) {
    for (const CellData& c : cells)
        if (in_grid(c.row, c.col)) f(c.row, c.col, c.style);
    for (const StyledBlank& b : blanks)
        if (in_grid(b.row, b.col)) f(b.row, b.col, b.style);
}

}  // namespace

void add_formats(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                 std::span<const std::string> xf_formats, FormatMap& out) {
    each_cell(cells, blanks, [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        if (style >= xf_formats.size()) return;
        const std::string& code = xf_formats[style];
        if (tavrinel_base::ascii::equal_fold(code, "General")) return;
        out.insert_or_assign(CellKey{sheet, row, col}, code);
    });
}

void add_styles(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                std::span<const style::CellStyle> cell_styles, StyleMap& out) {
    each_cell(cells, blanks, [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        if (style >= cell_styles.size() || cell_styles[style].is_default()) return;
        out.insert_or_assign(CellKey{sheet, row, col}, cell_styles[style]);
    });
}

}  // namespace tavrinel_calc_xlsx::cell_maps
