#pragma once
// The page-layout view: the active sheet's printed pages one below the
// other, scrolled by the wheel and the page keys, with the header and footer
// zones of each page.
#include <cstdint>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app::page_layout {

inline constexpr float GAP = 28;        // between pages, and above the first
inline constexpr float SIDE_ROOM = 80;  // left beside a fitted page
inline constexpr float LEAST_SCALE = 0.2f;
inline constexpr double PX_PER_MM = 96.0 / 25.4;

// The paper in millimetres after orientation: A4, Letter, else A3.
std::pair<double, double> paper_mm(const TavrinelPageSetup& setup);

// The scale of a page of `page_width` px in a view of `view_width`.
float page_scale(float zoom, float view_width, double page_width);

// Pages times the page pitch plus the gap above the first.
double content_height(std::size_t pages, double page_height, float scale);

// The whole view, in place of the grid.
void frame(App& app, tavrinel_ui::widgets::Ui& ui, const Box& view, Requests& requests);

}  // namespace tavrinel_vizaza::app::page_layout
