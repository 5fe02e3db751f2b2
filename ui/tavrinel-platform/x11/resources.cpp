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
        std::string_view v(value.addr, value.size > 0 ? value.size - 1 : 0);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        double parsed = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
        if (ec == std::errc{} && std::isfinite(parsed) && parsed > 0) dpi = std::min(parsed, max_dpi);
    }
    XrmDestroyDatabase(db);
    return dpi;
}

double scale_from_dpi(double dpi) {
    return std::max(dpi, 96.0) / 96.0;
}

}  // namespace tavrinel_platform::x11
