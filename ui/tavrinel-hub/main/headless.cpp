/*
 * Drives the real app frame by frame without a window, on a clock of its own. The input calls,
 * such as click() and key(), put an event into the host's interaction state and then draw. once()
 * hands the clock to the surface, has the host run Program::frame(), and collects the output that
 * Program kept. click_named() searches the nodes left by the last frame, so a frame has to be
 * drawn before a name can be found.
 */
#include "tavrinel-hub/main/headless.h"

#include <thread>

#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_view.h"
#include "tavrinel-hub/bridge/workers/env_check/env_view.h"

namespace tavrinel_hub::headless {

static_assert(WAIT_LIMIT > env_check::CHECK_DEADLINE && WAIT_LIMIT > diagnostics_worker::DEADLINE,
              "a wait must outlast the worker it waits on");

namespace {

namespace host = tavrinel_ui::host;
using tavrinel_ui::ui::Interaction;
using tavrinel_ui::widgets::Look;

// The App inside the host loop; what a frame asks of the window is kept for
// the driver, never carried out.
class Program final : public host::Program {
  public:
    explicit Program(app::App& app) : app_(app) {}
    Look look(bool system_dark) const override {
        app_.system_dark = system_dark;
        // The theme crosses over by number, so app's theme values and Look's must stay in the same
        // order.
        return static_cast<Look>(app_.theme());
    }
    void frame(host::Frame& frame) override {
        app_.maximized = frame.maximized;
        last_ = app_.frame(frame.ui);
        // Only the clipboard is passed on to the host; close, title and the rest stay in last_ for
        // once() to read.
        if (last_.clipboard) frame.requests.clipboard = last_.clipboard;
    }
    bool close_requested(host::Surface&) override { return app_.request_close(); }
    const app::FrameOutput& last() const { return last_; }

  private:
    app::App& app_;
    app::FrameOutput last_;
};

}  // namespace

std::string no_button_text(std::string_view name) {
    return "кнопки «" + std::string(name) + "» нет в кадре / no such button";
}

std::expected<std::unique_ptr<Headless>, std::string> Headless::create(app::App app, double width, double height,
                                                                       double scale) {
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return std::unexpected(fonts.error());
    std::unique_ptr<Headless> driver(new Headless());
    // Fonts, app and program live on the heap because later objects keep references to them: the
    // program to the app, the host to the program and fonts. Hence also the order of these steps.
    driver->fonts_ = std::make_unique<tavrinel_ui::text::Fonts>(std::move(*fonts));
    driver->app_ = std::make_unique<app::App>(std::move(app));
    driver->program_ = std::make_unique<Program>(*driver->app_);
    auto made = host::Headless::create(*driver->program_, *driver->fonts_, width, height, scale);
    if (!made) return std::unexpected(made.error());
    driver->host_ = std::move(*made);
    return driver;
}

Headless::~Headless() {
    // Torn down from user to used: the host was made over the program, and the program refers to
    // the app. The fonts go last, with the members.
    host_.reset();
    program_.reset();
    app_.reset();
}

app::FrameOutput Headless::once() {
    auto& surface = host_->surface();
    surface.clock = clock_;
    host_->frame();
    // The cast holds because create() puts nothing but this file's Program into program_.
    last_ = static_cast<const Program&>(*program_).last();
    if (last_.close) surface.closed = true;
    return last_;
}

app::FrameOutput Headless::frame() {
    app::FrameOutput first = once();
    // Two frames at most: if the second asks for a repaint too, the flag goes back to the caller
    // instead of being followed.
    if (!first.repaint) return first;
    app::FrameOutput second = once();
    // What the first frame handed the shell is not lost to the redraw.
    if (!second.clipboard) second.clipboard = std::move(first.clipboard);
    return second;
}

app::FrameOutput Headless::click(double x, double y) {
    Interaction& ia = host_->interaction();
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    ia.pointer = tavrinel_ui::ui::Point{fx, fy};
    ia.on_press(fx, fy);
    // The press gets a frame of its own before the release. From clock 5000 the press is drawn at
    // 5000 and the release is stamped 6000.
    frame();
    clock_ += CLICK_MS;
    ia.pointer = tavrinel_ui::ui::Point{fx, fy};
    ia.on_release(fx, fy, clock_);
    return frame();
}

std::expected<app::FrameOutput, std::string> Headless::click_named(std::string_view name) {
    // The first node with exactly this name wins. A rect at x 10 with width 40 is clicked at x 30.
    for (const auto& n : nodes())
        if (n.name == name) return click(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
    return std::unexpected(no_button_text(name));
}

app::FrameOutput Headless::right_click(double x, double y) {
    Interaction& ia = host_->interaction();
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    ia.pointer = tavrinel_ui::ui::Point{fx, fy};
    ia.on_context_menu(tavrinel_ui::ui::Point{fx, fy});
    return frame();
}

app::FrameOutput Headless::key(std::uint32_t code, tavrinel_platform::Mods mods) {
    host_->interaction().on_key(code, mods);
    return frame();
}

app::FrameOutput Headless::type(std::string_view text) {
    host_->interaction().text += text;
    return frame();
}

void Headless::set_clipboard(std::string text) {
    host_->interaction().clipboard = std::move(text);
}

std::expected<void, std::string> Headless::wait_for(const std::function<bool(const app::App&)>& done) {
    const auto until = std::chrono::steady_clock::now() + WAIT_LIMIT;
    // The condition is tested before the limit, so one that already holds costs no frame, and one
    // met by the last frame still counts. The limit runs on real time, while the app's clock gains
    // exactly 10 ms a turn, however long the sleep took.
    while (!done(*app_)) {
        if (std::chrono::steady_clock::now() >= until) return std::unexpected(std::string(TEXT_WAIT_TIMED_OUT));
        std::this_thread::sleep_for(WAIT_STEP);
        clock_ += WAIT_STEP.count();
        frame();
    }
    return {};
}

std::vector<tavrinel_ui::ui::AccessNode> Headless::nodes() const {
    return host_->interaction().access_nodes();
}

}  // namespace tavrinel_hub::headless
