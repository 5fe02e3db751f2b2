// The go-to-sheet list: the visible sheets, twelve rows at a time, and the
// chosen one made active.
#include "tavrinel-vizaza/app/dialogs/sheet_nav.h"

#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;

const Id SHEETS = Id::of("vizaza.sheet-list");
constexpr float ROW_HEIGHT = 28;

}  // namespace

// Opens the list on the active sheet, or on the first row when that sheet is not among the visible
// ones.
void App::open_sheet_list() {
    commit_edit(0, 0);
    const auto visible = visible_vizaza();
    const auto at = std::find(visible.begin(), visible.end(), active_sheet);
    SheetList list;
    list.selected = at == visible.end() ? 0 : static_cast<std::size_t>(at - visible.begin());
    // Scrolls just far enough for the selection to be the last row shown: selected 15 gives first
    // 4, showing rows 4 to 15. Up to 11 the list starts at the top, which also keeps the unsigned
    // subtraction from wrapping.
    list.first = list.selected > SHEET_LIST_ROWS - 1 ? list.selected - (SHEET_LIST_ROWS - 1) : 0;
    sheet_list = list;
}

// The visible sheets are read anew on each pass, and d.selected and d.first are positions in that
// list, not sheet indexes. The state goes back into the app only while the dialog stays open.
void sheet_list_frame(App& app, Pass& pass) {
    if (!app.sheet_list) return;
    SheetList d = *app.sheet_list;
    app.sheet_list.reset();
    const auto visible = app.visible_vizaza();
    const std::size_t n = visible.size();
    // With no visible sheet the list stays closed and a repaint is requested. Leaving here also
    // protects the n - 1 below from wrapping.
    if (n == 0) {
        pass.requests.repaint = true;
        return;
    }
    // The list may have become shorter since the last pass, so the selection is pulled back to its
    // last row.
    d.selected = std::min(d.selected, n - 1);
    const std::size_t r = std::min(n, SHEET_LIST_ROWS);
    auto& ui = pass.ui;
    bool apply = false;
    std::size_t focus = 0;
    const ModalLook look{.title = "Переход к листу", .width = 320, .height = ROW_HEIGHT * r + 124};
    const ModalEnd end = modal_frame(
        app, pass, SHEETS, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            ui.painter.stroke_rrect({p.x + 19, p.y + 49, 282, ROW_HEIGHT * r + 2}, 4, 1, ui.color(colour::border));
            kit.list_scroll(d.first, n, r, {p.x + 20, p.y + 50, 280, ROW_HEIGHT * r});
            for (std::size_t k = 0; k < r && d.first + k < n; ++k) {
                const std::size_t row = d.first + k;
                const std::string name = app.book.sheet_name(visible[row]);
                const Rect rr{p.x + 20, p.y + 50 + ROW_HEIGHT * k, 280, ROW_HEIGHT};
                // The id follows the place on screen, not the sheet: after scrolling, the same id
                // belongs to another sheet, which is why the name is set on each pass.
                const Id rid = SHEETS.with("row").with(k);
                const auto hit = ui.interaction.hit_focusable(rid, rr, tavrinel_ui::ui::Cursor::Hand);
                ui.interaction.name(rid, name);
                if (row == d.selected || hit.hovered)
                    ui.painter.fill_rect(rr, ui.color(row == d.selected ? colour::accent_soft : colour::hover_soft));
                ui.push_clip({p.x + 30, rr.y, 260, rr.h});
                ui.painter.text(p.x + 30, rr.y + 7, name, TextStyle{12}, ui.color(colour::text));
                ui.pop_clip();
                if (hit.clicked) d.selected = row;
                if (hit.double_clicked) {
                    d.selected = row;
                    apply = true;
                }
            }
            take_typed(pass);
            // Remembered after the clicks and before the keys, so the scrolling below answers to
            // key movement alone; a clicked row is already in view.
            const std::size_t chosen = d.selected;
            for (const KeyPress& k : take_keys(pass)) {
                if (k.key == key::Up && d.selected > 0) --d.selected;
                if (k.key == key::Down && d.selected + 1 < n) ++d.selected;
                if (k.key == key::Home) d.selected = 0;
                if (k.key == key::End) d.selected = n - 1;
            }
            // Only a moved selection pulls the list: the wheel scrolls away from it.
            if (d.selected != chosen && d.selected < d.first) d.first = d.selected;
            // Brings the selection in as the bottom row: with 12 rows and first 0, moving down to
            // row 12 sets first to 1.
            if (d.selected != chosen && d.selected >= d.first + r) d.first = d.selected - r + 1;
        },
        [&]() -> std::optional<std::string> { return std::nullopt; });
    if (apply || end == ModalEnd::Confirmed) {
        // visible turns the list row into a sheet index, which differs from the row once a hidden
        // sheet comes before it.
        app.switch_sheet(visible[d.selected]);
        return;
    }
    if (end == ModalEnd::Open) app.sheet_list = d;
}

}  // namespace tavrinel_vizaza::app
