#include "tavrinel-vizaza/main/shell.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>
#include <variant>

#include "tavrinel-vizaza/main/bulk_scene.h"
#include "tavrinel-vizaza/main/frame_pass.h"
#include "tavrinel-vizaza/main/headless.h"
#include "tavrinel-vizaza/main/menu.h"
#include "tavrinel-vizaza/main/open_initial.h"
#include "tavrinel-vizaza/main/stats.h"

namespace tavrinel_vizaza {

namespace host = tavrinel_ui::host;
namespace ev = tavrinel_platform::event;
using tavrinel_platform::SelfArgument;
using tavrinel_ui::widgets::Look;

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void line(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void error_line(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
}

std::string whole(double v) {
    return std::to_string(static_cast<long long>(std::nearbyint(v)));
}

bool is_bulk_scene(const std::string& scene) {
    return scene == "bulk-fill" || scene == "bulk-paste" || scene == "csv-import" || scene == "bulk-history" ||
           scene == "history-budget";
}

// Written whole or not at all: the text of the failure, or nothing.
std::optional<std::string> write_file(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return std::strerror(errno);
    const bool written = std::fwrite(data, 1, size, f) == size;
    const int write_errno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written) return std::strerror(write_errno);
    if (!closed) return std::strerror(errno);
    return std::nullopt;
}

}  // namespace

Shell::Shell(app::App& app, Opts opts, tavrinel_platform::Window* window, std::unique_ptr<broker::Link> link)
    : app_(app), opts_(std::move(opts)), window_(window), link_(std::move(link)) {
    if (opts_.frame_stats) {
        cpu_samples_.reserve(opts_.frame_count);
        interval_samples_.reserve(opts_.frame_count);
    }
    seen_path_ = app_.saved_path;
    if (app_.saved_path) used_.push_back(*app_.saved_path);
    if (window_ != nullptr) settings_.emplace(app_);
}

Shell::~Shell() {
    app_.bulk_job.reset();
    app_.recovery_cleanup();
    app_.wake = nullptr;
}

Look Shell::look(bool system_dark) const {
    if (app_.theme <= 2) return static_cast<Look>(app_.theme);
    return system_dark ? Look::Dark : Look::Light;
}

void Shell::paint_started(host::Surface&) {
    starts_ = 0;
    if (refused_ != 0) error_line(TOO_MANY_TEXT + std::to_string(std::exchange(refused_, 0)));
    const Clock::time_point now = Clock::now();
    interval_ = last_frame_ ? std::optional(ms_between(*last_frame_, now)) : std::nullopt;
    last_frame_ = now;
    frame_start_ = now;
    if (link_) repaint_ = link_->events(app_, *this) || repaint_;
}

void Shell::begin(tavrinel_ui::ui::Interaction& ia) {
    if (opts_.frame_stats) {
        // A synthetic wheel over the grid: 960 logical pixels a frame.
        ia.pointer = tavrinel_ui::ui::Point{600, 400};
        if (frames_ != 0) ia.wheel_dy += 960;
    }
    std::vector<tavrinel_ui::ui::KeyPress> tabs = headless::route_tab(ia);
    ia.begin();
    ia.keys.insert(ia.keys.begin(), tabs.begin(), tabs.end());
}

void Shell::frame(host::Frame& frame) {
    if (frame.number == 0) {
        if (is_bulk_scene(opts_.scene)) {
            // Held for the first frame, so it shows what the screenshot shows.
            app_.hold_jobs = true;
            if (auto failed = start_bulk_scene(app_, opts_.scene)) error_line(std::string(BULK_SCENE_TEXT) + *failed);
            app_.hold_jobs = false;
        }
    } else if (frame.number == 1 && app_.bulk_job) {
        app_.bulk_job->shared->held = false;
    }
    canvas_ = &frame.ui.painter.canvas;
    if (window_ != nullptr) app_.own_chrome = window_->draws_own_chrome();
    app_.maximized = frame.maximized;
    app::Requests r = app_.frame(frame.ui);
    // A close the App agreed to: nothing unsaved, or the prompt answered.
    if (app_.close_request) r.quit = true;
    frame.requests = frame_pass::host_requests(r);
    if (opts_.frame_stats || std::exchange(repaint_, false)) frame.requests.redraw = true;
    requests_ = &frame.requests;
    carry_out(r);
    if (settings_) settings_->after_frame(app_);
    // Every save counts, the same path again too; a path that changed otherwise (an open) once.
    const bool saved = !app_.saved_paths.empty();
    for (std::string& p : std::exchange(app_.saved_paths, {})) used_.push_back(std::move(p));
    if (!saved && app_.saved_path && app_.saved_path != seen_path_) used_.push_back(*app_.saved_path);
    seen_path_ = app_.saved_path;
}

