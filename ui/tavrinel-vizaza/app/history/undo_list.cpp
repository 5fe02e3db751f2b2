/*
 * Draws the undo list as a card over the window and undoes as many steps as the clicked row stands
 * for. An open list rebuilds its names, size and position in each frame, takes the queued keys,
 * and handles closing before anything is painted. Rows run from the newest step down, so row i
 * means i + 1 steps. The undo itself runs last, once the rows and footer are drawn from the old
 * history.
 */
#include "tavrinel-vizaza/app/history/undo_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "tavrinel-ui/text/plural.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::undo_list {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
namespace key = tavrinel_platform::key;

namespace {

namespace plural = tavrinel_ui::text::plural;
constexpr plural::Forms STEPS{"шаг", "шага", "шагов"};

const Id BACKDROP = Id::of("vizaza.undo-list.backdrop");
const Id CARD = Id::of("vizaza.undo-list");
const Id BUDGET = Id::of("vizaza.undo-list.budget");
const Id FOOTER = Id::of("vizaza.undo-list.footer");

constexpr double MIB = 1024.0 * 1024.0;

// Compares each weight with the room left before adding, since an unsigned sum would wrap: at one
// below the maximum, adding 2 gives the maximum instead of 0.
std::uint64_t saturated_sum(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    std::uint64_t sum = 0;
    for (const auto* list : {&a, &b})
        for (const std::uint64_t w : *list)
            sum = w > std::numeric_limits<std::uint64_t>::max() - sum ? std::numeric_limits<std::uint64_t>::max()
                                                                      : sum + w;
    return sum;
}

// 1572864 bytes are 1.5 MiB and come out as "1,5".
std::string mib(std::uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / MIB);
    std::string out = text;
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

TextStyle sized(float size) {
    TextStyle s;
    s.size = size;
    return s;
}

}  // namespace

// Room is what remains after the card's chrome and an 8-pixel margin, and only whole rows count. A
// window too low gives 0 rows, so the caller must cope with names that have no row.
std::size_t visible_rows(std::size_t names, float window_height) {
    const float room = std::max(0.f, window_height - CHROME_HEIGHT - 8);
    const auto fit = static_cast<std::size_t>(std::floor(room / ROW_HEIGHT));
    return std::min({names, fit, MAX_ROWS});
}

std::string budget_line(const App& app) {
    return "История ≈ " + mib(saturated_sum(app.undo_weights, app.redo_weights)) + " / " + mib(app.history_byte_limit) +
           " МиБ · " + plural::counted(app.undo.size() + app.redo.size(), STEPS);
}

std::string limit_line(const App& app) {
    // Tested first, so a history still over its byte limit is reported even when steps were
    // dropped as well.
    if (saturated_sum(app.undo_weights, app.redo_weights) > app.history_byte_limit)
        return "Один шаг больше лимита: сохранён";
    if (app.dropped_steps > 0) return "Удалено старых шагов: " + std::to_string(app.dropped_steps);
    return "До " + std::to_string(app.history_step_limit) + " шагов отмены и повтора";
}

