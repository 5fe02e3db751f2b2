/*
 * Draws the strip of sheet tabs and handles its input, once per frame. Input for an open rename
 * box is taken first, because tab widths depend on the text being typed; the first shown tab is
 * settled next, and tabs are drawn from there until one no longer fits. The arrows, the rename box
 * and the add button follow, placed around what was drawn. Between frames the state lives in App:
 * first_tab, tabs_to_end, tabs_seen_sheet and tab_rename. A scroll click changes only that state
 * and asks for a repaint, so its effect shows in the next frame.
 */
#include "tavrinel-vizaza/app/bars/tab_bar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app::tab_bar {

namespace key = tavrinel_platform::key;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::ui::Role;

namespace {

// Base of the tabs' ids. The sheet number is mixed in, not the position in the strip, so a tab
// keeps its id while the strip scrolls.
const Id TAB = Id::of("vizaza.tabs.tab");
const Id RENAME = Id::of("vizaza.tabs.rename");
const Id LEFT = Id::of("vizaza.tabs.left");
const Id RIGHT = Id::of("vizaza.tabs.right");
const Id PLUS = Id::of("vizaza.tabs.plus");

TextStyle label_style(bool active) {
    TextStyle s;
    s.size = 12;
    s.weight = active ? Weight::SemiBold : Weight::Regular;
    return s;
}

// Empty text and text that fails to shape both measure 0, so such a tab still gets its padding.
float width_of(const tavrinel_ui::text::Fonts& fonts, std::string_view text, const TextStyle& style) {
    if (text.empty()) return 0;
    auto shaped = fonts.shape(text, style);
    return shaped ? shaped->width : 0;
}

// The text before the caret.
std::string_view before(const tavrinel_ui::textfield::LineEdit& e) {
    // The caret is used as a byte offset; one beyond the end counts as the end.
    return std::string_view(e.text).substr(0, std::min(e.caret, e.text.size()));
}

// The label's first SHOWN_CHARS characters.
std::string_view shown(std::string_view text) {
    // Steps through UTF-8 by the lead byte, so the cut falls between characters: "Лист" is 4
    // characters and moves pos by 8. A sequence broken off at the end can carry pos past the text,
    // hence the min on return.
    std::size_t pos = 0;
    for (std::size_t n = 0; n < SHOWN_CHARS && pos < text.size(); ++n) {
        const auto u = static_cast<unsigned char>(text[pos]);
        pos += u < 0x80 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : 4;
    }
    return text.substr(0, std::min(pos, text.size()));
}

// What becomes of the rename box after this frame's input: Open keeps it, Commit passes it to
// finish_rename, Cancel drops it with its text.
enum class Typed { Open, Commit, Cancel };

// This frame's keys, typing and paste into the rename box.
Typed rename_input(tavrinel_ui::textfield::LineEdit& e, Pass& pass) {
    auto& ia = pass.ui.interaction;
    if (!ia.text.empty()) {
        // The exchange empties the interaction's text, so nothing later in the frame handles the
        // same typing again. The paste and the keys below are taken the same way.
        const std::string typed = edit::one_line(std::exchange(ia.text, {}));
        if (!typed.empty()) e.insert(typed);
    }
    if (ia.clipboard) {
        const std::string pasted = edit::one_line(*std::exchange(ia.clipboard, std::nullopt));
        if (!pasted.empty()) e.insert(pasted);
    }
    // All keys are taken at once: those after an Enter, Tab or Escape in the same frame are
    // dropped. Typed and pasted text is already in the editor by then, so a commit includes it.
    const std::vector<KeyPress> keys = std::exchange(ia.keys, {});
    for (const KeyPress& k : keys) {
        if (k.key == key::Enter || k.key == key::Tab) return Typed::Commit;
        if (k.key == key::Escape) return Typed::Cancel;
        modal_edit_key(pass, e, k, true);
    }
    return Typed::Open;
}

tavrinel_ui::color::Color faded(tavrinel_ui::color::Color c, bool enabled) {
    // A disabled colour keeps 35 percent of its alpha: 255 becomes 89.
    if (!enabled) c.a = static_cast<std::uint8_t>(std::lround(c.a * 0.35));
    return c;
}

// A chevron of two strokes, pointing left or right.
void chevron(Ui& ui, float cx, float cy, bool right, tavrinel_ui::color::Color ink) {
    // The open ends lie at cx + dx and the tip at cx - dx, so the right chevron has its ends at cx
    // - 2.5 and its tip at cx + 2.5.
    const float dx = right ? -2.5f : 2.5f;
    ui.painter.line(cx + dx, cy - 5, cx - dx, cy, 1.5f, ink);
    ui.painter.line(cx - dx, cy, cx + dx, cy + 5, 1.5f, ink);
}

}  // namespace

