#include "tavrinel-write/app/form/form.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-platform/keys.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/keys.h"

namespace tavrinel_write::app::form {

namespace ui = tavrinel_ui::ui;
namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::TextStyle;

namespace {

namespace textfield = tavrinel_ui::textfield;
namespace utf = tavrinel_unicode::utf;

bool control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Set from outside (an opener, a picked choice, a test): the caret goes to the end.
textfield::LineEdit& synced(Field& field) {
    if (field.edit.text != field.value) {
        field.edit.text = field.value;
        field.edit.caret = field.edit.anchor = field.value.size();
    }
    return field.edit;
}

void put(Field& field, std::string_view add) {
    textfield::LineEdit& e = synced(field);
    const std::size_t lo = std::min({e.caret, e.anchor, e.text.size()});
    const std::size_t hi = std::min(std::max(e.caret, e.anchor), e.text.size());
    const std::size_t kept = e.text.size() - (hi - lo);
    std::size_t room = kept < FIELD_LIMIT ? FIELD_LIMIT - kept : 0;
    if (add.size() > room) {
        while (room > 0 && (static_cast<unsigned char>(add[room]) & 0xC0) == 0x80) --room;
        add = add.substr(0, room);
    }
    if (add.empty()) return;
    e.text.replace(lo, hi - lo, add);
    e.caret = e.anchor = lo + add.size();
    field.value = e.text;
}

// Line feeds in `text` before byte `at`, each drawn one byte longer as the mark.
std::size_t shown_offset(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    return at +
           static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) *
               (BREAK_MARK.size() - 1);
}

std::size_t value_offset(std::string_view text, std::size_t shown) {
    std::size_t at = 0, walked = 0;
    while (at < text.size() && walked < shown) walked += text[at++] == '\n' ? BREAK_MARK.size() : 1;
    return at;
}

// The field's line: a line feed is drawn as the mark, the caret and the
// selection carried over to the drawn text and back.
textfield::Drawn draw_field(Ui& ui, Field& field, ui::Id id, Rect frame, Rect text_rect, const TextStyle& style,
                            bool focused) {
    textfield::LineEdit& e = synced(field);
    if (e.text.find('\n') == std::string::npos) return e.draw(ui, id, frame, text_rect, "", style, focused);
    std::string marked;
    marked.reserve(e.text.size());
    for (const char c : e.text)
        if (c == '\n')
            marked += BREAK_MARK;
        else
            marked += c;
    textfield::LineEdit shown{std::move(marked), shown_offset(e.text, e.caret), shown_offset(e.text, e.anchor),
                              e.scroll, e.dragging};
    const textfield::Drawn drawn = shown.draw(ui, id, frame, text_rect, "", style, focused);
    e.caret = value_offset(e.text, shown.caret);
    e.anchor = value_offset(e.text, shown.anchor);
    e.scroll = shown.scroll;
    e.dragging = shown.dragging;
    return drawn;
}

// This frame's typed text, then its keys (a paste at its Ctrl+V), then a
// paste that came without one; false on Escape. (The shell gives typed text
// and keys frames of their own.)
bool take_input(Form& f, ui::Interaction& ia, Outcome& out) {
    namespace keycode = tavrinel_platform::key;
    std::optional<std::string> clipboard = std::exchange(ia.clipboard, std::nullopt);
    bool pasted = false;
    Field* field = f.focus < f.fields.size() ? &f.fields[f.focus] : nullptr;
    const std::string typed = std::exchange(ia.text, {});
    if (field) type(*field, typed);
    const std::vector<ui::KeyPress> presses = std::exchange(ia.keys, {});
    for (const ui::KeyPress& k : presses) {
        if (k.key == keycode::Enter) {
            out = {Outcome::Code::Submitted, 0};
        } else if (k.key == keycode::Escape) {
            return false;
        } else if (k.key == keycode::Tab) {
            if (!f.fields.empty()) f.focus = (f.focus + 1) % f.fields.size();
            field = f.focus < f.fields.size() ? &f.fields[f.focus] : nullptr;
        } else if (field) {
            const bool paste_key = k.ctrl && !k.alt && keys::latin_key(k.key) == 'v';
            form::key(*field, k, clipboard, f.copied);
            pasted = pasted || paste_key;
        }
    }
    if (field && clipboard && !pasted) paste(*field, *clipboard);
    return true;
}

}  // namespace

void type(Field& field, std::string_view text) {
    std::string add;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = utf::next_utf8(text, pos);
        if (!control(c)) utf::append_utf8(add, c);
    }
    put(field, add);
}

