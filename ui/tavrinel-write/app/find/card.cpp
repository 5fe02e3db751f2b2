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

std::string_view shown_prefix(std::string_view text) {
    if (text.size() <= SHOWN_CAP) return text;
    std::size_t end = SHOWN_CAP;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

void pop_char(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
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
    const float lh = ui.painter.fonts.line_height(FIELD);
    for (int i = 0; i < 2; ++i) {
        const Rect row{x + 10, y + 10 + 32 * static_cast<float>(i), w - 20, 26};
        const bool active_field = find_bar->replace_active == (i == 1);
        const std::string& value = i == 0 ? find_bar->query : find_bar->replacement;
        const ui::Id id = ui::Id::of("find").with(labels[i]);
        const ui::Hit hit = ia.hit(id, row, tavrinel_platform::Cursor::Text);
        ia.text_field(id.with("field"), row, labels[i], value);
        ui.painter.fill_rrect(row, 6, ui.color(slot::field));
        ui.painter.stroke_rrect(row, 6, 1, ui.color(find_bar->focused && active_field ? slot::accent : slot::border));
        const float ty = row.y + (row.h - lh) / 2;
        float end = row.x + 8;
        ui.push_clip(row);
        if (value.empty())
            ui.painter.text(row.x + 8, ty, labels[i], FIELD, ui.color(slot::muted_text));
        else if (value.size() <= fc::SHOWN_CAP)
            end += ui.painter.text(row.x + 8, ty, value, FIELD, ui.color(slot::text));
        else  // the rest lies past the field's edge
            end = row.x + row.w + ui.painter.text(row.x + 8, ty, fc::shown_prefix(value), FIELD, ui.color(slot::text));
        if (find_bar->focused && active_field) ui.painter.fill_rect({end, row.y + 6, 1, 14}, ui.color(slot::text));
        ui.pop_clip();
        if (hit.clicked) {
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
    if (k.key == key::Backspace) {
        find_card::pop_char(bar.replace_active ? bar.replacement : bar.query);
        return true;
    }
    if (k.key == key::Tab) {
        bar.replace_active = !bar.replace_active;
        return true;
    }
    return false;
}

}  // namespace tavrinel_write::app