float tab_width(const tavrinel_ui::text::Fonts& fonts, std::string_view label, bool active, bool renaming) {
    // The rename minimum applies to the label with its 24 px of padding, before the gap is added.
    // A 30 px label gives 30 + 24 + 2 = 56, and 80 + 2 = 82 while renaming.
    return std::max(width_of(fonts, shown(label), label_style(active)) + 24, renaming ? RENAME_MIN_WIDTH : 0.f) + 2;
}

std::uint32_t fitted_first(const std::function<float(std::uint32_t)>& width, std::uint32_t count, std::uint32_t first,
                           std::uint32_t active, float room) {
    // With no tabs, width must not be called, as there is no index it could take.
    if (count == 0) return 0;
    active = std::min(active, count - 1);
    // The active tab lies at or before the first shown one, so it becomes the first itself.
    if (first >= active) return active;
    // The earliest tab from which the tabs up to the active one still fit.
    std::uint32_t from = active;
    // Walks back from the active tab while the next one still fits. With tabs of 100, room 250,
    // first 0 and active 4, the sum goes 100, 200, and 300 is too much, so the result is 3. The
    // active tab is taken even if it alone exceeds the room.
    float sum = width(active);
    while (from > first && sum + width(from - 1) <= room) sum += width(--from);
    return from;
}

