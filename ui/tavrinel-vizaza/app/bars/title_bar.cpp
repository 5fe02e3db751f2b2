/*
 * Lays out the window's caption from left to right and turns clicks on it into commands or window
 * requests. Each part starts from the edge the previous one reached: the quick buttons place the
 * title, and the title's right end decides through search_x whether the search box fits. The
 * window buttons are laid out before the search and the version, since they set the right edge
 * that the version is placed against. version_x then drops the version when too little room is
 * left.
 */
#include "tavrinel-vizaza/app/bars/title_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::title_bar {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;

namespace {

// The loop starts a window move on a press of this id.
const Id BAR = Id::of("titlebar");
// Base id for save, undo and redo, told apart by their index in the list; WINDOW_BUTTON serves the
// window's three buttons likewise.
const Id QUICK = Id::of("vizaza.title.quick");
const Id HISTORY = Id::of("vizaza.title.history");
const Id SEARCH = Id::of("vizaza.title.search");
const Id WINDOW_BUTTON = Id::of("vizaza.title.window");

TextStyle sized(float size, Weight weight = Weight::Regular) {
    TextStyle s;
    s.size = size;
    s.weight = weight;
    return s;
}

}  // namespace

// Centres the box in the bar, or moves it right to stay 24 px clear of the title. For a bar of
// 1200 with own chrome the limit is 1062. A title ending at 300 gives 440, and the box ends at
// 760, below 1062 - 110 = 952. A title ending at 650 pushes it to 674, where it would end at 994,
// so there is none.
std::optional<float> search_x(const Rect& bar, float title_right, bool own_chrome) {
    const float x = std::max(bar.x + bar.w / 2 - SEARCH_WIDTH / 2, title_right + 24);
    const float limit = own_chrome ? bar.x + bar.w - 3 * BUTTON_WIDTH : bar.x + bar.w;
    // The negated comparison also gives none when a measure is NaN.
    if (!(x + SEARCH_WIDTH < limit - SEARCH_CLEARANCE)) return std::nullopt;
    return x;
}

// With the right edge at 1062, a width of 80 and the search box ending at 760, x is 970; that is
// at least 772, so the version shows.
std::optional<float> version_x(float right_edge, float width, float taken) {
    const float x = right_edge - 12 - width;
    if (!(x >= taken + 12)) return std::nullopt;
    return x;
}

