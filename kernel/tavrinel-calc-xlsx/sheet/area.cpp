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
    auto first = tavrinel_calc::ast::parse_cell(text.substr(0, colon));
    if (!first) return std::nullopt;
    auto second = colon == std::string_view::npos ? first : tavrinel_calc::ast::parse_cell(text.substr(colon + 1));
    if (!second) return std::nullopt;
    return Merge{std::min(first->row.index, second->row.index), std::min(first->col.index, second->col.index),
                 std::max(first->row.index, second->row.index), std::max(first->col.index, second->col.index)};
}

}  // namespace tavrinel_calc_xlsx::sheet_layout
