/*
 * Gives modal dialogs their shared parts: the panel, check boxes, rows, text fields, wheel
 * scrolling of lists, and the ranking of modal kinds. In modal_frame the panel is drawn first,
 * then the caller's contents register their fields through ModalKit, then come the buttons, and
 * last the queued text, keys and clipboard go to the focused field. All of it works on the one
 * Interaction of the pass, and whatever is consumed is cleared there so that later code does not
 * use it twice. The field helpers can also be used without modal_frame by dialogs that run their
 * own keys. The ranking joins two local tables with the late dialogs, top first.
 */
#include "tavrinel-vizaza/app/modal.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/late_dialogs.h"
#include "tavrinel-vizaza/app/routing.h"

namespace tavrinel_vizaza::app {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;

namespace {

// The low byte is zero because modal_panel_frame ORs look.dim or 0x40 into it before calling
// rgba(); 0x40 gives 0x10182840.
constexpr std::uint32_t BACKDROP = 0x10182800;
constexpr float FIELD_PAD = 6;
const TextStyle FIELD_FONT{13};

// Drops the trailing colons and spaces of a visible label so that it can serve as the field's
// name: "Name: " gives "Name". A label of nothing else gives an empty view.
std::string_view without_colon(std::string_view label) {
    while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.remove_suffix(1);
    return label;
}

// The start of the UTF-8 character at or before `at`.
std::size_t char_start(std::string_view s, std::size_t at) {
    // An offset at or past the end becomes the size and is returned as is. Inside the text it
    // steps back over continuation bytes: in "яб", offset 1 is the second byte of "я", so the
    // result is 0.
    at = std::min(at, s.size());
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

// Draws `on` as given and only reports the click; the caller has to flip its own value, and the
// tick follows when it next passes the new one.
bool modal_check(Pass& pass, Id id, Rect r, std::string_view label, bool on) {
    auto& ui = pass.ui;
    const bool clicked = ui.interaction.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Hand).clicked;
    ui.interaction.name(id, label);
    // The box is drawn: the bundled faces have no ballot-box characters.
    const Rect box{r.x, r.y + 4, 14, 14};
    ui.painter.stroke_rrect(box, 2, 1, ui.color(colour::text));
    if (on) ui.painter.icon("check", box.x + box.w / 2, box.y + box.h / 2, 12, ui.color(colour::text));
    ui.painter.text(r.x + 20, r.y + 4, label, TextStyle{12}, ui.color(colour::text));
    return clicked;
}

// Returns whether the row was clicked; keeping the selection is up to the caller.
bool modal_row(Pass& pass, Id id, Rect r, std::string_view label, bool selected) {
    auto& ui = pass.ui;
    const auto hit = ui.interaction.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Hand);
    ui.interaction.name(id, label);
    // Selection wins over hover, so a selected row keeps its colour under the pointer.
    if (selected || hit.hovered)
        ui.painter.fill_rrect(r, 4, ui.color(selected ? colour::accent_soft : colour::hover_soft));
    // A label longer than the row is cut at its edge instead of running over what lies beside it.
    ui.push_clip(r);
    ui.painter.text(r.x + 8, r.y + 5, label, TextStyle{12}, ui.color(colour::text));
    ui.pop_clip();
    return hit.clicked;
}

// Centres the panel and rounds to whole units: a width of 400 in a window 1281 wide at x 0 gives
// 440.5, rounded to 441.
Rect modal_panel(const Rect& window, float width, float height) {
    return {std::round(window.x + (window.w - width) / 2), std::round(window.y + (window.h - height) / 2),
            std::round(width), std::round(height)};
}

// Nullopt means there is nothing to insert, so callers can skip the field altogether. Otherwise
// the text comes back without its control characters.
std::optional<std::string> modal_typed(std::string_view typed) {
    if (!has_printable(typed)) return std::nullopt;
    // The control characters beside the letters are left out as well.
    std::string out;
    std::size_t pos = 0;
    while (pos < typed.size()) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(typed, pos);
        // Drops everything below 0x20 as well as 0x7F to 0x9F, and encodes the rest again as
        // UTF-8. A tab between two letters disappears and the letters join.
        if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F)) tavrinel_unicode::utf::append_utf8(out, c);
    }
    return out;
}

