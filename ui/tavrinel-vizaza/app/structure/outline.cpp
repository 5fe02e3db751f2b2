// Outline grouping of rows and columns: grouping and ungrouping, hiding and
// showing a group's details, showing down to a level, the summary lines'
// side, and the cached levels the gutters draw from. Each change is one
// whole-workbook undo step; a kernel refusal puts the workbook back.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/structure.h"

namespace tavrinel_vizaza::app {

namespace {

// Gives the outline commands one frame: the workbook is kept, the change runs, and on success the
// copies from before and after become a step under the given name. When the change fails, the kept
// copy is restored and the layout reloaded, so a change may stop halfway and leave the rollback to
// this function. A name already pending from a running command wins over the given one and is not
// cleared here. The App methods read the groups and cached levels before the change and pass their
// edits in as a lambda.
std::optional<std::string> outline_step(App& app, std::string_view name,
                                        const std::function<book::Result<>()>& change) {
    const bool own = !app.pending_step_name;
    auto before = book::keep(app.book);
    if (!before) return std::string(NO_COPY_TEXT);
    if (auto done = change(); !done) {
        (void)app.book.restore(*before->copy);
        app.load_layout(app.active_sheet);
        return done.error();
    }
    auto after = book::keep(app.book);
    app.load_layout(app.active_sheet);
    if (!after) return std::string(NO_COPY_TEXT);
    if (own) app.pending_step_name = std::string(name);
    app.push_step(step::WholeBook{std::move(*before), std::move(*after), app.active_sheet, app.active_sheet});
    if (own) app.pending_step_name.reset();
    return {};
}

// The bounds are inclusive, so end is the last index, not a count.
bool spans_all(std::uint32_t first, std::uint32_t last, std::uint32_t end) {
    return first == 0 && last == end;
}

}  // namespace

// Both axes are read together and reused while the sheet, the edit revision and the workbook
// generation stay the same. The pointers are set even for a sheet without outline levels, so
// callers may dereference the result. A pointer a caller holds keeps its levels alive when the
// cache is refilled later.
std::shared_ptr<const book::OutlineLevels> App::outline_levels(bool rows) const {
    OutlineCache& c = outline_cache;
    if (c.sheet != active_sheet || c.revision != edit_revision || c.generation != book.generation() || !c.rows) {
        const auto [used_rows, used_cols] = book.used_range(active_sheet);
        const auto read = [&](bool r, std::uint32_t used) {
            if (book.outline_max(active_sheet, r) == 0) return std::make_shared<const book::OutlineLevels>();
            const auto count = static_cast<std::uint32_t>(
                std::min<std::uint64_t>({std::uint64_t{used} + 2, OUTLINE_CACHE_LINES, r ? grid::ROWS : grid::COLS}));
            return std::make_shared<const book::OutlineLevels>(book.outline_levels(active_sheet, r, count));
        };
        c.rows = read(true, used_rows);
        c.cols = read(false, used_cols);
        c.sheet = active_sheet;
        c.revision = edit_revision;
        c.generation = book.generation();
    }
    return rows ? c.rows : c.cols;
}

std::vector<outline::Group> App::outline_groups(bool rows) const {
    const auto [below, right] = book::outline_summary(book, active_sheet);
    return outline::groups(outline_levels(rows)->levels, rows ? below : right);
}

std::optional<std::string> App::outline_group(bool group) {
    if (!commit_edit(0, 0)) return {};
    const grid::Range r = widened_selection();
    // Columns are meant only when the selection is full height but not full width; a plain block
    // or the whole sheet is taken as rows.
    const bool rows = !(spans_all(r.first_row, r.last_row, LAST_ROW) && !spans_all(r.first_col, r.last_col, LAST_COL));
    const std::uint32_t first = rows ? r.first_row : r.first_col;
    const std::uint32_t last = rows ? r.last_row : r.last_col;
    return outline_step(*this, group ? "Группировать" : "Разгруппировать", [&]() -> book::Result<> {
        if (auto done = book::set_outline_level(book, active_sheet, rows, first, last, group ? 1 : -1); !done)
            return done;
        if (group) return {};
        // Ungrouped lines are shown as well, because lines hidden by a collapsed group could
        // otherwise stay hidden with no group left to open.
        return book.set_hidden(active_sheet, rows, first, last, false);
    });
}

std::optional<std::string> App::outline_detail(bool show) {
    if (!commit_edit(0, 0)) return {};
    const Cell at = active_cell();
    // Rows are tried first; columns count only when no row group fits the active cell.
    for (const bool rows : {true, false}) {
        const std::uint32_t line = rows ? at.row : at.col;
        const auto groups = outline_groups(rows);
        const auto is_summary = [&](const outline::Group& g) { return g.button == line; };
        const auto qualifies = [&](const outline::Group& g) {
            return is_summary(g) || (g.first <= line && line <= g.last);
        };
        const auto found = std::ranges::find_if(groups, qualifies);
        if (found == groups.end()) continue;
        const outline::Group* best = &*found;
        // A group whose summary line is the active one beats a group that merely contains it;
        // within the same kind the deeper level wins. With level 1 over rows 2 to 8 and level 2
        // over rows 4 to 6, row 5 picks the level 2 group.
        for (auto it = found + 1; it != groups.end(); ++it) {
            if (!qualifies(*it)) continue;
            const bool s = is_summary(*it), bs = is_summary(*best);
            if (s != bs) {
                if (s) best = &*it;
                continue;
            }
            if (it->level >= best->level) best = &*it;
        }
        return outline_set_collapsed(rows, best->first, best->last, best->button.value_or(NONE), !show);
    }
    return std::string(NO_GROUP_TEXT);
}

std::optional<std::string> App::outline_set_collapsed(bool rows, std::uint32_t first, std::uint32_t last,
                                                      std::uint32_t summary, bool collapse) {
    if (!commit_edit(0, 0)) return {};
    const auto groups = outline_groups(rows);
    // Levels as they were before the change. The group being opened can still read as collapsed
    // here, which is why the loop below skips its own summary line.
    const auto levels = outline_levels(rows);
    return outline_step(*this, collapse ? "Скрыть детали" : "Показать детали", [&]() -> book::Result<> {
        if (summary != NONE)
            if (auto done = book.set_outline_collapsed(active_sheet, rows, summary, collapse); !done) return done;
        // Covers the whole range, nested groups included. Opening rows 2 to 8 shows them all, and
        // an inner group over 4 to 6 that is still marked collapsed is hidden again below.
        if (auto done = book.set_hidden(active_sheet, rows, first, last, collapse); !done) return done;
        if (collapse) return {};
        // Inner groups collapsed before stay collapsed.
        for (const outline::Group& g : groups) {
            if (g.first < first || g.last > last || !g.button || *g.button == summary) continue;
            if (*g.button >= levels->collapsed.size() || !levels->collapsed[*g.button]) continue;
            if (auto done = book.set_hidden(active_sheet, rows, g.first, g.last, true); !done) return done;
        }
        return {};
    });
}

// Groups below the given level are opened and the rest are closed: level 2 opens the level 1
// groups and hides those at 2 and deeper, while level 1 hides every group.
std::optional<std::string> App::outline_show_level(bool rows, std::uint8_t level) {
    if (!commit_edit(0, 0)) return {};
    const auto groups = outline_groups(rows);
    return outline_step(*this, "Уровень структуры", [&]() -> book::Result<> {
        for (const outline::Group& g : groups)
            if (g.button)
                if (auto done = book.set_outline_collapsed(active_sheet, rows, *g.button, g.level >= level); !done)
                    return done;
        // Showing comes before hiding: the outer ranges contain the nested ones, so the other
        // order would reveal lines just hidden.
        for (const outline::Group& g : groups)
            if (g.level == 1)
                if (auto done = book.set_hidden(active_sheet, rows, g.first, g.last, false); !done) return done;
        for (const outline::Group& g : groups)
            if (g.level >= level)
                if (auto done = book.set_hidden(active_sheet, rows, g.first, g.last, true); !done) return done;
        return {};
    });
}

std::optional<std::string> App::outline_toggle_summary(bool rows) {
    if (!commit_edit(0, 0)) return {};
    // The setter takes both flags, so the one for the other axis is written back unchanged.
    auto [below, right] = book::outline_summary(book, active_sheet);
    (rows ? below : right) = !(rows ? below : right);
    return outline_step(*this, "Параметры структуры",
                        [&] { return book::set_outline_summary(book, active_sheet, below, right); });
}

}  // namespace tavrinel_vizaza::app
