/*
 * Draws the quick-analysis pop-up anew in each frame it is open and turns clicks into a tab change
 * or a command. quick_popup_frame does nothing unless app.open_popup names this pop-up; it handles
 * dismissal first, then paints the panel and hands its box to quick_analysis for the tabs and
 * tiles. The chosen tab lives in app.quick_tab between frames and is clamped to 2 where it is
 * read. quick_tile_rect serves painting and hit testing alike, so the two cannot drift apart.
 */
#include "tavrinel-vizaza/app/styling/quick_popup.h"

#include <algorithm>
#include <string>

#include "tavrinel-vizaza/app/styling/popup_frame.h"

namespace tavrinel_vizaza::app::format {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_platform::Role;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

// A tile's position here is the index its command carries, so reordering entries changes what a
// label runs.
constexpr QuickTile FORMATTING[] = {
    {"Гистограмма", "chart"},  {"Цветовая шкала", "palette"}, {"Больше чем", "plus"},
    {"Повторяющиеся", "copy"}, {"Очистить формат", "close"},
};
constexpr QuickTile TOTALS[] = {
    {"Сумма", "plus"},       {"Среднее", "minus"},          {"Количество", "list-numbers"},
    {"% от итога", "chart"}, {"Нарастающий итог", "chart"},
};
constexpr QuickTile TABLES[] = {{"Таблица", "table"}};

constexpr float TAB_H = 30, TAB_GAP = 4;
// The step is the tile width plus a 4 px gap: 104 + 4 = 108.
constexpr float TILE_W = 104, TILE_H = 78, TILE_STEP = 108;
// The label leaves 3 px on each side of a tile (98 + 2 * 3 = 104). Two lines of 15 px from y + 42
// end at y + 72, inside the 78 px height.
constexpr float LABEL_WIDTH = 98, LABEL_STEP = 15;
constexpr unsigned LABEL_LINES = 2;

const Id POPUP = Id::of("vz-quick-popup");

Rect rect(const PopupRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// A chosen tile closes the pop-up after the panel was painted, so the repaint is what takes it off
// the screen.
void close(App& app, Pass& pass) {
    app.open_popup = 255;
    pass.requests.repaint = true;
}

}  // namespace

std::span<const QuickTile> quick_tiles(std::uint8_t tab) {
    switch (std::min<std::uint8_t>(tab, 2)) {
        case 0:
            return FORMATTING;
        case 1:
            return TOTALS;
        default:
            return TABLES;
    }
}

// Tile 2 starts at x + 8 + 2 * 108 = x + 224; the top at y + 46 clears the line drawn at y + 40.
PopupRect quick_tile_rect(const PopupRect& popup, std::size_t i) {
    return {popup.x + 8 + TILE_STEP * static_cast<float>(i), popup.y + 46, TILE_W, TILE_H};
}

std::optional<Cmd> quick_analysis(App& app, Pass& pass, const PopupRect& box) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    auto& p = ui.painter;
    const TextStyle regular{12, Weight::Regular}, bold{12, Weight::SemiBold};
    float x = box.x + 8;
    for (std::size_t t = 0; t < QUICK_TABS.size(); ++t) {
        // Measured in the regular weight even for the selected tab, which is drawn bold, so
        // choosing a tab never shifts its neighbours.
        const Rect tab{x, box.y + 8, ui.text_width(QUICK_TABS[t], regular) + 20, TAB_H};
        x += tab.w + TAB_GAP;
        const Id id = POPUP.with("tab").with(static_cast<long long>(t));
        const auto h = ia.hit_focusable(id, tab, Cursor::Hand);
        ia.name(id, QUICK_TABS[t]);
        ia.set_role(id, Role::TabItem);
        if (h.clicked) {
            // Tabs left of the clicked one are already painted from the old choice, so for this
            // frame two can look selected; the repaint settles it.
            app.quick_tab = static_cast<std::uint8_t>(t);
            pass.requests.repaint = true;
        }
        const bool selected = std::min<std::uint8_t>(app.quick_tab, 2) == t;
        p.text_center(tab, QUICK_TABS[t], selected ? bold : regular,
                      ui.color(selected ? colour::text : colour::text_muted));
        if (selected) p.fill_rect({tab.x + 8, tab.y + 28, tab.w - 16, 2}, ui.color(colour::brand));
    }
    p.fill_rect({box.x, box.y + 40, box.width, 1}, ui.color(colour::border));

    // Read after the tab loop, so a tab click shows its own tiles in the same frame.
    const std::uint8_t tab = std::min<std::uint8_t>(app.quick_tab, 2);
    const auto tiles = quick_tiles(tab);
    std::optional<Cmd> chosen;
    const TextStyle label{11, Weight::Regular};
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Rect r = rect(quick_tile_rect(box, i));
        // The tab is part of the id, so tile 0 of one tab is not taken for tile 0 of another.
        const Id id = POPUP.with("tile").with(static_cast<long long>(tab)).with(static_cast<long long>(i));
        const auto h = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, tiles[i].label);
        ia.set_role(id, Role::MenuItem);
        if (h.hovered) p.fill_rrect(r, 4, ui.color(colour::hover_soft));
        p.icon(tiles[i].icon, r.x + 52, r.y + 22, 22, ui.color(colour::text_muted));
        const auto lines = p.fonts.wrap(tiles[i].label, label, LABEL_WIDTH, LABEL_LINES);
        for (std::size_t l = 0; l < lines.size(); ++l)
            p.text_center({r.x + 3, r.y + 42 + LABEL_STEP * static_cast<float>(l), LABEL_WIDTH, LABEL_STEP}, lines[l],
                          label, ui.color(colour::text));
        // Sends the clamped tab, the same one the tiles were taken from.
        if (h.clicked) chosen = cmd::QuickAnalysisRun{tab, static_cast<std::uint8_t>(i)};
    }
    return chosen;
}

void quick_popup_frame(App& app, Pass& pass) {
    if (app.open_popup != QUICK_ANALYSIS_POPUP) return;
    auto& ia = pass.ui.interaction;
    if (ia.take_key([](const auto& k) { return k.key == key::Escape; })) return close(app, pass);
    const PopupRect anchor{app.popup_anchor.x, app.popup_anchor.y, app.popup_anchor.width, app.popup_anchor.height};
    const PopupRect area{pass.window.x, pass.window.y, pass.window.w, pass.window.h};
    const PopupRect box = place_popup(anchor, area, popup_size(Menu{MenuKind::QuickAnalysis}, {}));
    if (ia.just_pressed && press_closes(ia.press_at.x, ia.press_at.y, box, anchor)) return close(app, pass);
    const Rect r = rect(box);
    ia.block(POPUP, r);
    panel_look(pass, box);
    if (auto chosen = quick_analysis(app, pass, box)) {
        // Closed before the run: close writes app.open_popup and would otherwise overwrite
        // whatever the command had set there.
        close(app, pass);
        app.run(*chosen, pass.requests);
    }
}

}  // namespace tavrinel_vizaza::app::format