// The fields hold one line, so a paste is cut at the first line feed: "12\r\n34" gives "12".
// Without a line feed the whole text is kept, less one trailing carriage return.
std::string first_line(std::string_view pasted) {
    std::string_view line = pasted.substr(0, pasted.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::string(line);
}

// A wheel turn, a held button, a double click or a context menu request does not count by itself.
bool has_input(const tavrinel_ui::ui::Interaction& ia) {
    return !ia.keys.empty() || !ia.text.empty() || ia.clipboard || ia.clicked || ia.just_pressed || ia.pressed;
}

LineEdit field_with(std::string_view text) {
    LineEdit e;
    e.set_text(text);
    return e;
}

// Returns true only if the field used the key. On false the caller still owns it: modal_field_keys
// puts it back in the queue, while modal_frame drops it.
bool modal_edit_key(Pass& pass, LineEdit& field, const KeyPress& k, bool home_end) {
    // The dialog's own keys, and the ones it keeps from the field.
    if (k.key == key::Enter || k.key == key::Escape || k.key == key::Tab || k.key == key::Up || k.key == key::Down)
        return false;
    // For dialogs that want Home and End for themselves, for instance to move in a list.
    if (!home_end && (k.key == key::Home || k.key == key::End)) return false;
    auto& ia = pass.ui.interaction;
    const bool paste = k.ctrl && (k.key == 'v' || k.key == 'V');
    const std::optional<std::string> pasted =
        paste && ia.clipboard ? std::optional(first_line(*ia.clipboard)) : std::nullopt;
    // The paste is taken out of the frame here, whether or not the field accepts the key.
    // Otherwise the clipboard step that callers run after the keys would insert the same text
    // again.
    if (paste) ia.clipboard.reset();
    tavrinel_ui::textfield::LineEditOutput out;
    if (!field.key(k, pasted, out)) return false;
    // Text copied or cut in the field leaves through the pass's requests, not through the
    // Interaction's clipboard, which carries pasted text in.
    if (out.copied) pass.requests.clipboard = std::move(*out.copied);
    return true;
}

// Handles what comes without a key press: typed text, and a paste that no Ctrl+V has already
// consumed. Both are cleared afterwards, even if nothing was fit to insert.
void modal_field_text(Pass& pass, LineEdit& field) {
    auto& ia = pass.ui.interaction;
    if (auto typed = modal_typed(ia.text)) field.insert(*typed);
    ia.text.clear();
    if (ia.clipboard) field.insert(first_line(*ia.clipboard));
    ia.clipboard.reset();
}

// `x` is where the byte at `from` is drawn, so a caller that shows only part of the text passes
// the start of that part, and the widths are measured from there.
void draw_field_selection(Pass& pass, const LineEdit& editor, float x, std::size_t from, Rect clip,
                          const TextStyle& font) {
    // The anchor may lie on either side of the caret, depending on the direction of the selection.
    const std::size_t lo = std::min(editor.caret, editor.anchor), hi = std::max(editor.caret, editor.anchor);
    // Nothing is drawn for an empty selection or one that ends before the visible part. Offsets
    // past the end of the text are refused too, as the substr calls below need a start within it.
    if (lo == hi || hi <= from || hi > editor.text.size()) return;
    auto& ui = pass.ui;
    const std::string_view text = editor.text;
    // A selection that begins to the left of the visible part is painted from its first visible
    // byte.
    const std::size_t start = std::max(lo, from);
    const float x0 = x + ui.text_width(text.substr(from, start - from), font);
    const float x1 = x + ui.text_width(text.substr(from, hi - from), font);
    ui.painter.fill_rect(tavrinel_ui::geom::intersect({x0, clip.y + 4, x1 - x0, clip.h - 8}, clip),
                         ui.color(colour::accent_soft));
}

// Draws a field for a dialog that handles focus itself: `focused` comes in, and the click goes out
// for the caller to act on. The x of the caret is returned as well. Only a stretch of the text
// near the caret is measured and painted, which keeps a very long value cheap.
FieldDrawn draw_field(Pass& pass, Id id, Rect r, std::string_view name, const LineEdit& editor, bool focused,
                      const FieldShape& shape) {
    auto& ui = pass.ui;
    const bool clicked = ui.interaction.hit(id, r, tavrinel_ui::ui::Cursor::Text).clicked;
    const std::string_view text = editor.text;
    const std::size_t caret = char_start(text, std::min(editor.caret, text.size()));
    // A field that does not scroll only ever shows its start.
    const std::size_t from =
        shape.scroll && caret > FIELD_SHOWN_BYTES ? char_start(text, caret - FIELD_SHOWN_BYTES) : 0;
    // With scrolling, the stretch reaches the same number of bytes to both sides of the caret: for
    // a limit of 100 and a caret at 500 it is about 400 to 600, each end moved back to the start
    // of a character. Without scrolling it is the first 100 or so.
    const std::size_t to = char_start(text, (shape.scroll ? caret : 0) + FIELD_SHOWN_BYTES);
    const std::string_view shown = text.substr(from, (to < text.size() ? to : text.size()) - from);
    ui.interaction.text_field(id, r, name, text.substr(0, std::min(text.size(), 4 * FIELD_SHOWN_BYTES)));
    ui.painter.fill_rrect(r, 4, ui.color(colour::field));
    ui.painter.stroke_rrect(r, 4, 1, ui.color(focused ? colour::brand : colour::border));
    const TextStyle font{12};
    // In a field that does not scroll, the caret may stand beyond the shown stretch. It is then
    // placed more than a field's width along, where the clip hides it.
    const float caret_x =
        caret - from <= shown.size() ? ui.text_width(shown.substr(0, caret - from), font) : r.w + shape.inset;
    // Keeps 8 units free on the right and never falls below 1. For a width of 200 and an inset of
    // 6 the room is 186, so a caret at 250 shifts the text left by 64.
    const float room = std::max(r.w - shape.inset - 8, 1.0f);
    const float shift = shape.scroll && caret_x > room ? caret_x - room : 0;
    ui.push_clip(r);
    if (focused) draw_field_selection(pass, editor, r.x + shape.inset - shift, from, r, font);
    ui.painter.text(r.x + shape.inset - shift, r.y + (r.h - font.size * 1.3f) / 2, shown, font, ui.color(colour::text));
    const float at = r.x + shape.inset + caret_x - shift;
    if (focused) ui.painter.fill_rect({at, r.y + shape.caret_top, 1, shape.caret_h}, ui.color(colour::text));
    ui.pop_clip();
    return {clicked, at};
}

// The queue is emptied before the loop, so keys the field refuses can be put back while the old
// ones are being read. They keep their order, and the dialog finds its Enter, Escape, Tab and
// arrows in ia.keys afterwards.
void modal_field_keys(Pass& pass, LineEdit& field, bool home_end) {
    auto& ia = pass.ui.interaction;
    // A frame holds typed text or key presses, never both (the loop draws
    // between them), so either order is the typist's.
    if (auto typed = modal_typed(ia.text)) field.insert(*typed);
    ia.text.clear();
    for (const KeyPress& k : std::exchange(ia.keys, {}))
        if (!modal_edit_key(pass, field, k, home_end)) ia.keys.push_back(k);
    // Reached only by a paste that no Ctrl+V in the loop consumed.
    if (ia.clipboard) field.insert(first_line(*ia.clipboard));
    ia.clipboard.reset();
}

// Draws the field and registers it for modal_frame, which feeds it after the contents have run.
// Only a pointer to the editor is kept, so the editor must outlive that call.
void ModalKit::field(std::string_view label, LineEdit& editor, Rect rect) {
    auto& ui = pass.ui;
    // Both the id and the focus go by the order of the calls. Contents that add or leave out a
    // field between frames shift the index of the ones after it.
    const std::size_t index = fields.size();
    fields.push_back({label, &editor, rect});
    const Id fid = id.with("field").with(index);
    // Done before drawing, so the border, selection and caret already show the new focus in the
    // same frame.
    if (ui.interaction.hit(fid, rect, tavrinel_ui::ui::Cursor::Text).clicked) focus = index;
    ui.interaction.text_field(fid, rect, without_colon(label), editor.text);
    const bool focused = focus == index;
    ui.painter.fill_rrect(rect, 4, ui.color(colour::background));
    ui.painter.stroke_rrect(rect, 4, 1, ui.color(focused ? colour::brand : colour::border));
    // Scrolled so the caret stays inside the field.
    const float caret_x =
        ui.text_width(std::string_view(editor.text).substr(0, std::min(editor.caret, editor.text.size())), FIELD_FONT);
    // Room between the paddings, at least 1 so that a very narrow field still gives a usable
    // shift. Text moves left only by what the caret overshoots.
    const float room = std::max(rect.w - 2 * FIELD_PAD, 1.0f);
    const float shift = caret_x > room ? caret_x - room : 0;
    ui.push_clip(rect);
    if (focused) draw_field_selection(pass, editor, rect.x + FIELD_PAD - shift, 0, rect, FIELD_FONT);
    ui.painter.text(rect.x + FIELD_PAD - shift, rect.y + (rect.h - FIELD_FONT.size * 1.3f) / 2, editor.text, FIELD_FONT,
                    ui.color(colour::text));
    if (focused)
        ui.painter.fill_rect({rect.x + FIELD_PAD + caret_x - shift, rect.y + 7, 1, 16}, ui.color(colour::text));
    ui.pop_clip();
}

// Moves `first`, the top visible row, by one row a frame, however large the wheel delta is. The
// caller keeps the value between frames.
void ModalKit::list_scroll(std::size_t& first, std::size_t rows, std::size_t visible, Rect area) {
    auto& ia = pass.ui.interaction;
    // The highest first row that still fills the view: 30 rows with 10 visible give 20. A list
    // that fits entirely stays at 0.
    const std::size_t last_first = rows > visible ? rows - visible : 0;
    // NaN has to be ruled out by name: it passes the test against 0, and then, failing the one for
    // greater than 0, would scroll up.
    if (ia.pointer && area.contains(ia.pointer->x, ia.pointer->y) && ia.wheel_dy != 0 && !std::isnan(ia.wheel_dy)) {
        // Towards the user (a positive dy) goes down the list.
        if (ia.wheel_dy > 0)
            ++first;
        else if (first > 0)
            --first;
        // The turn is used up, so nothing that runs later in the frame scrolls with it.
        ia.wheel_dx = ia.wheel_dy = 0;
    }
    // Runs without a wheel turn too, so a list that has become shorter pulls its first row back
    // into range.
    first = std::min(first, last_first);
}

// Draws the backdrop, panel and title and returns the panel's rectangle, for dialogs that lay out
// their own contents and buttons as well as for modal_frame.
Rect modal_panel_frame(Pass& pass, Id id, const ModalLook& look) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // Covers the whole window, not just the panel, and comes before the panel's own hit area and
    // anything the dialog adds on top.
    ia.block(id, pass.window);
    if (look.dim) ui.painter.fill_rect(pass.window, rgba(BACKDROP | look.dim));
    const Rect panel = modal_panel(pass.window, look.width, look.height);
    ia.hit(id.with("panel"), panel, tavrinel_ui::ui::Cursor::Arrow);
    if (look.shadow) ui.painter.shadow(panel, 10, 10, 30, rgba(BACKDROP | 0x40));
    ui.painter.fill_rrect(panel, 10, ui.color(colour::surface));
    const TextStyle title_font{13, Weight::SemiBold};
    ui.painter.text(panel.x + 20, panel.y + 10, look.title, title_font, ui.color(colour::text));
    ia.label(id.with("title"), {panel.x + 20, panel.y + 10, panel.w - 40, 18}, look.title);
    return panel;
}

