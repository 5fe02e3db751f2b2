/*
 * Counts what the workbook's sheets hold and shows the totals in a dialog, and fits the view to
 * the selection. Opening the dialog scans the sheets once and stores the result in
 * App::workbook_stats; stats_frame then draws that snapshot on each pass without counting again.
 * The drawn rows and the accessible text come from the same two row builders, so they agree. The
 * zoom part is separate: it changes the app's zoom and scroll directly and has no dialog.
 */
#include "tavrinel-vizaza/app/dialogs/workbook_stats.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

const Id STATS = Id::of("vizaza.workbook-stats");

struct StatRow {
    std::string_view label;
    std::string value;
};

std::vector<StatRow> sheet_rows(const SheetCounts& c) {
    // Without data last_row and last_col are still at their defaults, which would name a cell, so
    // a dash stands in for the address.
    return {{"Конец листа", c.has_data ? grid::cell_name(c.last_row, c.last_col) : std::string("—")},
            {"Ячейки с данными", std::to_string(c.data_cells)},
            {"Формулы", std::to_string(c.formulas)},
            {"Таблицы", std::to_string(c.tables)},
            {"Примечания", std::to_string(c.notes)},
            {"Гиперссылки", std::to_string(c.hyperlinks)}};
}

// Leaves out the end cell and the hyperlinks: an end cell has no meaning across sheets, and
// open_workbook_stats does not fill one in for the total.
std::vector<StatRow> book_rows(const WorkbookStats& s) {
    return {{"Листы", std::to_string(s.sheets)},
            {"Ячейки с данными", std::to_string(s.total.data_cells)},
            {"Формулы", std::to_string(s.total.formulas)},
            {"Таблицы", std::to_string(s.total.tables)},
            {"Примечания", std::to_string(s.total.notes)}};
}

}  // namespace

// Visits the whole used range, so the cost grows with rows times columns, not with filled cells. A
// cell counts as data when its input is not empty, and as a formula when that input starts with
// "=".
SheetCounts App::sheet_counts(std::uint32_t sheet) const {
    SheetCounts c;
    if (!book.handle()) return c;
    const auto [rows, cols] = book.used_range(sheet);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t col = 0; col < cols; ++col) {
            const std::string input = book.input(sheet, r, col);
            if (input.empty()) continue;
            ++c.data_cells;
            if (input.front() == '=') ++c.formulas;
            c.has_data = true;
            // Row and column are maximised separately: data in A10 and D2 gives the end D10, which
            // may itself be empty.
            c.last_row = std::max(c.last_row, r);
            c.last_col = std::max(c.last_col, col);
            if (book.hyperlink(sheet, r, col)) ++c.hyperlinks;
        }
    c.notes = book.comments(sheet).size();
    for (const auto& t : book.tables())
        if (t.sheet == sheet) ++c.tables;
    return c;
}

// The active sheet is counted a second time for its own section. Without an open book n is 0 and
// the counts come out as those of an empty sheet.
void App::open_workbook_stats() {
    commit_edit(0, 0);
    WorkbookStats stats;
    const std::uint32_t n = book.handle() ? book.sheet_count() : 0;
    for (std::uint32_t s = 0; s < n; ++s) {
        const SheetCounts c = sheet_counts(s);
        stats.total.data_cells += c.data_cells;
        stats.total.formulas += c.formulas;
        stats.total.tables += c.tables;
        stats.total.notes += c.notes;
        stats.total.hyperlinks += c.hyperlinks;
    }
    stats.sheets = n;
    stats.active = sheet_counts(active_sheet);
    workbook_stats = stats;
}

