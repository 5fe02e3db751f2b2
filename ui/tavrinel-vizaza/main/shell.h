#pragma once
// The spreadsheet inside the window's host loop: each Paint one frame of the
// App, the platform's events that are the program's own (dropped files,
// menus, activation, wakes), the timed and measuring runs, and the broker.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-platform/window.h"
#include "tavrinel-ui/host/frame_log.h"
#include "tavrinel-ui/host/loop.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/main/broker.h"
#include "tavrinel-vizaza/main/options.h"
#include "tavrinel-vizaza/main/settings_sync.h"

namespace tavrinel_vizaza {

inline constexpr char BULK_SCENE_TEXT[] = "bulk operation scene: ";
inline constexpr char NO_PRINT_WINDOW_TEXT[] = "нет окна для печати / no window to print from";
inline constexpr char FRAME_DUMPED_TEXT[] = "frame dumped: ";
// A drop of many files, or a broker asking for many, starts at most this
// many processes between two frames; the rest are named in one line.
inline constexpr unsigned MAX_STARTS_PER_FRAME = 8;
inline constexpr char TOO_MANY_TEXT[] =
    "новые окна не запущены, слишком много сразу / new windows not started, too many "
    "at once: ";

class Shell final : public tavrinel_ui::host::Program, private broker::Window {
  public:
    // `window` is absent in tests that drive the shell without one.
    Shell(app::App& app, Opts opts, tavrinel_platform::Window* window, std::unique_ptr<broker::Link> link);
    // A job still running is stopped and joined while its wake still reaches a window.
    ~Shell() override;

    tavrinel_ui::widgets::Look look(bool system_dark) const override;
    void paint_started(tavrinel_ui::host::Surface& surface) override;
    void begin(tavrinel_ui::ui::Interaction& interaction) override;
    void frame(tavrinel_ui::host::Frame& frame) override;
    void event(tavrinel_ui::host::Surface& surface, const tavrinel_platform::Event& event) override;
    void presented(tavrinel_ui::host::Surface& surface, std::uint64_t frames) override;
    void finish(tavrinel_ui::host::Surface& surface) override;
    bool close_requested(tavrinel_ui::host::Surface& surface) override;
    std::vector<tavrinel_ui::ui::AccessNode> access_nodes(const tavrinel_ui::ui::Interaction& ia) const override;

    // The dropped path: here when the workbook is untouched, else a new process.
    void drop(const std::string& path);

    const std::vector<double>& cpu_samples() const { return cpu_samples_; }
    const std::vector<double>& interval_samples() const { return interval_samples_; }
    std::optional<std::chrono::steady_clock::time_point> last_frame() const { return last_frame_; }
    std::uint64_t frames() const { return frames_; }
    broker::Link* link() { return link_.get(); }

  private:
    // broker::Window
    std::uint64_t id() const override;
    void come_forward(bool repaint) override;
    void start(std::vector<tavrinel_platform::SelfArgument> arguments, std::string prefix) override;
    void opened(const std::string& path) override { used_.push_back(path); }

    void first_frame_checks();
    void press_next();
    void dump_nodes(const std::string& prefix);
    bool frame_stats_done(tavrinel_ui::host::Surface& surface);
    void carry_out(const app::Requests& requests);

    app::App& app_;
    Opts opts_;
    tavrinel_platform::Window* window_;
    std::unique_ptr<broker::Link> link_;
    std::vector<double> cpu_samples_, interval_samples_;
    std::optional<std::chrono::steady_clock::time_point> last_frame_;
    std::chrono::steady_clock::time_point frame_start_{};
    std::optional<double> interval_;
    const tavrinel_raster::pixmap::Pixmap* canvas_ = nullptr;
    std::uint64_t frames_ = 0;
    bool finished_ = false;  // the timed run's last words said
    tavrinel_ui::host::FrameLog frame_log_;
    std::uint64_t wheels_ = 0;  // wheel turns taken, for the frame log
    tavrinel_ui::host::Requests* requests_ = nullptr;
    unsigned starts_ = 0;        // since the last frame
    std::uint64_t refused_ = 0;  // starts past the cap since the last frame
    bool activated_ = false;
    bool repaint_ = false;
    // The --ax-press names go one at a time: the next, or with --ax-dump the
    // frame the last one drew, waits for the frame after the press is handled.
    std::optional<std::uint64_t> dump_pressed_at_;
    std::size_t pressed_ = 0;
    // Only a real window writes the profile's settings back.
    std::optional<SettingsSync> settings_;
    std::optional<std::string> seen_path_;
    std::vector<std::string> used_;  // opened or saved since the last frame
};

}  // namespace tavrinel_vizaza
