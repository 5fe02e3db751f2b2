/*
 * Draws the shared controls and registers them for input in one pass: a control asks the
 * interaction state for the Hit on its rectangle, gives that id a readable name, then picks its
 * colours from the Hit and paints. Nothing is remembered here between calls, so selected, open or
 * active states come in as arguments and results such as a clicked tab or a new zoom go back to
 * the caller, who applies them before the next frame. Width functions share their text styles and
 * label helpers with the drawing code, and the two must change together or text will no longer fit
 * its box.
 */
#include "tavrinel-ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace tavrinel_ui::widgets {

using tavrinel_platform::Cursor;

namespace {

constexpr Color white{255, 255, 255, 255};
constexpr TextStyle body{12};
constexpr TextStyle ribbon{11};

// Used both to draw a label and to measure it in button_size, so the wider Medium weight of a
// primary button is counted in its width.
TextStyle label_style(ButtonStyle style) {
    TextStyle s = body;
    if (style == ButtonStyle::Primary) s.weight = text::Weight::Medium;
    return s;
}

// The mark becomes part of the label before measuring, wrapping and drawing, so the room for it
// needs no extra term in the width formulas.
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

// Painter and interaction get the same clip, so what is drawn and what is registered stay cut to
// the same area. Each call needs a matching pop_clip, which undoes both.
void Ui::push_clip(Rect r) {
    painter.push_clip(r);
    interaction.push_clip(r);
}

void Ui::pop_clip() {
    painter.pop_clip();
    interaction.pop_clip();
}

// Registers first because the colours depend on the Hit. A primary fill wins over a selected one,
// and a selected one over the outlined surface; an outlined button keeps its outline when
// selected.
Hit Ui::button(Id id, Rect r, std::string_view label, std::string_view icon, float icon_size, ButtonStyle style,
               bool selected) {
    const Hit h = interaction.hit_focusable(id, r, Cursor::Hand);
    // Without a label the icon's key serves as the name. A caller with better words calls name
    // again for the same id afterwards, as zoom_control and side_panel do.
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
    // Painted after the base fill, so a selected or outlined button still reacts to the pointer. A
    // primary button gets no such layer and looks the same when hovered.
    if (h.hovered && !primary) painter.fill_rrect(r, 6, color(h.pressed ? slot::pressed : slot::hover));

    const TextStyle ts = label_style(style);
    const float label_w = label.empty() ? 0 : text_width(label, ts);
    const float top = r.y + (r.h - painter.fonts.line_height(ts)) / 2;
    const Color ink = primary ? white : color(slot::text);
    if (icon.empty()) {
        if (!label.empty()) painter.text(r.x + (r.w - label_w) / 2, top, label, ts, ink);
        return h;
    }
    // Icon, gap of 6 and label are centred as one block. With a 16 icon and a 50 wide label the
    // block is 72; in a button 100 wide at x 0 it starts at 14 and the label at 36.
    const float block = icon_size + (label.empty() ? 0 : 6 + label_w);
    const float e = r.x + (r.w - block) / 2;
    const Color icon_ink = primary ? white : selected ? color(slot::accent) : color(slot::secondary_text);
    painter.icon(icon, e + icon_size / 2, r.y + r.h / 2, icon_size, icon_ink);
    if (!label.empty()) painter.text(e + icon_size + 6, top, label, ts, ink);
    return h;
}

// Gives the size that suits what button draws. A 50 wide label with a 16 icon needs 50 + 20 + 22 =
// 92, which leaves 10 on either side of the 72 wide block. Height falls back to 24, and the Icon
// style is a square of that height whatever the label.
Size Ui::button_size(std::string_view label, bool icon, float icon_size, ButtonStyle style,
                     std::optional<float> height) const {
    const float h = height.value_or(24);
    if (style == ButtonStyle::Icon) return {h, h};
    if (label.empty()) return {8 + (icon ? icon_size : 0), h};
    return {text_width(label, label_style(style)) + 20 + (icon ? icon_size + 6 : 0), h};
}

// Takes the centre of the square, not its corner, and passes an empty label, so button names it by
// its icon.
Hit Ui::icon_button(Id id, float cx, float cy, float side, std::string_view icon, float icon_size, bool selected) {
    return button(id, {cx - side / 2, cy - side / 2, side, side}, {}, icon, icon_size, ButtonStyle::Icon, selected);
}

std::vector<std::string> Ui::large_label(std::string_view label, bool dropdown) const {
    return painter.fonts.wrap(with_mark(label, dropdown), ribbon, 72, 2);
}

float Ui::large_button_width(std::string_view label, bool dropdown) const {
    float widest = 0;
    for (const std::string& line : large_label(label, dropdown)) widest = std::max(widest, text_width(line, ribbon));
    // A widest line of 50 gives 62, one of 20 is raised to 44, and one of 70 is cut from 82 to 76,
    // which leaves 3 on either side of the text.
    return std::clamp(12 + widest, 44.0f, 76.0f);
}

// Returns its width so the caller can place the next button. The selected fill hides the hover
// fill, while active colours just the icon.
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
    // The block is a 28 high tile, a gap of 4 and the text lines, centred in the height. Two lines
    // at a pitch of 14 make 60, so in a height of 80 the tile starts 10 down and the text 42 down.
    const float t = y + (height - (static_cast<float>(lines.size()) * pitch + 32)) / 2;
    const float cx = x + width / 2;
    painter.fill_rrect({cx - 14, t, 28, 28}, 6, color(slot::button_hover));
    painter.icon(icon, cx, t + 14, 20, color(selected || active ? slot::accent : slot::secondary_text));
    for (std::size_t i = 0; i < lines.size(); ++i)
        painter.text(cx - text_width(lines[i], ribbon) / 2, t + 32 + pitch * static_cast<float>(i), lines[i], ribbon,
                     color(slot::text));
    return {h, width};
}

