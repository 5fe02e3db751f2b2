/*
 * Turns raw X property contents into what a window needs when it is created: a scale factor, a
 * usable desktop rectangle and a first size. The result of dpi_from_resources goes into
 * scale_from_dpi, and that of work_area into fit_size.
 */
#include "tavrinel-platform/x11/resources.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>

namespace tavrinel_platform::x11 {

double dpi_from_resources(std::string_view resources) {
    static std::once_flag xrm_ready;
    std::call_once(xrm_ready, [] { XrmInitialize(); });
    const std::string text(resources);
    XrmDatabase db = XrmGetStringDatabase(text.c_str());
    if (db == nullptr) return 96;
    char* type = nullptr;
    XrmValue value{};
    double dpi = 96;
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        // Xrm counts the terminating NUL in the size, so one byte comes off; a size of 0 would
        // wrap around.
        std::string_view v(value.addr, value.size > 0 ? value.size - 1 : 0);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        double parsed = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
        // What follows the number is ignored, so "144dpi" gives 144, while 2000 is cut to 768.
        if (ec == std::errc{} && std::isfinite(parsed) && parsed > 0) dpi = std::min(parsed, max_dpi);
    }
    XrmDestroyDatabase(db);
    return dpi;
}

double scale_from_dpi(double dpi) {
    return std::max(dpi, 96.0) / 96.0;
}

std::optional<Area> work_area(std::span<const long> values, unsigned long desktop) {
    // A desktop number past the list (or none asked) falls back to the first.
    if (desktop >= values.size() / 4) desktop = 0;
    // With eight numbers desktop 1 reads from index 4 and desktop 5 has become 0; three numbers
    // give nothing.
    if (values.size() < 4 * (desktop + 1)) return std::nullopt;
    const long* v = values.data() + 4 * desktop;
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return Area{v[0], v[1], static_cast<unsigned long>(v[2]), static_cast<unsigned long>(v[3])};
}

std::pair<unsigned, unsigned> fit_size(unsigned width, unsigned height, const Area& area) {
    const auto fit = [](unsigned side, unsigned long room) {
        return room == 0 || side <= room ? side : static_cast<unsigned>(room);
    };
    return {fit(width, area.width), fit(height, area.height)};
}

}  // namespace tavrinel_platform::x11