void frame(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // The collapsed ribbon shown in full lies over the formula bar and grid.
    if (app.ribbon_collapsed && app.ribbon_popped) pass.plan.ribbon(app, pass);
    // Read after the ribbon call, so a popped-out ribbon is drawn even when the bar itself has no
    // area.
    const Rect bar = pass.bands.sheet_tabs;
    if (bar.w <= 0 || bar.h <= 0) return;
    ui.painter.fill_rect(bar, ui.color(colour::surface));
    ui.painter.fill_rect({bar.x, bar.y, bar.w, 1}, ui.color(colour::border));

    // 2. The rename box's input, before the widths read its text.
    if (app.tab_rename) {
        // Moving out of an optional leaves it engaged, so the reset is what closes the box. It
        // comes before finish_rename, which therefore runs with no rename open; only the Open case
        // puts the state back.
        App::TabRename state = std::move(*app.tab_rename);
        app.tab_rename.reset();
        switch (rename_input(state.editor, pass)) {
            case Typed::Commit:
                app.finish_rename(state, app.now);
                break;
            case Typed::Cancel:
                break;
            case Typed::Open:
                app.tab_rename = std::move(state);
                break;
        }
        pass.requests.repaint = true;
    }

    // 3. Widths.
    const std::vector<std::uint32_t> visible = app.visible_vizaza();
    // The tab being renamed is measured by the text in its editor, so it grows as the name is
    // typed.
    const auto label_of = [&](std::uint32_t sheet) -> std::string {
        if (app.tab_rename && app.tab_rename->sheet == sheet) return app.tab_rename->editor.text;
        return app.book.sheet_name(sheet);
    };
    // Shaped only for the tabs the frame looks at: a workbook of thousands
    // of sheets shows a few dozen.
    std::vector<float> widths(visible.size(), -1.f);
    // Measures a tab on first request and keeps the result for the frame; -1 marks one not yet
    // measured. The index must be below visible.size().
    const auto width = [&](std::uint32_t i) {
        if (widths[i] < 0) {
            const std::uint32_t sheet = visible[i];
            const bool renaming = app.tab_rename && app.tab_rename->sheet == sheet;
            widths[i] = tab_width(ui.painter.fonts, label_of(sheet), sheet == app.active_sheet, renaming);
        }
        return widths[i];
    };

    // 4, 5. The strip and its first tab.
    const float strip_x = bar.x + ARROWS_ROOM;
    // A bar 800 wide leaves 800 - 44 - 60 = 696 for tabs. In a very narrow bar the minimum wins,
    // and the strip may then reach into the room kept for "+".
    const float room = std::max(bar.w - PLUS_ROOM - ARROWS_ROOM, MIN_STRIP);
    const auto last = visible.empty() ? 0u : static_cast<std::uint32_t>(visible.size() - 1);
    // A one-time request from the right arrow with Shift. It skips the fitting below, which could
    // otherwise pull the strip back to the active tab.
    if (app.tabs_to_end) {
        app.tabs_to_end = false;
        app.first_tab = last;
    } else if (app.tabs_seen_sheet != app.active_sheet || app.tab_rename) {
        // Fitting runs only after the active sheet changed or during a rename, so the arrows can
        // scroll the active tab out of view and it stays there. An active sheet that is not among
        // the visible ones counts as position 0.
        const auto at = std::find(visible.begin(), visible.end(), app.active_sheet);
        const auto active = at == visible.end() ? 0u : static_cast<std::uint32_t>(at - visible.begin());
        app.first_tab = fitted_first(width, static_cast<std::uint32_t>(visible.size()), app.first_tab, active, room);
        app.tabs_seen_sheet = app.active_sheet;
    }
    // There may be fewer visible sheets than when first_tab was stored.
    app.first_tab = std::min(app.first_tab, last);

    // 6, 7. The tabs.
    float x = strip_x;
    float drawn_right = strip_x;
    // Filled when the loop draws the tab being renamed; while it is empty the rename box is not
    // drawn.
    std::optional<Rect> rename_rect;
    for (std::uint32_t i = app.first_tab; i < visible.size(); ++i) {
        // The first tab is drawn even when wider than the strip, so something always shows; later
        // ones must fit whole.
        if (i != app.first_tab && x + width(i) > strip_x + room) break;
        const std::uint32_t sheet = visible[i];
        const Rect r{x, bar.y + 1, width(i) - 2, bar.h - 2};
        const Id id = TAB.with(sheet);
        const auto hit = ia.hit_focusable(id, r, Cursor::Arrow);
        const std::string name = app.book.sheet_name(sheet);
        ia.name(id, "Лист " + name);
        ia.set_role(id, Role::TabItem);
        const bool active = sheet == app.active_sheet;
        const bool renaming = app.tab_rename && app.tab_rename->sheet == sheet;
        if (active) {
            ui.painter.fill_rect(r, ui.color(colour::field));
            ui.painter.fill_rect({r.x, r.y + r.h - 2, r.w, 2}, ui.color(colour::brand));
        } else if (hit.hovered) {
            ui.painter.fill_rect(r, ui.color(colour::hover_soft));
        }
        if (renaming)
            rename_rect = r;
        else
            ui.painter.text_center(r, shown(name), label_style(active),
                                   ui.color(active ? colour::brand : colour::text_secondary));
        // A double click is tested before a plain click, and only one branch runs. Each of them
        // switches to the sheet first, so the rename or the menu acts on the active sheet.
        if (hit.double_clicked) {
            app.switch_sheet(sheet);
            app.start_rename(sheet);
        } else if (hit.context_menu) {
            app.switch_sheet(sheet);
            const auto asked = ia.context_menu_at;
            std::optional<std::pair<float, float>> at;
            // A menu asked for by keyboard has no pointer position; `at` then stays empty, and the
            // tab's corner is passed along in both cases.
            if (asked && !asked->keyboard) at = std::pair{asked->at.x, asked->at.y};
            app.open_ctx(CTX_TAB, sheet, at, r.x, r.y);
            ia.context_menu_at.reset();
        } else if (hit.clicked) {
            app.switch_sheet(sheet);
        }
        // The width was stored before the click was handled, so a switch of sheet above cannot
        // make the step differ from the tab just drawn.
        x += width(i);
        drawn_right = x;
    }

    // 8. The arrows.
    const float my = bar.y + bar.h / 2;
    const bool shift = ia.mods.shift;
    struct Arrow {
        Id id;
        float cx;
        const char* name;
        bool enabled;
        bool right;
    };
    // Enabled is settled here, before either click is handled. The right arrow works until the
    // last tab is the first one shown, even if all the tabs already fit.
    const Arrow arrows[] = {{LEFT, bar.x + 16, "Прокрутить ярлыки влево", app.first_tab > 0, false},
                            {RIGHT, bar.x + 40, "Прокрутить ярлыки вправо", app.first_tab < last, true}};
    for (const Arrow& a : arrows) {
        const Rect r{a.cx - 11, my - 11, 22, 22};
        const auto hit = ia.hit_focusable(a.id, r, Cursor::Arrow);
        ia.name(a.id, a.name);
        if (!a.enabled) ia.disable_accessibility(a.id);
        chevron(ui, a.cx, my, a.right, faded(ui.color(colour::text_secondary), a.enabled));
        // The sheet list opens from a disabled arrow too; only the plain click tests enabled.
        if (hit.context_menu) {
            app.open_sheet_list();
            ia.context_menu_at.reset();
        } else if (hit.clicked && a.enabled) {
            if (!a.right) {
                // An enabled left arrow means first_tab was above 0, which keeps this unsigned
                // subtraction from wrapping.
                app.first_tab = shift ? 0 : app.first_tab - 1;
                app.tabs_to_end = false;
            } else if (shift) {
                app.tabs_to_end = true;
            } else {
                ++app.first_tab;
            }
            pass.requests.repaint = true;
        }
    }

    // 9. The rename box over its tab.
    if (app.tab_rename && rename_rect) {
        // The box follows the text: 100 px of it makes a tab of 126, a rectangle of 124 and a box
        // of 116, so starting 6 px in leaves 10 px for the caret.
        const Rect box{rename_rect->x + 4, rename_rect->y + 4, std::max(0.f, rename_rect->w - 8),
                       std::max(0.f, rename_rect->h - 8)};
        const auto& e = app.tab_rename->editor;
        ia.hit(RENAME, box, Cursor::Text);
        ia.text_field(RENAME, box, "Имя листа", e.text);
        ui.painter.fill_rrect(box, 4, ui.color(colour::background));
        ui.painter.stroke_rrect(box, 4, 1, ui.color(colour::brand));
        const TextStyle style = label_style(false);
        ui.painter.push_clip(box);
        ui.painter.text_left({box.x + 6, box.y, box.w - 6, box.h}, shown(e.text), style, ui.color(colour::text));
        // The caret passes through the same cut as the text, so one beyond SHOWN_CHARS is drawn at
        // the end of what shows.
        const float cx = box.x + 6 + width_of(ui.painter.fonts, shown(before(e)), style);
        ui.painter.fill_rect({cx, box.y + 3, 1, box.h - 6}, ui.color(colour::text));
        ui.painter.pop_clip();
        pass.requests.ime_area = Rect{cx, box.y, 2, box.h};
        // A press anywhere else commits the name.
        if (ia.just_pressed && !box.contains(ia.press_at.x, ia.press_at.y)) {
            App::TabRename state = std::move(*app.tab_rename);
            app.tab_rename.reset();
            app.finish_rename(state, app.now);
        }
    }

    // 10. "Новый лист".
    const float px = std::min(drawn_right + 14, bar.x + bar.w - 14);
    const Rect plus{px - 11, my - 11, 22, 22};
    const auto add = ui.button(PLUS, plus, {}, "plus", 14, tavrinel_ui::widgets::ButtonStyle::Icon, false);
    ia.name(PLUS, "Новый лист");
    if (add.clicked) app.run(cmd::InsertSheet{}, pass.requests);
}

}  // namespace tavrinel_vizaza::app::tab_bar