void frame(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect bar = pass.bands.title;
    if (bar.w <= 0 || bar.h <= 0) return;
    const float x0 = bar.x;
    const float h = bar.h;
    const float my = bar.y + h / 2;

    // 1. The bar under everything on it: a press moves the window, a double
    // click maximises or restores.
    if (ia.hit(BAR, bar, Cursor::Arrow).double_clicked) pass.requests.toggle_maximize = true;

    // 2, 3. The bar and the mark.
    ui.painter.fill_rect(bar, ui.color(colour::surface));
    ui.painter.fill_rect({bar.x, bar.y + h - 1, bar.w, 1}, ui.color(colour::border));
    // Everything in the left group is placed from the mark, so title_offset shifts the buttons and
    // the title with it.
    const float mark_x = x0 + app.title_offset + 12;
    ui.painter.fill_rrect({mark_x, my - 9, 18, 18}, 4, ui.color(colour::brand));
    // Four tiles of 4.5 px with 1 px between them and 4 px around fill the 18 px mark: 4 + 4.5 + 1
    // + 4.5 + 4.
    for (const auto [dx, dy] : {std::pair{4.f, 4.f}, {9.5f, 4.f}, {4.f, 9.5f}, {9.5f, 9.5f}})
        ui.painter.fill_rect({mark_x + dx, my - 9 + dy, 4.5f, 4.5f}, tavrinel_ui::widgets::rgba(0xffffffff));

    // 4. Save, undo with its list, redo.
    struct Quick {
        Cmd command;
        const char* icon;
        const char* name;
    };
    const Quick quick[] = {
        {cmd::Save{}, "save", "Сохранить"}, {cmd::Undo{}, "undo", "Отменить"}, {cmd::Redo{}, "redo", "Вернуть"}};
    // Left edge of the next button. Each one takes 28 px, 26 for itself and 2 of gap.
    float bx = mark_x + 18 + 8;
    for (std::size_t i = 0; i < std::size(quick); ++i) {
        const Id id = QUICK.with(i);
        const Rect r{bx, my - 13, 26, 26};
        const auto hit = ui.button(id, r, {}, quick[i].icon, 15, ButtonStyle::Icon, false);
        ia.name(id, quick[i].name);
        if (hit.clicked) app.run(quick[i].command, pass.requests);
        bx += 28;
        // The history drop-down belongs to undo, the second button. bx has already moved on, so
        // the drop-down begins 2 px inside the undo button's right edge, and 10 px more are added
        // to keep redo clear of it.
        if (i == 1) {
            const Rect drop{bx - 4, my - 10, 12, 20};
            const auto d = ia.hit_focusable(HISTORY, drop, Cursor::Arrow);
            ia.name(HISTORY, "Журнал отмены");
            if (d.hovered) ui.painter.fill_rrect(drop, 4, ui.color(colour::hover_soft));
            const tavrinel_ui::paint::Point tri[] = {
                {drop.x + 3, my - 1.5f}, {drop.x + 9, my - 1.5f}, {drop.x + 6, my + 1.5f}};
            ui.painter.fill_polygon(tri, ui.color(colour::text_secondary));
            if (d.clicked) {
                // A cell edit in progress is committed before the list opens or closes. The result
                // is not tested, so the list toggles either way.
                app.commit_edit(0, 0);
                app.undo_list_open = !app.undo_list_open;
                app.undo_list_at = {drop.x - 40, bar.y + h + 1};
            }
            bx += 10;
        }
    }

    // 5. The title and the program.
    std::string title = app.doc_name();
    if (app.dirty) title += " •";
    // bx stands one step past redo's left edge: going back 28 and adding 26 gives redo's right
    // end, then 10 px of gap. With the bar at 0 and no title_offset, redo starts at 104, bx is 132
    // and the title starts at 140.
    const float tx = bx - 28 + 26 + 10;
    const TextStyle title_style = sized(12, Weight::Medium);
    const float tw = ui.text_width(title, title_style);
    ui.painter.text_left({tx, bar.y, tw + 1, h}, title, title_style, ui.color(colour::text));
    const std::string_view program = "— Quobrix Vizaza";
    const TextStyle plain = sized(12);
    const float pw = ui.text_width(program, plain);
    ui.painter.text_left({tx + tw + 6, bar.y, pw + 1, h}, program, plain, ui.color(colour::text_muted));
    const float title_right = tx + tw + 6 + pw;

    // 6. The window's buttons, with its own chrome only.
    float right_edge = bar.x + bar.w;
    // Without its own chrome the window draws no buttons, and right_edge stays at the bar's end
    // for the version below.
    if (app.own_chrome) {
        right_edge = bar.x + bar.w - 3 * BUTTON_WIDTH;
        const char* names[] = {"Свернуть", app.maximized ? "Восстановить" : "Развернуть", "Закрыть"};
        for (int i = 0; i < 3; ++i) {
            // One pixel short of the bar's height, so the hover fill leaves the bottom border
            // visible.
            const Rect r{right_edge + BUTTON_WIDTH * static_cast<float>(i), bar.y, BUTTON_WIDTH, h - 1};
            const Id id = WINDOW_BUTTON.with(i);
            const auto hit = ia.hit_focusable(id, r, Cursor::Arrow);
            ia.name(id, names[i]);
            const float cx = r.x + r.w / 2;
            // The glyph's colour is settled before the fill and replaced for a hovered close
            // button, whose red needs a white glyph. The glyphs are drawn after the fill, or it
            // would cover them.
            auto ink = ui.color(hit.hovered ? colour::text : colour::text_secondary);
            if (hit.hovered) {
                if (i < 2) {
                    ui.painter.fill_rect(r, ui.color(colour::hover_soft));
                } else {
                    ui.painter.fill_rect(r, tavrinel_ui::widgets::rgba(0xC42B1Cff));
                    ink = tavrinel_ui::widgets::rgba(0xffffffff);
                }
            }
            if (i == 0) ui.painter.fill_rect({cx - 5, my, 10, 1}, ink);
            if (i == 1) ui.painter.stroke_rrect({cx - 4.5f, my - 4.5f, 9, 9}, 0, 1, ink);
            if (i == 2) ui.painter.icon("close", cx, my, 14, ink);
            if (!hit.clicked) continue;
            if (i == 0) pass.requests.minimize = true;
            // The same request as a double click on the bar; the window's state picks maximise or
            // restore.
            if (i == 1) pass.requests.toggle_maximize = true;
            // Closing goes through the app and not straight into the requests, so the app can ask
            // about unsaved changes first.
            if (i == 2) app.request_close(pass.requests);
        }
    }

    // 7. The command search, only where it crowds nothing.
    float taken = title_right;
    // The position is rounded to whole pixels, and taken uses the rounded value, so the version is
    // measured against the box as drawn. When the box does not fit, taken remains the title's
    // right end.
    if (auto sx = search_x(bar, title_right, app.own_chrome)) {
        taken = std::round(*sx) + SEARCH_WIDTH;
        const Rect box{std::round(*sx), bar.y + 6, SEARCH_WIDTH, h - 12};
        const auto hit = ia.hit_focusable(SEARCH, box, Cursor::Hand);
        ia.name(SEARCH, "Поиск (Alt+Q)");
        ui.painter.fill_rrect(box, 6, ui.color(hit.hovered ? colour::hover_soft : colour::background));
        ui.painter.stroke_rrect(box, 6, 1, ui.color(colour::border));
        ui.painter.icon("search", box.x + 16, box.y + box.h / 2, 13, ui.color(colour::text_muted));
        ui.painter.text_left({box.x + 30, box.y, box.w - 30, box.h}, "Поиск (Alt+Q)", plain,
                             ui.color(colour::text_muted));
        if (hit.clicked) app.run(cmd::Palette{}, pass.requests);
    }

    // 8. The kernel's version, where it leaves the title and the search clear.
    const std::string version = "Ядро " + app.kernel_version;
    const TextStyle vs = sized(11);
    const float vw = ui.text_width(version, vs);
    if (auto vx = version_x(right_edge, vw, taken))
        ui.painter.text_left({*vx, bar.y, vw + 1, h}, version, vs, ui.color(colour::text_muted));
}

}  // namespace tavrinel_vizaza::app::title_bar
