#include "tavrinel-vizaza/app/operations.h"

#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace {

constexpr std::uint8_t CENTER = 2;

std::uint64_t cell_count(const grid::Range& r) {
    return std::uint64_t(r.last_row - r.first_row + 1) * (r.last_col - r.first_col + 1);
}

// The rectangle cut to the used range; none when it starts outside it.
std::optional<grid::Range> in_used(const book::Book& book, std::uint32_t sheet, grid::Range r) {
    auto [rows, cols] = book.used_range(sheet);
    if (rows == 0 || cols == 0 || r.first_row >= rows || r.first_col >= cols) return std::nullopt;
    r.last_row = std::min(r.last_row, rows - 1);
    r.last_col = std::min(r.last_col, cols - 1);
    return r;
}

}  // namespace

book::Result<> merge_centred(book::Book& book, std::uint32_t sheet, const std::array<std::uint32_t, 4>& range) {
    const auto [r1, c1, r2, c2] = range;
    if (auto done = book::merge(book, sheet, r1, c1, r2, c2); !done) return done;
    CellStyle centred = book::cell_style(book, sheet, r1, c1);
    centred.h_align = CENTER;
    return book.set_style(sheet, r1, c1, r1, c1, centred);
}

std::optional<std::string> App::clear_selection() {
    if (!commit_edit(0, 0)) return {};
    std::vector<Edit> edits;
    std::uint64_t visited = 0;
    for (const grid::Range& area : sel_areas()) {
        auto r = in_used(book, active_sheet, area);
        if (!r) continue;
        for (std::uint32_t row = r->first_row; row <= r->last_row && visited < MAX_CELLS; ++row)
            for (std::uint32_t col = r->first_col; col <= r->last_col && visited < MAX_CELLS; ++col, ++visited)
                if (book.value(active_sheet, row, col).index() != 0)
                    edits.push_back(Edit{.input = std::string(), .sheet = active_sheet, .row = row, .col = col});
    }
    // The cells cleared before a refused one stay cleared and recorded; the
    // refusal (a protected cell) is told rather than swallowed.
    return apply(std::move(edits));
}

std::optional<std::string> App::format_selection(std::string_view code) {
    if (!commit_edit(0, 0)) return {};
    std::vector<grid::Range> areas;
    for (const grid::Range& area : sel_areas()) {
        const bool one = area.first_row == area.last_row && area.first_col == area.last_col;
        auto r = one ? std::optional(area) : in_used(book, active_sheet, area);
        if (!r) continue;
        if (cell_count(*r) > MAX_CELLS) return std::string(TOO_LARGE_TEXT);
        areas.push_back(*r);
    }
    std::vector<Edit> edits;
    for (const grid::Range& r : areas)
        for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col)
                edits.push_back(Edit{.format = std::string(code), .sheet = active_sheet, .row = row, .col = col});
    // A longer format (a long date, more decimals) widens the columns nobody sized.
    if (!areas.empty()) {
        grid::Range all = areas.front();
        for (const grid::Range& r : areas)
            all = grid::Range::make(std::min(all.first_row, r.first_row), std::min(all.first_col, r.first_col),
                                    std::max(all.last_row, r.last_row), std::max(all.last_col, r.last_col));
        widen_request = WidenRequest{active_sheet, all.first_row, all.first_col, std::pair{all.last_row, all.last_col}};
    }
    return apply(std::move(edits));
}

std::optional<std::string> App::fill_direction(std::uint8_t direction) {
    if (!commit_edit(0, 0)) return {};
    grid::Range r = selection();
    const bool vertical = direction == 0 || direction == 2;
    const bool forward = direction == 0 || direction == 1;
    // One line selected takes the line before it as the source.
    if (vertical && r.first_row == r.last_row) {
        if (forward ? r.first_row == 0 : r.first_row == LAST_ROW) return {};
        (forward ? r.first_row : r.last_row) += forward ? -1 : 1;
    } else if (!vertical && r.first_col == r.last_col) {
        if (forward ? r.first_col == 0 : r.first_col == LAST_COL) return {};
        (forward ? r.first_col : r.last_col) += forward ? -1 : 1;
    }
    if (cell_count(r) > MAX_CELLS) return std::string(TOO_LARGE_TEXT);
    std::vector<Edit> edits;
    const std::uint32_t sheet = active_sheet;
    if (vertical) {
        const std::uint32_t src = forward ? r.first_row : r.last_row;
        for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
            const Snap s = snapshot(sheet, src, col);
            for (std::uint32_t row = r.first_row; row <= r.last_row; ++row) {
                if (row == src) continue;
                edits.push_back(Edit{.input = refs::shift_formula(s.input, std::int64_t{row} - src, 0),
                                     .format = s.format,
                                     .style = s.style_or_default(),
                                     .sheet = sheet,
                                     .row = row,
                                     .col = col});
            }
        }
    } else {
        const std::uint32_t src = forward ? r.first_col : r.last_col;
        for (std::uint32_t row = r.first_row; row <= r.last_row; ++row) {
            const Snap s = snapshot(sheet, row, src);
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
                if (col == src) continue;
                edits.push_back(Edit{.input = refs::shift_formula(s.input, 0, std::int64_t{col} - src),
                                     .format = s.format,
                                     .style = s.style_or_default(),
                                     .sheet = sheet,
                                     .row = row,
                                     .col = col});
            }
        }
    }
    return apply(std::move(edits));
}

std::optional<std::string> App::set_note(std::uint32_t row, std::uint32_t col, std::optional<NoteText> note) {
    if (!commit_edit(0, 0)) return {};
    auto before = book::note(book, active_sheet, row, col);
    if (before == note) return {};
    if (auto done = book::set_note(book, active_sheet, row, col, note); !done) return done.error();
    push_step(step::NoteEdit{std::move(before), std::move(note), active_sheet, row, col});
    return {};
}

std::optional<std::string> App::sheet_op(const std::function<book::Result<std::uint32_t>()>& change) {
    return sheet_op({}, change);
}

std::optional<std::string> App::sheet_op(SheetShape shape, const std::function<book::Result<std::uint32_t>()>& change) {
    if (!commit_edit(0, 0)) return {};
    auto before = book::keep(book);
    if (!before) return std::string(NO_COPY_TEXT);
    const std::uint32_t sheet_before = active_sheet;
    auto target = change();
    if (!target) return target.error();
    auto after = book::keep(book);
    if (!after) {
        // The change stays; put the workbook back so nothing goes unrecorded.
        (void)book.restore(*before->copy);
        reload_vizaza();
        return std::string(NO_COPY_TEXT);
    }
    push_step(step::WholeBook{std::move(*before), std::move(*after), sheet_before, *target});
    after_sheet_op(*target, shape);
    return {};
}

}  // namespace tavrinel_vizaza::app