// Returns an error text, or nothing once zoom and scroll are set.
std::optional<std::string> App::zoom_to_selection() {
    commit_edit(0, 0);
    sync_cols();
    grid::Range sel = selection();
    const auto& list = active_sheet < merges.size() ? merges[active_sheet] : std::vector<grid::Range>{};
    // Repeats until no merge widens the selection, as one merge can bring in another: B2:C3 with
    // merge C3:E4 becomes B2:E4, which now meets E4:F5 and becomes B2:F5. The selection only
    // grows, and no further than the merges reach, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& m : list) {
            const bool overlaps = m.first_row <= sel.last_row && m.last_row >= sel.first_row &&
                                  m.first_col <= sel.last_col && m.last_col >= sel.first_col;
            const grid::Range wider{std::min(sel.first_row, m.first_row), std::min(sel.first_col, m.first_col),
                                    std::max(sel.last_row, m.last_row), std::max(sel.last_col, m.last_col)};
            if (overlaps && !(wider == sel)) {
                sel = wider;
                grew = true;
            }
        }
    }
    const grid::Axis& ca = sheet_view::cols_of(*this);
    const grid::Axis& ra = sheet_view::rows_of(*this);
    const double width = ca.offset_of(sel.last_col + 1) - ca.offset_of(sel.first_col);
    const double height = ra.offset_of(sel.last_row + 1) - ra.offset_of(sel.first_row);
    // Written as !(x > 0) so that a NaN is refused along with zero, before the divisions below.
    if (!(width > 0) || !(height > 0) || !(viewport.first > 0)) return std::string(NOTHING_TO_ZOOM_TEXT);
    const double fit = std::min(viewport.first / width, viewport.second / height);
    // Rounds down to a whole percent so the selection still fits: 900 / 700 and 600 / 450 give
    // 1.2857 and 1.3333, so the zoom is 1.28. The clamp comes last, so a very large selection may
    // still not fit.
    zoom = std::clamp(static_cast<float>(std::floor(fit * 100) / 100), FIT_ZOOM_MIN, FIT_ZOOM_MAX);
    const auto [fr, fc] = frozen();
    // Scroll is measured from the first unfrozen column. A selection that starts in the frozen
    // part is already in view there, so that axis keeps its scroll.
    if (sel.first_col >= fc) scroll.first = ca.offset_of(sel.first_col) - ca.offset_of(fc);
    if (sel.first_row >= fr) scroll.second = ra.offset_of(sel.first_row) - ra.offset_of(fr);
    snap_scroll();
    return {};
}

// Puts the active sheet's rows first, then the book's, in one line: "Конец листа: D10, Ячейки с
// данными: 5, …".
std::string stats_text(const WorkbookStats& stats) {
    std::string out;
    for (const auto& rows : {sheet_rows(stats.active), book_rows(stats)})
        for (const StatRow& r : rows) {
            if (!out.empty()) out += ", ";
            out += std::string(r.label) + ": " + r.value;
        }
    return out;
}

void stats_frame(App& app, Pass& pass) {
    if (!app.workbook_stats) return;
    const WorkbookStats stats = *app.workbook_stats;
    app.workbook_stats.reset();
    auto& ui = pass.ui;
    using tavrinel_ui::text::TextStyle;
    std::size_t focus = 0;
    const ModalLook look{.title = "Статистика книги", .width = 400, .height = 460, .cancel = ""};
    // The index is checked on each pass, and a missing sheet leaves the name empty.
    const std::string sheet = app.book.handle() && app.active_sheet < app.book.sheet_count()
                                  ? app.book.sheet_name(app.active_sheet)
                                  : std::string();
    const ModalEnd end = modal_frame(
        app, pass, STATS, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            float y = p.y + 48;
            const auto section = [&](std::string_view heading, const std::vector<StatRow>& rows) {
                ui.painter.text(p.x + 20, y + 5, heading, TextStyle{12, tavrinel_ui::text::Weight::SemiBold},
                                ui.color(colour::text));
                y += 28;
                for (const StatRow& r : rows) {
                    const Rect rr{p.x + 32, y, 336, 24};
                    ui.painter.text(rr.x, rr.y + 4, r.label, TextStyle{12}, ui.color(colour::text_secondary));
                    ui.painter.text_right(rr, r.value, TextStyle{12}, ui.color(colour::text));
                    y += 26;
                }
                y += 10 - 2;
            };
            section("Текущий лист: " + sheet, sheet_rows(stats.active));
            section("Книга", book_rows(stats));
            // Must follow both sections, since y has by then moved past the last row: 192 for the
            // six sheet rows and 166 for the five book rows give a height of 358.
            ui.interaction.label(STATS.with("counts"), {p.x + 20, p.y + 48, 360, y - p.y - 48}, stats_text(stats));
            take_keys(pass);
            take_typed(pass);
        },
        []() -> std::optional<std::string> { return std::nullopt; });
    if (end == ModalEnd::Open) app.workbook_stats = stats;
}

}  // namespace tavrinel_vizaza::app