void Shell::carry_out(const app::Requests& r) {
    if (r.open_url && window_ != nullptr)
        if (auto opened = window_->open_url(*r.open_url); !opened) error_line(frame_pass::LINK_TEXT + opened.error());
    if (r.new_window) start(frame_pass::new_window_arguments(*r.new_window), frame_pass::NEW_WINDOW_TEXT);
    if (r.template_window)
        start({SelfArgument::word("--template"), SelfArgument::word(*r.template_window)}, frame_pass::NEW_WINDOW_TEXT);
    // The print program has its own copy once print_pdf returns; ours goes then.
    if (r.print_pdf) {
        std::optional<std::string> failure;
        if (window_ == nullptr) {
            failure = std::string(NO_PRINT_WINDOW_TEXT);
        } else if (auto printed = window_->print_pdf(r.print_pdf->path); !printed) {
            error_line("печать / print: " + printed.error());
            failure = std::move(printed.error());
        }
        app_.print_handed(r.print_pdf->path, std::move(failure));
        repaint_ = true;
    }
}

void Shell::presented(host::Surface& surface, std::uint64_t frames) {
    frames_ = frames;
    // A row driving the window sends its next key once the frame that took
    // the one before is shown, rather than after a pause. It also learns
    // the recalculation's progress as the status bar drew it (a row opening
    // a large book waits on it), whether the frame asked for the next one
    // itself or left it to a timer, the spelling dialog's step, whether a
    // notice still shows that goes by itself, and whether a background job
    // still holds the window. Wheel turns are no input a key counts: a row
    // scrolling waits on their own count.
    if (opts_.frame_log) {
        std::string said = frame_log_.line(frames);
        if (window_ != nullptr)
            for (const auto& n : window_->accessibility_snapshot())
                if (n.name.starts_with(app::RECALC_STATUS_TEXT)) {
                    said += " · " + n.name;
                    break;
                }
        if (wheels_ != 0) said += ", wheel " + std::to_string(wheels_);
        // The spelling dialog's step: waiting on its worker, a miss shown, or done.
        if (const auto& spelling = app_.spell_dialog) {
            if (spelling->waiting)
                said += ", spelling waiting";
            else if (spelling->miss)
                said += ", spelling «" + std::string(spelling->miss->word()) + "»";
            else
                said += ", spelling shown";
        }
        // A notice that goes by itself: the window changes again when it does.
        if (app_.notice && app_.notice->expires != app::NEVER) said += ", notice";
        if (requests_ != nullptr && requests_->redraw) said += ", next asked";
        if (app_.bulk_job) said += ", busy";
        line(said);
    }
    if (opts_.frame_stats && frames > stats::WARMUP_FRAMES) {
        cpu_samples_.push_back(ms_between(frame_start_, Clock::now()));
        if (interval_) interval_samples_.push_back(*interval_);
        if (frame_stats_done(surface)) return;
    }
    if (frames == 1) first_frame_checks();
    if (dump_pressed_at_) {
        if (frames >= *dump_pressed_at_) {
            dump_pressed_at_.reset();
            if (pressed_ < opts_.ax_press.size())
                press_next();
            else
                dump_nodes("ax-pressed: ");
        } else if (requests_ != nullptr) {
            requests_->redraw = true;
        }
    }
    std::vector<std::string> used = std::exchange(used_, {});
    if (link_) {
        link_->touch(used);
        link_->sync(app_, id(), activated_);
    }
}

void Shell::first_frame_checks() {
    if (window_ == nullptr) return;
    // After the first frame is on screen, so that whoever reads the line can
    // capture the window at once.
    if (opts_.quit_after) line("window id: " + std::to_string(window_->id()));
    if (opts_.ax_dump) dump_nodes("ax: ");
    if (!opts_.ax_press.empty()) press_next();
}

void Shell::press_next() {
    const std::string& name = opts_.ax_press[pressed_++];
    const bool pressed = window_->perform_accessibility_press(name);
    line("ax-press «" + name + "»: " + (pressed ? "ok" : "нет элемента / no node"));
    // The press is handled in the next frame; what it opened is drawn by then.
    // A name not found ends the walk: what follows it would press elsewhere.
    if (pressed && (opts_.ax_dump || pressed_ < opts_.ax_press.size())) {
        dump_pressed_at_ = frames_ + 2;
        if (requests_ != nullptr) requests_->redraw = true;
    }
}

void Shell::dump_nodes(const std::string& prefix) {
    const auto nodes = window_->accessibility_snapshot();
    line(prefix + std::to_string(nodes.size()) + " элементов / nodes");
    for (const auto& n : nodes)
        line(prefix + n.role + " «" + n.name + "» [" + whole(n.rect.x) + ", " + whole(n.rect.y) + ", " +
             whole(n.rect.width) + "×" + whole(n.rect.height) + "]");
}