// Runs one frame of a dialog and tells how it ended. It does not close anything: the caller drops
// its state on Confirmed or Cancelled. `focus` belongs to the caller and carries the focused field
// from frame to frame.
ModalEnd modal_frame(App& app, Pass& pass, Id id, const ModalLook& look, std::size_t& focus,
                     const std::function<void(ModalKit&)>& contents,
                     const std::function<std::optional<std::string>()>& confirm) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect panel = modal_panel_frame(pass, id, look);

    ModalKit kit{pass, id, panel, {}, focus};
    // Must run before the input is handled below, as this call fills kit.fields.
    contents(kit);

    const Rect ok{panel.x + panel.w - 20 - look.confirm_width, panel.y + panel.h - 50, look.confirm_width,
                  MODAL_BUTTON_HEIGHT};
    const Rect cancel{ok.x - 104, ok.y, MODAL_BUTTON_WIDTH, MODAL_BUTTON_HEIGHT};
    ModalEnd end = ModalEnd::Open;
    if (ui.button(id.with("ok"), ok, look.confirm, {}, 13, ButtonStyle::Primary, false).clicked)
        end = ModalEnd::Confirmed;
    // An empty label leaves the button out, but Escape still cancels.
    if (!look.cancel.empty() &&
        ui.button(id.with("cancel"), cancel, look.cancel, {}, 13, ButtonStyle::Outlined, false).clicked)
        end = ModalEnd::Cancelled;

    // Only ever turned on here, so a dialog without fields does not undo what was set earlier in
    // the pass.
    pass.fields_take_tab = pass.fields_take_tab || !kit.fields.empty();
    // The keys come after the buttons, so they win in the same frame; the
    // dialog takes all input, whatever it does not use is dropped.
    LineEdit* field = focus < kit.fields.size() ? kit.fields[focus].editor : nullptr;
    if (field)
        if (auto typed = modal_typed(ia.text)) field->insert(*typed);
    ia.text.clear();
    // Taken out in one go, so the queue is empty for whatever runs after the dialog.
    const auto keys = std::exchange(ia.keys, {});
    for (const KeyPress& k : keys) {
        switch (k.key) {
            case key::Enter:
                // The loop goes on after an ending key, so the last one decides: Enter followed by
                // Escape in one frame cancels, and so does Escape together with a click on the
                // confirm button.
                end = ModalEnd::Confirmed;
                break;
            case key::Escape:
                end = ModalEnd::Cancelled;
                break;
            case key::Tab:
                if (!kit.fields.empty()) {
                    const std::size_t n = kit.fields.size();
                    // Wraps at both ends: with 3 fields, going back from 0 gives (0 + 3 - 1) % 3 =
                    // 2. Adding n first keeps the unsigned value from dropping below zero, and the
                    // remainder also brings a stale focus back into range.
                    focus = k.shift && look.shift_tab_back ? (focus + n - 1) % n : (focus + 1) % n;
                    // Switched inside the loop, so keys queued after the Tab already go to the new
                    // field.
                    field = kit.fields[focus].editor;
                }
                break;
            default:
                if (field) modal_edit_key(pass, *field, k, true);
                break;
        }
    }
    // The typed text is gone by now, so this adds only a paste that no Ctrl+V consumed, into the
    // field focused after the loop.
    if (field) modal_field_text(pass, *field);
    ia.text.clear();
    ia.clipboard.reset();
    if (end == ModalEnd::Confirmed) {
        // Called only on an attempt to confirm. A returned message is shown and keeps the dialog
        // open with its values; nullopt lets it end.
        if (auto error = confirm()) {
            app.say(*error, true);
            end = ModalEnd::Open;
        }
    }
    // A dialog that ends needs one more frame to disappear from the screen; a request made earlier
    // is kept.
    pass.requests.repaint = pass.requests.repaint || end != ModalEnd::Open;
    return end;
}