void paste(Field& field, std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string add;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = utf::next_utf8(text, pos);
        if (c == U'\r') {
            if (pos < text.size() && text[pos] == '\n') ++pos;
            c = U'\n';
        }
        if (c == U'\t') c = U' ';
        if (c == U'\n' || !control(c)) utf::append_utf8(add, c);
    }
    put(field, add);
}

bool key(Field& field, const ui::KeyPress& k, const std::optional<std::string>& clipboard,
         std::optional<std::string>& copied) {
    namespace key = tavrinel_platform::key;
    if (k.key == key::Enter || k.key == key::Escape || k.key == key::Tab) return false;
    textfield::LineEdit& e = synced(field);
    ui::KeyPress press = k;
    // Ctrl with a letter of another layout is the same shortcut.
    if (k.ctrl) press.key = keys::latin_key(k.key);
    if (press.ctrl && !press.alt && press.key == 'v') {
        if (clipboard) paste(field, *clipboard);
        return true;
    }
    textfield::LineEditOutput out;
    const bool taken = e.key(press, std::nullopt, out);
    if (out.copied) copied = std::move(out.copied);
    field.value = e.text;
    return taken;
}

Rect Form::card(float width, float height) const {
    const float w = std::min(width - 32, 460.0f);
    const float shown = static_cast<float>(std::min(choices.size(), CHOICE_ROWS));
    const float h = 108 + 62 * static_cast<float>(fields.size()) + 26 * static_cast<float>(rows.size()) +
                    (choices.empty() ? 0 : 28 * shown + 40) + 52;
    return {std::round((width - w) / 2), std::round(0.22f * height), w, h};
}

