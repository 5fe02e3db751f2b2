#pragma once
// The scale from the X resources: Xft.dpi in the root window's
// RESOURCE_MANAGER, read with Xrm as desktop settings write it.
#include <string_view>

namespace tavrinel_platform::x11 {

// A dots-per-inch value above this is taken as garbage, not a display.
inline constexpr double max_dpi = 768;

// Xft.dpi of a resource database text; 96 when absent, unparsable or not
// positive, at most max_dpi.
double dpi_from_resources(std::string_view resources);

// max(dpi, 96) / 96.
double scale_from_dpi(double dpi);

}  // namespace tavrinel_platform::x11
