#pragma once
// The writer inside the host loop: each frame is the App's frame, and what
// the App asks of its window becomes the loop's requests. The same shell
// runs in the real window and in the headless driver.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-broker/client.h"
#include "tavrinel-platform/window.h"
#include "tavrinel-ui/host/frame_log.h"
#include "tavrinel-ui/host/loop.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/bridge/renderer.h"
#include "tavrinel-write/model/args.h"

namespace tavrinel_write {

// Filled by the broker connection thread, read by the shell; both only
// under the lock.
struct BrokerSlot {
    std::mutex lock;
    std::unique_ptr<tavrinel_broker::client::Client> client;
    // No client will come: the broker is off for this window or could not be reached.
    bool given_up = false;
};

// A text in double quotes with backslash escapes for quotes, backslashes and
// control characters, as the test diagnostics print it.
std::string debug_text(std::string_view text);

// The App's requests as the host loop's.
tavrinel_ui::host::Requests host_requests(const app::Requests& r);

class Shell final : public tavrinel_ui::host::Program {
  public:
    // `window` is absent headless; `opts` absent where no command line is.
    Shell(app::App& app, kernel::Renderer& renderer, std::optional<Opts> opts = std::nullopt,
          tavrinel_platform::Window* window = nullptr, std::shared_ptr<BrokerSlot> broker = nullptr);

    tavrinel_ui::widgets::Look look(bool system_dark) const override;
    void frame(tavrinel_ui::host::Frame& frame) override;
    void event(tavrinel_ui::host::Surface& surface, const tavrinel_platform::Event& event) override;
    void presented(tavrinel_ui::host::Surface& surface, std::uint64_t frames) override;
    void finish(tavrinel_ui::host::Surface& surface) override;
    // Closing goes through the App's close queue, which asks about unsaved work.
    bool close_requested(tavrinel_ui::host::Surface& surface) override;

    // Everything said to and asked by the broker, on the window thread: the
    // activation, the tab list when it changed, opened and saved paths, and
    // the broker's requests. True when the window is to be raised.
    bool broker_sync();
    // The broker's title for a touched path: its final component without the last extension.
    static std::string touch_title(const std::filesystem::path& path);
    // After a presented frame: only when there is something new to tell.
    bool broker_due() const;
    // Whether a broker client has come or never will.
    bool broker_given_up() const;

    // The App's requests of the last frame, before they became the loop's.
    const app::Requests& last() const { return last_; }
    // Headless, a frame that wants another is left to the driver: the loop
    // then draws exactly the frames it is asked for.
    bool forward_redraw = true;

  private:
    std::string frame_log_line(std::uint64_t frames) const;

    app::App& app_;
    kernel::Renderer& renderer_;
    std::optional<Opts> opts_;
    tavrinel_platform::Window* window_;
    std::shared_ptr<BrokerSlot> broker_;
    bool activated_ = false;
    std::optional<std::vector<tavrinel_broker::DocumentState>> sent_documents_;
    const tavrinel_raster::pixmap::Pixmap* canvas_ = nullptr;
    double scale_ = 1;
    std::uint64_t frames_ = 0;
    tavrinel_ui::host::FrameLog frame_log_;
    app::Requests last_;
};

}  // namespace tavrinel_write
