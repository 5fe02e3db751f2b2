/*
 * Draws the contents of ribbon groups and handles their input in the same pass: a control is laid
 * out, its hit result comes back, and a click is acted on before the next control is drawn.
 * `group_items` walks the items and hands the font, paragraph and style items to their own block
 * functions, while `group_content_width` makes the same walk just to measure. A chosen key tip
 * counts as a click through `tip_pressed`. Formatting goes to the active document; with none,
 * toggles and alignment live in standby fields. Openers set `popup` and record their rectangles in
 * `popup_openers`, which `popup_pass` reads.
 */
#include "tavrinel-write/app/ribbon/groups.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/lists.h"
#include "tavrinel-write/app/ribbon/popups.h"

namespace tavrinel_write::app {

namespace groups {

namespace {

// Entries of `SIZES` are whole points, so "11" gives 22. `stoul` throws on text without a leading
// number and stops at a comma, so "10,5" in the table would count as 10.
std::uint32_t listed(std::size_t i) {
    return static_cast<std::uint32_t>(std::stoul(std::string(popups::SIZES[i]))) * 2;
}

}  // namespace

// Relies on `SIZES` rising: the first hit from either end is the nearest listed size. A size off
// the list snaps to a neighbour, so 21 goes up to 22 and down to 20, while 144 (the last entry,
// "72") has nothing above it.
std::optional<std::uint32_t> step_size(std::uint32_t half_points, bool up) {
    if (up) {
        for (std::size_t i = 0; i < popups::SIZES.size(); ++i)
            if (listed(i) > half_points) return listed(i);
    } else {
        // The test reads `i` before lowering it, so the body sees the last index down to 0 and the
        // unsigned counter can't wrap inside the loop.
        for (std::size_t i = popups::SIZES.size(); i-- > 0;)
            if (listed(i) < half_points) return listed(i);
    }
    return std::nullopt;
}

// Whole sizes must stay free of a decimal part, because the size list marks its current row by
// comparing this text with the entries of `SIZES`.
std::string size_text(std::uint32_t half_points) {
    std::string out = std::to_string(half_points / 2);
    if (half_points % 2) out += ",5";
    return out;
}

// Sets aside 26 for the "more" button and its margins, then counts whole card pitches. From x = 0,
// a right edge of 300 gives 274 / 82 = 3.3, so 3 cards; 200 gives 2.1, so the minimum of 2.
std::size_t gallery_cards(float x, float right) {
    const float fit = std::floor((right - x - 26) / CARD_PITCH);
    // Written as a negation so that NaN also lands here. Negative room does too, before the cast
    // to an unsigned type, which would be undefined for it.
    if (!(fit >= 3)) return 2;
    // The cap equals the length of `CARDS`, which `style_gallery` indexes with this count.
    return fit > 7 ? 7 : static_cast<std::size_t>(fit);
}

// Paints the surface colour at 60 % of its alpha (255 becomes 153) over what is already there, so
// it has to run after the control is drawn.
void dim(tavrinel_ui::widgets::Ui& ui, const tavrinel_ui::geom::Rect& r) {
    auto c = ui.color(tavrinel_ui::widgets::slot::surface);
    c.a = static_cast<std::uint8_t>(std::clamp(std::round(static_cast<float>(c.a) * 0.6f), 0.0f, 255.0f));
    ui.painter.fill_rrect(r, 6, c);
}

}  // namespace groups

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Color;
using tavrinel_ui::widgets::Family;
using tavrinel_ui::widgets::TextStyle;

constexpr TextStyle TOGGLE_TEXT{13};

// The narrowing casts keep the low eight bits of each shift: 0xFFC000 becomes 255, 192, 0. Bits
// above the red byte are dropped.
Color opaque(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            255};
}

// Indices follow `FORMAT_TOGGLES`; from 4 on the plain style is kept. Measuring and drawing both
// call this, so a bold or italic letter gets the same width in each.
TextStyle format_style(std::size_t i) {
    TextStyle s = TOGGLE_TEXT;
    if (i == 0) s.weight = Weight::SemiBold;
    if (i == 1) s.italic = true;
    if (i == 2) s.underline = true;
    if (i == 3) s.strike = true;
    return s;
}

