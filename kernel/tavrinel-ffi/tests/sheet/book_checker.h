#pragma once
// What every structural edit must leave true of a handle's four stores:
// per-cell keys name a sheet and a cell of the grid, the side models are no
// more than the sheets, merges, validation areas and tables lie in the grid
// the right way round.

#include <string>

#include "tavrinel-ffi/sheet/handle.h"

namespace book_test {

inline std::string faults_of(const TavrinelBook& b) {
    using namespace tavrinel_ffi::sheet;
    std::string out;
    const std::size_t sheets = b.workbook.sheets.size();
    auto keys = [&](const auto& map, const char* what) {
        for (const auto& [key, _] : map) {
            const auto [s, r, c] = key;
            if (s >= sheets || r >= MAX_ROWS || c >= MAX_COLS)
                out += std::string(what) + " key (" + std::to_string(s) + ", " + std::to_string(r) + ", " +
                       std::to_string(c) + ")\n";
        }
    };
    keys(b.cell_formats, "format");
    keys(b.cell_styles, "style");
    if (b.layouts.size() > sheets)
        out += "side models " + std::to_string(b.layouts.size()) + " for " + std::to_string(sheets) + " sheets\n";
    for (std::size_t i = 0; i < b.layouts.size(); ++i)
        for (const auto& m : b.layouts[i].merges)
            if (m.first_row > m.last_row || m.first_col > m.last_col || m.last_row >= MAX_ROWS ||
                m.last_col >= MAX_COLS)
                out += "merge on sheet " + std::to_string(i) + "\n";
    for (std::size_t i = 0; i < b.layouts.size(); ++i)
        for (const auto& v : b.layouts[i].validations)
            for (const auto& a : v.areas)
                if (a.first_row > a.last_row || a.first_col > a.last_col || a.last_row >= MAX_ROWS ||
                    a.last_col >= MAX_COLS)
                    out += "validation area on sheet " + std::to_string(i) + "\n";
    for (const auto& t : b.workbook.tables)
        if (t.sheet >= sheets || t.area.row1 > t.area.row2 || t.area.col1 > t.area.col2 || t.area.row2 >= MAX_ROWS ||
            t.area.col2 >= MAX_COLS || t.columns.size() != std::size_t(t.area.col2 - t.area.col1) + 1)
            out += "table " + t.name + "\n";
    return out;
}

}  // namespace book_test
