// The autofilter's commands: each raw change keeps the window's filter and
// the workbook's together and applies it; the command around it records
// one undo step, or none when nothing changed.
#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/filters/filter_tree.h"
#include "tavrinel-vizaza/app/history/step_names.h"
#include "tavrinel-vizaza/app/steps.h"

namespace tavrinel_vizaza::app {
namespace {

constexpr std::string_view RESTORE_FAILED_TEXT = "; восстановление фильтра / restoring the filter: ";
// Dynamic condition kinds the workbook averages the column for.
constexpr std::uint32_t ABOVE_AVERAGE_KIND = 16;
// Both numbers also pick the words describe_cond shows for these conditions.
constexpr std::uint32_t BELOW_AVERAGE_KIND = 17;

// Turns a workbook result into the form the commands return, where an empty optional means success
// and a value is the error text.
std::optional<std::string> failed(const book::Result<>& r) {
    if (r) return std::nullopt;
    return r.error();
}

}  // namespace

// Runs `raw` between two snapshots of the active sheet's filter and rows. An error puts the first
// snapshot back; a difference becomes one undo step. A running bulk job or an edit that can't be
// committed refuses the command before anything is touched.
std::optional<std::string> App::change_filter(std::string_view name, WithoutFilter without,
                                              const std::function<std::optional<std::string>()>& raw) {
    if (bulk_job) return std::string(FINISH_JOB_TEXT);
    if (!commit_edit(0, 0)) return std::string(FINISH_EDIT_TEXT);
    const std::uint32_t sheet = active_sheet;
    if (sheet >= filters.size()) filters.resize(sheet + 1);
    if (!filters[sheet]) {
        // No snapshot is taken on this path, so an error from `raw` is returned without restoring
        // anything.
        if (without == WithoutFilter::RAW_ALONE) return raw();
        if (without == WithoutFilter::REFUSE) return std::string(NO_FILTER_TEXT);
    }
    // With a filter on, this is its range; otherwise it is the region a new filter would take.
    // Fixing it before `raw` runs makes both snapshots cover the same data rows, even when `raw`
    // turns the filter on or off.
    const std::expected<grid::Range, std::string> region = filter_region();
    if (!region) return region.error();
    const std::uint32_t first = region->first_row + 1, last = region->last_row;
    // Must precede `raw`. The filter is passed by value, so the snapshot holds its own copy while
    // `raw` edits the window's.
    FilterState before = FilterState::capture(book, sheet, first, last, filters[sheet]);
    if (std::optional<std::string> error = raw()) {
        // `raw` may fail after some of its calls have taken effect, so the workbook goes back
        // first, then the window's copy, and the layout is reloaded last to match. If restoring
        // fails too, its text is appended to the first error rather than replacing it.
        const book::Result<> restored = before.restore(book, sheet, first, last);
        if (sheet < filters.size()) filters[sheet] = before.filter;
        load_layout(sheet);
        if (!restored) *error += std::string(RESTORE_FAILED_TEXT) + restored.error();
        return error;
    }
    FilterState after =
        FilterState::capture(book, sheet, first, last, sheet < filters.size() ? filters[sheet] : std::nullopt);
    // Equal snapshots mean the command had no effect, for instance a reapply that moved no row,
    // and the undo history stays as it was.
    if (after == before) return {};
    named(std::string(name), [&] {
        push_step(step::FilterStates{{},
                                     std::make_unique<FilterState>(std::move(before)),
                                     std::make_unique<FilterState>(std::move(after)),
                                     first,
                                     last,
                                     sheet});
    });
    return {};
}

std::optional<std::string> App::toggle_filter() {
    return change_filter(filter_names::TOGGLE, WithoutFilter::GO_ON, [&] { return toggle_filter_raw(); });
}

std::optional<std::string> App::filter_by_cell() {
    return change_filter(filter_names::BY_CELL, WithoutFilter::GO_ON, [&] { return filter_by_cell_raw(); });
}

std::optional<std::string> App::reapply_filter() {
    // Judges the rows again by the filter the window already holds, without reading it anew from
    // the workbook.
    return change_filter(filter_names::REAPPLY, WithoutFilter::REFUSE, [&] { return apply_filter(active_sheet); });
}

std::optional<std::string> App::set_filter_cond(std::uint32_t column, const std::optional<book::FilterCond>& cond) {
    return change_filter(filter_names::SET_COND, WithoutFilter::RAW_ALONE,
                         [&] { return set_filter_cond_raw(column, cond); });
}

std::optional<std::string> App::set_filter_value(std::uint32_t column, const std::optional<std::string>& text,
                                                 bool show) {
    return change_filter(filter_names::SET_MANY, WithoutFilter::RAW_ALONE,
                         [&] { return set_filter_value_raw(column, text, show); });
}

std::optional<std::string> App::set_filter_many(std::uint32_t column,
                                                const std::optional<std::vector<std::string>>& texts, bool show) {
    return change_filter(filter_names::SET_MANY, WithoutFilter::RAW_ALONE,
                         [&] { return set_filter_values_raw(column, texts, show); });
}

std::optional<std::string> App::set_filter_only(std::uint32_t column, const std::vector<std::string>& texts) {
    return change_filter(filter_names::SET_MANY, WithoutFilter::RAW_ALONE, [&]() -> std::optional<std::string> {
        // Hides every value, then shows the wanted ones: for A and C the column goes from nothing
        // to A, then to A and C. An empty `texts` leaves it showing nothing. As all calls run
        // inside one change_filter, a filtered sheet gets one step, and an error halfway undoes
        // them all.
        if (auto error = set_filter_values_raw(column, std::nullopt, false)) return error;
        for (const std::string& text : texts)
            if (auto error = set_filter_value_raw(column, text, true)) return error;
        return {};
    });
}

std::optional<std::string> App::clear_filter_conditions() {
    return change_filter(filter_names::CLEAR_CONDITIONS, WithoutFilter::RAW_ALONE,
                         [&] { return clear_filter_conditions_raw(); });
}

std::optional<std::string> App::filter_by_average(std::uint32_t column, bool above) {
    const std::uint32_t sheet = active_sheet;
    if (sheet >= filters.size() || !filters[sheet]) return std::string(NO_FILTER_TEXT);
    const grid::Range range = filters[sheet]->range;
    bool number = false;
    // An average needs at least one number, so the scan stops at the first. It starts below the
    // heading, so a numeric heading doesn't count.
    for (std::uint32_t row = range.first_row + 1; !number && row <= range.last_row && row > range.first_row; ++row)
        number = std::holds_alternative<double>(book.value(sheet, row, column));
    if (!number) return std::string(NO_NUMBERS_TEXT);
    return set_filter_cond(column, book::filter::Dynamic{.kind = above ? ABOVE_AVERAGE_KIND : BELOW_AVERAGE_KIND});
}

std::optional<std::string> App::toggle_filter_raw() {
    const std::uint32_t sheet = active_sheet;
    if (sheet >= filters.size()) filters.resize(sheet + 1);
    // The window's entry is emptied before the workbook is touched. If a later call fails,
    // change_filter puts the entry back from its snapshot.
    if (std::optional<AutoFilter> had = std::exchange(filters[sheet], std::nullopt)) {
        // Rows hidden by hand come back too: the filter's rows are its own.
        if (had->range.first_row < had->range.last_row)
            if (auto error = failed(book.set_hidden(sheet, true, had->range.first_row + 1, had->range.last_row, false)))
                return error;
        if (auto error = failed(book.set_autofilter(sheet, std::nullopt))) return error;
        load_layout(sheet);
        return {};
    }
    // The entry is empty by now, so filter_region works from the selection and can't return an old
    // range.
    const std::expected<grid::Range, std::string> region = filter_region();
    if (!region) return region.error();
    if (auto error = failed(book.set_autofilter(sheet, *region))) return error;
    // Fills the window's copy from what the workbook now reports instead of building it from the
    // region.
    reload_filter(sheet);
    return {};
}

std::optional<std::string> App::filter_by_cell_raw() {
    const std::uint32_t sheet = active_sheet;
    const Cell at = active_cell();
    // Cell and text are read before anything changes, so the steps below work on the cell as it
    // was when the command began.
    const std::string text = book.text(sheet, at.row, at.col);
    if (sheet >= filters.size() || !filters[sheet]) {
        if (auto error = toggle_filter_raw()) return error;
        // Checked again because the reload leaves the entry empty when the workbook reports no
        // filter range, even though no call failed.
        if (sheet >= filters.size() || !filters[sheet]) return std::string(FILTER_NOT_ON_TEXT);
    }
    const grid::Range& r = filters[sheet]->range;
    // The heading row is refused along with cells outside: a range of rows 3 to 20 accepts rows 4
    // to 20. If the filter was turned on just above, change_filter takes it off again on this
    // error.
    if (at.row <= r.first_row || at.row > r.last_row || at.col < r.first_col || at.col > r.last_col)
        return std::string(CELL_OUTSIDE_FILTER_TEXT);
    if (auto error = set_filter_values_raw(at.col, std::nullopt, false)) return error;
    return set_filter_value_raw(at.col, text, true);
}

std::optional<std::string> App::set_filter_cond_raw(std::uint32_t column, const std::optional<book::FilterCond>& cond) {
    const std::uint32_t sheet = active_sheet;
    // The workbook goes first, so a refusal leaves the window's copy as it was.
    if (auto error = failed(book.set_filter_cond(sheet, column, cond))) return error;
    if (sheet < filters.size() && filters[sheet]) {
        AutoFilter& f = *filters[sheet];
        f.hidden_texts.erase(column);
        f.none_selected.erase(column);
        // Read back instead of copied from `cond`, so the window holds what the workbook kept.
        // After clearing there is nothing to read and the entry goes.
        if (auto now = book.filter_cond(sheet, column))
            f.conds.insert_or_assign(column, std::move(*now));
        else
            f.conds.erase(column);
    }
    return apply_filter(sheet);
}

std::optional<std::string> App::set_filter_value_raw(std::uint32_t column, const std::optional<std::string>& text,
                                                     bool show) {
    if (!text) return set_filter_values_raw(column, std::nullopt, show);
    return set_filter_values_raw(column, std::vector<std::string>{*text}, show);
}

// Without `texts` the change covers every value of the column; with them, just those listed.
// `show` decides whether they leave or join the hidden texts. The result then picks one of three
// forms for the workbook, and the rows are judged again.
std::optional<std::string> App::set_filter_values_raw(std::uint32_t column,
                                                      const std::optional<std::vector<std::string>>& texts, bool show) {
    const FilterValues all = filter_values(column);
    const std::shared_ptr<const FilterDates> dates = filter_value_dates(column);
    const std::uint32_t sheet = active_sheet;
    if (sheet >= filters.size() || !filters[sheet]) return {};
    AutoFilter& f = *filters[sheet];
    // A value list replaces the column's condition.
    f.conds.erase(column);
    // This creates an entry if there was none. AutoFilter::filtered counts a mere key as a filter,
    // so the branches below must erase an entry that ends up empty.
    std::set<std::string>& hidden = f.hidden_texts[column];
    // A column showing nothing may lack some of its texts here, so all are written in first.
    // Otherwise showing B among A, B and C could leave A or C unhidden.
    if (f.none_selected.contains(column))
        for (const FilterValue& v : all) hidden.insert(v.text);
    if (texts && show)
        for (const std::string& t : *texts) hidden.erase(t);
    else if (texts)
        hidden.insert(texts->begin(), texts->end());
    else if (show)
        hidden.clear();
    else
        for (const FilterValue& v : all) hidden.insert(v.text);
    // With values A, B and C: nothing hidden is NONE, A hidden is VALUES, all three hidden is
    // NOTHING. Membership is tested rather than sizes because `hidden` may hold texts the column
    // no longer has.
    enum class Mode : std::uint8_t { NONE, NOTHING, VALUES } mode = Mode::VALUES;
    // Comes before the empty test: hiding everything in a column without values leaves `hidden`
    // empty, which would otherwise pass for no filter.
    if (!texts && !show)
        mode = Mode::NOTHING;
    else if (hidden.empty())
        mode = Mode::NONE;
    else if (std::ranges::all_of(all, [&](const FilterValue& v) { return hidden.contains(v.text); }))
        mode = Mode::NOTHING;
    std::optional<std::string> error;
    if (mode == Mode::NONE) {
        f.none_selected.erase(column);
        f.hidden_texts.erase(column);
        // The empty condition clears the column's lists and condition alike.
        error = failed(book.set_filter_cond(sheet, column, std::nullopt));
    } else if (mode == Mode::NOTHING) {
        f.none_selected.insert(column);
        if (hidden.empty()) f.hidden_texts.erase(column);
        error = failed(book.set_filter_none_selected(sheet, column));
    } else {
        f.none_selected.erase(column);
        std::vector<std::string> others;
        std::set<std::string> dated;
        // The workbook wants the shown values, the reverse of `hidden`. Texts that stand for dates
        // are set apart, since they are sent as date groups and not as text.
        for (const FilterValue& v : all) {
            if (hidden.contains(v.text)) continue;
            if (dates->contains(v.text))
                dated.insert(v.text);
            else
                others.push_back(v.text);
        }
        error = failed(book.set_filter_values(sheet, column, others));
        if (!error && !dates->empty())
            if (const std::vector<std::uint32_t> nodes = filter_tree::compress(*dates, dated); !nodes.empty())
                error = failed(book.set_filter_dates(sheet, column, nodes));
    }
    // The window's copy has already changed by now; undoing it is left to the snapshot in
    // change_filter.
    if (error) return error;
    return apply_filter(sheet);
}

std::optional<std::string> App::clear_filter_conditions_raw() {
    const std::uint32_t sheet = active_sheet;
    if (sheet >= filters.size() || !filters[sheet]) return std::string(NO_FILTER_TEXT);
    // Iterates a copy because the calls below erase from the very maps being walked, which would
    // invalidate the iterators.
    const AutoFilter copy = *filters[sheet];
    for (const auto& [column, cond] : copy.conds)
        if (auto error = set_filter_cond_raw(column, std::nullopt)) return error;
    // A column can be in both `none_selected` and `hidden_texts`; the set makes sure it is cleared
    // once.
    std::set<std::uint32_t> listed = copy.none_selected;
    for (const auto& [column, texts] : copy.hidden_texts) listed.insert(column);
    for (std::uint32_t column : listed)
        if (auto error = set_filter_values_raw(column, std::nullopt, true)) return error;
    return {};
}

}  // namespace tavrinel_vizaza::app