// A name not listed here falls back to the interface family. `popup_pass` holds the same mapping
// for its list rows, so a new font needs both places changed.
Family family_of(std::string_view name) {
    if (name == "Carlito" || name == "Caladea") return Family::Document;
    if (name == "JetBrains Mono") return Family::Mono;
    return Family::Ui;
}

bool row_action(const ribbon::RibbonAction& action) {
    return ribbon::on_table(action);
}

}  // namespace

// Answers true once for the control whose id is pending, then clears it, so a key tip can't fire
// again on the next pass. Other ids leave the pending one in place for its owner.
bool App::tip_pressed(ui::Id id) {
    if (!keytip_pending || *keytip_pending != id) return false;
    keytip_pending.reset();
    return true;
}

// Call after the control is drawn, as the veil lies on top. The id also leaves accessibility and
// joins `disabled_controls`.
void App::dim_control(Ui& ui, ui::Id id, const Rect& r) {
    groups::dim(ui, r);
    ui.interaction.disable_accessibility(id);
    disabled_controls.push_back(id);
}

// Must agree with the widths `font_block` reaches. 184 is the family box, a gap and the size box
// (128 + 4 + 52), and 14 is the seven gaps of 2 between eight toggles, so another toggle in the
// second row needs 16 here.
float App::font_block_width(const Ui& ui) {
    float row1 = 184;
    for (const std::string_view t : {"A↑", "A↓", "Aa"}) row1 += ui.toggle_width(t, {}, TOGGLE_TEXT) + 4;
    float row2 = 14;
    for (std::size_t i = 0; i < groups::FORMAT_TOGGLES.size(); ++i)
        row2 += ui.toggle_width(groups::FORMAT_TOGGLES[i], {}, format_style(i));
    return std::max(row1, row2);
}

// `popup_pass` sizes a collapsed group's panel with this before `group_items` fills it, so a
// change to an item's drawn width belongs in both.
float App::group_content_width(const Ui& ui, std::span<const ribbon::RibbonItem> items) const {
    float total = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) total += groups::ITEM_GAP;
        std::visit(
            [&](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, ribbon::Large>) {
                    total += ui.large_button_width(item.label, item.dropdown);
                } else if constexpr (std::is_same_v<T, ribbon::Small>) {
                    total += ui.small_button_width(item.label, !item.icon.empty(), item.dropdown);
                } else if constexpr (std::is_same_v<T, ribbon::Column>) {
                    // Buttons of a column are stacked, so the widest one sets its width.
                    float widest = 0;
                    for (const auto& b : item.buttons)
                        widest = std::max(widest, ui.small_button_width(b.label, !b.icon.empty(), b.dropdown));
                    total += widest;
                } else if constexpr (std::is_same_v<T, ribbon::Font>) {
                    total += font_block_width(ui);
                } else if constexpr (std::is_same_v<T, ribbon::Paragraph>) {
                    total += groups::PARAGRAPH_WIDTH;
                } else if constexpr (std::is_same_v<T, ribbon::Styles>) {
                    // A fixed figure, since the number of cards depends on the room given. It
                    // holds the minimum of two cards and the button after them: 2 * 82 + 22 = 186.
                    total += groups::GALLERY_WIDTH;
                }
            },
            items[i]);
    }
    return total;
}

