// The statistics of the selection in the status bar and the menu that picks
// them, and the test that tells the program's own copy on the clipboard.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {

// Computes the count, sum, minimum and maximum of the selected cells, labels the menu that picks
// the statistics, and compares clipboard text with the last copy. The parts share no state; the
// order of these labels fixes which bit of the menu's flags stands for which statistic.
constexpr std::array<std::string_view, 6> STAT_LABELS = {"Среднее", "Количество", "Количество чисел",
                                                         "Минимум", "Максимум",   "Сумма"};

// Takes off every trailing "\r" and "\n", not just one pair; line ends inside the text stay.
std::string_view without_line_ends(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

}  // namespace

SelStats App::selection_stats() const {
    SelStats out;
    const auto [rows, cols] = book.used_range(active_sheet);
    // Counted across all the areas together, empty cells included, so the limit bounds the work of
    // the whole selection.
    std::uint64_t visited = 0;
    for (grid::Range area : sel_areas()) {
        // Must come before the clamping below: with no used rows, rows - 1 would wrap round to the
        // largest number.
        if (rows == 0 || cols == 0 || area.first_row >= rows || area.first_col >= cols) continue;
        area.last_row = std::min(area.last_row, rows - 1);
        area.last_col = std::min(area.last_col, cols - 1);
        // A sum without the formulas that wait would be a wrong sum.
        if (values_wait()) {
            const auto marks =
                book.waiting_cells(active_sheet, area.first_row, area.first_col, area.last_row, area.last_col);
            // An empty answer is treated like a waiting cell, and whatever earlier areas had added
            // is thrown away.
            if (marks.empty() || std::ranges::find(marks, std::uint8_t{1}) != marks.end()) {
                out = SelStats{};
                out.waiting = true;
                return out;
            }
        }
        for (std::uint32_t r = area.first_row; r <= area.last_row; ++r)
            for (std::uint32_t c = area.first_col; c <= area.last_col; ++c) {
                if (visited++ >= MAX_CELLS) return out;
                const book::CellValue v = book.value(active_sheet, r, c);
                // Cells holding 2, 5 and a text give count 3, numbers 2, sum 7, min 2 and max 5;
                // an empty cell, alternative 0, adds nothing.
                if (const double* d = std::get_if<double>(&v)) {
                    ++out.count;
                    ++out.numbers;
                    out.sum += *d;
                    out.min = out.min ? std::min(*out.min, *d) : *d;
                    out.max = out.max ? std::max(*out.max, *d) : *d;
                } else if (v.index() != 0) {
                    ++out.count;
                }
            }
    }
    return out;
}

// Bit i ticks label i: flags 33, bits 0 and 5, tick the first and the last.
std::array<std::string, 6> status_menu_items(std::uint8_t flags) {
    std::array<std::string, 6> out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::string((flags >> i) & 1 ? "✓ " : "    ") + std::string(STAT_LABELS[i]);
    return out;
}

// Without clipboard text to compare, the copy is taken as the program's own. Otherwise "A\r\n"
// matches "A", since only the line ends at the close are ignored.
bool own_copy(std::string_view copied, std::optional<std::string_view> clipboard) {
    return !clipboard || without_line_ends(*clipboard) == without_line_ends(copied);
}

}  // namespace tavrinel_vizaza::app
