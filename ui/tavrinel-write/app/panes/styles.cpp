/*
 * Links the fixed Russian style names on the cards with whatever names the document gives its own
 * styles. `display_name` goes from the caret's style to a card name for the highlight, and
 * `style_for` goes from a clicked card back to a style identifier to apply. Both read the same
 * `DISPLAY_NAMES` table, so a name added there works in both directions. The pane pass draws first
 * and acts on a click afterwards; a card the document has no style for ends as a message in
 * `edit.last_error`.
 */
#include "tavrinel-write/app/panes/styles.h"

#include <algorithm>

#include "tavrinel-base/ascii.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::styles_pane {

namespace ascii = tavrinel_base::ascii;

// Works in two steps: find the style entry, then find the table row whose name or alias equals the
// entry's name. The returned view points into the constant table, not into `styles`, so it stays
// valid when the style list changes. A style named "HEADING 1" comes back as "Заголовок 1".
std::optional<std::string_view> display_name(std::string_view caret_style, std::span<const kernel::StyleInfo> styles) {
    const kernel::StyleInfo* entry = nullptr;
    for (const auto& s : styles)
        if (caret_style.empty() ? s.kind == 0 && s.is_default : s.id == caret_style) {
            entry = &s;
            break;
        }
    if (!entry) return std::nullopt;
    // Rows shorter than four aliases are padded with empty views, which are skipped so that a
    // style with an empty name can't match the padding.
    for (const DisplayName& row : DISPLAY_NAMES) {
        if (ascii::equal_fold(entry->name, row.name)) return row.name;
        for (const std::string_view alias : row.aliases)
            if (!alias.empty() && ascii::equal_fold(entry->name, alias)) return row.name;
    }
    return std::nullopt;
}

// The document's order decides, not the alias order: the first style of kind 0 that matches the
// name or one of its aliases wins. A name without a table row can still match a style called
// exactly that, apart from ASCII case.
std::optional<std::string> style_for(std::string_view name, std::span<const kernel::StyleInfo> styles) {
    const DisplayName* row = nullptr;
    for (const DisplayName& r : DISPLAY_NAMES)
        if (r.name == name) row = &r;
    for (const auto& s : styles) {
        if (s.kind != 0) continue;
        bool match = ascii::equal_fold(s.name, name);
        if (row)
            for (const std::string_view alias : row->aliases)
                match = match || (!alias.empty() && ascii::equal_fold(s.name, alias));
        if (match) return s.id;
    }
    return std::nullopt;
}

// A display name may have no card: "Выделенная цитата" is in the table but not in `CARDS`, so a
// caret there marks nothing.
std::optional<std::size_t> marked(std::optional<std::string_view> caret_name, std::uint64_t picked) {
    if (!caret_name) return picked < CARDS.size() ? std::optional<std::size_t>(picked) : std::nullopt;
    for (std::size_t i = 0; i < CARDS.size(); ++i)
        if (CARDS[i].name == *caret_name) return i;
    return std::nullopt;
}

std::string missing_style(std::string_view name) {
    return "В документе нет стиля «" + std::string(name) + "»";
}

}  // namespace tavrinel_write::app::styles_pane

namespace tavrinel_write::app {

namespace {
namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Family;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::TextStyle;
}  // namespace

// Gives none without an active document or caret state, and also for a style the table doesn't
// know. In each case `marked` falls back to the last picked card.
std::optional<std::string_view> App::pane_caret_style() const {
    if (!active || !caret_state) return std::nullopt;
    return styles_pane::display_name(caret_state->style, styles);
}

// The name is resolved against the current style list at the time of the click, so nothing is
// edited unless the document really has a matching paragraph style.
void App::pane_style_pick(std::string_view name, std::uint64_t at) {
    const auto id = styles_pane::style_for(name, styles);
    if (!id) {
        edit.last_error = styles_pane::missing_style(name);
        return;
    }
    if (!active) return;
    apply([&](kernel::KernelDoc& d) { return d.set_para_style(*id); }, at);
}

void App::styles_pane_pass(Ui& ui, const Rect& pane) {
    namespace sp = styles_pane;
    ui::Interaction& ia = ui.interaction;
    const auto panel = ui.side_panel(ui::Id::of("styles-pane"), pane, sp::TITLE, {}, 0, true);
    if (panel.closed) styles_pane_shown = false;
    const Rect body{pane.x + 12, pane.y + 46, 276, std::max(pane.h - 56, 0.0f)};
    const auto mark_card = sp::marked(pane_caret_style(), picked_style);
    const TextStyle mark_style{12};
    const float mark_w = ui.text_width(sp::MARK, mark_style);
    float top = body.y;
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < sp::CARDS.size(); ++i) {
        const sp::Card& c = sp::CARDS[i];
        const Rect r{body.x, top, body.w, sp::card_height(c)};
        // The index is part of the identifier, which keeps the ten cards apart for hit testing and
        // naming.
        const ui::Id id = ui::Id::of("style-card").with(i);
        const ui::Hit hit = ia.hit_focusable(id, r, tavrinel_platform::Cursor::Hand);
        ia.name(id, c.name);
        if (mark_card == i) {
            ui.painter.fill_rrect(r, 6, ui.color(slot::selection));
            ui.painter.stroke_rrect(r, 6, 1, ui.color(slot::accent));
        } else if (hit.hovered) {
            ui.painter.fill_rrect(r, 6, ui.color(slot::hover));
        }
        const TextStyle style{c.size, c.semibold ? Weight::SemiBold : Weight::Regular, Family::Document, c.italic};
        // Centres the name by its own line height, since each card has its own size: a line height
        // of 20 in a card 34 high starts 7 below its top.
        ui.painter.text(r.x + 10, r.y + (r.h - ui.painter.fonts.line_height(style)) / 2, c.name, style,
                        ui.color(c.accent ? slot::strong_accent : slot::text));
        ui.painter.text(r.x + r.w - 10 - mark_w, r.y + (r.h - ui.painter.fonts.line_height(mark_style)) / 2, sp::MARK,
                        mark_style, ui.color(slot::muted_text));
        if (hit.clicked) clicked = i;
        top += r.h + sp::CARD_GAP;
    }
    if (!clicked) return;
    // Remembered before the style is applied, so the pick stays even if the document lacks that
    // style.
    picked_style = *clicked;
    if (active) pane_style_pick(sp::CARDS[*clicked].name, now);
}

}  // namespace tavrinel_write::app