// Draws two rows around the middle line `m` and raises `width` to the wider one. The caller
// advances by that value to place the next item.
void App::font_block(Ui& ui, ui::Id id, float x, float m, float& width) {
    ui::Interaction& ia = ui.interaction;
    // An empty typeface or a size of 0 leaves the last shown text standing. Without a caret state,
    // the texts keep what was picked in the lists.
    if (caret_state) {
        if (!caret_state->typeface.empty()) font_family_text = caret_state->typeface;
        if (caret_state->half_points != 0) font_size_text = groups::size_text(caret_state->half_points);
    }
    const float top = m - 27;
    const ui::Id font_id = id.with("font");
    const Rect font_box{x, top, 128, 24};
    // Read before the click is handled, so pressing the box of an open list closes it, while
    // pressing it during another pop-up replaces that one.
    const bool font_open = popup && popup->kind == 2;
    const ui::Hit font = ui.combo(font_id, font_box, font_family_text, family_of(font_family_text), font_open);
    ia.name(font_id, "Шрифт");
    popup_openers.emplace_back(font_id, font_box);
    if (font.clicked || tip_pressed(font_id)) {
        if (font_open)
            popup.reset();
        else
            popup = Popup{2, false, font_box};
    }
    const ui::Id size_id = id.with("size");
    const Rect size_box{x + 132, top, 52, 24};
    const bool size_open = popup && popup->kind == 3;
    const ui::Hit size = ui.combo(size_id, size_box, font_size_text, Family::Ui, size_open);
    ia.name(size_id, "Размер шрифта");
    popup_openers.emplace_back(size_id, size_box);
    if (size.clicked || tip_pressed(size_id)) {
        if (size_open)
            popup.reset();
        else
            popup = Popup{3, false, size_box};
    }

    // 188 is the size box's offset, its width and a gap: 132 + 52 + 4.
    float tx = x + 188;
    for (const std::string_view t : {"A↑", "A↓", "Aa"}) {
        const ui::Id tid = id.with(t);
        const auto s = ui.toggle(tid, tx, top, t, {}, TOGGLE_TEXT, false, std::nullopt);
        ia.name(tid, control_name(t));
        const Rect r{tx, top, s.width, 24};
        tx += s.width + 4;
        if (!s.hit.clicked && !tip_pressed(tid)) continue;
        // Handled ahead of the `active` check, so the call is made without a document too. The
        // anchor is stored before `open_choice`.
        if (t == "Aa") {
            menu_anchor = r;
            menu_anchor_found = true;
            open_choice(7);
            continue;
        }
        if (!active) continue;
        // With no known size the steps start from 22, so A↑ gives 24 and A↓ gives 20.
        const std::uint32_t current =
            caret_state && caret_state->half_points != 0 ? caret_state->half_points : groups::DEFAULT_HALF_POINTS;
        // At either end of the list there is no next size and the press does nothing. The lambda
        // holds `next` by reference, so it has to run before this statement ends.
        if (const auto next = groups::step_size(current, t == "A↑"))
            apply_format([&](kernel::KernelDoc& d) { return d.set_font(std::nullopt, *next); }, now);
    }
    // `tx` already includes the gap after the last toggle, which is taken off again.
    width = std::max(width, tx - 4 - x);

    // The caret's vertical position is not in the cached style; read it when shown.
    std::array<bool, 6> on = standby_flags;
    if (caret_state) {
        on = {caret_state->bold, caret_state->italic, caret_state->underline, caret_state->strike, false, false};
        if (active)
            if (auto guard = docs[*active].document->lock()) {
                // 7 and 6 are the codes `TOGGLE_CODES` gives for x₂ and x², in slots 4 and 5. If
                // the lock yields nothing, both show as not pressed.
                on[4] = (*guard)->is_on(7);
                on[5] = (*guard)->is_on(6);
            }
    }
    float bx = x;
    const float row2 = m + 3;
    for (std::size_t i = 0; i < groups::FORMAT_TOGGLES.size(); ++i) {
        const std::string_view t = groups::FORMAT_TOGGLES[i];
        const ui::Id tid = id.with(i);
        std::optional<Color> swatch;
        if (i == 6) swatch = opaque(highlight_colour);
        if (i == 7) swatch = opaque(text_colour);
        // `on` has six entries; the `i < 6` test must come first to keep the two colour toggles
        // from reading past it.
        const auto s = ui.toggle(tid, bx, row2, t, {}, format_style(i), i < 6 && on[i], swatch);
        ia.name(tid, control_name(t));
        const Rect r{bx, row2, s.width, 24};
        if (swatch) popup_openers.emplace_back(tid, r);
        bx += s.width + 2;
        if (!s.hit.clicked && !tip_pressed(tid)) continue;
        // Without a document the press flips a standby flag, which the next pass shows as long as
        // there is no caret state.
        if (i < 6) {
            if (active)
                apply_format([&](kernel::KernelDoc& d) { return d.toggle(groups::TOGGLE_CODES[i]); }, now);
            else
                standby_flags[i] = !standby_flags[i];
            continue;
        }
        // Both palettes share kind 1, so the flag must match as well: pressing "A" while the
        // highlight palette is open switches palettes instead of closing.
        const bool highlight = i == 6;
        if (popup && popup->kind == 1 && popup->highlight == highlight)
            popup.reset();
        else
            popup = Popup{1, highlight, r};
    }
    width = std::max(width, bx - 2 - x);
}

