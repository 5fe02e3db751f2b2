#pragma once
// XSETTINGS: the settings the `_XSETTINGS_S<screen>` owner publishes in its
// `_XSETTINGS_SETTINGS` property, read for the theme and animation
// preferences, and watched for changes.
#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "tavrinel-platform/desktop/preferences.h"

namespace tavrinel_platform::x11 {

// Any client can own the settings; past this the property is not read.
inline constexpr std::size_t max_xsettings_bytes = 1 << 20;

struct XColor16 {
    std::uint16_t red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const XColor16&, const XColor16&) = default;
};
using XSetting = std::variant<std::int32_t, std::string, XColor16>;

// The settings by name, or nothing for a malformed property.
std::optional<std::map<std::string, XSetting>> parse_xsettings(std::span<const std::uint8_t> bytes);
// "Net/ThemeName" ending in "-dark" (any case) is dark; "Gtk/EnableAnimations"
// 0 is reduced; absent settings say nothing.
desktop::Preferences preferences_from_xsettings(const std::map<std::string, XSetting>& settings);

class XSettingsWatch {
  public:
    XSettingsWatch(Display* display, int screen);
    // The owner's preferences now (nothing known without an owner).
    desktop::Preferences read();
    // True when the event changed the settings or their owner.
    bool handle(const XEvent& ev);

  private:
    void find_owner();

    Display* display_;
    ::Window root_;
    Atom selection_, property_, manager_;
    ::Window owner_ = 0;
};

}  // namespace tavrinel_platform::x11