Outcome Form::frame(Ui& ui) {
    ui::Interaction& ia = ui.interaction;
    Outcome out;

    // Input first: the form owns this frame's keys and text. A press on a
    // field places its caret when the field is drawn: keys sharing the frame
    // with it came after it, so they wait for the drawing.
    bool after_click = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ui::Id hit = ui::Id::of("formfield-hit").with(i);
        after_click = after_click || (ia.just_pressed && (ia.pressed == hit || ia.clicked == hit));
    }
    if (!after_click && !take_input(*this, ia, out)) return {Outcome::Code::Cancelled, 0};

    const float width = static_cast<float>(ui.painter.canvas.width()) / ui.painter.scale;
    const float height = static_cast<float>(ui.painter.canvas.height()) / ui.painter.scale;
    const Rect box = card(width, height);
    const float x = box.x, y = box.y, w = box.w, h = box.h;

    // Nothing under the card keeps focus, hover or a place in the tree.
    ia.block(ui::Id::of("formscrim"), {0, 0, width, height});
    ui.painter.fill_rect({0, 0, width, height}, ui.color(slot::backdrop));
    ia.block(ui::Id::of("formbox"), box);
    for (int k = 1; k <= 8; ++k) {
        const float g = 1.5f * static_cast<float>(k);
        ui.painter.fill_rrect({x - g, y + 8 - g, w + 2 * g, h + 2 * g}, 14 + g, {0, 0, 0, 6});
    }
    ui.painter.fill_rrect(box, 14, ui.color(slot::surface));
    ui.painter.stroke_rrect(box, 14, 1, ui.color(slot::border));

    const Rect title_box{x + 20, y + 16, w - 40, 28};
    ui.painter.text_left(title_box, title, TextStyle{15, Weight::SemiBold}, ui.color(slot::text));
    ia.passive(ui::Id::of("formtitle"), title_box, ui::Role::Text, title);

    const TextStyle hint_style{12};
    const Rect hint_box{x + 20, y + 46, w - 40, 20};
    ui.painter.text_left(hint_box, ui.painter.fonts.elide(hint, hint_style, w - 40, false), hint_style,
                         ui.color(slot::secondary_text));
    if (!hint.empty()) ia.passive(ui::Id::of("formnote"), hint_box, ui::Role::Text, hint);

    const TextStyle row_label{13}, row_value{13, Weight::SemiBold};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Rect r{x + 20, y + 76 + 26 * static_cast<float>(i), w - 40, 24};
        ui.painter.text_left(r, rows[i].first, row_label, ui.color(slot::secondary_text));
        ui.painter.text_right(r, rows[i].second, row_value, ui.color(slot::text));
        ia.passive(ui::Id::of("formrow").with(i), r, ui::Role::Text, rows[i].first + ": " + rows[i].second);
    }

    const TextStyle label_style{11, Weight::SemiBold};
    const TextStyle value_style{13};
    const float fields_top = y + 98 + 26 * static_cast<float>(rows.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Rect f{x + 20, fields_top + 62 * static_cast<float>(i), w - 40, 30};
        ui.painter.text_left({f.x, f.y - 22, f.w, 18}, fields[i].label, label_style, ui.color(slot::secondary_text));
        const bool focused = focus == i;
        const auto drawn = draw_field(ui, fields[i], ui::Id::of("formfield-hit").with(i), f,
                                      {x + 30, f.y, f.w - 20, f.h}, value_style, focused);
        if (drawn.hit.clicked) focus = i;
        ia.text_field(ui::Id::of("formfield").with(i), f, fields[i].label, fields[i].value);
    }
    if (after_click && !take_input(*this, ia, out)) return {Outcome::Code::Cancelled, 0};

    if (!choices.empty()) {
        const float top = fields_top + 62 * static_cast<float>(fields.size());
        const std::size_t shown = std::min(choices.size(), CHOICE_ROWS);
        ui.painter.text_left({x + 20, top - 22, w - 40, 18}, choice_label, label_style, ui.color(slot::secondary_text));
        ui.painter.stroke_rrect({x + 20, top, w - 40, 28 * static_cast<float>(shown) + 8}, 6, 1,
                                ui.color(slot::border));
        const std::string current = target < fields.size() ? fields[target].value : std::string();
        std::optional<std::size_t> picked;
        for (std::size_t i = 0; i < shown; ++i) {
            const Rect r{x + 24, top + 4 + 28 * static_cast<float>(i), w - 48, 26};
            const ui::Id id = ui::Id::of("formpick").with(i);
            const ui::Hit hit = ia.hit_focusable(id, r, tavrinel_platform::Cursor::Hand);
            ia.name(id, choices[i]);
            ia.set_role(id, ui::Role::ListItem);
            const bool selected = current.size() == choice_prefix.size() + choices[i].size() &&
                                  current.starts_with(choice_prefix) && current.ends_with(choices[i]);
            if (selected)
                ui.painter.fill_rrect(r, 4, ui.color(slot::selection));
            else if (hit.hovered)
                ui.painter.fill_rrect(r, 4, ui.color(slot::hover));
            ui.painter.text_left({x + 32, r.y, w - 64, r.h}, choices[i], TextStyle{12}, ui.color(slot::text));
            if (hit.clicked) picked = i;
        }
        if (picked && target < fields.size()) fields[target].value = std::string(choice_prefix) + choices[*picked];
    }

    if (error) {
        const TextStyle error_style{11};
        const auto lines = ui.painter.fonts.wrap(*error, error_style, w - 240, 2);
        for (std::size_t i = 0; i < lines.size(); ++i)
            ui.painter.text_left({x + 20, y + h - 48 + 15 * static_cast<float>(i), w - 240, 15}, lines[i], error_style,
                                 ui.color(slot::error));
        ia.passive(ui::Id::of("formerror"), {x + 20, y + h - 48, w - 240, 32}, ui::Role::Text, *error);
    }

    std::vector<std::string_view> labels = buttons;
    if (!information_only) labels.push_back(CANCEL);
    float right = x + w - 20;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const TextStyle face{12, i == 0 ? Weight::Medium : Weight::Regular};
        const float bw = labels[i].empty() ? 8 : ui.text_width(labels[i], face) + 20;
        const Rect r{right - bw, y + h - 48, bw, 30};
        right -= bw + 8;
        const bool clicked = ui.button(ui::Id::of("formbtn").with(labels[i]), r, labels[i], "", 0,
                                       i == 0 ? ButtonStyle::Primary : ButtonStyle::Outlined, false)
                                 .clicked;
        if (!clicked) continue;
        if (i < buttons.size())
            out = {Outcome::Code::Submitted, i};
        else
            out = {Outcome::Code::Cancelled, 0};
    }
    return out;
}

Form reply_form(std::uint64_t serial, std::string_view author, std::string_view text) {
    Form f;
    f.document = serial;
    f.title = "Ответ на примечание";
    f.hint = std::string(author) + ": ";
    for (char c : text) f.hint += c == '\n' ? ' ' : c;
    f.fields = {Field{{}, "Текст ответа"}};
    f.buttons = {"Ответить"};
    return f;
}

Form edit_comment_form(std::uint64_t serial, std::string text) {
    Form f;
    f.document = serial;
    f.title = "Изменить примечание";
    f.hint = "Автор, дата, ответы и выделенный фрагмент останутся прежними.";
    f.fields = {Field{std::move(text), "Текст примечания"}};
    f.buttons = {"Сохранить"};
    return f;
}

}  // namespace tavrinel_write::app::form
