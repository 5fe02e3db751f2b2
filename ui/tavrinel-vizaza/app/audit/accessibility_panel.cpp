// The accessibility checker's findings list: the counts, one row a finding
// with its severity, title and place, a click selecting it.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/audit/accessibility.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app::accessibility {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::ButtonStyle;

const Id PANEL = Id::of("vizaza.accessibility");
// Rows shown at once; the wheel and the arrow keys move through the rest.
constexpr std::size_t SHOWN_ROWS = 10;
constexpr float ROW_HEIGHT = 30;

}  // namespace

std::string row_text(const App& app, const A11yFinding& f) {
    return std::string(label(f.severity)) + ": " + std::string(f.title) + " — " + location(app, f);
}

void accessibility_frame(App& app, Pass& pass) {
    if (!app.accessibility_panel) return;
    // The panel is moved out of the app for the length of the frame and put back at the end. Any
    // new early return below this point would therefore close it.
    A11yPanel p = std::move(*app.accessibility_panel);
    app.accessibility_panel.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const std::size_t n = p.findings.size();
    const std::size_t rows = std::min(n, SHOWN_ROWS);
    // Keeps a full page in view: with 14 findings the first row shown is at most 4, and a list
    // that fits starts at 0. Without this, p.first + i could run past the end.
    p.first = n > SHOWN_ROWS ? std::min(p.first, n - SHOWN_ROWS) : 0;
    const Rect panel = modal_panel_frame(pass, PANEL,
                                         {.title = "Специальные возможности",
                                          .width = 620,
                                          .height = ROW_HEIGHT * static_cast<float>(rows) + 150,
                                          .dim = 0x20});
    const float x = panel.x, y = panel.y;
    const std::string line = summary(p.findings);
    ui.painter.text(x + 20, y + 48, line, TextStyle{12}, ui.color(colour::text));
    ia.label(PANEL.with("summary"), {x + 20, y + 48, 580, 20}, line);
    const Rect list{x + 20, y + 76, 580, ROW_HEIGHT * static_cast<float>(rows)};
    // Scrolls one row a frame whatever the size of the wheel movement, and just while the pointer
    // is over the list.
    if (ia.pointer && list.contains(ia.pointer->x, ia.pointer->y) && std::isfinite(ia.wheel_dy) && ia.wheel_dy != 0) {
        if (ia.wheel_dy > 0 && p.first + SHOWN_ROWS < n) ++p.first;
        if (ia.wheel_dy < 0 && p.first > 0) --p.first;
    }
    // The click is remembered and acted on after drawing, so the sheet and selection do not change
    // halfway through the rows.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::size_t k = p.first + i;
        const A11yFinding& f = p.findings[k];
        const Rect row{list.x, list.y + ROW_HEIGHT * static_cast<float>(i), list.w, ROW_HEIGHT};
        // Built from the finding's index, not its place on screen, so a row keeps its identity
        // when the list scrolls.
        const Id id = PANEL.with("row").with(k);
        const auto hit = ia.hit_focusable(id, row, tavrinel_ui::ui::Cursor::Hand);
        const std::string text = row_text(app, f);
        ia.name(id, "Перейти: " + text);
        if (hit.hovered) ui.painter.fill_rect(row, ui.color(colour::hover_soft));
        ui.push_clip(row);
        ui.painter.text(row.x + 10, row.y + 7, text, TextStyle{12}, ui.color(colour::text));
        ui.pop_clip();
        if (hit.clicked) chosen = k;
    }
    if (n == 0) ui.painter.text(x + 20, y + 76, "Замечаний нет", TextStyle{12}, ui.color(colour::text_secondary));
    bool close = ui.button(PANEL.with("close"), {x + panel.w - 116, y + panel.h - 50, 96, 32}, "Закрыть", {}, 13,
                           ButtonStyle::Primary, false)
                     .clicked;
    // Text, clipboard and keys are emptied here, so code that reads the same interaction later in
    // the frame does not act on input meant for the panel.
    ia.text.clear();
    ia.clipboard.reset();
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Escape || k.key == key::Enter) close = true;
        // Keys are handled after the rows are drawn, so a move shows from the next frame on.
        if (k.key == key::Down && p.first + SHOWN_ROWS < n) ++p.first;
        if (k.key == key::Up && p.first > 0) --p.first;
    }
    if (chosen) {
        app.commit_edit(0, 0);
        // The result is ignored: if the sheet is gone the selection stays where it was. The panel
        // stays open either way, so several findings can be visited in turn.
        go_to(app, p.findings[*chosen]);
    }
    pass.requests.repaint = pass.requests.repaint || close || chosen;
    // Leaving without putting p back is what closes the panel.
    if (close) return;
    app.accessibility_panel = std::move(p);
}

}  // namespace tavrinel_vizaza::app::accessibility
