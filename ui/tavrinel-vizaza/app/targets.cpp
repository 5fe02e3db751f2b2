// What a sort and the print-area command work on, repeating the last
// command, and the notices the dispatcher confirms commands with.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace {

// One such value in the first row marks it as data; other kinds of value leave the question open.
bool decides_no_header(const book::CellValue& v) {
    return std::holds_alternative<double>(v) || std::holds_alternative<bool>(v) ||
           std::holds_alternative<book::ErrorValue>(v);
}

// The area clipped to the used range, absent when it starts outside it.
std::optional<grid::Range> clip_to_used(grid::Range area, std::pair<std::uint32_t, std::uint32_t> used) {
    // These are counts, not last indexes: 10 used rows end at index 9. With a count of 0 the next
    // test returns, so the subtractions below cannot wrap.
    const auto [rows, cols] = used;
    if (area.first_row >= rows || area.first_col >= cols) return std::nullopt;
    area.last_row = std::min(area.last_row, rows - 1);
    area.last_col = std::min(area.last_col, cols - 1);
    return area;
}

}  // namespace

// A single selected cell grows to the region around it, while a larger selection is clipped to the
// used range. The header is then guessed from the first two rows.
book::Result<SortTarget> App::sort_target() const {
    const Cell active = active_cell();
    const grid::Range area = selection();
    grid::Range range;
    if (area.first_row == area.last_row && area.first_col == area.last_col) {
        auto region = current_region(active.row, active.col);
        if (!region) return std::unexpected(std::string(NOTHING_TO_SORT_TEXT));
        range = *region;
    } else {
        auto clipped = clip_to_used(area, book.used_range(active_sheet));
        if (!clipped) return std::unexpected(std::string(NOTHING_TO_SORT_TEXT));
        range = *clipped;
    }
    // Widened before multiplying, since the product of two 32-bit counts can overflow.
    const std::uint64_t cells =
        std::uint64_t{range.last_row - range.first_row + 1} * (range.last_col - range.first_col + 1);
    if (cells > MAX_CELLS) return std::unexpected(std::string(SORT_TOO_LARGE_TEXT));
    SortTarget out{range, false};
    // A lone row is data, as a header would leave nothing to sort.
    if (range.first_row == range.last_row) return out;
    for (std::uint32_t c = range.first_col; c <= range.last_col; ++c)
        if (decides_no_header(book.value(active_sheet, range.first_row, c))) return out;
    const std::uint32_t second = range.first_row + 1;
    // Clipping can leave the active cell outside: with columns 0 to 3 kept and column 7 active,
    // column 3 is looked at.
    const std::uint32_t in_column = std::clamp(active.col, range.first_col, range.last_col);
    if (std::holds_alternative<double>(book.value(active_sheet, second, in_column))) {
        out.header = true;
        return out;
    }
    // A number in any column of the second row is enough: "Name, Sum" over "Ann, 5" has a header,
    // while text over text has none and its first row is sorted too.
    for (std::uint32_t c = range.first_col; c <= range.last_col; ++c)
        if (std::holds_alternative<double>(book.value(active_sheet, second, c))) {
            out.header = true;
            break;
        }
    return out;
}

std::optional<grid::Range> App::sel_in_used() const {
    return clip_to_used(selection(), book.used_range(active_sheet));
}

void App::repeat_last(std::uint64_t at) {
    if (!last_command) {
        say(std::string(NOTHING_TO_REPEAT_TEXT), false, at);
        return;
    }
    // A copy, so the command stays intact even if the run replaces last_command.
    const Cmd again = *last_command;
    Requests requests;
    now = at;
    run(again, requests);
}

std::optional<std::string> App::set_print_area() {
    // An edit that does not commit ends the command without an error text and without the notice.
    if (!commit_edit(0, 0)) return {};
    // A selection starting outside the used range is taken whole, so empty cells can be a print
    // area too.
    const grid::Range area = sel_in_used().value_or(selection());
    // The overload that takes a range, not a recursive call; an absent range clears the area.
    if (auto failed = set_print_area(area)) return failed;
    say("Область печати: " + area.a1(), false);
    return {};
}

std::optional<std::string> App::clear_print_area() {
    if (auto failed = set_print_area(std::nullopt)) return failed;
    say("Область печати убрана — печатается весь лист", false);
    return {};
}

}  // namespace tavrinel_vizaza::app