// Reports no width: `group_items` advances by `PARAGRAPH_WIDTH`, so both rows have to fit in 138.
void App::paragraph_block(Ui& ui, ui::Id id, float x, float m) {
    ui::Interaction& ia = ui.interaction;
    const std::uint8_t kind = list_kind_now();
    float bx = x;
    for (const std::string_view icon : groups::PARAGRAPH_ROW1) {
        const ui::Id tid = id.with(icon);
        const bool checked = (icon == "list-bullets" && kind == lists::BULLETED) ||
                             (icon == "list-numbers" && kind == lists::NUMBERED) || (icon == "pilcrow" && marks_shown);
        const auto s = ui.toggle(tid, bx, m - 27, {}, icon, TOGGLE_TEXT, checked, std::nullopt);
        ia.name(tid, control_name(icon));
        bx += s.width + 2;
        if (!s.hit.clicked && !tip_pressed(tid)) continue;
        // Showing marks is a view state, so it flips before the `active` check and works without a
        // document.
        if (icon == "pilcrow") {
            marks_shown = !marks_shown;
            continue;
        }
        if (!active) continue;
        if (icon == "list-bullets" || icon == "list-numbers") {
            // The same code is sent whether or not the toggle is already checked; the kernel call
            // decides what a repeat means.
            const std::uint32_t k = icon == "list-bullets" ? 1 : 2;
            apply([k](kernel::KernelDoc& d) { return d.set_list(k); }, now);
        } else {
            // The other three icons are handled above, so anything here but "indent" is "outdent"
            // and lowers the level by one.
            const std::int32_t change = icon == "indent" ? 1 : -1;
            apply([change](kernel::KernelDoc& d) { return d.list_level(change); }, now);
        }
    }
    // The value doubles as an index into `ALIGNMENTS` and as the argument of `set_alignment`, so
    // the order of that table can't change freely. A value above 3 leaves no toggle checked.
    const std::uint32_t alignment = caret_state ? caret_state->alignment : standby_alignment;
    bx = x;
    for (std::size_t i = 0; i < groups::ALIGNMENTS.size(); ++i) {
        const std::string_view icon = groups::ALIGNMENTS[i];
        const ui::Id tid = id.with(icon);
        const auto s = ui.toggle(tid, bx, m + 3, {}, icon, TOGGLE_TEXT, alignment == i, std::nullopt);
        ia.name(tid, control_name(icon));
        bx += s.width + 2;
        if (!s.hit.clicked && !tip_pressed(tid)) continue;
        if (active)
            apply_format([i](kernel::KernelDoc& d) { return d.set_alignment(static_cast<std::uint32_t>(i)); }, now);
        else
            standby_alignment = static_cast<std::uint8_t>(i);
    }
}

// Returns the width really used, which grows with the room in `rect`: three cards take 3 * 82 + 22
// = 268.
float App::style_gallery(Ui& ui, ui::Id id, float x, float m, const Rect& rect) {
    const std::size_t n = groups::gallery_cards(x, rect.x + rect.w);
    // Without the Russian style names of the caret's paragraph the last pick shows.
    const std::size_t selected = last_style_card;
    for (std::size_t k = 0; k < n; ++k) {
        const groups::Card& c = groups::CARDS[k];
        TextStyle sample{c.size, c.bold ? Weight::SemiBold : Weight::Regular, Family::Ui, c.italic};
        const Color colour = ui.color(c.accent ? slot::accent : c.secondary ? slot::secondary_text : slot::text);
        const ui::Id cid = id.with(k);
        // A 78 wide card in a pitch of 82 leaves a gap of 4, and 56 high centres it on `m`.
        const Rect r{x + groups::CARD_PITCH * static_cast<float>(k), m - 28, 78, 56};
        const ui::Hit h =
            ui.style_card(cid, r, c.name, c.size <= 14 ? "АаБбВв" : "АаБб", sample, colour, selected == k);
        if (!h.clicked && !tip_pressed(cid)) continue;
        // The pick is remembered without a document too, but a style is applied only with one.
        last_style_card = k;
        if (active) style_pick(c.name);
    }
    const ui::Id nav = id.with("nav2");
    const float cx = x + groups::CARD_PITCH * static_cast<float>(n);
    const ui::Hit more = ui.button(nav, {cx, m - 9, 18, 18}, {}, "chevron-down", 12, ButtonStyle::Icon, false);
    ui.interaction.name(nav, "Все стили");
    // Only ever opens the pane here; a second press leaves it shown.
    if (more.clicked || tip_pressed(nav)) styles_pane_shown = true;
    return groups::CARD_PITCH * static_cast<float>(n) + 22;
}

