/*
 * Runs the loop with no window, on a surface held in memory. Posted events wait in a queue until
 * pump hands them to the loop, which marks the surface dirty when it wants a frame; pump answers
 * with Paint until the surface is clean, closed or at the cap. Time stands still except in wait,
 * which turns due timers into queued wakes. Once the surface is closed, events still leave the
 * queue but no longer reach the loop.
 */
#include "tavrinel-ui/host/headless.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "tavrinel-raster/png.h"

namespace tavrinel_ui::host {

namespace {

namespace tp = tavrinel_platform;

// Device pixels of a logical length; 0 for anything not a positive finite size.
std::uint32_t device(double logical, double scale) {
    const double v = std::round(logical * scale);
    // Negated so that NaN fails too; 0.5 rounds to 1 and passes, 0.4 gives 0.
    if (!(v >= 1)) return 0;
    // Clamped first: converting a double out of the target's range is undefined.
    return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

}  // namespace

CheckedFrames::CheckedFrames() : before_(band_mismatches_total()) {
    // Copied, since the setenv below may invalidate the pointer getenv returned.
    if (const char* v = std::getenv(FRAMES_VARIABLE)) saved_ = v;
    ::setenv(FRAMES_VARIABLE, "check", 1);
}

CheckedFrames::~CheckedFrames() {
    if (saved_)
        ::setenv(FRAMES_VARIABLE, saved_->c_str(), 1);
    else
        ::unsetenv(FRAMES_VARIABLE);
}

Headless::Headless(Program& program, const text::Fonts& fonts, const Options& options)
    : loop_(program, surface_, fonts, options) {}

std::expected<std::unique_ptr<Headless>, std::string> Headless::create(Program& program, const text::Fonts& fonts,
                                                                       double width, double height, double scale,
                                                                       Options options) {
    const std::uint32_t w = device(width, scale), h = device(height, scale);
    if (w == 0 || h == 0) return std::unexpected(std::string(EMPTY_SIZE_TEXT));
    if (w > MAX_SIDE || h > MAX_SIDE) return std::unexpected(std::string(TOO_LARGE_TEXT));
    // Once set, the variable decides both flags: a value other than these two turns both off.
    if (const char* frames = std::getenv(FRAMES_VARIABLE)) {
        const std::string_view v = frames;
        options.full_frames = v == "full";
        options.check_bands = v == "check";
    }
    std::unique_ptr<Headless> driver(new Headless(program, fonts, options));
    driver->surface_.width_px = w;
    driver->surface_.height_px = h;
    driver->surface_.scale_now = scale;
    driver->loop_.start();
    return driver;
}

void Headless::post(tp::Event event) {
    // Only the newest entry is compared, so move, press, move stays three events and the press
    // keeps its place.
    if (std::holds_alternative<tp::event::MouseMove>(event) && !queue_.empty() &&
        std::holds_alternative<tp::event::MouseMove>(queue_.back())) {
        queue_.back() = std::move(event);
        return;
    }
    queue_.push_back(std::move(event));
}

void Headless::deliver(const tp::Event& event) {
    if (!surface_.closed) loop_.event(event);
}

std::uint64_t Headless::pump() {
    const std::uint64_t before = loop_.frames();
    for (unsigned painted = 0;;) {
        while (!queue_.empty()) {
            const tp::Event e = std::move(queue_.front());
            queue_.pop_front();
            deliver(e);
        }
        while (wakes_.take()) deliver(tp::event::Wake{});
        if (surface_.closed || !surface_.dirty || painted == max_frames_per_pump) break;
        // Cleared before the Paint, so a redraw asked for while painting survives and brings
        // another round. At the cap it stays set for the next pump.
        surface_.dirty = false;
        deliver(tp::event::Paint{});
        ++painted;
    }
    // Counted by the loop, not by Paints sent: a key or press may draw a frame itself, and a
    // minimized window draws none.
    return loop_.frames() - before;
}

std::uint64_t Headless::wait(std::uint64_t ms) {
    // What was posted before happened before the time passed.
    std::uint64_t drawn = pump();
    surface_.clock += ms;
    std::vector<std::uint64_t>& timers = surface_.timers;
    std::sort(timers.begin(), timers.end());
    // A timer due exactly now counts: with the clock at 10010, timers 10010 and 10050 give a count
    // of 1.
    const auto due = std::upper_bound(timers.begin(), timers.end(), surface_.clock);
    const auto count = static_cast<std::size_t>(due - timers.begin());
    // Removed before the pump below, whose frames may add timers to this same vector; those wait
    // for a later call.
    timers.erase(timers.begin(), due);
    for (std::size_t i = 0; i < count; ++i) post(tp::event::Wake{});
    return drawn + pump();
}

std::uint64_t Headless::frame() {
    surface_.dirty = true;
    return pump();
}

void Headless::set_scale(double scale) {
    const double old = surface_.scale_now;
    // 800 pixels at scale 1 become 1200 at 1.5; a side never falls below 1.
    surface_.width_px = std::max<std::uint32_t>(1, device(surface_.width_px / old, scale));
    surface_.height_px = std::max<std::uint32_t>(1, device(surface_.height_px / old, scale));
    surface_.scale_now = scale;
    surface_.dirty = true;
}

void Headless::resize(std::uint32_t width_px, std::uint32_t height_px) {
    surface_.width_px = width_px;
    surface_.height_px = height_px;
    surface_.dirty = true;
}

std::vector<std::uint8_t> Headless::png() const {
    const Pixmap* c = loop_.canvas();
    return c != nullptr ? tavrinel_raster::png::encode(*c) : std::vector<std::uint8_t>{};
}

}  // namespace tavrinel_ui::host
