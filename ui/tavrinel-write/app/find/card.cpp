#include "tavrinel-write/app/find/card.h"

#include <algorithm>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/keys.h"

namespace tavrinel_write::app::find_card {

Rect card_rect(const Rect& canvas) {
    const float w = std::min(canvas.w - SIDES, MAX_WIDTH);
    return {canvas.x + canvas.w - w - RIGHT, canvas.y + TOP, w, HEIGHT};
}

std::string without_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
        out.append(text.substr(start, pos - start));
    }
    return out;
}

namespace {

tavrinel_ui::textfield::LineEdit& field_of(edit::FindBar& bar, bool replacement) {
    auto& field = replacement ? bar.replacement_field : bar.query_field;
    const std::string& value = replacement ? bar.replacement : bar.query;
    // Set from outside (a seed, a test): the field follows.
    if (field.text != value) field.set_text(value);
    return field;
}

void store(edit::FindBar& bar, bool replacement) {
    (replacement ? bar.replacement : bar.query) = (replacement ? bar.replacement_field : bar.query_field).text;
}

}  // namespace

tavrinel_ui::textfield::LineEdit& active_field(edit::FindBar& bar) {
    return field_of(bar, bar.replace_active);
}

void insert(edit::FindBar& bar, std::string_view text) {
    const std::string taken = without_controls(text);
    if (taken.empty()) return;
    auto& field = active_field(bar);
    const auto before = field;
    field.insert(taken);
    if (field.text.size() > FIELD_LIMIT) field = before;
    store(bar, bar.replace_active);
}

bool key(edit::FindBar& bar, const ui::KeyPress& k, std::optional<std::string>& copied) {
    auto& field = active_field(bar);
    ui::KeyPress press = k;
    // Ctrl with a letter of another layout is the same shortcut.
    if (k.ctrl) press.key = keys::latin_key(k.key);
    // Pasted text arrives as the frame's clipboard, which typing takes.
    tavrinel_ui::textfield::LineEditOutput out;
    const bool taken = field.key(press, std::nullopt, out);
    if (out.copied) copied = std::move(out.copied);
    store(bar, bar.replace_active);
    return taken;
}

}  // namespace tavrinel_write::app::find_card

namespace tavrinel_write::app {

namespace {
namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::TextStyle;
const TextStyle FIELD{12};
const TextStyle MESSAGE{11};
}  // namespace

void App::find_card_pass(Ui& ui, const Rect& canvas) {
    namespace fc = find_card;
    if (!find_bar) return;
    ui::Interaction& ia = ui.interaction;
    const Rect card = fc::card_rect(canvas);
    const float x = card.x, y = card.y, w = card.w;
    ia.hit(ui::Id::of("findbox"), card, tavrinel_platform::Cursor::Arrow);
    for (int k = 1; k <= 8; ++k) {
        const float kf = static_cast<float>(k);
        ui.painter.fill_rrect({x - kf, y + 4 - kf, w + 2 * kf, fc::HEIGHT + 2 * kf}, 10 + kf,
                              tavrinel_ui::color::Color{0, 0, 0, 5});
    }
    ui.painter.fill_rrect(card, 10, ui.color(slot::surface));
    ui.painter.stroke_rrect(card, 10, 1, ui.color(slot::border));

    const std::string_view labels[] = {fc::QUERY_LABEL, fc::REPLACEMENT_LABEL};
    for (int i = 0; i < 2; ++i) {
        const Rect row{x + 10, y + 10 + 32 * static_cast<float>(i), w - 20, 26};
        const bool active_field = find_bar->replace_active == (i == 1);
        const bool focused = find_bar->focused && active_field;
        const ui::Id id = ui::Id::of("find").with(labels[i]);
        auto& field = i == 0 ? find_bar->query_field : find_bar->replacement_field;
        const std::string& value = i == 0 ? find_bar->query : find_bar->replacement;
        if (field.text != value) field.set_text(value);
        const auto drawn = field.draw(ui, id, row, {row.x + 8, row.y, row.w - 16, row.h}, labels[i], FIELD, focused);
        ia.text_field(id.with("field"), row, labels[i], value);
        if (focused) ime_area = drawn.caret;
        if (drawn.hit.clicked) {
            find_bar->replace_active = i == 1;
            find_bar->focused = true;
        }
    }

    const std::string_view buttons[] = {fc::NEXT_LABEL, fc::REPLACE_LABEL, fc::REPLACE_ALL_LABEL};
    float bx = x + 10;
    int chosen = -1;
    for (int i = 0; i < 3; ++i) {
        const float bw = ui.text_width(buttons[i], FIELD) + 20;
        if (ui.button(ui::Id::of("find").with(buttons[i]), {bx, y + 74, bw, 26}, buttons[i], {}, 0,
                      ButtonStyle::Outlined, false)
                .clicked)
            chosen = std::max(chosen, i);
        bx += bw + 6;
    }
    const float message_x = bx - 6 + 10;
    const bool closed = ui.button(ui::Id::of("findclose"), {x + w - 18 - 12, y + 87 - 12, 24, 24}, {}, "close", 12,
                                  ButtonStyle::Icon, false)
                            .clicked;
    ia.name(ui::Id::of("findclose"), "Закрыть поиск");
    if (!find_bar->message.empty()) {
        const Rect band{message_x, y + 74, std::max(x + w - 26 - message_x, 0.0f), 26};
        ui.push_clip(band);
        ui.painter.text_left(band, find_bar->message, MESSAGE, ui.color(slot::secondary_text));
        ui.pop_clip();
        ia.passive(ui::Id::of("findmessage"), band, ui::Role::Text, find_bar->message);
    }
    if (chosen >= 0) find_run(static_cast<edit::FindMode>(chosen), now);
    if (closed) find_bar.reset();
}

bool App::find_key(const ui::KeyPress& k) {
    namespace key = tavrinel_platform::key;
    if (!find_bar || !find_bar->focused) return false;
    edit::FindBar& bar = *find_bar;
    if (const std::uint32_t letter = keys::latin_key(k.key); k.ctrl && !k.alt && (letter == 'f' || letter == 'h')) {
        open_find(letter == 'h');
        return true;
    }
    if (k.key == key::Enter) {
        const edit::FindMode mode = k.ctrl               ? edit::REPLACE_ALL
                                    : bar.replace_active ? edit::REPLACE
                                    : k.shift            ? edit::FIND_PREVIOUS
                                                         : edit::FIND_NEXT;
        find_run(mode, now);
        return true;
    }
    if (k.key == key::Escape) {
        find_bar.reset();
        edit.doc_focus = true;
        return true;
    }
    if (k.key == key::Tab) {
        bar.replace_active = !bar.replace_active;
        return true;
    }
    // The rest as every one-line field takes it: arrows, Home, End, Delete, Ctrl+A, copy, cut.
    return find_card::key(bar, k, clipboard_out);
}

}  // namespace tavrinel_write::app
