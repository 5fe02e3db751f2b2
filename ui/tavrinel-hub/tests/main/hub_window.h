// The real App in the headless driver, over the recording recent list and
// launcher, and a settings store that reports an error and its retries.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "app/fakes.h"
#include "tavrinel-hub/main/headless.h"

namespace hub_test {

class ErrorStore final : public settings::SettingsStore {
  public:
    explicit ErrorStore(std::optional<std::string> error) : error_(std::move(error)) {}
    std::string debug() const override { return "error"; }
    bool set(std::string_view, std::string_view) override { return true; }
    std::optional<settings::SettingsSnapshot> snapshot(std::uint64_t seen) override {
        if (seen == 1) return std::nullopt;
        return settings::SettingsSnapshot{error_, 1, {{"welcome", "done"}}, true};
    }
    bool is_busy() override { return false; }
    bool has_pending() override { return false; }
    void retry() override { retry_calls.push_back("settings"); }
    void set_waker(Waker) override {}

  private:
    std::optional<std::string> error_;
};

// The driver finds the bundle the build keeps, as the installed program
// finds the one beside it.
inline void use_bundled_fonts() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
}

// 2026-05-14 12:00:00 UTC.
inline constexpr std::uint64_t FIXED_CLOCK = 1'778'760'000;

struct Driven {
    std::shared_ptr<RecentsLog> recents = std::make_shared<RecentsLog>();
    std::shared_ptr<LauncherLog> launcher = std::make_shared<LauncherLog>();
    std::unique_ptr<headless::Headless> driver;

    explicit Driven(double w = 1440, double h = 900, double scale = 1,
                    const std::function<void(app::App&)>& set_up = {}) {
        app::App a = app::App::create_for(std::make_unique<FakeRecents>(recents),
                                          std::make_unique<FakeLauncher>(launcher), TAVRINEL_HUB_PROGRAM, 0);
        // The rows read local days and hours: one zone and one clock for every picture.
        ::setenv("TZ", "UTC", 1);
        a.fixed_clock = FIXED_CLOCK;
        if (set_up) set_up(a);
        use_bundled_fonts();
        auto made = headless::Headless::create(std::move(a), w, h, scale);
        EXPECT_TRUE(made) << made.error();
        if (made) driver = std::move(*made);
    }
    app::App& app() { return driver->app(); }
    // The accessible name of every node, one a line.
    std::string names() const {
        std::string out;
        for (const auto& n : driver->nodes()) out += n.name + "\n";
        return out;
    }
    bool has(std::string_view name) const {
        for (const auto& n : driver->nodes())
            if (n.name == name) return true;
        return false;
    }
    std::optional<tavrinel_ui::geom::Rect> rect_of(std::string_view name) const {
        for (const auto& n : driver->nodes())
            if (n.name == name) return n.rect;
        return std::nullopt;
    }
};

}  // namespace hub_test
