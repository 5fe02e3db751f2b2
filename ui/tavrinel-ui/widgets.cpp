#include "tavrinel-ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace tavrinel_ui::widgets {

using tavrinel_platform::Cursor;

namespace {

constexpr Color white{255, 255, 255, 255};
constexpr TextStyle body{12};
constexpr TextStyle ribbon{11};

TextStyle label_style(ButtonStyle style) {
    TextStyle s = body;
    if (style == ButtonStyle::Primary) s.weight = text::Weight::Medium;
    return s;
}

std::string with_mark(std::string_view label, bool dropdown) {
    std::string s(label);
    if (dropdown) s += dropdown_mark;
    return s;
}

float clamp_zoom(float z) {
    return std::clamp(z, min_zoom, max_zoom);
}

}  // namespace

float Ui::text_width(std::string_view text, const TextStyle& style) const {
    return painter.fonts.width(text, style);
}

void Ui::push_clip(Rect r) {
    painter.push_clip(r);
    interaction.push_clip(r);
}

void Ui::pop_clip() {
    painter.pop_clip();
    interaction.pop_clip();
}

Hit Ui::button(Id id, Rect r, std::string_view label, std::string_view icon, float icon_size, ButtonStyle style,
               bool selected) {
    const Hit h = interaction.hit_focusable(id, r, Cursor::Hand);
    interaction.name(id, label.empty() ? icon : label);

    const bool primary = style == ButtonStyle::Primary, outlined = style == ButtonStyle::Outlined;
    const Color outline = color(h.hovered ? slot::muted_text : slot::strong_border);
    if (primary) {
        painter.fill_rrect(r, 6, color(slot::strong_accent));
    } else if (selected) {
        painter.fill_rrect(r, 6, color(slot::selected));
        if (outlined) painter.stroke_rrect(r, 6, 1, outline);
    } else if (outlined) {
        painter.fill_rrect(r, 6, color(slot::surface));
        painter.stroke_rrect(r, 6, 1, outline);
    }
    if (h.hovered && !primary) painter.fill_rrect(r, 6, color(h.pressed ? slot::pressed : slot::hover));

    const TextStyle ts = label_style(style);
    const float label_w = label.empty() ? 0 : text_width(label, ts);
    const float top = r.y + (r.h - painter.fonts.line_height(ts)) / 2;
    const Color ink = primary ? white : color(slot::text);
    if (icon.empty()) {
        if (!label.empty()) painter.text(r.x + (r.w - label_w) / 2, top, label, ts, ink);
        return h;
    }
    const float block = icon_size + (label.empty() ? 0 : 6 + label_w);
    const float e = r.x + (r.w - block) / 2;
    const Color icon_ink = primary ? white : selected ? color(slot::accent) : color(slot::secondary_text);
    painter.icon(icon, e + icon_size / 2, r.y + r.h / 2, icon_size, icon_ink);
    if (!label.empty()) painter.text(e + icon_size + 6, top, label, ts, ink);
    return h;
}

Size Ui::button_size(std::string_view label, bool icon, float icon_size, ButtonStyle style,
                     std::optional<float> height) const {
    const float h = height.value_or(24);
    if (style == ButtonStyle::Icon) return {h, h};
    if (label.empty()) return {8 + (icon ? icon_size : 0), h};
    return {text_width(label, label_style(style)) + 20 + (icon ? icon_size + 6 : 0), h};
}

Hit Ui::icon_button(Id id, float cx, float cy, float side, std::string_view icon, float icon_size, bool selected) {
    return button(id, {cx - side / 2, cy - side / 2, side, side}, {}, icon, icon_size, ButtonStyle::Icon, selected);
}

std::vector<std::string> Ui::large_label(std::string_view label, bool dropdown) const {
    return painter.fonts.wrap(with_mark(label, dropdown), ribbon, 72, 2);
}

float Ui::large_button_width(std::string_view label, bool dropdown) const {
    float widest = 0;
    for (const std::string& line : large_label(label, dropdown)) widest = std::max(widest, text_width(line, ribbon));
    return std::clamp(12 + widest, 44.0f, 76.0f);
}

Sized Ui::large_button(Id id, float x, float y, float height, std::string_view label, std::string_view icon,
                       bool dropdown, bool selected, bool active) {
    const float width = large_button_width(label, dropdown);
    const Rect r{x, y, width, height};
    const Hit h = interaction.hit_focusable(id, r, Cursor::Hand);
    interaction.name(id, label);
    if (selected)
        painter.fill_rrect(r, 6, color(slot::selected));
    else if (h.hovered)
        painter.fill_rrect(r, 6, color(slot::button_hover));

    const std::vector<std::string> lines = large_label(label, dropdown);
    const float pitch = 0.95f * painter.fonts.line_height(ribbon);
    const float t = y + (height - (static_cast<float>(lines.size()) * pitch + 32)) / 2;
    const float cx = x + width / 2;
    painter.fill_rrect({cx - 14, t, 28, 28}, 6, color(slot::button_hover));
    painter.icon(icon, cx, t + 14, 20, color(selected || active ? slot::accent : slot::secondary_text));
    for (std::size_t i = 0; i < lines.size(); ++i)
        painter.text(cx - text_width(lines[i], ribbon) / 2, t + 32 + pitch * static_cast<float>(i), lines[i], ribbon,
                     color(slot::text));
    return {h, width};
}

float Ui::small_button_width(std::string_view label, bool icon, bool dropdown) const {
    return text_width(with_mark(label, dropdown), body) + 12 + (icon ? 22 : 0);
}

