#pragma once
// The start centre without a window: the real App in the toolkit's headless
// host, a clock moved by the caller, clicks in logical pixels, and the
// picture and accessibility nodes of the last frame.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-ui/host/headless.h"
#include "tavrinel-ui/text/fonts.h"

namespace tavrinel_hub::headless {

// A click is a press and a release a second apart, so two clicks in a row
// are never taken for a double click.
inline constexpr std::uint64_t CLICK_MS = 1000;
// A wait on a background view looks again this often, and gives up after.
// The limit outlasts the workers' own deadlines (the environment check's and
// the support package's 30 s are the longest), so a wait ends with what the worker answered or
// with its deadline's outcome, never before it on a busy machine.
inline constexpr std::chrono::milliseconds WAIT_STEP{10};
inline constexpr std::chrono::milliseconds WAIT_LIMIT{90'000};
inline constexpr const char* TEXT_WAIT_TIMED_OUT = "ожидание истекло / wait timed out";

// What a click on a name no control of the frame carries answers.
std::string no_button_text(std::string_view name);

class Headless {
  public:
    static std::expected<std::unique_ptr<Headless>, std::string> create(app::App app, double width, double height,
                                                                        double scale);
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // One frame, and a second when the first asked for one.
    app::FrameOutput frame();
    // At (x, y) in logical pixels, whatever the scale.
    app::FrameOutput click(double x, double y);
    // A context-menu request of the pointer at (x, y).
    app::FrameOutput right_click(double x, double y);
    // The centre of the element with that accessible name.
    std::expected<app::FrameOutput, std::string> click_named(std::string_view name);
    app::FrameOutput key(std::uint32_t code, tavrinel_platform::Mods mods = {});
    app::FrameOutput type(std::string_view text);
    // Frames every WAIT_STEP of real time until `done` holds, or fails
    // with TEXT_WAIT_TIMED_OUT.
    std::expected<void, std::string> wait_for(const std::function<bool(const app::App&)>& done);
    void advance(std::uint64_t ms) { clock_ += ms; }
    void set_clipboard(std::string text);

    app::App& app() { return *app_; }
    std::uint64_t now() const { return clock_; }
    std::vector<std::uint8_t> png() const { return host_->png(); }
    std::vector<tavrinel_ui::ui::AccessNode> nodes() const;
    std::uint64_t frames() const { return host_->frames(); }
    tavrinel_ui::host::Headless& host() { return *host_; }

  private:
    Headless() = default;
    app::FrameOutput once();

    std::unique_ptr<tavrinel_ui::text::Fonts> fonts_;
    std::unique_ptr<app::App> app_;
    std::unique_ptr<tavrinel_ui::host::Program> program_;
    std::unique_ptr<tavrinel_ui::host::Headless> host_;
    std::uint64_t clock_ = tavrinel_ui::host::headless_start_ms;
    app::FrameOutput last_;
};

}  // namespace tavrinel_hub::headless
