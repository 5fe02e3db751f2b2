/*
 * Paints what lies over a pane's cells and runs the fill-handle drag. paint() clips to the cell
 * area and draws the selection outline, the fill preview, the reference boxes and finally the
 * in-cell editor, so that later parts cover earlier ones. The drag lives in app.grid_drag and
 * app.fill_drag, which are set and cleared together: selection_outline() starts it on a press, and
 * fill_drag() moves the preview on each call and performs the fill on release. Since the outline
 * runs first, a new drag already gets its preview in the same call.
 */
#include "tavrinel-vizaza/app/grid/overlays.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app::overlays {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::rgba;

namespace {

const Id FILL_HANDLE = Id::of("vizaza.grid.fill-handle");

Rect rect_of(const Box& b) {
    return {b.x, b.y, b.width, b.height};
}

void selection_outline(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    auto& ia = ui.interaction;
    const grid::Range sel = g.selection_box;
    const Box b = sheet_view::merge_box(app, g.cells, sel);
    const auto accent = ui.color(colour::brand);
    // Only the top and left edges move out by a pixel; the right and bottom edges stay on the box.
    ui.painter.stroke_rrect({b.x - 1, b.y - 1, b.width + 1, b.height + 1}, 0, 2, accent);
    // Inside a block the active cell keeps a border of its own: around its
    // whole merge, and none when the block is that merge.
    if (sel.first_row != sel.last_row || sel.first_col != sel.last_col) {
        const Cell at = app.active_cell();
        grid::Range own = grid::Range::make(at.row, at.col, at.row, at.col);
        // A sheet index past the end of the merge list simply counts as having no merges.
        if (app.active_sheet < app.merges.size()) own = grid::grown_over(own, app.merges[app.active_sheet]);
        const bool merged = own.first_row != own.last_row || own.first_col != own.last_col;
        if (!merged) {
            if (auto c = app.cell_rect(at.row, at.col)) ui.painter.stroke_rrect(rect_of(*c), 0, 1, accent);
        } else if (own != sel) {
            ui.painter.stroke_rrect(rect_of(sheet_view::merge_box(app, g.cells, own)), 0, 1, accent);
        }
    }
    if (!app.settings.fill_handle) return;
    const float hx = b.x + b.width, hy = b.y + b.height;
    // The square is centred on the selection's lower right corner, and its grip is twice as wide.
    // With the corner at x = 100 the square covers 97 to 103 and the grip 94 to 106.
    ui.painter.fill_rect({hx - HANDLE / 2, hy - HANDLE / 2, HANDLE, HANDLE}, accent);
    // A passive pane shows the handle but registers no hit area, so a drag can't start from it.
    if (app.passive_pane) return;
    const auto hit =
        ia.hit(FILL_HANDLE, {hx - HANDLE_GRIP / 2, hy - HANDLE_GRIP / 2, HANDLE_GRIP, HANDLE_GRIP}, Cursor::Hand);
    ia.passive(FILL_HANDLE, {hx - HANDLE_GRIP / 2, hy - HANDLE_GRIP / 2, HANDLE_GRIP, HANDLE_GRIP},
               tavrinel_ui::ui::Role::Button, "Маркер заполнения");
    // Any drag left from the presses is dropped before filling, otherwise its release could fill a
    // second time. The return keeps the press branch below from starting a new drag.
    if (hit.double_clicked && !app.cell_editor) {
        // A double click fills down as far as the column beside reaches.
        app.grid_drag = {};
        app.fill_drag.reset();
        if (const auto target = app.fill_down_target(sel))
            if (auto error = app.fill_drop_interactive(sel, *target, fill_kind::AUTO, 0)) app.say(*error, true);
        return;
    }
    if (hit.pressed && ia.just_pressed && !app.cell_editor) {
        app.grid_drag = {FILL_DRAG, 0, 0, 0, {}};
        // The preview starts equal to the source, so a press and release without movement ends as
        // no change.
        app.fill_drag = std::pair{sel, sel};
    }
}

// The value the last cell of the drag will get, beside the pointer.
void fill_tip(App& app, tavrinel_ui::widgets::Ui& ui, const grid::Range& source, const grid::Range& preview) {
    const auto& ia = ui.interaction;
    if (!ia.pointer) return;
    // With Ctrl held the drop fills in the Ctrl mode, and the tip shows that.
    const std::uint8_t kind = ia.mods.ctrl ? app.ctrl_fill_mode(source, preview) : fill_kind::AUTO;
    const auto tip = app.fill_tip(source, preview, kind);
    if (!tip) return;
    const TextStyle font{12};
    const std::string_view shown = std::string_view(*tip).substr(0, 256);
    const float w = ui.text_width(shown, font) + 12;
    const Rect r{ia.pointer->x + 16, ia.pointer->y + 16, w, 22};
    ui.painter.fill_rrect(r, 3, ui.color(colour::surface));
    ui.painter.stroke_rrect(r, 3, 1, ui.color(colour::border));
    ui.painter.text(r.x + 6, r.y + 4, shown, font, ui.color(colour::text));
}

void fill_drag(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    auto& ia = ui.interaction;
    if (app.grid_drag.kind != FILL_DRAG || !app.fill_drag || app.passive_pane) return;
    // These names refer into app.fill_drag itself, so assigning the preview below updates the
    // stored drag.
    auto& [source, preview] = *app.fill_drag;
    // The frame that takes the release may also be the first to see the
    // pointer's last move: the drop is where the button was let go.
    if (ia.pointer) {
        // The handle hangs over the corner into the next cell, so the test point is moved back by
        // 6 px, half the grip. With the corner at x = 100, a pointer at 103 tests 97 and still
        // lands in the source.
        const Cell at = sheet_view::hit_test(app, g.cells, ia.pointer->x - 6, ia.pointer->y - 6);
        preview = fill_target(source, at);
    }
    const Box b = sheet_view::merge_box(app, g.cells, preview);
    ui.painter.stroke_rrect({b.x, b.y, b.width - 1, b.height - 1}, 0, 1, ui.color(colour::text_muted));
    // While the button is held nothing is filled; only the preview and the tip follow the pointer.
    if (ia.button_down) {
        fill_tip(app, ui, source, preview);
        return;
    }
    // The ranges are copied out because the reset below destroys the pair they come from. Clearing
    // the drag before the fill also ends it whether or not the fill reports an error.
    const auto [from, to] = *app.fill_drag;
    app.grid_drag = {};
    app.fill_drag.reset();
    if (to == from) return;
    // With Ctrl held, a line of numbers counts on and anything else copies.
    const std::uint8_t mode = ia.mods.ctrl ? app.ctrl_fill_mode(from, to) : fill_kind::AUTO;
    if (auto error = app.fill_drop_interactive(from, to, mode, 0)) app.say(*error, true);
}

void reference_boxes(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    // Boxes appear only while a formula is being edited on the sheet that is shown, whether in the
    // cell or in the bar.
    if (!app.cell_editor || app.cell_editor->cell.sheet != app.active_sheet) return;
    const std::string_view text = app.cell_editor->text;
    if (!text.starts_with('=')) return;
    for (const auto& piece : refs::split_refs(text)) {
        if (!piece.is_ref) continue;
        const auto range = refs::parse_range(piece.text);
        if (!range || !app.cell_rect(range->first_row, range->first_col)) continue;
        const Box b = sheet_view::merge_box(app, g.cells, *range);
        // Colours repeat once the ordinals run past the palette. The fill below uses the same
        // colour and differs only in its alpha, which lets the cell contents show through.
        auto colour = rgba(REFERENCE_COLOURS[piece.ordinal % REFERENCE_COLOURS.size()]);
        auto soft = colour;
        soft.a = 31;
        const Rect r{b.x, b.y, b.width - 1, b.height - 1};
        ui.painter.fill_rect(r, soft);
        ui.painter.stroke_rrect(r, 0, 1.5f, colour);
        // One 5 px square is centred on each of the four corners.
        for (float cx : {r.x, r.x + r.w})
            for (float cy : {r.y, r.y + r.h}) ui.painter.fill_rect({cx - 2.5f, cy - 2.5f, 5, 5}, colour);
    }
}

void in_cell_editor(App& app, tavrinel_ui::widgets::Ui& ui) {
    if (!app.cell_editor || app.cell_editor->in_bar) return;
    const auto& e = *app.cell_editor;
    if (e.cell.sheet != app.active_sheet) return;
    const auto cell = app.cell_rect(e.cell.row, e.cell.col);
    if (!cell) return;
    const auto& fonts = ui.painter.fonts;
    TextStyle style;
    style.family = tavrinel_ui::text::Family::Document;
    // A zoom that is not finite or not positive counts as 1, so the font size stays usable.
    style.size =
        static_cast<float>(sheet_view::CELL_TEXT_SIZE * (std::isfinite(app.zoom) && app.zoom > 0 ? app.zoom : 1));
    std::vector<std::string_view> lines;
    const std::string_view text = e.text;
    // An empty text still gives one empty line, and a trailing line feed gives an empty last line,
    // so `lines` is never empty. The split stops after EDITOR_LINES.
    for (std::size_t from = 0; lines.size() < EDITOR_LINES;) {
        const std::size_t lf = text.find('\n', from);
        lines.push_back(text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
        if (lf == std::string_view::npos) break;
        from = lf + 1;
    }
    const auto width = [&](std::string_view s) { return s.empty() ? 0.f : fonts.shape(s, style)->width; };
    float widest = 0;
    for (auto l : lines) widest = std::max(widest, width(l));
    // A suggestion is drawn only in the single-line case, so only there does it widen the box.
    if (lines.size() < 2 && e.suggestion) widest = std::max(widest, width(*e.suggestion));
    const float lh = fonts.line_height(style);
    const Box box = editor_box(*cell, widest, lines.size(), lh);
    ui.painter.fill_rect(rect_of(box), ui.color(colour::field));
    ui.painter.stroke_rrect(rect_of(box), 0, 2, ui.color(colour::brand));
    const float tx = box.x + 4, tw = box.width - 6;
    const std::string before = e.before_caret();
    const std::size_t caret_line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t last_lf = before.rfind('\n');
    const float cx = tx + width(last_lf == std::string::npos ? std::string_view(before)
                                                             : std::string_view(before).substr(last_lf + 1));
    const auto ink = ui.color(colour::text);
    float caret_y = box.y + 3, caret_h = box.height - 6;
    if (lines.size() < 2) {
        if (e.anchor && *e.anchor != e.caret) {
            const auto sel = e.selected_text().value_or("");
            // The anchor may lie on either side of the caret, so the smaller one is the start.
            // Both count characters, and the loop below steps through the UTF-8 text to find the
            // byte offset: index 1 in "да" is byte 2.
            const std::size_t a = std::min(*e.anchor, e.caret);
            std::size_t pos = 0;
            for (std::size_t n = 0; n < a && pos < text.size(); ++n) tavrinel_unicode::utf::next_utf8(text, pos);
            ui.painter.fill_rect({tx + width(text.substr(0, pos)), box.y + 3, width(sel), box.height - 6},
                                 ui.color(colour::accent_soft));
        }
        ui.painter.text_left({tx, box.y, tw, box.height}, text, style, ink);
        if (e.suggestion && e.suggestion->size() > text.size()) {
            const float typed = width(text);
            std::size_t pos = 0, n = 0;
            const std::string_view s = *e.suggestion;
            // The typed part is skipped by characters, not bytes, so the cut falls on a character
            // boundary even if the two spellings differ in byte length. Typed "мо" against
            // "Москва" leaves the tail "сква".
            for (std::size_t p = 0; p < text.size(); ++n) tavrinel_unicode::utf::next_utf8(text, p);
            for (std::size_t k = 0; k < n && pos < s.size(); ++k) tavrinel_unicode::utf::next_utf8(s, pos);
            const std::string_view tail = s.substr(pos);
            ui.painter.fill_rect({tx + typed, box.y + 3, width(tail), box.height - 6}, ui.color(colour::accent_soft));
            ui.painter.text_left({tx + typed, box.y, width(tail) + 4, box.height}, tail, style, ink);
        }
    } else {
        for (std::size_t i = 0; i < lines.size(); ++i)
            ui.painter.text_left({tx, box.y + 3 + lh * static_cast<float>(i), tw, lh}, lines[i], style, ink);
        caret_y = box.y + 3 + lh * static_cast<float>(caret_line) + 1;
        caret_h = lh - 2;
    }
    ui.painter.fill_rect({cx, caret_y, 1, caret_h}, ink);
    // Stored in the app for use outside this function: the caret's x with the whole height of the
    // box, not just the caret's line.
    app.editor_caret = Rect{cx, box.y, 2, box.height};
}

}  // namespace

// Only one axis ever grows, and the source is never shrunk: a pointer inside it returns it
// unchanged. For source rows 2–4 in column 1 and a pointer at row 7, column 3, the distances are 3
// down and 2 right, so the result is rows 2–7 in column 1.
grid::Range fill_target(const grid::Range& s, Cell at) {
    // The indices are unsigned, so the difference is held at 0 instead of wrapping. As first is
    // not past last, at most one of down and up, and of right and left, is above zero.
    const auto gap = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0u; };
    const std::uint32_t down = gap(at.row, s.last_row), up = gap(s.first_row, at.row);
    const std::uint32_t right = gap(at.col, s.last_col), left = gap(s.first_col, at.col);
    const std::uint32_t vertical = std::max(down, up), horizontal = std::max(right, left);
    grid::Range r = s;
    if (vertical == 0 && horizontal == 0) return r;
    if (vertical >= horizontal) {
        if (down > 0)
            r.last_row = at.row;
        else
            r.first_row = at.row;
    } else {
        if (right > 0)
            r.last_col = at.col;
        else
            r.first_col = at.col;
    }
    return r;
}

// The box never gets smaller than the cell, and a single line keeps the cell's height. Three lines
// of 18 px in a 20 px cell give 3 * 18 + 6 = 60 px.
Box editor_box(const Box& cell, float widest, std::size_t lines, float line_height) {
    Box b = cell;
    b.width = std::max(cell.width, widest + 12);
    if (lines >= 2) b.height = std::max(cell.height, line_height * static_cast<float>(lines) + 6);
    return b;
}

void paint(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    // With no cell area there is nothing to draw, and the handle is not registered for hits
    // either.
    if (!g.cells.width || !g.cells.height) return;
    ui.push_clip(rect_of(g.cells));
    selection_outline(app, ui, g);
    fill_drag(app, ui, g);
    reference_boxes(app, ui, g);
    in_cell_editor(app, ui);
    ui.pop_clip();
}

}  // namespace tavrinel_vizaza::app::overlays