// The 12 is 6 of padding on each side, and the 22 is how far an icon pushes the text, from 6 to
// 28. A 40 wide text with an icon gives 74: it runs from 28 to 68 and leaves 6.
float Ui::small_button_width(std::string_view label, bool icon, bool dropdown) const {
    return text_width(with_mark(label, dropdown), body) + 12 + (icon ? 22 : 0);
}

Sized Ui::small_button_enabled(Id id, float x, float y, std::string_view label, std::string_view icon, bool dropdown,
                               bool selected, bool enabled) {
    const float width = small_button_width(label, !icon.empty(), dropdown);
    Hit h = interaction.hit_focusable(id, {x, y, width, 22}, Cursor::Hand);
    // A disabled button is still registered, and its Hit still reports hovering; just the click is
    // taken out, so callers can test clicked without asking whether the button was enabled.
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

// The current value doubles as the control's name and is drawn in the given family, so a list of
// fonts can show its choice in that font.
Hit Ui::combo(Id id, Rect r, std::string_view current, Family family, bool open) {
    const Hit h = interaction.hit_focusable(id, r, Cursor::Hand);
    interaction.name(id, current);
    painter.fill_rrect(r, 4, color(slot::field));
    painter.stroke_rrect(r, 4, 1, color(open || h.hovered ? slot::strong_border : slot::border));
    TextStyle ts = body;
    ts.family = family;
    // 28 is 8 before the text and 20 for the arrow. In a box 100 wide the text may run from 8 to
    // 80, and the 12 wide arrow takes 84 to 96.
    const std::string shown = painter.fonts.elide(current, ts, r.w - 28, false);
    painter.text(r.x + 8, r.y + (r.h - painter.fonts.line_height(ts)) / 2, shown, ts, color(slot::text));
    painter.icon("chevron-down", r.x + r.w - 10, r.y + r.h / 2, 12, color(slot::muted_text));
    return h;
}

std::string zoom_text(float zoom) {
    // A zoom of 0.625 gives 62.5 and shows as "63 %". The test below is negated so that
    // not-a-number fails it too, along with infinities and huge values that must not reach the
    // integer cast.
    const float pct = std::round(100 * zoom);
    // Outside any zoom the control allows; kept printable all the same.
    if (!(std::abs(pct) < 1e9f)) return "- %";
    return std::to_string(static_cast<long long>(pct)) + " %";
}

// Here x is the right edge and y the vertical centre; the parts are laid out leftwards. Percentage
// takes x - 38 to x, plus x - 62 to x - 44, the track x - 188 to x - 68 and minus x - 212 to x -
// 194, which makes up the width of 212.
ZoomChange Ui::zoom_control(Id id, float x, float y, float z) {
    ZoomChange out{false, z, 212};

    const std::string pct = zoom_text(z);
    const float pct_w = text_width(pct, ribbon);
    painter.text(x - pct_w, y - painter.fonts.line_height(ribbon) / 2, pct, ribbon, color(slot::secondary_text));
    const Id pct_id = id.with("pct");
    // The click area is a fixed 38 wide, while the text is right-aligned by its measured width, so
    // the area does not shift as the digits change. A click here sets the zoom to 1.
    const Hit pct_hit = interaction.hit_focusable(pct_id, {x - 38, y - 9, 38, 18}, Cursor::Hand);
    interaction.name(pct_id, "Масштаб 100 %");

    const Id plus_id = id.with("plus");
    const Hit plus = button(plus_id, {x - 62, y - 9, 18, 18}, {}, "plus", 12, ButtonStyle::Icon, false);
    interaction.name(plus_id, "Увеличить масштаб");

    const Id track_id = id.with("track");
    const Hit track = interaction.hit_focusable(track_id, {x - 188, y - 9, 120, 18}, Cursor::Hand);
    interaction.name(track_id, "Масштаб");
    painter.fill_rect({x - 188, y - 1, 120, 2}, color(slot::strong_border));
    // Marks 100 %. One pixel wide from x - 128.5, it is centred on x - 128, the middle of the
    // track, where the two halves of the scale meet.
    painter.fill_rect({x - 128.5f, y - 4, 1, 8}, color(slot::strong_border));
    std::optional<float> from_track;
    // Follows the pointer while the track is held as well as on the click itself. The pointer can
    // be absent, and then the track yields no value.
    if ((track.pressed || track.clicked) && interaction.pointer) {
        float f = (interaction.pointer->x - (x - 188)) / 120;
        // clamp would let not-a-number through, so that is turned into the left end first.
        f = std::isnan(f) ? 0 : std::clamp(f, 0.0f, 1.0f);
        // The left half covers 0.25 to 1 and the right half 1 to 5, which gives small zooms finer
        // control. A quarter of the way along gives 0.25 + 0.375 = 0.625, three quarters gives 1 +
        // 2 = 3.
        const float v = f <= 0.5f ? 0.25f + 2 * f * 0.75f : 1 + 2 * (f - 0.5f) * 4;
        from_track = clamp_zoom(v);
    }
    const float v = from_track.value_or(z);
    // The inverse of the track's mapping, and it must change with it: 0.625 gives 0.25 and 3 gives
    // 0.75. It uses the value just picked, so the knob moves in the same frame as the pointer.
    const float k = v <= 1 ? (v - 0.25f) / 0.75f * 0.5f : 0.5f + (v - 1) * 0.25f * 0.5f;
    // The centre travels 110, from x - 183 to x - 73, so within the allowed zooms the circle of
    // radius 5 stays inside the 120 wide track. At 100 % it sits on the mark at x - 128.
    painter.fill_circle(x - 183 + 110 * k, y, 5, color(slot::accent));

    const Id minus_id = id.with("minus");
    const Hit minus = button(minus_id, {x - 212, y - 9, 18, 18}, {}, "minus", 12, ButtonStyle::Icon, false);
    interaction.name(minus_id, "Уменьшить масштаб");

    // One action wins per call, in this order. The buttons step by a tenth from the incoming zoom
    // and round to tenths: 1.33 goes down to 1.2 or up to 1.4. Without an action the incoming zoom
    // is returned with changed false; with one, changed is true even if the clamp left the value
    // as it was.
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

// Registers an area without drawing or naming it; both are left to the caller.
Hit Ui::click_area(Id id, Rect r) {
    return interaction.hit_focusable(id, r, Cursor::Hand);
}

// Outlines the focused control 3 outside its shown rectangle, so a 40 by 20 control gets a 46 by
// 26 ring. It paints at the moment of the call, so it belongs after the controls it should lie
// over.
void Ui::focus_ring() {
    const std::optional<Id> focused = interaction.focused_id();
    if (!focused) return;
    const auto order = interaction.focus_order();
    // Searched from the end, so if an id was registered twice the later entry gets the ring.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (it->id == *focused) {
            // A control scrolled out of its column has no ring.
            const Rect& r = it->shown;
            if (!r.has_area()) return;
            painter.stroke_rrect({r.x - 3, r.y - 3, r.w + 6, r.h + 6}, 8, 2, color(slot::accent));
            return;
        }
}

}  // namespace tavrinel_ui::widgets

