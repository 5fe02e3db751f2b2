// The programs page: a card for each of the suite's eleven programs, kept by
// the window's search text; only the word processor and the spreadsheet open.

#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/pages/rows/rows.h"
#include "tavrinel-hub/model/rows.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::color::Color;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::Ui;

enum Slot : std::size_t { SURFACE = 1, BORDER = 5, TEXT = 7, SECONDARY = 8, MUTED = 9, HOVER = 13, ACCENT = 20 };

// ROW_STEP is the card height plus the gap, 80 + 12; a change to either has to reach it too.
constexpr float LEFT = 252, GRID_TOP = 144, CARD_HEIGHT = 80, ROW_STEP = 92, GAP = 12;
// Below this content width the grid has two columns instead of three.
constexpr float THREE_COLUMNS_WIDTH = 720;
// A program still to come shows its badge at this share of its colour.
constexpr double LATER_ALPHA = 0.42;

// The single test for what can be opened; the cursor, the colours, the status word and the click
// on a card all follow from it.
bool available(tavrinel_broker::AppKind kind) {
    return kind == tavrinel_broker::AppKind::Write || kind == tavrinel_broker::AppKind::Vizaza;
}

// An empty key keeps every program. Only the name and description are lowered here, so the key
// must arrive in lower case already or it won't match.
bool kept(const tavrinel_broker::App& app, const std::string& key) {
    using tavrinel_unicode::casing::to_lower_utf8;
    return key.empty() || to_lower_utf8(app.name).find(key) != std::string::npos ||
           to_lower_utf8(app.description).find(key) != std::string::npos;
}

}  // namespace

// Filters the programs first and lays out the survivors, so the cards close up with no holes where
// others were left out.
void App::apps_page(Ui& ui, Rect rect, std::uint64_t now) {
    auto& p = ui.painter;
    auto& in = ui.interaction;
    const float cw = rect.w, bottom = rect.y + rect.h;
    p.text(LEFT, 72, "Все программы", TextStyle{24, Weight::SemiBold}, ui.color(TEXT));
    const char* subtitle = "В бете готовы Duver и Vizaza; остальные программы появятся в следующих версиях";
    p.text(LEFT, 106, subtitle, TextStyle{12}, ui.color(SECONDARY));
    in.label(Id::of("apps-subtitle"), {LEFT, 106, std::max(cw - 64, 0.0f), 18}, subtitle);

    const std::string key = rows::search_key(query);
    // Pointers to the elements of APPS itself; the loop has to go by reference, or they would
    // point at a copy that ends with each step.
    std::vector<const tavrinel_broker::App*> shown;
    for (const auto& app : tavrinel_broker::APPS)
        if (kept(app, key)) shown.push_back(&app);
    if (shown.empty()) {
        const char* line = "По запросу программы не найдены";
        p.text(LEFT, 156, line, TextStyle{12}, ui.color(SECONDARY));
        in.label(Id::of("apps-empty"), {LEFT, 156, std::max(cw - 64, 0.0f), 18}, line);
        return;
    }
    const int columns = cw >= THREE_COLUMNS_WIDTH ? 3 : 2;
    // Margins take 64 px and the gaps 12 each: cw = 784 gives (784 - 64 - 24) / 3 = 232, and cw =
    // 600 gives (600 - 64 - 12) / 2 = 262.
    const float card_w = (cw - 64 - GAP * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    const bool light = ui.look == tavrinel_ui::widgets::Look::Light;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& app = *shown[i];
        // The remainder picks the column and the quotient the row. With three columns, i = 4 is
        // column 1 and row 1, so y = 144 + 92 = 236. The division has to happen on integers before
        // the cast, or cards would step down within a row.
        const float x = LEFT + static_cast<float>(static_cast<int>(i) % columns) * (card_w + GAP);
        const float y = GRID_TOP + static_cast<float>(static_cast<int>(i) / columns) * ROW_STEP;
        // The page does not scroll: the first card that does not fit ends it.
        if (y + CARD_HEIGHT > bottom - 8) break;
        const bool ready = available(app.kind);
        const Rect card{x, y, card_w, CARD_HEIGHT};
        // Built from the program's own id and not its position, so a card keeps its identity when
        // the search moves it.
        const Id id = Id::of("apps-card").with(std::string_view(app.id));
        const auto hit =
            in.hit_focusable(id, card, ready ? tavrinel_platform::Cursor::Hand : tavrinel_platform::Cursor::Arrow);
        in.name(id, "Quobrix " + std::string(app.name) + " — " + std::string(app.description) + " — " +
                        (ready ? "готово" : "скоро"));
        // A card that can't be opened still gets a name that ends with its status, but is marked
        // as disabled.
        if (!ready) in.disable_accessibility(id);
        p.fill_rrect(card, 10, ui.color(ready && hit.hovered ? HOVER : SURFACE));
        p.stroke_rrect(card, 10, 1, ui.color(BORDER));

        const auto kind = static_cast<std::uint8_t>(app.kind);
        Color fill = kind_colour(kind, light);
        // Only the alpha is reduced, so the badge keeps its hue: 255 * 0.42 = 107.1 becomes 107.
        // The mark on it stays fully opaque.
        fill.a = static_cast<std::uint8_t>(std::clamp(std::lround(fill.a * (ready ? 1.0 : LATER_ALPHA)), 0L, 255L));
        const Rect badge{x + 14, y + 15, 42, 42};
        p.fill_rrect(badge, 9, fill);
        p.text_center(badge, app.mark, TextStyle{15, Weight::SemiBold}, Color{255, 255, 255, 255});

        // Text starts at 68: 14 px of margin, the 42 px badge and 12 of space; 10 px stay free on
        // the right.
        const float text_w = std::max(card_w - 68 - 10, 0.0f);
        p.text_left({x + 68, y + 10, text_w, 22}, app.name, TextStyle{13, Weight::SemiBold},
                    ui.color(ready ? TEXT : SECONDARY));
        const TextStyle small{11};
        p.text_left({x + 68, y + 32, text_w, 18}, p.fonts.elide(app.description, small, text_w, false), small,
                    ui.color(SECONDARY));
        p.text_left({x + 68, y + 52, text_w, 16}, ready ? "Открыть" : "скоро", TextStyle{11, Weight::Medium},
                    ui.color(ready ? ACCENT : MUTED));
        // hit.clicked is computed for all cards, so ready must be tested here too. std::nullopt
        // stands where the home page passes a document's path: the program opens without one.
        if (ready && hit.clicked) open(kind, std::nullopt, now);
    }
}

}  // namespace tavrinel_hub::app
