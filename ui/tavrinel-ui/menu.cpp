#include "tavrinel-ui/menu.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-ui/widgets.h"

namespace tavrinel_ui::menu {

namespace key = tavrinel_platform::key;
using text::TextStyle;
using ui::KeyPress;
using widgets::slot::border;
using widgets::slot::hover;
using widgets::slot::muted_text;
using widgets::slot::surface;

namespace {

constexpr TextStyle label_style{layout::label_size};
constexpr TextStyle shortcut_style{layout::shortcut_size};

// One step at a time with wrap-around, at most one lap; none when no
// position is selectable.
std::optional<std::size_t> step(std::span<const MenuItem> items, std::optional<std::size_t> from, bool forwards) {
    const std::size_t n = items.size();
    if (n == 0) return std::nullopt;
    // With no highlight (or one past the end) forwards starts before the
    // first position and backwards after the last.
    std::size_t at = from && *from < n ? *from : forwards ? n - 1 : 0;
    for (std::size_t k = 0; k < n; ++k) {
        at = forwards ? (at + 1) % n : (at + n - 1) % n;
        if (items[at].selectable()) return at;
    }
    return std::nullopt;
}

std::optional<std::size_t> first_selectable(std::span<const MenuItem> items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].selectable()) return i;
    return std::nullopt;
}

std::optional<std::size_t> last_selectable(std::span<const MenuItem> items) {
    for (std::size_t i = items.size(); i-- > 0;)
        if (items[i].selectable()) return i;
    return std::nullopt;
}

}  // namespace

MenuState MenuState::open(float x, float y, bool keyboard, std::span<const MenuItem> items) {
    MenuState s;
    s.x = x;
    s.y = y;
    if (keyboard) s.highlight = first_selectable(items);
    return s;
}

}  // namespace tavrinel_ui::menu

namespace tavrinel_ui::widgets {

using namespace menu;

Size Ui::menu_size(std::span<const MenuItem> items) const {
    float w = layout::min_width, h = 2 * layout::padding;
    for (const MenuItem& item : items) {
        if (item.separator) {
            h += layout::separator_height;
            continue;
        }
        h += layout::item_height;
        float need = text_width(item.label, label_style) + 40;
        if (!item.shortcut.empty()) need += text_width(item.shortcut, shortcut_style) + 32;
        w = std::max(w, need);
    }
    return {std::ceil(w), h};
}

MenuOutcome Ui::menu(Id id, MenuState& state, std::span<const MenuItem> items) {
    MenuOutcome outcome;
    std::vector<KeyPress> keys = std::move(interaction.keys);
    interaction.keys.clear();
    for (const KeyPress& k : keys) {
        if (k.key == ' ' || k.key == key::Enter) {
            if (state.highlight && *state.highlight < items.size() && items[*state.highlight].selectable())
                outcome = {MenuOutcome::Kind::Chosen, *state.highlight};
        } else if (k.key == key::Escape) {
            outcome = {MenuOutcome::Kind::Dismissed, 0};
        } else if ((k.key == key::Down || k.key == key::Tab) && !k.shift) {
            state.highlight = step(items, state.highlight, true);
        } else if (k.key == key::Up || (k.key == key::Tab && k.shift)) {
            state.highlight = step(items, state.highlight, false);
        } else if (k.key == key::Home) {
            state.highlight = first_selectable(items);
        } else if (k.key == key::End) {
            state.highlight = last_selectable(items);
        }
    }

    const float W = static_cast<float>(painter.canvas.width()) / painter.scale;
    const float H = static_cast<float>(painter.canvas.height()) / painter.scale;
    if (interaction.block(id.with("scrim"), {0, 0, W, H}).clicked) return {MenuOutcome::Kind::Dismissed, 0};

    const auto [w, h] = menu_size(items);
    float x = state.x, y = state.y;
    if (x + w > W - layout::margin) x = std::max(x - w, layout::margin);
    if (y + h > H - layout::margin) y = std::max(y - h, layout::margin);
    x = std::round(x);
    y = std::round(y);

    interaction.block(id.with("box"), {x, y, w, h});
    painter.under_rrect({x, y, w, h}, layout::radius, color(surface), [&] {
        for (int k = 1; k <= 8; ++k) {
            const float fk = static_cast<float>(k);
            painter.fill_rrect({x - fk, y + 4 - fk, w + 2 * fk, h + 2 * fk}, layout::radius + fk,
                               Color::from_word(0x05000000));
        }
    });
    painter.stroke_rrect({x, y, w, h}, layout::radius, 1, color(border));

    float c = y + layout::padding;
    const float left = x + layout::padding, inner = w - 2 * layout::padding;
    const float label_top = (layout::item_height - painter.fonts.line_height(label_style)) / 2;
    const Id item_base = id.with("item");
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        if (item.separator) {
            painter.fill_rect({left, c + 4.5f, inner, 1}, color(border));
            c += layout::separator_height;
            continue;
        }
        const Id item_id = item_base.with(i);
        const Rect r{left, c, inner, layout::item_height};
        const Hit hit = interaction.hit_focusable(item_id, r, tavrinel_platform::Cursor::Arrow);
        interaction.name(item_id, item.label);
        interaction.set_role(item_id, ui::Role::MenuItem);
        if (item.enabled) {
            if (hit.hovered) state.highlight = i;
            if (state.highlight == i) painter.fill_rrect(r, layout::highlight_radius, color(hover));
        } else {
            interaction.disable_accessibility(item_id);
        }
        painter.text(x + 18, c + label_top, item.label, label_style,
                     color(item.enabled ? widgets::slot::text : muted_text));
        if (!item.shortcut.empty()) {
            const float sw = text_width(item.shortcut, shortcut_style);
            const float top = c + (layout::item_height - painter.fonts.line_height(shortcut_style)) / 2;
            painter.text(x + w - 18 - sw, top, item.shortcut, shortcut_style, color(muted_text));
        }
        if (item.enabled && hit.clicked) outcome = {MenuOutcome::Kind::Chosen, i};
        c += layout::item_height;
    }
    return outcome;
}

}  // namespace tavrinel_ui::widgets