namespace tavrinel_ui::widgets {

using tavrinel_platform::Cursor;
using ui::Role;

namespace {

constexpr float toggle_height = 24;
constexpr float toggle_min_width = 26;
constexpr float doc_tab_max_width = 220;
constexpr float panel_title_height = 36;
constexpr float panel_tab_height = 32;

}  // namespace

// With an icon the width is fixed and the label plays no part. A text 10 wide would give 22 and is
// raised to 26.
float Ui::toggle_width(std::string_view label, std::string_view icon, const TextStyle& style) const {
    if (!icon.empty()) return toggle_min_width;
    return std::max(text_width(label, style) + 12, toggle_min_width);
}

// Unlike a small button, this shows the icon or the label, not both; beside an icon the label
// serves as the name alone.
Sized Ui::toggle(Id id, float x, float y, std::string_view label, std::string_view icon, const TextStyle& style,
                 bool checked, std::optional<Color> swatch) {
    const float width = toggle_width(label, icon, style);
    const Rect r{x, y, width, toggle_height};
    const Hit h = interaction.hit_focusable(id, r, Cursor::Hand);
    interaction.name(id, label.empty() ? icon : label);
    if (checked) {
        painter.fill_rrect(r, 4, color(slot::selected));
        painter.stroke_rrect(r, 4, 1, color(slot::accent));
    } else if (h.hovered) {
        painter.fill_rrect(r, 4, color(slot::button_hover));
    }
    // The bar takes the glyph's place below its centre.
    const float lift = swatch ? 1.0f : 0.0f;
    if (!icon.empty())
        painter.icon(icon, x + width / 2, y + toggle_height / 2 - lift, 16, color(slot::text));
    else
        painter.text(x + (width - text_width(label, style)) / 2,
                     y + (toggle_height - painter.fonts.line_height(style)) / 2 - lift, label, style,
                     color(slot::text));
    // Covers 15 to 18 below the top, over the lower part of an icon that spans 3 to 19, so it has
    // to be painted after the glyph.
    if (swatch) painter.fill_rect({x + (width - 14) / 2, y + toggle_height - 6 - 3, 14, 3}, *swatch);
    return {h, width};
}

// Paints the frame, title and tabs, and returns the rectangle left for the content. Closing and
// changing tabs are just reported: the caller acts on them and passes the new active index next
// time.
SidePanel Ui::side_panel(Id id, Rect r, std::string_view title, std::span<const std::string_view> tabs,
                         std::size_t active, bool right) {
    SidePanel out;
    painter.fill_rect(r, color(slot::surface));
    painter.fill_rect({right ? r.x + r.w - 1 : r.x, r.y, 1, r.h}, color(slot::border));

    const TextStyle title_style{12, text::Weight::SemiBold, Family::Ui};
    const float title_w = text_width(title, title_style);
    painter.text(r.x + 12, r.y + (panel_title_height - painter.fonts.line_height(title_style)) / 2, title, title_style,
                 color(slot::text));
    interaction.passive(id.with("title"), {r.x + 12, r.y, title_w, panel_title_height}, Role::Text, title);

    const Id close = id.with("close");
    out.closed = button(close, {r.x + r.w - 32, r.y + 6, 24, 24}, {}, "close", 12, ButtonStyle::Icon, false).clicked;
    // Replaces the name button took from the icon's key.
    interaction.name(close, "Закрыть панель");
    painter.fill_rect({r.x, r.y + panel_title_height - 1, r.w, 1}, color(slot::border));

    float content_top = r.y + panel_title_height;
    if (!tabs.empty()) {
        const float strip = content_top;
        float x = r.x + 4;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            const bool is_active = i == active;
            // The active tab is measured in its heavier weight, so the tabs after it move a little
            // when another becomes active. An active index past the end highlights none.
            const TextStyle ts{12, is_active ? text::Weight::SemiBold : text::Weight::Regular, Family::Ui};
            const float w = text_width(tabs[i], ts) + 16;
            const Rect tab{x, strip, w, panel_tab_height};
            // Built from the index, so two tabs with the same title still have different ids.
            const Id tab_id = id.with("tab").with(i);
            const Hit h = interaction.hit_focusable(tab_id, tab, Cursor::Hand);
            interaction.set_role(tab_id, Role::TabItem);
            if (!tabs[i].empty()) interaction.name(tab_id, tabs[i]);
            if (h.clicked) out.clicked_tab = i;
            painter.text_center(tab, tabs[i], ts, color(is_active ? slot::strong_accent : slot::secondary_text));
            if (is_active) painter.fill_rect({x, strip + 30, w, 2}, color(slot::accent));
            x += w;
        }
        painter.fill_rect({r.x, strip + panel_tab_height, r.w, 1}, color(slot::border));
        content_top = strip + panel_tab_height;
    }
    // Leaves 12 at the sides and 10 above and below. For a panel 500 high at y 0 with tabs, the
    // content starts at 36 + 32 + 10 = 78 and is 412 high, ending at 490.
    out.body = {r.x + 12, content_top + 10, r.w - 24, r.y + r.h - content_top - 20};
    return out;
}

