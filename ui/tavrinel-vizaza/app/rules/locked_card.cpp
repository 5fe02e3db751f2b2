#include "tavrinel-vizaza/app/rules/locked_card.h"

#include <algorithm>

namespace tavrinel_vizaza::app::locked_card {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;

namespace {

const Id CARD = Id::of("vizaza.locked-card");
const Id GOT_IT = Id::of("vizaza.locked-card.ok");
const Id UNPROTECT = Id::of("vizaza.locked-card.unprotect");

constexpr float WIDTH = 280;
constexpr float TEXT_WIDTH = WIDTH - 24;
// The text is two or three lines; more would be a fault, not a message.
constexpr std::size_t LINES = 6;

TextStyle face(float size, bool semibold = false) {
    TextStyle s;
    s.size = size;
    if (semibold) s.weight = tavrinel_ui::text::Weight::SemiBold;
    return s;
}

}  // namespace

void frame(App& app, Pass& pass) {
    if (!app.protect_card_due(app.now)) return;
    const auto notice = *app.protect_notice;
    const auto cell = app.cell_rect(notice.row, notice.col);
    if (!cell) return;
    auto& ui = pass.ui;
    auto& p = ui.painter;
    const std::string_view text = notice.formula ? FORMULA_TEXT : SHEET_TEXT;
    const auto lines = p.fonts.wrap(text, face(12), TEXT_WIDTH, LINES);
    const float height = 44 + 18 * static_cast<float>(lines.size()) + 44;
    float x = cell->x + cell->width + 8;
    if (x + WIDTH > pass.window.x + pass.window.w - 4) x = std::max(pass.window.x + 4, cell->x - WIDTH - 8);
    const float y = std::max(pass.window.y + 4, std::min(cell->y, pass.window.y + pass.window.h - height - 4));
    const Rect r{x, y, WIDTH, height};
    p.shadow(r, 6, 3, 12, tavrinel_ui::widgets::rgba(0x00000033));
    p.fill_rrect(r, 6, ui.color(colour::surface));
    p.stroke_rrect(r, 6, 1, ui.color(colour::border_strong));
    const std::string title = "🔒 Ячейка " + grid::cell_name(notice.row, notice.col) + " защищена";
    p.text_left({r.x + 12, r.y + 10, TEXT_WIDTH, 22}, title, face(13, true), ui.color(colour::text));
    float line_y = r.y + 40;
    for (const auto& l : lines) {
        p.text_left({r.x + 12, line_y, TEXT_WIDTH, 18}, l, face(12), ui.color(colour::text_secondary));
        line_y += 18;
    }
    ui.interaction.passive(CARD, r, tavrinel_ui::ui::Role::Text, title + "\n" + std::string(text));
    const float by = r.y + r.h - 40;
    const Rect unprotect{r.x + r.w - 12 - 130, by, 130, 28};
    const Rect got_it{unprotect.x - 8 - 90, by, 90, 28};
    if (ui.button(GOT_IT, got_it, "Понятно", {}, 12, ButtonStyle::Outlined, false).clicked) {
        app.protect_notice.reset();
    } else if (ui.button(UNPROTECT, unprotect, "Снять защиту…", {}, 12, ButtonStyle::Primary, false).clicked) {
        app.protect_notice.reset();
        if (auto error = app.open_protect_sheet()) app.say(*error, true);
    }
    // Woken when the card is due to go.
    const std::uint64_t left = std::max<std::uint64_t>(1, notice.until - app.now);
    auto& after = pass.requests.repaint_after;
    after = after ? std::min(*after, left) : left;
}

}  // namespace tavrinel_vizaza::app::locked_card