void frame(App& app, Pass& pass) {
    if (!app.undo_list_open) return;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect win = pass.window;
    const std::vector<std::string> names = app.undo_name_list();
    const std::size_t rows = visible_rows(names.size(), win.h);
    const float width = std::clamp(win.w - 8, 1.f, MAX_WIDTH);
    const float height = static_cast<float>(rows) * ROW_HEIGHT + CHROME_HEIGHT;
    // std::clamp needs a lower bound no greater than the upper one. The inner std::max keeps that
    // true in a window smaller than the card, which then starts 4 pixels in from the left.
    const float x = std::clamp(app.undo_list_at.first, win.x + 4, std::max(win.x + 4, win.x + win.w - width - 4));
    const float y = std::clamp(app.undo_list_at.second, win.y + 4, std::max(win.y + 4, win.y + win.h - height - 4));
    const Rect card{x, y, width, height};

    // 10. The keys are the list's while it is open.
    const auto keys = std::exchange(ia.keys, {});
    const bool escape = std::any_of(keys.begin(), keys.end(), [](const auto& k) { return k.key == key::Escape; });

    // 4. A click beside the card closes it.
    if (ia.hit(BACKDROP, win, Cursor::Arrow).clicked || escape) {
        app.undo_list_open = false;
        pass.requests.repaint = true;
        return;
    }
    ia.hit(CARD, card, Cursor::Arrow);
    ui.painter.shadow(card, 6, 6, 18, tavrinel_ui::widgets::rgba(0x10182833));
    ui.painter.fill_rrect(card, 6, ui.color(colour::surface));
    ui.painter.stroke_rrect(card, 6, 1, ui.color(colour::border));

    // 6. The row pointed at, else the newest.
    std::optional<std::size_t> hovered;
    // Rows start 4 pixels into the card, so a pointer 2.5 row heights under that line gives row 2.
    // The bound on the pointer's y keeps the index below rows.
    if (ia.pointer && card.contains(ia.pointer->x, ia.pointer->y) &&
        ia.pointer->y < y + 4 + static_cast<float>(rows) * ROW_HEIGHT && ia.pointer->y >= y + 4)
        hovered = static_cast<std::size_t>(std::floor((ia.pointer->y - y - 4) / ROW_HEIGHT));
    // Without a hovered row upto is 0, so the newest step alone is marked.
    const bool marked = hovered.has_value() || !names.empty();
    const std::size_t upto = hovered.value_or(0);

    const TextStyle row_style = sized(12);
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < rows; ++i) {
        const Rect r{x + 4, y + 4 + ROW_HEIGHT * static_cast<float>(i), width - 8, ROW_HEIGHT};
        const Id id = CARD.with(i);
        const auto hit = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, "Отменить: " + names[i]);
        if (marked && i <= upto) ui.painter.fill_rrect(r, 4, ui.color(colour::accent_soft));
        const std::string shown = ui.painter.fonts.elide(names[i], row_style, std::max(0.f, width - 24), false);
        ui.painter.text_left({x + 12, r.y, width - 24, r.h}, shown, row_style, ui.color(colour::text));
        // Undoing a row also undoes the newer ones above it: a click on row 2 asks for 3 steps.
        if (hit.clicked) chosen = i + 1;
    }

    // 8, 9. The footer and the budget.
    const TextStyle small = sized(11);
    // rows caps the number, so a window with no room for rows shows 0 even when there are names.
    const std::string footer = names.empty() ? std::string(NOTHING_TO_UNDO_TEXT)
                                             : "Отменить: " + std::to_string(marked ? std::min(rows, upto + 1) : 0);
    const Rect foot{x, y + height - 78, width, 26};
    ui.painter.text_center(foot, footer, small, ui.color(colour::text_secondary));
    ia.label(FOOTER, foot, footer);
    const std::string lines[] = {budget_line(app), limit_line(app)};
    for (int i = 0; i < 2; ++i) {
        const Rect r{x + 10, y + height - 51 + 22 * static_cast<float>(i), std::max(0.f, width - 20), 22};
        const std::string shown = ui.painter.fonts.elide(lines[i], small, r.w, false);
        ui.painter.text_left(r, shown, small, ui.color(colour::text_secondary));
        // The full line is registered here, although the painted one may be cut short.
        ia.passive(BUDGET.with(i), r, tavrinel_ui::ui::Role::Text, lines[i]);
    }

    // 11. The undo itself.
    if (chosen) {
        app.undo_list_open = false;
        // When 0 steps were undone nothing is said, and the count is also held back while a bulk
        // job is present.
        auto ran = app.history_interactive(false, *chosen);
        if (!ran)
            app.say(ran.error(), true);
        else if (*ran > 0 && !app.bulk_job)
            app.say("Отменено действий: " + std::to_string(*ran), false);
        pass.requests.repaint = true;
    }
}

}  // namespace tavrinel_vizaza::app::undo_list
