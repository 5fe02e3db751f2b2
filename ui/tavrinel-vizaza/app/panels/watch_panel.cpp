// The watch window: the watched cells with their sheets, values and formulas.
#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/panels/side_panels.h"

namespace tavrinel_vizaza::app::side_panels {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;

namespace {

// Draws the watch window while the app holds one: a table of watched cells, up to five rows at a
// time, with buttons to add and remove entries. Each frame settles the scroll position first, then
// reads the texts of the visible rows from the workbook, so values follow the sheet without being
// stored. A click selects a row at once, while a double click is remembered and carried out after
// the buttons, when the table is no longer being walked.
constexpr float ROW = 26;
// Five rows of 26 px fill exactly the 130 px given to the list in watch_frame; the three numbers
// have to change together.
constexpr std::size_t SHOWN_ROWS = 5;
constexpr std::string_view DELETED_SHEET = "(удалён)";
constexpr std::string_view DELETED_VALUE = "#ССЫЛКА!";
constexpr std::string_view ADD_LABEL = "Добавить контрольное значение";
constexpr std::string_view REMOVE_LABEL = "Удалить контрольное значение";

}  // namespace

// An entry outlives its sheet: when the index is past the last sheet, fixed texts replace the name
// and value and the workbook is not asked for the cell.
WatchTexts watch_texts(const App& app, const watch::Watched& w) {
    WatchTexts t;
    t.cell = grid::cell_name(w.row, w.col);
    if (w.sheet >= app.book.sheet_count()) {
        t.sheet = DELETED_SHEET;
        t.value = DELETED_VALUE;
        return t;
    }
    t.sheet = app.book.sheet_name(w.sheet);
    t.value = app.book.text(w.sheet, w.row, w.col);
    std::string input = app.book.input(w.sheet, w.row, w.col);
    // The formula stays empty for a plain value, so that column is blank for it.
    if (input.starts_with('=')) t.formula = std::move(input);
    return t;
}

namespace {

// Long texts are cut at the column's edge instead of running into the next one; a column squeezed
// to no width draws nothing.
void clipped_text(Ui& ui, const Rect& r, std::string_view text, const TextStyle& style) {
    if (r.w <= 0 || text.empty()) return;
    ui.painter.push_clip(r);
    ui.painter.text_left(r, text, style, ui.color(colour::text));
    ui.painter.pop_clip();
}

// The first row shown: the selected row kept in view, then the wheel.
std::size_t first_row(const watch::WatchWindow& w, float wheel) {
    std::size_t first = w.scroll;
    if (w.selected) {
        if (*w.selected < first) first = *w.selected;
        // Moves just far enough to make the selected row the last one shown: row 7 selected from
        // scroll 0 gives 7 - 4 = 3, so rows 3 to 7.
        if (*w.selected >= first + SHOWN_ROWS) first = *w.selected - (SHOWN_ROWS - 1);
    }
    if (wheel > 0) ++first;
    if (wheel < 0 && first > 0) --first;
    const std::size_t count = w.items.size();
    // The clamp comes last, since entries may have been removed: with 8 rows the first can be at
    // most 3, and with five or fewer it is 0.
    return std::min(first, count > SHOWN_ROWS ? count - SHOWN_ROWS : 0);
}

// Selects the one watched cell, so cursor and anchor are the same. Nothing is selected when the
// sheet is gone or the switch did not take place.
void go_to(App& app, const watch::Watched& w) {
    if (w.sheet >= app.book.sheet_count()) return;
    if (w.sheet != app.active_sheet) {
        app.switch_sheet(w.sheet);
        if (w.sheet != app.active_sheet) return;
    }
    app.extra_areas.clear();
    app.cursor = app.anchor = {w.row, w.col};
    app.reveal();
}

// At most 640 px wide, narrower in a small window and never negative; it stands 16 px from the
// window's right edge and above the sheet tabs.
Rect watch_rect(const Pass& pass) {
    const Rect win = pass.window;
    const float w = std::max(0.f, std::min(win.w - 40, 640.f));
    const float bottom = pass.bands.sheet_tabs.y - 16;
    return {win.x + win.w - 16 - w, bottom - 242, w, 242};
}

}  // namespace

void watch_frame(App& app, Pass& pass) {
    if (!app.watch_window) return;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect card_rect = watch_rect(pass);
    // The window's state is destroyed here, so the return must come before the reference to it is
    // taken below.
    if (card(ui, WATCH_CARD, card_rect, "Окно контрольного значения", "Закрыть окно контрольного значения")) {
        app.watch_window.reset();
        pass.requests.repaint = true;
        return;
    }
    auto& state = *app.watch_window;
    const float w = card_rect.w;
    const float x0 = card_rect.x + 14;
    const float right = card_rect.x + card_rect.w - 14;
    // The columns start at fixed shares of the card's width: at 640 px, 0, 140.8, 230.4 and 384 px
    // from the left margin.
    const float xs[4] = {x0, x0 + 0.22f * w, x0 + 0.36f * w, x0 + 0.60f * w};
    const auto column = [&](std::size_t k, float y, float h) {
        // Each column stops 6 px before the next; the last one runs to the right margin.
        const float end = k + 1 < 4 ? xs[k + 1] - 6 : right;
        return Rect{xs[k], y, std::max(0.f, end - xs[k]), h};
    };
    TextStyle head{11};
    head.weight = Weight::SemiBold;
    const std::string_view heads[4] = {"Лист", "Ячейка", "Значение", "Формула"};
    for (std::size_t k = 0; k < 4; ++k) {
        const Rect r = column(k, card_rect.y + 40, 20);
        ui.painter.push_clip(r);
        ui.painter.text_left(r, heads[k], head, ui.color(colour::text_secondary));
        ui.painter.pop_clip();
    }

    const Rect list{card_rect.x + 8, card_rect.y + 62, std::max(0.f, w - 16), 130};
    ui.painter.fill_rect(list, ui.color(colour::background));
    float wheel = 0;
    // The wheel is used only over the list and then cleared, so it does not also scroll something
    // handled later in the frame.
    if (ia.pointer && list.contains(ia.pointer->x, ia.pointer->y) && std::isfinite(ia.wheel_dy) && ia.wheel_dy != 0) {
        wheel = ia.wheel_dy;
        ia.wheel_dx = ia.wheel_dy = 0;
    }
    // Stored back before the rows are drawn, as the loop below starts from it.
    state.scroll = first_row(state, wheel);
    const TextStyle body{12};
    if (state.items.empty())
        ui.painter.text_center(list, "Выделите ячейки и нажмите «Добавить»", body, ui.color(colour::text_muted));

    std::optional<std::size_t> go;
    const Id rows = WATCH_CARD.with("row");
    for (std::size_t k = 0; k < SHOWN_ROWS && state.scroll + k < state.items.size(); ++k) {
        const std::size_t index = state.scroll + k;
        const Rect r{list.x, list.y + ROW * static_cast<float>(k), list.w, ROW};
        const WatchTexts t = watch_texts(app, state.items[index]);
        const Id id = rows.with(index);
        const auto hit = ia.hit_focusable(id, r, Cursor::Arrow);
        ia.name(id, "Контрольное значение: " + t.sheet + "!" + t.cell + " = " + t.value);
        // Set before the highlight is painted, so a clicked row is marked in the same frame.
        if (hit.clicked) state.selected = index;
        // A row whose sheet is gone can be selected and removed, but not gone to.
        if (hit.double_clicked && state.items[index].sheet < app.book.sheet_count()) go = index;
        if (state.selected == index) ui.painter.fill_rect(r, ui.color(colour::accent_soft));
        const std::string_view cells[4] = {t.sheet, t.cell, t.value, t.formula};
        for (std::size_t c = 0; c < 4; ++c) clipped_text(ui, column(c, r.y, ROW), cells[c], body);
    }

    const float button_top = card_rect.y + card_rect.h - 40;
    // The buttons are measured from their labels because the second is placed 8 px after the end
    // of the first.
    const float add_w = ui.button_size(ADD_LABEL, false, 0, ButtonStyle::Outlined, 30).w;
    const float remove_w = ui.button_size(REMOVE_LABEL, false, 0, ButtonStyle::Outlined, 30).w;
    const bool add =
        ui.button(WATCH_CARD.with("add"), {x0, button_top, add_w, 30}, ADD_LABEL, {}, 0, ButtonStyle::Outlined, false)
            .clicked;
    const bool remove = ui.button(WATCH_CARD.with("remove"), {x0 + add_w + 8, button_top, remove_w, 30}, REMOVE_LABEL,
                                  {}, 0, ButtonStyle::Outlined, false)
                            .clicked;
    if (add) {
        app.add_watch();
        pass.requests.repaint = true;
    }
    // The index is checked against the list as it stands now, after a possible addition above;
    // with nothing selected the button does nothing.
    if (remove && state.selected && *state.selected < state.items.size()) {
        const std::size_t index = *state.selected;
        state.items.erase(state.items.begin() + static_cast<std::ptrdiff_t>(index));
        // The selection stays at the same position, or moves to the new last row: removing index 4
        // of five leaves four entries and selects 3. Pressing the button again therefore removes
        // the next one.
        if (state.items.empty())
            state.selected.reset();
        else
            state.selected = std::min(index, state.items.size() - 1);
        pass.requests.repaint = true;
    }
    // Checked again because the removal above may have shortened the list since the double click
    // was noted.
    if (go && *go < state.items.size()) {
        go_to(app, state.items[*go]);
        pass.requests.repaint = true;
    }
}

}  // namespace tavrinel_vizaza::app::side_panels
