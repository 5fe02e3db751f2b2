// Random clipboard texts pasted over a small sheet: the parse never crashes,
// never yields more than 200,000 edits, and every edit stays on the sheet
// inside the rectangle it reports.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-vizaza/app/app.h"

using namespace tavrinel_vizaza;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // The target's corner near either edge of the sheet, and its size.
    const std::uint32_t row = data[0] & 1 ? app::LAST_ROW - data[1] % 8 : data[1] % 8;
    const std::uint32_t col = data[0] & 2 ? app::LAST_COL - data[2] % 8 : data[2] % 8;
    const std::uint32_t rows = data[3] % 6, cols = (data[3] >> 4) % 6;
    const grid::Range target{row, col, std::min(row + rows, app::LAST_ROW), std::min(col + cols, app::LAST_COL)};
    std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
    auto pasted = app::prepare_paste(text, nullptr, 0, target, nullptr);
    if (!pasted) return 0;
    if (pasted->edits.size() > app::PASTE_CELLS) std::abort();
    const grid::Range& r = pasted->range;
    if (r.last_row > app::LAST_ROW || r.last_col > app::LAST_COL) std::abort();
    for (const app::Edit& e : pasted->edits)
        if (e.row < r.first_row || e.row > r.last_row || e.col < r.first_col || e.col > r.last_col || !e.input)
            std::abort();
    return 0;
}
