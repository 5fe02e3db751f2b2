#pragma once
// The whole writer without a window: the App, the bundled fonts, a
// synchronous renderer and the toolkit's headless host, with a clock that
// moves only by the driver's own operations, so every run of the same
// script draws the same pixels.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/host/headless.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/bridge/renderer.h"
#include "tavrinel-write/main/shell.h"

namespace tavrinel_write::headless {

// One refusal of a size past the largest side for every program: the host's.
using tavrinel_ui::host::MAX_SIDE;
using tavrinel_ui::host::TOO_LARGE_TEXT;
inline constexpr unsigned SETTLE_ROUNDS = 500;
inline constexpr unsigned SETTLE_SLEEP_MS = 10;

class Headless {
  public:
    static std::expected<std::unique_ptr<Headless>, std::string> create(std::uint32_t width, std::uint32_t height,
                                                                        float scale);
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    app::Requests frame_once();
    // A frame, and one more at once when it asks for it.
    app::Requests frame();
    app::Requests click(float x, float y);
    app::Requests hover(float x, float y);
    app::Requests key(std::uint32_t code, tavrinel_platform::Mods mods = {});
    app::Requests type_text(const std::string& text);
    app::Requests context_menu(std::optional<tavrinel_ui::ui::Point> at);
    app::Requests wait(std::uint64_t ms);
    // Frames until the App's background work is done, at most SETTLE_ROUNDS.
    app::Requests settle();
    std::vector<std::uint8_t> png() const;

    app::App& app() { return *app_; }
    tavrinel_ui::ui::Interaction& interaction() { return host_->interaction(); }
    const tavrinel_raster::pixmap::Pixmap* canvas() const { return host_->canvas(); }
    std::uint64_t now() const { return host_->surface().clock; }
    std::uint64_t frames() const { return host_->frames(); }
    // What the loop asked of its window: the wakes, the presents.
    const tavrinel_ui::host::HeadlessSurface& surface() const { return host_->surface(); }
    kernel::Renderer& renderer() { return renderer_; }
    const tavrinel_ui::text::Fonts& fonts() const { return fonts_; }
    // Animations end at once: a still picture shows where they go.
    void set_reduced_motion(bool on) { host_->surface().reduced_motion = on; }

    // The App is idle when none of its background work is pending.
    static bool idle(const app::App& app);

  private:
    Headless(tavrinel_ui::text::Fonts fonts);

    tavrinel_ui::text::Fonts fonts_;
    std::unique_ptr<app::App> app_;
    kernel::Renderer renderer_;
    Shell shell_;
    std::unique_ptr<tavrinel_ui::host::Headless> host_;
};

}  // namespace tavrinel_write::headless
