/*
 * Opens a frame and lays out the window's bands. It drops an expired notice and settles whether a
 * modal is open, because that decides whether key tips may take input. Key tips then run before
 * the shortcuts, which are skipped while the tips hold the frame. A running bulk job ends the head
 * early, before the bands are computed and the ribbon is drawn.
 */
#include "tavrinel-vizaza/app/head.h"

#include <algorithm>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace key = tavrinel_platform::key;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::KeyPress;

// Bands are cut from the top, then from the bottom, and the grid gets the rest: a height of 600
// with the full ribbon and the 30-pixel formula bar leaves 600 - 192 - 52 = 356.
Bands bands_for(const Rect& window, bool ribbon_collapsed, bool show_formula_bar, bool formula_bar_expanded) {
    Bands b;
    // Non-finite or negative sizes count as an empty window.
    const float w = window.w > 0 ? window.w : 0;
    float top = window.y;
    float room = window.h > 0 ? window.h : 0;
    const auto take_top = [&](float want) {
        // A band takes no more than is left, so a window height of 100 gives the title 36, the
        // ribbon 64 and the others 0.
        const float h = std::clamp(want, 0.0f, room);
        Rect r{window.x, top, w, h};
        top += h;
        room -= h;
        return r;
    };
    b.title = take_top(TITLE_BAR_HEIGHT);
    b.ribbon = take_top(ribbon_collapsed ? RIBBON_COLLAPSED_HEIGHT : RIBBON_HEIGHT);
    b.formula_bar =
        take_top(show_formula_bar ? (formula_bar_expanded ? FORMULA_BAR_EXPANDED_HEIGHT : FORMULA_BAR_HEIGHT) : 0);
    float bottom = top + room;
    const auto take_bottom = [&](float want) {
        const float h = std::clamp(want, 0.0f, room);
        bottom -= h;
        room -= h;
        return Rect{window.x, bottom, w, h};
    };
    b.status = take_bottom(STATUS_BAR_HEIGHT);
    b.sheet_tabs = take_bottom(SHEET_TABS_HEIGHT);
    b.grid = Rect{window.x, top, w, room};
    return b;
}

namespace {

// Typed letters a frame hands the key tips at most: far more than anyone
// types between two frames, and each one recomputes the tips.
constexpr std::size_t KEYTIP_TEXT_CHARS = 256;

bool is_space(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The key-tip keys of the frame; the keys not taken stay queued in order.
void keytip_keys(App& app, Pass& pass, bool& flag) {
    auto& ia = pass.ui.interaction;
    std::vector<KeyPress> kept;
    kept.reserve(ia.keys.size());
    for (const KeyPress& k : ia.keys) {
        if (k.key == key::AltTap) {
            app.keytip_prefix.clear();
            app.keytip_level = app.keytip_level == KEYTIPS_OFF ? KEYTIPS_TABS : KEYTIPS_OFF;
            app.ribbon_menu.reset();
            flag = true;
        } else if (app.keytip_level == KEYTIPS_OFF) {
            kept.push_back(k);
            continue;
        } else if (k.key < 0x110000) {
            // 0x110000 is one past the last Unicode code point, so smaller key values are passed
            // on as characters.
            pass.plan.keytip_press(app, static_cast<char32_t>(k.key));
        } else if (k.key == key::Escape) {
            // Escape goes back one stage at a time: the typed prefix first, then an open ribbon
            // menu, then from commands to tabs, then off.
            if (!app.keytip_prefix.empty())
                app.keytip_prefix.clear();
            else if (app.ribbon_menu)
                app.ribbon_menu.reset();
            else
                app.keytip_level = app.keytip_level == KEYTIPS_COMMANDS ? KEYTIPS_TABS : KEYTIPS_OFF;
        } else {
            // Other keys close the tips and are used up by doing so; they are not put into kept.
            app.keytip_level = KEYTIPS_OFF;
        }
        pass.requests.repaint = true;
    }
    ia.keys = std::move(kept);
    if (app.keytip_level != KEYTIPS_OFF && !ia.text.empty()) {
        // Every letter goes on until a tip is pressed: what follows it was
        // typed at tips this frame has not drawn yet, and is dropped.
        std::size_t pos = 0, taken = 0;
        while (pos < ia.text.size() && taken++ < KEYTIP_TEXT_CHARS) {
            // Skipped blanks and control characters still count towards the limit, because taken
            // grows in the loop condition.
            const char32_t c = tavrinel_unicode::utf::next_utf8(ia.text, pos);
            if (is_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
            const std::uint8_t level = app.keytip_level;
            pass.plan.keytip_press(app, c);
            if (app.keytip_level != level || app.keytip_click) break;
        }
        ia.text.clear();
        pass.requests.repaint = true;
    }
}

}  // namespace

void frame_head(App& app, Pass& pass) {
    auto& ia = pass.ui.interaction;
    pass.ui.painter.clear(pass.ui.color(colour::background));
    if (app.notice && app.notice->expires != NEVER && app.now >= app.notice->expires) app.notice.reset();

    pass.modal = app.modal_open();
    for (const Region& r : pass.plan.regions)
        if (r.modal && r.modal(app)) pass.modal = true;

    // Stays true when a key closes the tips in this very frame, so the Escape that closed them
    // does not also reach the shortcuts.
    bool flag = false;
    if (pass.modal || app.any_open()) {
        app.keytip_level = KEYTIPS_OFF;
    } else {
        if (ia.just_pressed)
            app.keytip_level = KEYTIPS_OFF;
        else
            flag = app.keytip_level != KEYTIPS_OFF;
        keytip_keys(app, pass, flag);
    }
    pass.keytips = flag;

    if (!flag) pass.plan.shortcuts(app, pass);
    app.protect_guard_editor(app.now);
    if (app.bulk_job) {
        bulk_frame(app, pass);
        return;
    }

    const Cell at = app.active_cell();
    app.active_style = book::cell_style(app.book, app.active_sheet, at.row, at.col);

    pass.bands = bands_for(pass.window, app.ribbon_collapsed, app.show_formula_bar, app.formula_bar_expanded);

    if (!app.ribbon_collapsed) app.ribbon_popped = false;
    if (app.ribbon_collapsed && app.ribbon_popped && app.open_popup == 255 && !app.ribbon_menu && ia.just_pressed) {
        // The popped ribbon is tested at its full height, since the collapsed band is only 35
        // pixels tall. A press without a pointer position also closes it.
        const Rect full{pass.window.x, pass.bands.ribbon.y, pass.window.w, RIBBON_HEIGHT};
        if (!ia.pointer || !full.contains(ia.pointer->x, ia.pointer->y)) app.ribbon_popped = false;
    }
    if (!(app.ribbon_collapsed && app.ribbon_popped)) pass.plan.ribbon(app, pass);
}

}  // namespace tavrinel_vizaza::app
