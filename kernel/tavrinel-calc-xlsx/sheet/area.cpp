/*
 * Converts cell areas between A1 text and the 0-based record, and writes and reads them in wire
 * form. Text rows count from 1, so area_text adds one back.
 */
#include "tavrinel-calc-xlsx/sheet/area.h"

#include <algorithm>

#include "tavrinel-calc/formula/address.h"

namespace tavrinel_calc_xlsx::sheet_layout {

void Merge::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, first_row, first_col, last_row, last_col);
}

tavrinel_wire::Result<Merge> Merge::take(tavrinel_wire::Reader& r) {
    Merge m;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, m.first_row, m.first_col, m.last_row, m.last_col));
    return m;
}

std::optional<Merge> parse_area(std::string_view text) {
    auto colon = text.find(':');
    // Without a colon, npos makes substr take the whole text, and the one cell then serves as both
    // corners.
    auto first = tavrinel_calc::ast::parse_cell(text.substr(0, colon));
    if (!first) return std::nullopt;
    auto second = colon == std::string_view::npos ? first : tavrinel_calc::ast::parse_cell(text.substr(colon + 1));
    if (!second) return std::nullopt;
    // Copies: the coordinates are packed, and min and max take references.
    std::uint32_t r1 = first->row.index, c1 = first->col.index, r2 = second->row.index, c2 = second->col.index;
    // "D9:B2" has corners (8, 3) and (1, 1) and becomes rows 1 to 8, columns 1 to 3.
    return Merge{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

std::string area_text(const Merge& a) {
    std::string out;
    tavrinel_calc::ast::append_col_name(out, a.first_col);
    // Widened first, so the largest 32-bit row cannot wrap to 0.
    out += std::to_string(std::uint64_t(a.first_row) + 1);
    if (a.first_row != a.last_row || a.first_col != a.last_col) {
        out += ':';
        tavrinel_calc::ast::append_col_name(out, a.last_col);
        out += std::to_string(std::uint64_t(a.last_row) + 1);
    }
    return out;
}

}  // namespace tavrinel_calc_xlsx::sheet_layout
