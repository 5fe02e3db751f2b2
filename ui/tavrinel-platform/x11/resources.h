#pragma once
// The scale from the X resources: Xft.dpi in the root window's
// RESOURCE_MANAGER, read with Xrm as desktop settings write it.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace tavrinel_platform::x11 {

// A dots-per-inch value above this is taken as garbage, not a display.
inline constexpr double max_dpi = 768;

// Xft.dpi of a resource database text; 96 when absent, unparsable or not
// positive, at most max_dpi.
double dpi_from_resources(std::string_view resources);

// max(dpi, 96) / 96.
double scale_from_dpi(double dpi);

// Where a window's first size must fit, in device pixels.
struct Area {
    long x = 0, y = 0;
    unsigned long width = 0, height = 0;
    friend bool operator==(const Area&, const Area&) = default;
};

// The work area of the current desktop from the root's _NET_WORKAREA (four
// numbers per desktop); none when the list is short or an area is empty.
std::optional<Area> work_area(std::span<const long> values, unsigned long desktop);

// A first size of `width` × `height` shrunk to fit the area, each side on
// its own; an empty area leaves it as asked.
std::pair<unsigned, unsigned> fit_size(unsigned width, unsigned height, const Area& area);

}  // namespace tavrinel_platform::x11
