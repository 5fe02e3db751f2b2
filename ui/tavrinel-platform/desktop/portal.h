#pragma once
// The desktop portal's settings on the session bus: the colour scheme and
// the animation switch, read once within a budget at start-up, then
// followed through the portal's SettingChanged signal.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-platform/desktop/bus.h"
#include "tavrinel-platform/desktop/preferences.h"

namespace tavrinel_platform::desktop {

// What a start-up may spend on a portal that is slow or never answers.
inline constexpr std::chrono::milliseconds portal_budget{250};

// What one setting says: "color-scheme" 1 is dark, any other number light;
// "enable-animations" false is reduced. Other settings say nothing.
Preferences preference_of(std::string_view name_space, std::string_view key, const BusValue& value);

class Portal {
  public:
    // Nothing when there is no bus; the preferences it could read otherwise.
    static std::unique_ptr<Portal> open(std::chrono::milliseconds budget = portal_budget);
    const Preferences& preferences() const { return preferences_; }
    int fd() const { return bus_->fd(); }
    // Reads what arrived without waiting; true when a followed setting
    // changed. A broken connection is closed and says nothing more.
    bool read_changes();
    bool connected() const { return bus_ != nullptr; }

  private:
    explicit Portal(std::unique_ptr<BusConnection> bus) : bus_(std::move(bus)) {}
    std::unique_ptr<BusConnection> bus_;
    Preferences preferences_;
    std::string sender_;  // the portal's unique name, from its answers
};

}  // namespace tavrinel_platform::desktop
