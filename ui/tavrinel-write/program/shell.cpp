/*
 * Connects the window host to the App: the host's calls come in here, and the App's answers go
 * back as host requests. Each frame also records the canvas and scale, which finish uses to write
 * the last picture as a PNG when a dump was asked for.
 */
#include "tavrinel-write/program/shell.h"

#include <cstdio>
#include <fstream>

namespace tavrinel_write {

namespace host = tavrinel_ui::host;

host::Requests host_requests(const app::Requests& r) {
    host::Requests out;
    out.title = r.title;
    // The cast needs both cursor enumerations to keep the same numbering.
    out.cursor = static_cast<tavrinel_platform::Cursor>(r.cursor);
    out.max_button = r.max_button;
    out.ime_area = r.ime_area;
    out.clipboard = r.clipboard;
    out.read_clipboard = r.read_clipboard;
    out.toggle_maximize = r.toggle_maximised;
    out.minimize = r.minimise;
    out.redraw = r.repaint;
    out.redraw_after = r.wake_after;
    out.quit = r.close_window;
    return out;
}

Shell::Shell(app::App& app, kernel::Renderer& renderer, std::optional<Opts> opts, tavrinel_platform::Window* window,
             std::shared_ptr<BrokerSlot> broker)
    : app_(app), renderer_(renderer), opts_(std::move(opts)), window_(window), broker_(std::move(broker)) {}

tavrinel_ui::widgets::Look Shell::look(bool system_dark) const {
    // The App keeps the desktop's preference for the frames that follow it.
    app_.system_dark = system_dark;
    // Choices 0 to 2 are cast directly, so Look must number its values to match; a larger one,
    // such as 255, follows the desktop.
    if (app_.theme_choice && *app_.theme_choice <= 2)
        return static_cast<tavrinel_ui::widgets::Look>(*app_.theme_choice);
    return system_dark ? tavrinel_ui::widgets::Look::Dark : tavrinel_ui::widgets::Look::Light;
}

void Shell::frame(host::Frame& frame) {
    // Only the address is kept, so the canvas must still exist when finish runs.
    canvas_ = &frame.ui.painter.canvas;
    scale_ = frame.ui.painter.scale;
    app_.window_maximised = frame.maximized;
    last_ = app_.frame(frame.ui, renderer_, frame.ui.interaction.now);
    frame.requests = host_requests(last_);
    // Drops the immediate redraw alone; a timed redraw_after still goes through.
    if (!forward_redraw) frame.requests.redraw = false;
}

void Shell::presented(host::Surface&, std::uint64_t frames) {
    frames_ = frames;
    if (frames == 1 && window_ != nullptr && opts_ && opts_->quit_after) {
        std::printf("window id: %llu\n", static_cast<unsigned long long>(window_->id()));
        // Flushed at once so that a program reading the output through a pipe gets the id while
        // the window is open.
        std::fflush(stdout);
    }
}

bool Shell::close_requested(host::Surface& surface) {
    app_.request_quit();
    surface.request_redraw();
    // Refuses the immediate close; the requested redraw runs a frame in which the App can answer
    // with close_window, passed on as quit.
    return false;
}

void Shell::finish(host::Surface&) {
    if (!opts_ || !opts_->dump_frame || canvas_ == nullptr) return;
    const std::string path = opts_->dump_frame->string();
    const std::vector<std::uint8_t> png = canvas_->encode_png();
    std::ofstream out(*opts_->dump_frame, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing before the test also catches errors that appear when buffered bytes are flushed.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: не записан / not written\n", path.c_str());
        return;
    }
    const std::uint64_t errors = renderer_.errors().size() + renderer_.errors_dropped();
    std::printf("frame dumped: %s (%ux%u, scale %g, frames %llu, kernel errors %llu)\n", path.c_str(), canvas_->width(),
                canvas_->height(), scale_, static_cast<unsigned long long>(frames_),
                static_cast<unsigned long long>(errors));
    std::fflush(stdout);
}

}  // namespace tavrinel_write