namespace {

// Topmost first: the kinds above the late dialogs, then those (their own
// table, top first), then the kinds under them.
const ModalKind ABOVE_LATE[] = {
    {"контекстное меню / context menu", [](const App& a) { return a.ctx_menu.has_value(); },
     [](App& a) { a.ctx_menu.reset(); }},
    {"всплывающая группа ленты / ribbon group pop-up", [](const App& a) { return a.open_popup != 255; },
     [](App& a) { a.open_popup = 255; }},
    {"сортировка / sort", [](const App& a) { return a.data_dialog.has_value(); },
     [](App& a) { a.data_dialog.reset(); }},
    {"размер / size", [](const App& a) { return a.size_dialog.has_value(); }, [](App& a) { a.size_dialog.reset(); }},
    {"специальная вставка / paste special", [](const App& a) { return a.paste_special.has_value(); },
     [](App& a) { a.paste_special.reset(); }},
    {"формат ячеек / format cells", [](const App& a) { return a.format_dialog.has_value(); },
     [](App& a) { a.format_dialog.reset(); }},
    {"промежуточные итоги / subtotals", [](const App& a) { return a.subtotals_dialog.has_value(); },
     [](App& a) { a.subtotals_dialog.reset(); }},
    {"консолидация / consolidate", [](const App& a) { return a.consolidate_dialog.has_value(); },
     [](App& a) { a.consolidate_dialog.reset(); }},
    {"текст по столбцам / text to columns", [](const App& a) { return a.text_columns_dialog.has_value(); },
     [](App& a) { a.text_columns_dialog.reset(); }},
    {"колонтитулы / header and footer", [](const App& a) { return a.hf_dialog.has_value(); },
     [](App& a) { a.hf_dialog.reset(); }},
    {"области печати / print ranges", [](const App& a) { return a.print_ranges.has_value(); },
     [](App& a) { a.print_ranges.reset(); }},
    {"окно файлов / file dialog", [](const App& a) { return a.file_dialog.has_value(); },
     [](App& a) { a.file_dialog.reset(); }},
    {"версии файла / version history", [](const App& a) { return a.history_dialog.has_value(); },
     [](App& a) { a.history_dialog.reset(); }},
    {"проверка данных / data validation", [](const App& a) { return a.validation_dialog.has_value(); },
     [](App& a) { a.validation_dialog.reset(); }},
    {"ссылка / link", [](const App& a) { return a.link_dialog.has_value(); }, [](App& a) { a.link_dialog.reset(); }},
    {"примечание / note", [](const App& a) { return a.note_editor.has_value(); },
     [](App& a) { a.note_editor.reset(); }},
    {"защита / protection", [](const App& a) { return a.protect_dialog.has_value(); },
     [](App& a) { a.protect_dialog.reset(); }},
    {"диапазоны / protected ranges", [](const App& a) { return a.ranges_dialog.has_value(); },
     [](App& a) { a.ranges_dialog.reset(); }},
    {"переход / go to", [](const App& a) { return a.goto_dialog.has_value(); }, [](App& a) { a.goto_dialog.reset(); }},
    {"переход к листу / go to sheet", [](const App& a) { return a.sheet_list.has_value(); },
     [](App& a) { a.sheet_list.reset(); }},
    {"выделить группу ячеек / go to special", [](const App& a) { return a.go_to_special.has_value(); },
     [](App& a) { a.go_to_special.reset(); }},
    {"масштаб / zoom", [](const App& a) { return a.zoom_dialog.has_value(); }, [](App& a) { a.zoom_dialog.reset(); }},
};

// Ranked top first like the table above, so the file view in the last row counts only when no
// other kind is open.
const ModalKind BELOW_LATE[] = {
    {"подбор параметра / goal seek", [](const App& a) { return a.goal_seek_dialog.has_value(); },
     [](App& a) { a.goal_seek_dialog.reset(); }},
    {"таблица данных / data table", [](const App& a) { return a.data_table_dialog.has_value(); },
     [](App& a) { a.data_table_dialog.reset(); }},
    {"новое правило / new formatting rule", [](const App& a) { return a.cond_dialog.has_value(); },
     [](App& a) { a.cond_dialog.reset(); }},
    {"диспетчер правил / rules manager", [](const App& a) { return a.cond_manager.has_value(); },
     [](App& a) { a.cond_manager.reset(); }},
    {"списки / custom lists", [](const App& a) { return a.lists_dialog.has_value(); },
     [](App& a) { a.lists_dialog.reset(); }},
    {"пользовательский автофильтр / custom filter", [](const App& a) { return a.custom_filter.has_value(); },
     [](App& a) { a.custom_filter.reset(); }},
    {"прогрессия / series", [](const App& a) { return a.series_dialog.has_value(); },
     [](App& a) { a.series_dialog.reset(); }},
    {"статистика книги / workbook statistics", [](const App& a) { return a.workbook_stats.has_value(); },
     [](App& a) { a.workbook_stats.reset(); }},
    {"мастер функций / function wizard", [](const App& a) { return a.fn_wizard.has_value(); },
     [](App& a) { a.fn_wizard.reset(); }},
    {"сохранение / save guard", [](const App& a) { return a.save_guard.has_value(); },
     [](App& a) { a.save_guard.reset(); }},
    // Drawn by the file view's information page, the only place it opens.
    {"сведения о файле / file information", [](const App& a) { return a.file_info_panel.has_value(); },
     [](App& a) { a.file_info_panel.reset(); }},
    {"несохранённые изменения / unsaved changes", [](const App& a) { return a.close_warning; },
     [](App& a) { a.close_warning = false; }},
    {"вычисление формулы / evaluate formula", [](const App& a) { return a.eval_dialog.has_value(); },
     [](App& a) { a.eval_dialog.reset(); }},
    {"проверка ошибок / error check", [](const App& a) { return a.error_check_state.has_value(); },
     [](App& a) { a.error_check_state.reset(); }},
    {"совместимость / compatibility", [](const App& a) { return a.compat_notice; },
     [](App& a) { a.compat_notice = false; }},
    {"импорт текста / text import", [](const App& a) { return a.import_dialog.has_value(); },
     [](App& a) { a.import_dialog.reset(); }},
    {"книга не открылась / import failure", [](const App& a) { return a.import_failure.has_value(); },
     [](App& a) { a.import_failure.reset(); }},
    {"представление «Файл» / file view", [](const App& a) { return a.file_view; }, [](App& a) { a.file_view = false; }},
};

}  // namespace

// Built on the first call and kept for the life of the program, so the span and pointers into it
// stay valid. The rows are fixed; whether a kind is open is asked anew through its function.
std::span<const ModalKind> modal_kinds() {
    static const std::vector<ModalKind> all = [] {
        std::vector<ModalKind> out(std::begin(ABOVE_LATE), std::end(ABOVE_LATE));
        const auto late = late_dialogs();
        // Reversed because the late table runs bottom to top while this list runs top first: its
        // last row, the sort warning, goes in first. In table order, a covered dialog would be
        // taken for the topmost.
        for (auto it = late.rbegin(); it != late.rend(); ++it) out.push_back(it->kind);
        out.insert(out.end(), std::begin(BELOW_LATE), std::end(BELOW_LATE));
        return out;
    }();
    return all;
}

// The first open kind in the ranking is the one on top; null means no modal is open.
const ModalKind* topmost_modal(const App& app) {
    for (const ModalKind& k : modal_kinds())
        if (k.open(app)) return &k;
    return nullptr;
}

}  // namespace tavrinel_vizaza::app
