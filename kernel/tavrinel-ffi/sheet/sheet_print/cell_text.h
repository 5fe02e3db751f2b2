#pragma once
// The printed text of one cell: what it shows, in which face and alignment,
// and how far it may reach past its box (numbers too wide as "#", other
// texts spilling over empty neighbours, near misses shrunk).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_cond.h"
#include "tavrinel-ffi/sheet/sheet_print/text.h"

namespace tavrinel_ffi::sheet::print {

using tavrinel_calc_xlsx::sheet_layout::Merge;

inline std::uint64_t cell_key(std::uint32_t row, std::uint32_t col) {
    return (std::uint64_t{row} << 32) | col;
}
// Merged ranges by their top-left cell, a later range replacing an earlier one.
using MergeMap = std::unordered_map<std::uint64_t, Merge>;

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// One column run by one row run of a page, with what painting it reads.
struct Run {
    const TavrinelBook& book;
    std::uint32_t sheet = 0;
    const FontStore& fonts;
    const SheetLayout& layout;
    const std::string& font_name;
    double font_size = 11;  // points, unscaled
    const sheet_cond::Looks& looks;
    const MergeMap& merges;
    double scale = 1;
    std::uint32_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;
    std::vector<double> xs, ys;
    // Per cell of the run, row by row: the side model's index of the first
    // merged range covering it, -1 for none.
    std::vector<std::int32_t> owner;

    double x(std::uint32_t col) const { return xs[col - first_col]; }
    double y(std::uint32_t row) const { return ys[row - first_row]; }
    const Merge* covering(std::uint32_t row, std::uint32_t col) const;
    // The cell, or the merged range it heads, cut to the run.
    Box cell_box(std::uint32_t row, std::uint32_t col) const;
};

// Appends the cell's text; a cell with no value, no text or no face adds nothing.
void cell_text(const Run& run, std::vector<PageItem>& items, std::uint32_t row, std::uint32_t col);

}  // namespace tavrinel_ffi::sheet::print
