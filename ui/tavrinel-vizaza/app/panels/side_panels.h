#pragma once
// The floating side panels over the grid: the watch window and the
// clipboard panel (region 8), the navigator and the dependency graph
// (region 9). None is modal; each card takes the pointer over itself.
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/ui.h"
#include "tavrinel-ui/widgets.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace watch {
struct Watched;
}

namespace side_panels {

// The look the four cards share: the hit region, the shadow, the card, its
// title and close button. True when the close button was clicked.
bool card(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::ui::Id id, const tavrinel_ui::geom::Rect& r,
          std::string_view title, std::string_view close_name);

// The cards' identities.
inline constexpr tavrinel_ui::ui::Id WATCH_CARD = tavrinel_ui::ui::Id::of("vizaza.watch");
inline constexpr tavrinel_ui::ui::Id CLIPBOARD_CARD = tavrinel_ui::ui::Id::of("vizaza.clipboard");
inline constexpr tavrinel_ui::ui::Id NAVIGATOR_CARD = tavrinel_ui::ui::Id::of("vizaza.navigator");
inline constexpr tavrinel_ui::ui::Id GRAPH_CARD = tavrinel_ui::ui::Id::of("vizaza.dep-graph");

// Whether a card drawn last frame covers the point: the grid leaves the
// wheel there to the panel.
bool covers(const tavrinel_ui::ui::Interaction& ia, float x, float y);

// A watch window row's four texts: the sheet, the cell, its value, and its
// formula when it holds one.
struct WatchTexts {
    std::string sheet, cell, value, formula;
};
WatchTexts watch_texts(const App& app, const watch::Watched& w);

// A fragment's preview: its first three lines, a "\r" before "\n" dropped,
// tabs as two spaces.
std::vector<std::string> preview_lines(std::string_view text);

void watch_frame(App& app, Pass& pass);
void clipboard_frame(App& app, Pass& pass);
void navigator_frame(App& app, Pass& pass);
void graph_frame(App& app, Pass& pass);

// Region 8 and region 9.
void watch_and_clipboard(App& app, Pass& pass);
void navigator_and_graph(App& app, Pass& pass);

}  // namespace side_panels
}  // namespace tavrinel_vizaza::app
