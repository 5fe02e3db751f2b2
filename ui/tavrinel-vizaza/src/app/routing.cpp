/*
 * Works out how many rows a page step covers from the viewport height, the default row height and
 * the zoom.
 */
#include "tavrinel-vizaza/src/app/routing.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/src/app/frame.h"

namespace tavrinel_vizaza::app {

std::uint32_t page_rows(float viewport_height, float default_row, float zoom) {
    const float row = std::max(default_row, 1.0f) * (zoom > 0 && std::isfinite(zoom) ? zoom : 1.0f);
    const float rows = std::isfinite(viewport_height) && viewport_height > 0 ? viewport_height / row : 0;
    const double whole = std::min<double>(std::floor(rows), 2'000'000.0);
    // One row is held back, but at least one remains: 600 high with rows of 20 at zoom 1 gives 30,
    // so 29.
    return static_cast<std::uint32_t>(std::max(whole - 1, 1.0));
}

void route_keys(App& app, Pass& pass) {
    (void)app;
    (void)pass;
}

}  // namespace tavrinel_vizaza::app