// The caller's sample style and colour apply to the sample line; the name below it uses a fixed
// caption style. Selection wins over hovering in the outline.
Hit Ui::style_card(Id id, Rect r, std::string_view name, std::string_view sample, const TextStyle& sample_style,
                   Color sample_color, bool selected) {
    const Hit h = interaction.hit_focusable(id, r, Cursor::Hand);
    if (!name.empty()) interaction.name(id, name);
    painter.fill_rrect(r, 6, color(slot::surface));
    painter.stroke_rrect(r, 6, 1, color(selected ? slot::accent : h.hovered ? slot::strong_border : slot::border));
    const TextStyle caption{11};
    const float usable = r.w - 12;
    const float s = painter.fonts.line_height(sample_style), k = painter.fonts.line_height(caption);
    // Sample, gap of 2 and caption are centred together. With a height of 60 and lines of 24 and
    // 14, the sample starts at 10 and the caption at 36.
    const float top = r.y + (r.h - s - 2 - k) / 2;
    painter.text(r.x + 6, top, painter.fonts.elide(sample, sample_style, usable, false), sample_style, sample_color);
    painter.text(r.x + 6, top + s + 2, painter.fonts.elide(name, caption, usable, false), caption,
                 color(slot::secondary_text));
    return h;
}

// The weight should be the one doc_tab will draw with: Medium when active, else Regular. A title
// 100 wide gives 158, of which doc_tab leaves 106 for the text.
float Ui::doc_tab_width(std::string_view title, text::Weight weight) const {
    return std::min(text_width(title, {12, weight, Family::Ui}) + 58, doc_tab_max_width);
}