Sized Ui::small_button_enabled(Id id, float x, float y, std::string_view label, std::string_view icon, bool dropdown,
                               bool selected, bool enabled) {
    const float width = small_button_width(label, !icon.empty(), dropdown);
    Hit h = interaction.hit_focusable(id, {x, y, width, 22}, Cursor::Hand);
    if (!enabled) {
        interaction.disable_accessibility(id);
        h.clicked = false;
    }
    interaction.name(id, label.empty() ? icon : label);
    if (selected)
        painter.fill_rrect({x, y, width, 22}, 4, color(slot::selected));
    else if (enabled && h.hovered)
        painter.fill_rrect({x, y, width, 22}, 4, color(slot::button_hover));
    float lx = x + 6;
    if (!icon.empty()) {
        painter.icon(icon, x + 14, y + 11, 16, color(slot::secondary_text));
        lx = x + 28;
    }
    const std::string shown = with_mark(label, dropdown);
    painter.text(lx, y + (22 - painter.fonts.line_height(body)) / 2, shown, body,
                 color(enabled ? slot::text : slot::secondary_text));
    return {h, width};
}

Hit Ui::combo(Id id, Rect r, std::string_view current, Family family, bool open) {
    const Hit h = interaction.hit_focusable(id, r, Cursor::Hand);
    interaction.name(id, current);
    painter.fill_rrect(r, 4, color(slot::field));
    painter.stroke_rrect(r, 4, 1, color(open || h.hovered ? slot::strong_border : slot::border));
    TextStyle ts = body;
    ts.family = family;
    const std::string shown = painter.fonts.elide(current, ts, r.w - 28, false);
    painter.text(r.x + 8, r.y + (r.h - painter.fonts.line_height(ts)) / 2, shown, ts, color(slot::text));
    painter.icon("chevron-down", r.x + r.w - 10, r.y + r.h / 2, 12, color(slot::muted_text));
    return h;
}

std::string zoom_text(float zoom) {
    const float pct = std::round(100 * zoom);
    // Outside any zoom the control allows; kept printable all the same.
    if (!(std::abs(pct) < 1e9f)) return "- %";
    return std::to_string(static_cast<long long>(pct)) + " %";
}

ZoomChange Ui::zoom_control(Id id, float x, float y, float z) {
    ZoomChange out{false, z, 212};

    const std::string pct = zoom_text(z);
    const float pct_w = text_width(pct, ribbon);
    painter.text(x - pct_w, y - painter.fonts.line_height(ribbon) / 2, pct, ribbon, color(slot::secondary_text));
    const Id pct_id = id.with("pct");
    const Hit pct_hit = interaction.hit_focusable(pct_id, {x - 38, y - 9, 38, 18}, Cursor::Hand);
    interaction.name(pct_id, "Масштаб 100 %");

    const Id plus_id = id.with("plus");
    const Hit plus = button(plus_id, {x - 62, y - 9, 18, 18}, {}, "plus", 12, ButtonStyle::Icon, false);
    interaction.name(plus_id, "Увеличить масштаб");

    const Id track_id = id.with("track");
    const Hit track = interaction.hit_focusable(track_id, {x - 188, y - 9, 120, 18}, Cursor::Hand);
    interaction.name(track_id, "Масштаб");
    painter.fill_rect({x - 188, y - 1, 120, 2}, color(slot::strong_border));
    painter.fill_rect({x - 128.5f, y - 4, 1, 8}, color(slot::strong_border));
    std::optional<float> from_track;
    if ((track.pressed || track.clicked) && interaction.pointer) {
        float f = (interaction.pointer->x - (x - 188)) / 120;
        f = std::isnan(f) ? 0 : std::clamp(f, 0.0f, 1.0f);
        const float v = f <= 0.5f ? 0.25f + 2 * f * 0.75f : 1 + 2 * (f - 0.5f) * 4;
        from_track = clamp_zoom(v);
    }
    const float v = from_track.value_or(z);
    const float k = v <= 1 ? (v - 0.25f) / 0.75f * 0.5f : 0.5f + (v - 1) * 0.25f * 0.5f;
    painter.fill_circle(x - 183 + 110 * k, y, 5, color(slot::accent));

    const Id minus_id = id.with("minus");
    const Hit minus = button(minus_id, {x - 212, y - 9, 18, 18}, {}, "minus", 12, ButtonStyle::Icon, false);
    interaction.name(minus_id, "Уменьшить масштаб");

    if (minus.clicked)
        out.zoom = clamp_zoom(std::round(10 * (z - 0.1f)) / 10);
    else if (from_track)
        out.zoom = *from_track;
    else if (plus.clicked)
        out.zoom = clamp_zoom(std::round(10 * (z + 0.1f)) / 10);
    else if (pct_hit.clicked)
        out.zoom = 1;
    else
        return out;
    out.changed = true;
    return out;
}

Hit Ui::click_area(Id id, Rect r) {
    return interaction.hit_focusable(id, r, Cursor::Hand);
}

void Ui::focus_ring() {
    const std::optional<Id> focused = interaction.focused_id();
    if (!focused) return;
    const auto order = interaction.focus_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (it->id == *focused) {
            const Rect& r = it->rect;
            painter.stroke_rrect({r.x - 3, r.y - 3, r.w + 6, r.h + 6}, 8, 2, color(slot::accent));
            return;
        }
}

}  // namespace tavrinel_ui::widgets
