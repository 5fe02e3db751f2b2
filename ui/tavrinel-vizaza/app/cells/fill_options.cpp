// What the fill handle offers around a fill: the mode of a Ctrl drop, the
// reach of a double-click, the value shown while dragging, and the last
// fill made again in another mode from its options button.
#include <algorithm>
#include <cctype>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cells/fill.h"

namespace tavrinel_vizaza::app {

namespace {
// The tip is worked out every frame of a drag from the whole run: past this
// many cells it is left out rather than slow the drag.
constexpr std::size_t MAX_FILL_TIP_STEPS = 65'536;
}  // namespace

std::uint8_t App::ctrl_fill_mode(const grid::Range& source, const grid::Range& target) const {
    // A change of columns means the fill runs sideways. The source must then be one column wide,
    // or one row high for a fill up or down, so that each line has a single example. Three numbers
    // in a column dragged right become series; dragged down they are copied.
    const bool across = target.first_col != source.first_col || target.last_col != source.last_col;
    const bool single_line = across ? source.first_col == source.last_col : source.first_row == source.last_row;
    if (!single_line) return fill_kind::COPY;
    // One cell that does not read as a number is enough to make the whole drop a copy.
    for (std::uint32_t r = source.first_row; r <= source.last_row; ++r)
        for (std::uint32_t c = source.first_col; c <= source.last_col; ++c)
            if (!fill::parse_number(book.input(active_sheet, r, c))) return fill_kind::COPY;
    return fill_kind::SERIES;
}

std::optional<grid::Range> App::fill_down_target(const grid::Range& sel) const {
    const std::uint32_t sheet = active_sheet;
    // Checked before adding one, so that `below` is a row of the sheet.
    if (sel.last_row >= LAST_ROW) return std::nullopt;
    const std::uint32_t below = sel.last_row + 1;
    const auto filled = [&](std::uint32_t row, std::uint32_t col) { return !book.input(sheet, row, col).empty(); };
    // The neighbouring column whose filled cells set the reach. The left one is preferred; the
    // right one is asked only if the left has nothing beside the first new row.
    std::optional<std::uint32_t> guide;
    if (sel.first_col > 0 && filled(below, sel.first_col - 1))
        guide = sel.first_col - 1;
    else if (sel.last_col < LAST_COL && filled(below, sel.last_col + 1))
        guide = sel.last_col + 1;
    if (!guide) return std::nullopt;
    const std::uint32_t used = book.used_range(sheet).first;
    if (below >= used) return std::nullopt;
    std::uint32_t last = sel.last_row;
    // Stops at the first gap in the guide or the first filled cell under the selection, so
    // existing contents are not overwritten. With B1 selected, A1 to A5 filled and B4 filled, the
    // reach ends at B3.
    for (std::uint32_t r = below; r < used; ++r) {
        if (!filled(r, *guide)) break;
        bool taken = false;
        for (std::uint32_t c = sel.first_col; c <= sel.last_col && !taken; ++c) taken = filled(r, c);
        if (taken) break;
        last = r;
    }
    // Happens when the cell right below is already taken: there is nothing to fill.
    if (last <= sel.last_row) return std::nullopt;
    return grid::Range{sel.first_row, sel.first_col, last, sel.last_col};
}

std::optional<std::string> App::fill_tip(const grid::Range& source, const grid::Range& target,
                                         std::uint8_t kind) const {
    if (target == source) return std::nullopt;
    // Unchanged columns mean a fill up or down. Only the first column, or the first row for a
    // sideways fill, supplies the examples for the tip.
    const bool rows = target.first_col == source.first_col && target.last_col == source.last_col;
    std::vector<std::string> examples;
    std::size_t count = 0;
    bool forward = true;
    if (rows) {
        for (std::uint32_t r = source.first_row; r <= source.last_row; ++r)
            examples.push_back(book.input(active_sheet, r, source.first_col));
        forward = target.last_row > source.last_row;
        // Counts the new cells only, on the side the drag went to.
        count = forward ? target.last_row - source.last_row : source.first_row - target.first_row;
    } else {
        for (std::uint32_t c = source.first_col; c <= source.last_col; ++c)
            examples.push_back(book.input(active_sheet, source.first_row, c));
        forward = target.last_col > source.last_col;
        count = forward ? target.last_col - source.last_col : source.first_col - target.first_col;
    }
    if (count == 0 || count > MAX_FILL_TIP_STEPS) return std::nullopt;
    const bool all_empty = std::all_of(examples.begin(), examples.end(), [](const auto& s) { return s.empty(); });
    const bool formula =
        std::any_of(examples.begin(), examples.end(), [](const auto& s) { return s.starts_with('='); });
    if (all_empty || formula) return std::nullopt;
    // The continuation expects the example nearest to the new cells last. 1, 2, 3 dragged up two
    // cells becomes 3, 2, 1, goes on with 0 and -1, and the tip shows -1.
    if (!forward) std::reverse(examples.begin(), examples.end());
    const std::int32_t step = forward ? 1 : -1;
    const fill::StepVector by = rows ? fill::StepVector{step, 0} : fill::StepVector{0, step};
    // Only the last value is shown, but the run is made whole: a series
    // depends on every step before it.
    if (kind == fill_kind::COPY) {
        // The last of the repeated examples: with three examples and five new cells it is index 4
        // % 3 = 1.
        const std::string& last = examples[(count - 1) % examples.size()];
        if (last.empty()) return std::nullopt;
        return last;
    }
    const auto values = kind == fill_kind::SERIES ? fill::extend_series_with(examples, count, by, custom_lists)
                                                  : fill::extend_with(examples, count, by, custom_lists);
    if (values.empty() || values.back().empty()) return std::nullopt;
    return values.back();
}

bool App::is_date_cell(std::uint32_t row, std::uint32_t col) const {
    // The format matters only for a number; a text that looks like a date does not count.
    if (!std::holds_alternative<double>(book.value(active_sheet, row, col))) return false;
    std::string code = book.format(active_sheet, row, col);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of non-ASCII text can be.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto has = [&](std::string_view part) { return code.find(part) != std::string::npos; };
    // An "m" alone may mean minutes, so it counts only together with a "d": "dd.mm" is a date
    // format, "h:mm" is not.
    return (has("d") && has("m")) || has("yy");
}

std::optional<std::string> App::refill(std::uint8_t mode, std::uint8_t unit) {
    if (!fill_mark) return std::string(NO_FILL_TEXT);
    // A copy, because the steps below edit the book and the mark is still needed afterwards.
    const FillMark mark = *fill_mark;
    // Any edit since the fill changes the revision, and the undo below would then take back
    // something else.
    if (mark.sheet != active_sheet || mark.revision != edit_revision) return std::string(FILL_CHANGED_TEXT);
    commit_edit(0, 0);
    // The old fill is taken back first, so the new plan is worked out from the cells as they were
    // before it.
    if (!undo_step()) return std::string(FILL_CHANGED_TEXT);
    auto plan =
        prepare_fill(book, active_sheet, mark.target, mark.source, mark.target, mode, unit, custom_lists, nullptr);
    if (!plan) return plan.error();
    if (!plan->edits.empty())
        if (auto failed = apply(std::move(plan->edits))) return failed;
    anchor = {mark.target.first_row, mark.target.first_col};
    cursor = {mark.target.last_row, mark.target.last_col};
    extra_areas.clear();
    // Marked again with the new revision; with the old one, choosing another mode after this would
    // be refused.
    fill_mark = FillMark{mark.target, mark.source, mark.sheet, edit_revision};
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app