DocTab Ui::doc_tab(Id id, Rect r, std::string_view title, bool active, bool modified) {
    DocTab out;
    out.tab = interaction.hit_focusable(id, r, Cursor::Hand);
    interaction.set_role(id, Role::TabItem);
    if (!title.empty()) interaction.name(id, title);
    if (active) {
        painter.fill_rrect(r, 6, color(slot::field));
        painter.stroke_rrect(r, 6, 1, color(slot::border));
    } else if (out.tab.hovered) {
        painter.fill_rrect(r, 6, color(slot::hover));
    }

    const Color marker = color(active ? slot::accent : slot::muted_text);
    // A filled dot means unsaved changes, a ring means none.
    if (modified)
        painter.fill_circle(r.x + 13, r.y + r.h / 2, 3, marker);
    else
        painter.stroke_circle(r.x + 13, r.y + r.h / 2, 3, 1.5f, marker);

    // An inactive tab narrower than 48 gives up its close button; the active tab keeps it at any
    // width.
    const bool has_close = active || r.w >= 48;
    const float available = (has_close ? r.x + r.w - 24 : r.x + r.w) - 4 - (r.x + 24);
    // With a close button the title gets the width less 52, so a tab 60 wide has room for 8 and
    // shows just its dot and close button.
    if (available > 12) {
        const TextStyle ts{12, active ? text::Weight::Medium : text::Weight::Regular, Family::Ui};
        const std::string shown = painter.fonts.elide(title, ts, available, true);
        painter.text(r.x + 24, r.y + (r.h - painter.fonts.line_height(ts)) / 2, shown, ts,
                     color(active ? slot::text : slot::secondary_text));
    }

    if (has_close) {
        const Rect button{r.x + r.w - 6 - 18, r.y + (r.h - 18) / 2, 18, 18};
        const Id close = id.with("close");
        out.close = interaction.hit_focusable(close, button, Cursor::Hand);
        interaction.name(close, "Закрыть документ");
        // On an inactive tab the area is registered even while the cross is not drawn, since
        // hovering over it is one of the things that makes the cross appear.
        if (active || out.tab.hovered || out.close.hovered) {
            if (out.close.hovered) painter.fill_rrect(button, 6, color(slot::hover));
            painter.icon("close", button.x + 9, button.y + 9, 12, color(slot::secondary_text));
        }
    }
    return out;
}

}  // namespace tavrinel_ui::widgets
