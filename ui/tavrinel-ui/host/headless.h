#pragma once
// The host loop without a window: events scripted by the caller and queued
// as the window would queue them, a clock that moves only when told, and a
// pixmap instead of a present. What a frame asks of the window is recorded
// for the caller, never carried out; the programs' headless and screenshot
// modes are this driver.
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-platform/wake.h"
#include "tavrinel-ui/host/loop.h"

namespace tavrinel_ui::host {

inline constexpr char EMPTY_SIZE_TEXT[] = "пустой размер окна / empty window size";
// Past this many device pixels a side, a mistyped size would end the
// process in the canvas's allocation; no display is that large.
inline constexpr std::uint32_t MAX_SIDE = 16384;
inline constexpr char TOO_LARGE_TEXT[] = "слишком большой размер окна / window size too large";

// The clock of a fresh driver, in milliseconds.
inline constexpr std::uint64_t headless_start_ms = 10000;

// Names the frames of every driver made after it is set, over what the
// caller asked: "full" paints each frame whole, "check" also replays each
// damaged-band frame whole and counts where they differ. For the programs'
// tests, whose drivers are made deep inside their modes.
inline constexpr char FRAMES_VARIABLE[] = "TAVRINEL_HEADLESS_FRAMES";

// While it lives, every headless driver made checks its damaged-band frames
// against the same frames drawn whole (FRAMES_VARIABLE is "check").
class CheckedFrames {
  public:
    CheckedFrames();
    ~CheckedFrames();
    CheckedFrames(const CheckedFrames&) = delete;
    CheckedFrames& operator=(const CheckedFrames&) = delete;
    // Frames that differed since it was made.
    std::uint64_t mismatches() const { return band_mismatches_total() - before_; }

  private:
    std::optional<std::string> saved_;
    std::uint64_t before_ = 0;
};

// A frame that asks for another at once (an animation) would ask forever:
// one delivery draws at most this many.
inline constexpr unsigned max_frames_per_pump = 16;

// The window as the headless driver keeps it: set by the caller, recorded
// by the loop.
class HeadlessSurface final : public Surface {
  public:
    std::uint32_t width_px = 0, height_px = 0;
    double scale_now = 1;
    bool minimized = false, maximized = false, dark = false, reduced_motion = false;
    std::uint64_t clock = headless_start_ms;

    // What the loop did.
    bool dirty = true;  // a frame is wanted, as an exposed window wants one
    bool closed = false;
    unsigned drags = 0, minimizes = 0, maximize_toggles = 0;
    unsigned title_sets = 0, cursor_sets = 0, accessibility_updates = 0;
    std::uint64_t presents = 0;
    std::optional<std::string> clipboard;
    std::string title;
    Cursor cursor = Cursor::Arrow;
    std::optional<Rect> max_button;
    std::optional<Rect> ime_area;
    std::vector<tavrinel_platform::AccessNode> accessibility;
    std::vector<std::uint64_t> timers;  // due times of the wakes asked for

    std::pair<std::uint32_t, std::uint32_t> size_px() const override { return {width_px, height_px}; }
    double scale() const override { return scale_now; }
    bool is_minimized() const override { return minimized; }
    bool is_maximized() const override { return maximized; }
    bool is_dark() const override { return dark; }
    bool prefers_reduced_motion() const override { return reduced_motion; }
    std::uint64_t now_ms() const override { return clock; }

    // The boxes the last present copied; the whole canvas for a full one.
    std::vector<paint::DeviceBox> presented;
    std::uint64_t full_presents = 0;

    void present(const Pixmap& frame) override {
        ++presents;
        ++full_presents;
        presented = {{0, 0, frame.width(), frame.height()}};
    }
    void present_damaged(const Pixmap&, std::span<const paint::DeviceBox> boxes) override {
        ++presents;
        presented.assign(boxes.begin(), boxes.end());
    }
    void request_redraw() override { dirty = true; }
    void wake_after(std::uint64_t ms) override { timers.push_back(clock + ms); }
    void close() override { closed = true; }
    void begin_drag() override { ++drags; }
    void minimize() override { ++minimizes; }
    void toggle_maximize() override { ++maximize_toggles; }
    std::optional<std::string> clipboard_text() override { return clipboard; }
    void set_clipboard_text(std::string text) override { clipboard = std::move(text); }
    void set_title(const std::string& t) override {
        title = t;
        ++title_sets;
    }
    void set_cursor(Cursor c) override {
        cursor = c;
        ++cursor_sets;
    }
    void set_max_button(std::optional<Rect> r) override { max_button = r; }
    void set_ime_area(const Rect& a) override { ime_area = a; }
    void update_accessibility(const std::vector<tavrinel_platform::AccessNode>& nodes) override {
        accessibility = nodes;
        ++accessibility_updates;
    }
};

class Headless {
  public:
    // A driver whose canvas is round(width × scale) by round(height × scale)
    // device pixels; an empty canvas fails with EMPTY_SIZE_TEXT, a side past
    // MAX_SIDE with TOO_LARGE_TEXT.
    static std::expected<std::unique_ptr<Headless>, std::string> create(Program& program, const text::Fonts& fonts,
                                                                        double width, double height, double scale,
                                                                        Options options = {});

    // Queues an event as the window would; a move right after a move
    // replaces it, as the window keeps only the last of a burst.
    void post(tavrinel_platform::Event event);
    // Delivers what is queued and every wake from other threads, then draws
    // while a frame is wanted (at most `max_frames_per_pump`); the frames drawn.
    std::uint64_t pump();
    // Delivers what is queued, moves the clock on, lets the timers that come
    // due wake the loop, and pumps again.
    std::uint64_t wait(std::uint64_t ms);
    // Asks for a frame and pumps.
    std::uint64_t frame();

    // A new scale, the logical size kept, as the window resizes itself when
    // the desktop's resolution changes.
    void set_scale(double scale);
    void resize(std::uint32_t width_px, std::uint32_t height_px);

    // Reaches the loop from any thread; delivered by the next `pump`.
    tavrinel_platform::Waker waker() const { return wakes_.waker(); }

    HeadlessSurface& surface() { return surface_; }
    ui::Interaction& interaction() { return loop_.interaction(); }
    const Pixmap* canvas() const { return loop_.canvas(); }
    std::vector<std::uint8_t> png() const;
    const Requests& requests() const { return loop_.last_requests(); }
    std::uint64_t frames() const { return loop_.frames(); }
    std::uint64_t missing_glyphs() const { return loop_.missing_glyphs(); }
    Loop& loop() { return loop_; }
    bool closed() const { return surface_.closed; }

  private:
    Headless(Program& program, const text::Fonts& fonts, const Options& options);
    void deliver(const tavrinel_platform::Event& event);

    HeadlessSurface surface_;
    Loop loop_;
    std::deque<tavrinel_platform::Event> queue_;
    tavrinel_platform::WakeCounter wakes_;
};

}  // namespace tavrinel_ui::host
