// The edits of a fill: each line of the target continued from its source
// cells, with the pattern cell's format and style.
#include <cmath>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace {

// One column of a vertical fill or one row of a horizontal one, computed independently of the
// others.
struct Line {
    std::vector<Cell> sources;  // in source order
    std::vector<Cell> targets;  // nearest to the source first
};

// The kth day after (or before, with a negative step) `day` that is no
// Saturday or Sunday.
std::int64_t weekdays_on(std::int64_t day, std::int64_t k, std::int64_t step) {
    // The step must not be 0, or a weekend day would loop forever; the caller passes 1 or -1. Day
    // 2 counts as a Monday here: from Friday, day 6, one step on skips 7 and 8 and gives 9. The
    // second modulo keeps the weekday non-negative for negative days.
    for (std::int64_t i = 0; i < k; ++i) {
        day += step;
        while (((day + 5) % 7 + 7) % 7 >= 5) day += step;
    }
    return day;
}

// Returns `count` inputs for the dates after x, or before it with step -1. The time of day is
// split off and added back, so 45000.25 by days gives 45001.25, then 45002.25.
std::vector<std::string> dates(double x, std::size_t count, std::int64_t step, std::uint8_t unit) {
    const double day = std::floor(x);
    const double fraction = x - day;
    const auto d0 = static_cast<std::int64_t>(day);
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t k = 1; k <= count; ++k) {
        const std::int64_t by = static_cast<std::int64_t>(k) * step;
        // Each date is counted from the start day and not from the date before it, so an
        // adjustment in one month cannot carry into the next.
        std::int64_t d = d0;
        switch (unit) {
            case 0:
                d = d0 + by;
                break;
            case 1:
                d = weekdays_on(d0, static_cast<std::int64_t>(k), step);
                break;
            case 2:
                d = series::add_months(d0, by);
                break;
            default:
                d = series::add_months(d0, 12 * by);
                break;
        }
        out.push_back(fill::number_input(fraction + static_cast<double>(d)));
    }
    return out;
}

}  // namespace

