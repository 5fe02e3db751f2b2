#pragma once
// The start centre inside the host loop of a real window: each frame is the
// App's, what the App asks of the window becomes the loop's requests, and
// the scripted runs' hooks (drivers.cpp) sit at the loop's fixed points.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/main/command_line.h"
#include "tavrinel-hub/main/update_smoke.h"
#include "tavrinel-platform/window.h"
#include "tavrinel-ui/host/frame_log.h"
#include "tavrinel-ui/host/loop.h"

namespace tavrinel_hub {

// A text in double quotes, quotes, backslashes and control characters
// written as backslash escapes, as the scripted runs print it.
std::string quote_text(std::string_view text);

// What the end of a timed run prints about the search query: the quoted
// query up to this many characters, else its count.
inline constexpr std::size_t MAX_QUOTED_QUERY_CHARS = 200;
std::string query_line(std::string_view query);

// The three parts of "--text-input": composition, committed text and typed
// characters, split at the first two "|".
struct TextInput {
    std::string composition, committed, typed;
};
TextInput split_text_input(std::string_view value);

// What a shown frame holds that the rows driving the window wait on: the
// wheel turns taken (a page scrolled by them), the page and the overlays
// open over it, "busy" while the status bar says a worker is still at it.
std::string frame_log_line(const app::App& app, const tavrinel_ui::host::FrameLog& log, std::uint64_t frames,
                           std::uint64_t wheel_turns);

// The App's frame result as the host loop's requests.
tavrinel_ui::host::Requests host_requests(const app::FrameOutput& out);

class Shell final : public tavrinel_ui::host::Program {
  public:
    // `window` is absent in tests that drive the loop without a display.
    Shell(app::App& app, Opts opts, tavrinel_platform::Window* window);

    tavrinel_ui::widgets::Look look(bool system_dark) const override;
    void frame(tavrinel_ui::host::Frame& frame) override;
    void event(tavrinel_ui::host::Surface& surface, const tavrinel_platform::Event& event) override;
    bool close_requested(tavrinel_ui::host::Surface& surface) override;
    void presented(tavrinel_ui::host::Surface& surface, std::uint64_t frames) override;
    void finish(tavrinel_ui::host::Surface& surface) override;
    std::vector<tavrinel_ui::ui::AccessNode> access_nodes(
        const tavrinel_ui::ui::Interaction& interaction) const override;

    // The end of a timed run: the query line and the frame dump.
    void finish_smoke();
    // The first frame's dump of the accessibility tree.
    void ax_dump();

  private:
    app::App& app_;
    Opts opts_;
    tavrinel_platform::Window* window_;
    std::optional<UpdateSmoke> smoke_;
    const tavrinel_raster::pixmap::Pixmap* canvas_ = nullptr;
    std::uint64_t frames_ = 0;
    tavrinel_ui::host::FrameLog frame_log_;
    std::uint64_t wheel_turns_ = 0;
    std::string frame_line_;  // of the frame drawn last
};

}  // namespace tavrinel_hub
