#include "tavrinel-write/app/form/form.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-platform/keys.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_write::app::form {

namespace ui = tavrinel_ui::ui;
namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::TextStyle;

namespace {

void append_bounded(std::string& value, char32_t c) {
    std::string one;
    tavrinel_unicode::utf::append_utf8(one, c);
    if (value.size() + one.size() <= FIELD_LIMIT) value += one;
}

// Only the ends of a long value can show once it is shortened in the middle.
std::string ends_of(const std::string& value) {
    constexpr std::size_t KEEP = 512;
    if (value.size() <= 2 * KEEP) return value;
    std::size_t head = KEEP, tail = value.size() - KEEP;
    while (head > 0 && (static_cast<unsigned char>(value[head]) & 0xC0) == 0x80) --head;
    while (tail < value.size() && (static_cast<unsigned char>(value[tail]) & 0xC0) == 0x80) ++tail;
    return value.substr(0, head) + "…" + value.substr(tail);
}

}  // namespace

void add_typed(std::string& value, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && value.size() < FIELD_LIMIT) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        append_bounded(value, c);
    }
}

void add_pasted(std::string& value, std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::size_t pos = 0;
    while (pos < text.size() && value.size() < FIELD_LIMIT)
        append_bounded(value, tavrinel_unicode::utf::next_utf8(text, pos));
}

void pop_char(std::string& value) {
    while (!value.empty()) {
        const unsigned char b = static_cast<unsigned char>(value.back());
        value.pop_back();
        if ((b & 0xC0) != 0x80) break;
    }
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

    // Input first: the form owns this frame's keys and text.
    const std::string typed = std::exchange(ia.text, {});
    if (focus < fields.size()) add_typed(fields[focus].value, typed);
    if (ia.clipboard) {
        if (focus < fields.size()) add_pasted(fields[focus].value, *ia.clipboard);
        ia.clipboard.reset();
    }
    const std::vector<ui::KeyPress> keys = std::exchange(ia.keys, {});
    for (const ui::KeyPress& k : keys) {
        namespace key = tavrinel_platform::key;
        if (k.key == key::Enter) {
            out = {Outcome::Code::Submitted, 0};
        } else if (k.key == key::Escape) {
            return {Outcome::Code::Cancelled, 0};
        } else if (k.key == key::Backspace) {
            if (focus < fields.size()) pop_char(fields[focus].value);
        } else if (k.key == key::Tab) {
            if (!fields.empty()) focus = (focus + 1) % fields.size();
        }
    }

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
        if (ia.hit_focusable(ui::Id::of("formfield-hit").with(i), f, tavrinel_platform::Cursor::Text).clicked)
            focus = i;
        ia.text_field(ui::Id::of("formfield").with(i), f, fields[i].label, fields[i].value);
        const bool focused = focus == i;
        ui.painter.fill_rrect(f, 6, ui.color(slot::field));
        ui.painter.stroke_rrect(f, 6, 1, ui.color(focused ? slot::accent : slot::border));
        std::string shown = ends_of(fields[i].value);
        if (ui.text_width(shown, value_style) > w - 64)
            shown = ui.painter.fonts.elide(shown, value_style, w - 64, true);
        // The painter answers the text's width: the caret stands after it, inside the field.
        const float width =
            ui.painter.text_left({x + 30, f.y, f.w - 20, f.h}, shown, value_style, ui.color(slot::text));
        if (focused) ui.painter.fill_rect({x + 30 + width + 1, f.y + 7, 1, 16}, ui.color(slot::text));
    }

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