// Reads the book without changing it. An empty plan with the old selection means there is nothing
// to fill, and an error means the fill was cancelled. The target is expected to be the source
// extended along one axis.
book::Result<FillPlan> prepare_fill(const book::Book& book, std::uint32_t sheet, const grid::Range& selection,
                                    const grid::Range& source, const grid::Range& target, std::uint8_t kind,
                                    std::uint8_t unit, const fill::Lists& custom, const Cancel* cancel) {
    // Widened to 64 bits before the arithmetic, so that a whole-sheet range cannot overflow the
    // product.
    const std::uint64_t target_cells = (std::uint64_t(target.last_row) - target.first_row + 1) *
                                       (std::uint64_t(target.last_col) - target.first_col + 1);
    if (target == source || target_cells > MAX_CELLS) return FillPlan{{}, selection};
    // Equal columns mean a fill up or down; otherwise the fill runs along the rows.
    const bool vertical = target.first_col == source.first_col && target.last_col == source.last_col;
    bool forward = false;
    std::int64_t count = 0;
    // Source rows 2 to 4 with target rows 2 to 9 fill forward with count 5; target rows 0 to 4
    // fill backward with count 2.
    if (vertical) {
        forward = source.last_row < target.last_row;
        count = forward ? std::int64_t(target.last_row) - source.last_row
                        : std::int64_t(source.first_row) - target.first_row;
    } else {
        forward = source.last_col < target.last_col;
        count = forward ? std::int64_t(target.last_col) - source.last_col
                        : std::int64_t(source.first_col) - target.first_col;
    }
    // A target that ends inside the source, such as rows 2 to 3 of 2 to 4, gives count 0 and so no
    // edits.
    if (count <= 0) return FillPlan{{}, selection};
    std::vector<Line> lines;
    if (vertical) {
        for (std::uint32_t col = target.first_col; col <= target.last_col; ++col) {
            Line& l = lines.emplace_back();
            for (std::uint32_t row = source.first_row; row <= source.last_row; ++row) l.sources.push_back({row, col});
            // Starts at 1 because the source's edge cell itself is not a target. Going backward
            // from row 2 the targets are 1, then 0.
            for (std::int64_t k = 1; k <= count; ++k)
                l.targets.push_back(
                    {static_cast<std::uint32_t>(forward ? source.last_row + k : source.first_row - k), col});
        }
    } else {
        for (std::uint32_t row = source.first_row; row <= source.last_row; ++row) {
            Line& l = lines.emplace_back();
            for (std::uint32_t col = source.first_col; col <= source.last_col; ++col) l.sources.push_back({row, col});
            for (std::int64_t k = 1; k <= count; ++k)
                l.targets.push_back(
                    {row, static_cast<std::uint32_t>(forward ? source.last_col + k : source.first_col - k)});
        }
    }
    const std::int32_t step = forward ? 1 : -1;
    const fill::StepVector step_vector = vertical ? fill::StepVector{step, 0} : fill::StepVector{0, step};
    // Without a Cancel object the fill always runs to its end.
    const auto cancelled = [&] { return cancel && cancel->requested(); };
    FillPlan plan{{}, target};
    // Counts the source cells too, so it is an upper bound for the edits.
    plan.edits.reserve(static_cast<std::size_t>(target_cells));
    for (const Line& line : lines) {
        if (cancelled()) return std::unexpected(std::string(CANCELLED_TEXT));
        std::vector<std::string> values;
        for (const Cell& c : line.sources) values.push_back(book.input(sheet, c.row, c.col));
        // Going backward the values are turned round, so the generator continues from the cell
        // next to the targets: 1, 2, 3 is passed as 3, 2, 1.
        if (!forward) std::reverse(values.begin(), values.end());
        const auto n_targets = static_cast<std::size_t>(count);
        std::vector<std::string> generated;
        // A copy for this line alone, so a fallback below does not alter the kind for the next
        // lines.
        std::uint8_t k = kind;
        if (k == fill_kind::DATES) {
            // Dates count on from the source cell nearest to the targets. If it holds no number,
            // the line is filled as AUTO.
            const Cell start = forward ? line.sources.back() : line.sources.front();
            const book::CellValue v = book.value(sheet, start.row, start.col);
            if (const double* x = std::get_if<double>(&v))
                generated = dates(*x, n_targets, step, unit);
            else
                k = fill_kind::AUTO;
        }
        if (k == fill_kind::SERIES)
            generated = fill::extend_series_with(values, n_targets, step_vector, custom);
        else if (k == fill_kind::AUTO || k == fill_kind::VALUES || (k > fill_kind::DATES))
            generated = fill::extend_with(values, n_targets, step_vector, custom);
        const std::size_t n = line.sources.size();
        for (std::size_t t = 0; t < line.targets.size(); ++t) {
            if (cancelled()) return std::unexpected(std::string(CANCELLED_TEXT));
            // Repeats the source block away from its edge. With three sources, t = 4 takes index 1
            // in both directions, and t = 0 takes index 0 forward but 2 backward.
            const Cell& pattern = line.sources[forward ? t % n : n - 1 - (t % n)];
            const Cell& at = line.targets[t];
            Edit e{.sheet = sheet, .row = at.row, .col = at.col};
            // References move by the distance from the pattern cell to the target, which is
            // negative when filling up or left.
            if (k == fill_kind::COPY) {
                const std::string input = book.input(sheet, pattern.row, pattern.col);
                e.input =
                    refs::shift_formula(input, std::int64_t(at.row) - pattern.row, std::int64_t(at.col) - pattern.col);
            } else if (k != fill_kind::FORMATS) {
                // A generator that returned too few values leaves the remaining targets with an
                // empty input.
                e.input = t < generated.size() ? generated[t] : std::string();
            }
            // VALUES leaves format and style unset in the edit; the other kinds take them from the
            // pattern cell.
            if (kind != fill_kind::VALUES) {
                e.format = book.format(sheet, pattern.row, pattern.col);
                e.style = book::cell_style(book, sheet, pattern.row, pattern.col);
            }
            plan.edits.push_back(std::move(e));
        }
    }
    return plan;
}

// Returns an error text, or nothing both on success and when there was nothing to fill.
std::optional<std::string> App::fill_drop(const grid::Range& source, const grid::Range& target, std::uint8_t kind,
                                          std::uint8_t unit) {
    // Must come first: the text being edited has to be in the book before the source cells are
    // read.
    commit_edit(0, 0);
    auto plan = prepare_fill(book, active_sheet, selection(), source, target, kind, unit, custom_lists, nullptr);
    if (!plan) return plan.error();
    if (plan->edits.empty()) return std::nullopt;
    // Reached only with edits to apply, so a cancelled or empty fill keeps the selection and the
    // extra areas.
    anchor = {plan->selection.first_row, plan->selection.first_col};
    cursor = {plan->selection.last_row, plan->selection.last_col};
    extra_areas.clear();
    if (auto failed = apply(std::move(plan->edits))) return failed;
    // The fill options' button sits at the filled block until the next edit.
    if (!(source == target)) fill_mark = FillMark{target, source, active_sheet, edit_revision};
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app