// Ids derive from `group` and the item's index, so the pop-up of a collapsed group passes its own
// base id to stay distinct from the ribbon. `x` advances by the width each item reports, not by a
// measured one.
void App::group_items(Ui& ui, ui::Id group, std::span<const ribbon::RibbonItem> items, const Rect& rect) {
    ui::Interaction& ia = ui.interaction;
    const float m = rect.y + rect.h / 2;
    // When `keep` is 2, controls whose action `on_table` accepts are drawn disabled.
    const bool in_row = row_pagination.keep != 2;
    // Runs an enabled control's action, page menus opening at the control.
    const auto run = [&](ui::Id id, Action a) {
        // The anchor is stored before `act`, so whatever the action opens can use it. A control
        // without a known rectangle leaves an empty anchor and the found flag false.
        const auto at = ia.rect_of(id);
        menu_anchor = at.value_or(Rect{});
        menu_anchor_found = at.has_value();
        act(a);
        // The symbol panel is placed from its own anchor, so it is filled in once the action has
        // created the pop-up.
        if (a.tag == Action::SymbolPicker && popup && popup->kind == 0) popup->anchor = menu_anchor;
    };
    // Shared by single small buttons and columns. An action that maps to `None` disables the
    // button, and a disabled one is never shown checked or run.
    const auto button = [&](ui::Id id, const ribbon::SmallButton& b, float x, float y) {
        const Action a = from_ribbon(b.action);
        const bool enabled = a.tag != Action::None && (!row_action(b.action) || in_row);
        const bool on = enabled && checked(b.check.kind, b.check.argument);
        const auto s = ui.small_button_enabled(id, x, y, b.label, b.icon, b.dropdown, on, enabled);
        if (!enabled)
            dim_control(ui, id, {x, y, s.width, 22});
        else if (s.hit.clicked || tip_pressed(id))
            run(id, a);
        return s.width;
    };
    float x = rect.x;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ui::Id id = group.with(i);
        float w = 0;
        std::visit(
            [&](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, ribbon::Large>) {
                    const Action a = from_ribbon(item.action);
                    const bool enabled = a.tag != Action::None && (!row_action(item.action) || in_row);
                    const auto s = ui.large_button(id, x, rect.y, rect.h, item.label, item.icon, item.dropdown,
                                                   enabled && checked(item.check.kind, item.check.argument), false);
                    w = s.width;
                    if (!enabled)
                        dim_control(ui, id, {x, rect.y, w, rect.h});
                    else if (s.hit.clicked || tip_pressed(id))
                        run(id, a);
                } else if constexpr (std::is_same_v<T, ribbon::Small>) {
                    w = button(id, ribbon::SmallButton{item.action, item.label, item.icon, item.check, item.dropdown},
                               x, m - 11);
                } else if constexpr (std::is_same_v<T, ribbon::Column>) {
                    const float n = static_cast<float>(item.buttons.size());
                    // Buttons are 22 high at a pitch of 23, so n of them take 23n - 1. Three take
                    // 68 and start 34 above the middle.
                    float y = m - (23 * n - 1) / 2;
                    for (std::size_t b = 0; b < item.buttons.size(); ++b, y += 23)
                        w = std::max(w, button(id.with(b), item.buttons[b], x, y));
                } else if constexpr (std::is_same_v<T, ribbon::Font>) {
                    font_block(ui, id, x, m, w);
                } else if constexpr (std::is_same_v<T, ribbon::Paragraph>) {
                    paragraph_block(ui, id, x, m);
                    w = groups::PARAGRAPH_WIDTH;
                } else if constexpr (std::is_same_v<T, ribbon::Styles>) {
                    w = style_gallery(ui, id, x, m, rect);
                }
            },
            items[i]);
        x += w + groups::ITEM_GAP;
    }
}

}  // namespace tavrinel_write::app
