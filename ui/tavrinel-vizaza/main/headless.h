#pragma once
// The whole spreadsheet window without a window: the App, the bundled fonts
// and the toolkit's headless host, scripted input written into the
// interaction state as the platform would, and a clock that moves only by
// clicks, so every run of one script draws the same pixels. What a frame
// asks of the platform is recorded, never carried out.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/host/headless.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::headless {

using tavrinel_platform::Mods;
using tavrinel_ui::ui::AccessNode;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Interaction;
using tavrinel_ui::ui::KeyPress;

inline constexpr char FONTS_TEXT[] = "шрифты вшиты / fonts are bundled";
// One refusal of a size past the largest side for every program: the host's.
using tavrinel_ui::host::MAX_SIDE;
using tavrinel_ui::host::TOO_LARGE_TEXT;
inline constexpr std::uint64_t CLICK_MS = 1000;

// The keys the scenes name.
namespace key {
inline constexpr std::uint32_t ENTER = 0x110000;
inline constexpr std::uint32_t ESCAPE = 0x110001;
inline constexpr std::uint32_t BACKSPACE = 0x110002;
inline constexpr std::uint32_t TAB = 0x110004;
inline constexpr std::uint32_t DOWN = 0x110006;
inline constexpr std::uint32_t KEYTIPS = 0x110019;
}  // namespace key

// The widget identity of the key text grid.
inline constexpr Id GRID_ID{0xfb539f7243dbb831ull};
using app::FORMULA_BAR_NAME;
using app::NAME_BOX_NAME;

// "элемента Id(n) нет в кадре / widget not in the frame".
std::string missing_widget_text(Id id);
// "кнопки «NAME» нет в кадре / no such button".
std::string missing_button_text(const std::string& name);

// Takes the Tab presses (Shift allowed, no Ctrl, Alt or logo) out of the
// queue unless a widget shows a focus ring, so the sheet gets them rather
// than the toolkit's focus traversal.
std::vector<KeyPress> route_tab(Interaction& interaction);

// The last frame's nodes for the sheet: the name box, formula bar, active
// cell and grid dropped while a surface holds the keyboard, else focus
// marked on the active cell (or the formula bar while a cell is edited there)
// when no widget shows a focus ring.
std::vector<AccessNode> access_nodes(const app::App& app, const Interaction& interaction);

// What the driver recorded of the frames' requests.
struct Recorded {
    std::optional<std::string> clipboard;
    std::optional<std::string> opened_url;
    std::vector<app::Requests::NewWindow> new_windows;
    std::vector<std::string> template_windows;
    bool closed = false;
};

class Program;

class Headless {
  public:
    // width × height logical pixels at `scale`, each side rounded. `plan`
    // replaces the window's regions (tests); it must outlive the driver.
    static std::expected<std::unique_ptr<Headless>, std::string> create(std::uint32_t width, std::uint32_t height,
                                                                        float scale, const app::Plan* plan = nullptr);
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    app::Requests frame_once();
    // A frame and its recording, and at most one frame after it.
    app::Requests frame();
    app::Requests click(float x, float y);
    // A missing widget is the error that stops a scene.
    std::expected<app::Requests, std::string> click_id(Id id);
    std::expected<app::Requests, std::string> click_named(const std::string& name);
    // Nothing, and no frame, when no focusable widget has the name.
    std::optional<app::Requests> click_named_opt(const std::string& name);
    app::Requests right_click(float x, float y);
    app::Requests key(std::uint32_t code, Mods mods = {});
    app::Requests press(KeyPress press);
    app::Requests command(char32_t letter);
    app::Requests paste(const std::string& text);
    // Frames after `ms` more on the clock.
    app::Requests advance(std::uint64_t ms);
    // The clock moved on, no frame drawn: the time a window waits for the
    // next frame it asked for.
    void wait(std::uint64_t ms) { clock_ += ms; }
    // Waits for the running job's thread (a background job or the
    // recalculation) to end, then draws frames 50 ms
    // apart, as the wake-ups would, until its result is applied; false when
    // it has not ended within `limit_ms` of real time.
    bool finish_job(std::uint64_t limit_ms = 120'000);
    app::Requests type_text(const std::string& text);
    std::vector<std::uint8_t> png() const;

    app::App& app() { return *app_; }
    Interaction& interaction() { return host_->interaction(); }
    const Recorded& recorded() const { return recorded_; }
    std::uint64_t now() const { return clock_; }
    std::uint32_t width_px() const { return width_px_; }
    std::uint32_t height_px() const { return height_px_; }
    std::uint64_t frames() const { return host_->frames(); }
    std::vector<AccessNode> nodes() const;

  private:
    explicit Headless(tavrinel_ui::text::Fonts fonts);

    tavrinel_ui::text::Fonts fonts_;
    std::unique_ptr<app::App> app_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<tavrinel_ui::host::Headless> host_;
    Recorded recorded_;
    std::uint64_t clock_ = tavrinel_ui::host::headless_start_ms;
    std::uint32_t width_px_ = 0, height_px_ = 0;
};

}  // namespace tavrinel_vizaza::headless
