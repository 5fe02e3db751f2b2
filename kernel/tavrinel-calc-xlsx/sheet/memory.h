// Heap bytes the side model holds, for the undo history's memory budget.
// Buffers count their capacity, maps and sets three words of bookkeeping per
// entry; shared parts count once per accumulator.
#pragma once

#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc/book/memory.h"

namespace tavrinel_calc_xlsx::memory {

using Counter = tavrinel_calc::memory::Counter;

// Bookkeeping a map or set entry costs beyond its key and value.
inline constexpr std::uint64_t ENTRY_OVERHEAD = 24;

void heap(const sheet_layout::SheetLayout& s, Counter& c);
void heap(const sheet_layout::AutoFilter& f, Counter& c);
void heap(const raw::RawSheet& r, Counter& c);
void heap(const drawing::Drawing& d, Counter& c);
// The shared block and the part, the first time this accumulator meets it.
void heap(const drawing::SharedDrawing& d, Counter& c);

}  // namespace tavrinel_calc_xlsx::memory
