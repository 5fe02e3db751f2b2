#pragma once
// The text pass of a pane: each visible cell's displayed value in its font,
// ink and alignment, wrapped, cut to "#" or spilling into empty neighbours,
// then the texts of the merged ranges; and the fitting of row heights.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/grid/grid_paint.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace tavrinel_vizaza::app::cell_text {

// One text as drawn: its place (top-left), colour and clip.
struct Drawn {
    std::string text;
    float x = 0, y = 0;
    tavrinel_ui::color::Color colour;
    tavrinel_ui::geom::Rect clip;
    tavrinel_ui::text::TextStyle style;
};
using Sink = std::function<void(const Drawn&)>;

// The colour a number format's first bracket names for the value, if any.
std::optional<std::uint32_t> format_colour(std::string_view code, double value);

// The grid's text style for a cell style at a zoom.
tavrinel_ui::text::TextStyle text_style(const book::CellStyle& style, double zoom);

// Draws through `sink` (the painter when empty).
void paint(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g,
           const grid_paint::Styles& styles, const std::vector<grid_paint::MergeRect>& merges, const Sink& sink = {});

// Carries out a row-height fit request for the active sheet.
void fit_rows(App& app, const tavrinel_ui::text::Fonts& fonts, const FitRequest& request);

}  // namespace tavrinel_vizaza::app::cell_text
