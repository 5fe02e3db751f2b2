/*
 * Draws a small card near a cell that refused typing and handles its two buttons. Each frame first
 * lets the app close an editor open on a locked cell, which may create the very notice that is
 * then drawn. The notice lives in app.protect_notice and goes away when its time is up, when the
 * sheet is no longer protected or when a button is clicked. While the card is shown, the frame
 * asks for a repaint at the moment it expires, so it disappears without any input.
 */
#include "tavrinel-vizaza/app/rules/locked_card.h"

#include <algorithm>

#include "tavrinel-vizaza/app/rules/rule_frames.h"

namespace tavrinel_vizaza::app::locked_card {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;

namespace {

const Id CARD = Id::of("vizaza.locked-card");
const Id GOT_IT = Id::of("vizaza.locked-card.ok");
const Id UNPROTECT = Id::of("vizaza.locked-card.unprotect");

constexpr float WIDTH = 340;
constexpr float HEIGHT = 132;
constexpr std::uint32_t SHADOW = 0x10182830;

}  // namespace

// In an 800 by 600 window at the origin, a cell at x 700, y 300, 22 high, puts the card at x 452
// (800 - 340 - 8) and y 326. A cell at y 560 would give 586, so the card is held at 450 and covers
// part of the sheet above the cell.
Rect placement(const std::optional<Box>& cell, const Rect& window) {
    // A cell scrolled out of view: below a made-up row near the top left.
    const Box anchor = cell.value_or(Box{window.x + 60, window.y + 200, 0, 22});
    const float w = std::min(window.w - 16, WIDTH);
    const float top = std::min(anchor.y + anchor.height + 4, window.y + window.h - 150);
    // The left margin is applied last and wins, so in a narrow window the card starts 8 from the
    // edge.
    const float left = std::max(std::min(anchor.x, window.x + window.w - w - 8), window.x + 8);
    return {left, top, w, HEIGHT};
}

void frame(App& app, Pass& pass) {
    // Has to come before the due check: this call may set the notice, and the card then appears in
    // the same frame.
    app.protect_guard_editor(app.now);
    if (!app.protect_card_due(app.now)) return;
    // A copy, because both buttons reset the original while until is still read below.
    const auto notice = *app.protect_notice;
    auto& ui = pass.ui;
    auto& p = ui.painter;
    const Rect r = placement(app.cell_rect(notice.row, notice.col), pass.window);
    ui.interaction.hit(CARD.with("hit"), r, tavrinel_ui::ui::Cursor::Arrow);
    p.shadow(r, 10, 8, 24, tavrinel_ui::widgets::rgba(SHADOW));
    p.fill_rrect(r, 10, ui.color(colour::surface));
    p.stroke_rrect(r, 10, 1, ui.color(colour::border));
    const std::string title = "🔒 Ячейка " + grid::cell_name(notice.row, notice.col) + " защищена";
    protect::symbol_text(pass, {r.x + 14, r.y + 8, r.w - 28, 22}, title,
                         TextStyle{12, tavrinel_ui::text::Weight::SemiBold}, colour::text);
    ui.interaction.passive(CARD, r, tavrinel_ui::ui::Role::Text, title);
    protect::wrap_text(pass, {r.x + 14, r.y + 32, r.w - 28, 54}, notice.formula ? FORMULA_TEXT : SHEET_TEXT,
                       TextStyle{11}, colour::text_secondary);
    if (ui.button(GOT_IT, {r.x + 14, r.y + 94, 96, 28}, "Понятно", {}, 12, ButtonStyle::Outlined, false).clicked) {
        app.protect_notice.reset();
    } else if (ui.button(UNPROTECT, {r.x + 118, r.y + 94, 140, 28}, "Снять защиту…", {}, 12, ButtonStyle::Primary,
                         false)
                   .clicked) {
        app.protect_notice.reset();
        // On a sheet protected without a password this lifts the protection at once. Otherwise it
        // opens the password dialog.
        if (auto error = app.open_protect_sheet()) app.say(*error, true);
    }
    // Woken when the card is due to go.
    const std::uint64_t left = std::max<std::uint64_t>(1, notice.until - app.now);
    auto& after = pass.requests.repaint_after;
    // Keeps an earlier wake-up that another part of the frame asked for.
    after = after ? std::min(*after, left) : left;
}

}  // namespace tavrinel_vizaza::app::locked_card
