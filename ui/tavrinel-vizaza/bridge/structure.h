#pragma once
// The sheet's structure beyond whole lines: blocks of cells shifted in or
// out, outline levels and the sides the summary lines stand on.
#include <cstdint>
#include <utility>

#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::book {

// Inserts (cells move away) or deletes the block; `down` moves the cells
// of its columns down or up, else those of its rows right or left.
Result<> shift_cells(Book& book, std::uint32_t sheet, const grid::Range& block, bool insert, bool down);

// One level deeper (step +1) or shallower (-1) for first..last; the kernel
// refuses past level 7 and where no line has a level to lose.
Result<> set_outline_level(Book& book, std::uint32_t sheet, bool rows, std::uint32_t first, std::uint32_t last,
                           std::int32_t step);

// (summary rows below their detail, summary columns right of theirs);
// both true when the kernel cannot tell.
std::pair<bool, bool> outline_summary(const Book& book, std::uint32_t sheet);
Result<> set_outline_summary(Book& book, std::uint32_t sheet, bool below, bool right);

}  // namespace tavrinel_vizaza::book