bool Shell::frame_stats_done(host::Surface& surface) {
    if (cpu_samples_.size() < opts_.frame_count) return false;
    stats::Report report;
    report.commit = stats::source_text("QUOBRIX_SOURCE_COMMIT");
    report.tree_sha256 = stats::source_text("QUOBRIX_SOURCE_TREE_SHA256");
    const auto [w, h] = surface.size_px();
    report.width_px = w;
    report.height_px = h;
    report.scale = surface.scale();
    report.cpu_ms = cpu_samples_;
    report.interval_ms = interval_samples_;
    const std::string json = stats::report_json(report);
    const std::string& path = *opts_.frame_stats;
    if (auto failed = write_file(path, json.data(), json.size()))
        error_line(shown(path) + ": " + *failed);
    else
        line(stats::summary_line(shown(path), report));
    // The rest of this frame's work is skipped: the window closes with it.
    if (requests_ != nullptr) *requests_ = {};
    surface.close();
    return true;
}

void Shell::event(host::Surface& surface, const tavrinel_platform::Event& e) {
    frame_log_.count(e);
    if (std::holds_alternative<ev::Wheel>(e)) ++wheels_;
    if (const auto* dropped = std::get_if<ev::DroppedFile>(&e)) {
        drop(dropped->path);
    } else if (const auto* active = std::get_if<ev::Activate>(&e)) {
        if (active->active && link_) {
            activated_ = true;
            link_->sync(app_, id(), activated_);
        }
    } else if (std::holds_alternative<ev::Wake>(e)) {
        if (link_ && link_->events(app_, *this)) surface.request_redraw();
    } else if (const auto* menu = std::get_if<ev::Menu>(&e)) {
        if (auto command = menu::command(menu->id)) {
            app::Requests r;
            app_.run(*command, r);
            // Only the clipboard of a menu's command reaches the window.
            if (r.clipboard) surface.set_clipboard_text(*r.clipboard);
            if (r.read_clipboard) repaint_ = true;
        }
        surface.request_redraw();
    }
}

void Shell::drop(const std::string& path) {
    if (broker::is_open_here(app_, path)) return;
    if (!app_.is_blank()) {
        start({SelfArgument::path(path)}, shown(path) + ": ");
        return;
    }
    if (auto opened = open_path(app_, path); !opened) {
        app_.notice = app::Notice{opened.error(), true, app::NEVER};
        return;
    }
    used_.push_back(path);
}

bool Shell::close_requested(host::Surface& surface) {
    // A row ends a timed run by closing it rather than racing its timer: what
    // the window shows then is dumped as at the deadline.
    if (opts_.quit_after) finish(surface);
    // The quit it may ask for is carried by the App's flag to the next frame.
    app::Requests asked;
    app_.request_close(asked);
    surface.request_redraw();
    return false;
}

void Shell::finish(host::Surface& surface) {
    // Once: a close request has already said it when the window then closes.
    if (finished_) return;
    finished_ = true;
    // What the window held as it closed: a state reached by real input
    // (a right click, typed keys) that no press can name.
    if (opts_.ax_dump && window_ != nullptr) dump_nodes("ax-last: ");
    if (!opts_.dump_frame || canvas_ == nullptr) return;
    const std::string& path = *opts_.dump_frame;
    const std::vector<std::uint8_t> png = canvas_->encode_png();
    if (auto failed = write_file(path, png.data(), png.size())) {
        error_line(shown(path) + ": " + *failed);
        return;
    }
    line(FRAME_DUMPED_TEXT + shown(path) + " (" + std::to_string(canvas_->width()) + "x" +
         std::to_string(canvas_->height()) + ", scale " + stats::number_text(surface.scale()) + ", frames " +
         std::to_string(frames_) + ")");
}

std::vector<tavrinel_ui::ui::AccessNode> Shell::access_nodes(const tavrinel_ui::ui::Interaction& ia) const {
    return headless::access_nodes(app_, ia);
}

std::uint64_t Shell::id() const {
    return window_ != nullptr ? window_->id() : 0;
}

void Shell::come_forward(bool repaint) {
    if (window_ != nullptr) window_->raise();
    if (repaint) repaint_ = true;
}

void Shell::start(std::vector<SelfArgument> arguments, std::string prefix) {
    if (starts_ >= MAX_STARTS_PER_FRAME) {
        ++refused_;
        return;
    }
    ++starts_;
    frame_pass::start_self(arguments, prefix);
}

}  // namespace tavrinel_vizaza
