/*
 * Drives the App by script: an operation puts input straight into the interaction or moves the
 * surface's clock, then draws and returns what the App asked for. Drawing has one path, a Paint
 * posted to the host and pumped, after which the shell's last requests are read. Only settle
 * spends real time, because background work does not follow the driver's clock.
 */
#include "tavrinel-write/main/headless.h"
#include "tavrinel-base/release.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace tavrinel_write::headless {

namespace {

// round(logical × scale), saturated to 32 bits; NaN is no size.
std::uint64_t device(std::uint32_t logical, float scale) {
    const double v = std::round(static_cast<double>(logical) * static_cast<double>(scale));
    // Written as a negation so that NaN, which fails every comparison, lands here with the
    // negatives.
    if (!(v >= 0)) return 0;
    // The bound is tested before the cast, which is undefined for a double out of range. 101 at
    // 1.5 is 151.5 and gives 152; 3 at 0.1 gives 0, which create refuses.
    return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint64_t>(v);
}

// A second frame's requests over the first's: what it leaves out is the
// first's, its flags joined with the first's.
app::Requests merged(const app::Requests& first, app::Requests second) {
    if (!second.wake_after) second.wake_after = first.wake_after;
    if (!second.clipboard) second.clipboard = first.clipboard;
    if (!second.print) second.print = first.print;
    if (!second.ime_area) second.ime_area = first.ime_area;
    if (!second.max_button) second.max_button = first.max_button;
    second.toggle_maximised = second.toggle_maximised || first.toggle_maximised;
    second.minimise = second.minimise || first.minimise;
    second.close_window = second.close_window || first.close_window;
    second.read_clipboard = second.read_clipboard || first.read_clipboard;
    // frame merges only after a first frame that asked for a repaint, so this is always true in
    // its result.
    second.repaint = second.repaint || first.repaint;
    return second;
}

}  // namespace

// shell_ is built from *app_ and renderer_, so both must stay declared before it. host_ is null
// until create fills it.
Headless::Headless(tavrinel_ui::text::Fonts fonts)
    : fonts_(std::move(fonts)),
      app_(std::make_unique<app::App>(tavrinel_base::release::version())),
      renderer_(0),
      shell_(*app_, renderer_) {
    shell_.forward_redraw = false;
}

std::expected<std::unique_ptr<Headless>, std::string> Headless::create(std::uint32_t width, std::uint32_t height,
                                                                       float scale) {
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return std::unexpected(fonts.error());
    const std::uint64_t w = device(width, scale), h = device(height, scale);
    if (w == 0 || h == 0) return std::unexpected(std::string(tavrinel_ui::host::EMPTY_SIZE_TEXT));
    // On the heap before the host is made, since the host is given this object's shell_ and fonts_
    // and their addresses must not change.
    std::unique_ptr<Headless> driver(new Headless(std::move(*fonts)));
    auto host = tavrinel_ui::host::Headless::create(driver->shell_, driver->fonts_, width, height, scale);
    if (!host) return std::unexpected(host.error());
    driver->host_ = std::move(*host);
    // The toolkit rounds the same way; the canvas exists from the start.
    driver->host_->surface().width_px = static_cast<std::uint32_t>(w);
    driver->host_->surface().height_px = static_cast<std::uint32_t>(h);
    return driver;
}

app::Requests Headless::frame_once() {
    auto& surface = host_->surface();
    // Cleared first, so a set flag afterwards comes from this frame.
    surface.dirty = false;
    host_->post(tavrinel_platform::event::Paint{});
    host_->pump();
    return shell_.last();
}

// Two frames at most: a repaint asked for by the second is left to the caller.
app::Requests Headless::frame() {
    const app::Requests first = frame_once();
    if (!first.repaint) return first;
    return merged(first, frame_once());
}

app::Requests Headless::click(float x, float y) {
    auto& ia = interaction();
    ia.on_press(x, y);
    // The release comes 1000 ms after the press on the driver's clock, with no frame between them.
    host_->surface().clock += 1000;
    ia.on_release(x, y, host_->surface().clock);
    return frame();
}

app::Requests Headless::hover(float x, float y) {
    interaction().pointer = tavrinel_ui::ui::Point{x, y};
    return frame();
}

app::Requests Headless::key(std::uint32_t code, tavrinel_platform::Mods mods) {
    auto& ia = interaction();
    ia.on_key(code, mods);
    // Held through the frame, both passes if there are two, then dropped so the next operation
    // starts without modifiers.
    ia.mods = mods;
    const app::Requests out = frame();
    ia.mods = {};
    return out;
}

app::Requests Headless::type_text(const std::string& text) {
    interaction().text += text;
    return frame();
}

app::Requests Headless::context_menu(std::optional<tavrinel_ui::ui::Point> at) {
    interaction().on_context_menu(at);
    return frame();
}

app::Requests Headless::wait(std::uint64_t ms) {
    // One jump: wait(500) draws at the end of the 500 ms, not at moments between.
    host_->surface().clock += ms;
    return frame();
}

bool Headless::idle(const app::App& app) {
    // A dictionary load, an added word, the panel's scan and its suggestions,
    // and the DOCX compatibility scans run behind the frames.
    if (app.compat_waiting || app.compat_scanning()) return false;
    if (app.speller.loading() || !app.speller.add_rx.empty()) return false;
    // An open panel counts as busy only when there are dictionaries to check against.
    if (app.spell_panel && app.speller.has_dictionaries() && (!app.spell_panel->scanned() || app.spell_panel->pending))
        return false;
    return true;
}

// Sleeps at most 500 × 10 ms, 5 seconds, beside the frames' own time. Giving up looks the same as
// finishing, so a caller that must know asks idle afterwards; requests from the frames in between
// are dropped.
app::Requests Headless::settle() {
    for (unsigned round = 0; round < SETTLE_ROUNDS; ++round) {
        if (idle(*app_)) return frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(SETTLE_SLEEP_MS));
        frame();
    }
    return frame();
}

std::vector<std::uint8_t> Headless::png() const {
    return host_->png();
}

}  // namespace tavrinel_write::headless
