/*
 * Joins the App to the window host and to the broker shared with other windows. Platform events
 * come in through `event`, `frame` lets the App draw and turns its requests into host ones, and
 * `presented` does what must wait until the picture is on screen. Broker traffic runs through
 * `broker_sync`, called on activation, on a wake and after a frame that left something to send.
 * The window and the broker may both be null, so their uses are guarded. Test options add
 * diagnostic lines on standard output along the way.
 */
#include "tavrinel-write/main/shell.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>
#include <variant>

#include "tavrinel-platform/spawn.h"
#include "tavrinel-write/app/files/open.h"

namespace tavrinel_write {

namespace host = tavrinel_ui::host;

std::string debug_text(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where `char` is signed, the bytes of a Cyrillic letter are negative and would pass the
        // test for control characters below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u{%x}", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

void line(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so a program reading the output through a pipe sees it at once.
    std::fflush(stdout);
}

// Keeps an empty text, Some(""), apart from no text at all, None.
std::string optional_text(const std::optional<std::string>& text) {
    return text ? "Some(" + debug_text(*text) + ")" : std::string("None");
}

// Rounds to the nearest whole number, halves to the even one in the default mode: 2.5 gives 2 and
// 3.5 gives 4. The integer step also drops the sign of a rounded -0.
std::string whole(double v) {
    return std::to_string(static_cast<long long>(std::nearbyint(v)));
}

}  // namespace

// Printing is not carried over: `frame` handles `print` itself from the App's own requests.
host::Requests host_requests(const app::Requests& r) {
    host::Requests out;
    out.title = r.title;
    // The number is carried across as it is, so the App's cursor values must keep the same
    // numbering as the platform's.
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

// The App and the renderer are held by reference and must outlive the shell.
Shell::Shell(app::App& app, kernel::Renderer& renderer, std::optional<Opts> opts, tavrinel_platform::Window* window,
             std::shared_ptr<BrokerSlot> broker)
    : app_(app), renderer_(renderer), opts_(std::move(opts)), window_(window), broker_(std::move(broker)) {}

tavrinel_ui::widgets::Look Shell::look(bool system_dark) const {
    // The App keeps the desktop's preference for the frames that follow it.
    app_.system_dark = system_dark;
    // Only 0 to 2 are cast to a look; no choice, or a larger number, follows the desktop.
    if (app_.theme_choice && *app_.theme_choice <= 2)
        return static_cast<tavrinel_ui::widgets::Look>(*app_.theme_choice);
    return system_dark ? tavrinel_ui::widgets::Look::Dark : tavrinel_ui::widgets::Look::Light;
}

// Only the last extension goes: "Отчёт.docx" gives "Отчёт".
std::string Shell::touch_title(const std::filesystem::path& path) {
    return app::recover::path_text(path.filename().stem());
}

// Sends what the App has queued, then handles the events received. The result tells the caller
// whether the window should come to the front.
bool Shell::broker_sync() {
    if (!broker_) return false;
    bool raise = false;
    const auto pid = static_cast<std::uint32_t>(::getpid());
    // Held to the end of the function, because the raw client pointer below is used throughout and
    // the slot's owner may change it under the same lock.
    const std::lock_guard hold(broker_->lock);
    auto* client = broker_->client.get();
    // Leaving before anything is taken keeps the flags and paths queued for a later call, when a
    // client may be there.
    if (client == nullptr) return false;
    // Every failure of the broker is dropped: the window works alone.
    if (std::exchange(activated_, false)) (void)client->activated();
    if (std::exchange(app_.quit_others, false)) (void)client->quit();
    auto documents = app_.broker_documents(pid);
    // The list is sent only when it differs from the last one accepted. It is remembered on
    // success alone, so after a failure `broker_due` stays true and the next presented frame tries
    // again.
    if (!sent_documents_ || *sent_documents_ != documents) {
        const std::string window_id = window_ != nullptr ? std::to_string(window_->id()) : "0";
        if (client->document_snapshot(window_id, documents)) sent_documents_ = std::move(documents);
    }
    for (const auto& path : std::exchange(app_.broker_paths, {}))
        (void)client->touch(app::recover::path_text(path), "write", touch_title(path));
    if (!app_.elsewhere_paths.empty()) {
        tavrinel_broker::request::Open open;
        // The list is emptied before the call, so a failed request gives one notice and is not
        // repeated.
        for (const auto& path : std::exchange(app_.elsewhere_paths, {}))
            open.paths.push_back(app::recover::path_text(path));
        if (auto sent = client->call(std::move(open)); !sent)
            app_.notices.push_back(std::string(app::opening::ELSEWHERE_FAILED_TEXT) + sent.error().text);
    }
    // Takes only events already waiting, so the frame is not held up when the queue is empty.
    while (auto event = client->events().try_next()) {
        if (const auto* open = std::get_if<tavrinel_broker::event::OpenPaths>(&*event)) {
            for (const auto& p : open->paths)
                if (auto done = app_.open_or_focus(p); !done) app_.notices.push_back(done.error());
            raise = true;
        } else if (const auto* made = std::get_if<tavrinel_broker::event::NewDocument>(&*event)) {
            if (!made->template_request) {
                app_.new_doc();
            } else if (auto done = app_.new_template(*made->template_request); !done) {
                app_.notices.push_back(done.error());
            }
            raise = true;
        } else if (const auto* focus = std::get_if<tavrinel_broker::event::FocusDocument>(&*event)) {
            // The window comes forward only if the document was found here; the other events raise
            // it regardless of the outcome.
            if (app_.focus_broker_document(pid, focus->document_id)) raise = true;
        } else if (std::holds_alternative<tavrinel_broker::event::Quit>(*event)) {
            // Another window of the program is quitting; a changed document asks here.
            app_.request_quit();
            raise = true;
        }
    }
    return raise;
}

bool Shell::broker_given_up() const {
    // No slot counts as given up. A slot with no client yet and no such flag is still pending, and
    // `presented` keeps the queued paths for it.
    if (!broker_) return true;
    const std::lock_guard hold(broker_->lock);
    return broker_->client == nullptr && broker_->given_up;
}

bool Shell::broker_due() const {
    if (!broker_) return false;
    // An unset `sent_documents_` makes the first snapshot due even when no document is open.
    return app_.quit_others || !app_.broker_paths.empty() || !app_.elsewhere_paths.empty() || !sent_documents_ ||
           *sent_documents_ != app_.broker_documents(static_cast<std::uint32_t>(::getpid()));
}

void Shell::event(host::Surface& surface, const tavrinel_platform::Event& event) {
    frame_log_.count(event);
    const auto* activate = std::get_if<tavrinel_platform::event::Activate>(&event);
    // Remembered in a field, since there may be no client at this moment; `broker_sync` clears it
    // when it reports the activation.
    if (activate && activate->active) activated_ = true;
    if ((activate && activate->active) || std::holds_alternative<tavrinel_platform::event::Wake>(event)) {
        if (broker_sync()) {
            if (window_ != nullptr) window_->raise();
            surface.request_redraw();
        }
        return;
    }
    // A failed drop is only printed to standard error, and a redraw is asked for either way.
    if (const auto* drop = std::get_if<tavrinel_platform::event::DroppedFile>(&event)) {
        if (auto done = app_.drop_path(drop->path); !done)
            std::fprintf(stderr, "%s: %s\n", drop->path.c_str(), done.error().c_str());
        surface.request_redraw();
        return;
    }
    if (!opts_ || !opts_->text_input) return;
    if (const auto* pre = std::get_if<tavrinel_platform::event::ImePreedit>(&event))
        line("text-input preedit: " + debug_text(pre->text));
    if (const auto* key = std::get_if<tavrinel_platform::event::Key>(&event); key && key->text)
        line("text-input delivered: " + debug_text(*key->text));
}

void Shell::frame(host::Frame& frame) {
    if (frame.number == 0 && opts_) {
        if (window_ != nullptr) {
            // The first frame's test diagnostics, before anything is drawn.
            if (opts_->quit_after) line("window id: " + std::to_string(window_->id()));
            if (opts_->clipboard_check) {
                line("clipboard read: " + optional_text(window_->clipboard_text()));
                // An empty option value only reads the clipboard; a text is also written and read
                // back.
                if (!opts_->clipboard_check->empty()) {
                    window_->set_clipboard_text(*opts_->clipboard_check);
                    line("clipboard back: " + optional_text(window_->clipboard_text()));
                }
            }
            if (opts_->menu) line("menu " + std::to_string(*opts_->menu) + ": нет пункта / no item");
        }
        // Set once on the first frame, and only when options were given. The default here is 0,
        // unlike the screenshot mode's 78.
        app_.title_inset = opts_->inset.value_or(0);
    }
    // Only the pointer is kept, for `finish` to encode the last picture, so the canvas has to live
    // until then.
    canvas_ = &frame.ui.painter.canvas;
    scale_ = frame.ui.painter.scale;
    app_.window_maximised = frame.maximized;
    if (window_ != nullptr) app_.window_buttons = window_->draws_own_chrome();
    // Lent to the App for this one call and cleared right after it, so nothing later in the frame
    // can use it.
    app_.show_drawn = frame.drawn_so_far;
    last_ = app_.frame(frame.ui, renderer_, frame.ui.interaction.now);
    app_.show_drawn = nullptr;
    // The platform checks the address again before handing it to the desktop.
    if (auto url = std::exchange(app_.url_to_open, std::nullopt); url && window_ != nullptr)
        if (auto opened = window_->open_url(*url); !opened) app_.notices.push_back(opened.error());
    frame.requests = host_requests(last_);
    // The print program has its own copy once print_pdf returns; ours goes then.
    if (last_.print && window_ != nullptr) {
        auto printed = window_->print_pdf(last_.print->pdf);
        std::optional<std::string> failure;
        if (!printed) {
            // Printed before the text is moved into `failure`, which leaves the error empty.
            std::fprintf(stderr, "печать / print: %s\n", printed.error().c_str());
            failure = std::move(printed.error());
        }
        // Called on success as well, with no failure text, so the App hears about the hand-over in
        // both cases.
        app_.print_handed(last_.print->pdf, std::move(failure));
        frame.requests.redraw = true;
    }
    // Comes after the print step on purpose: with forwarding off, the redraw asked for there is
    // cancelled too.
    if (!forward_redraw) frame.requests.redraw = false;
    // A new instance of the program asked for in the frame: a new window or a
    // hand-off, its password only on the child's standard input.
    if (app_.launch_args && window_ != nullptr) {
        // Both are taken out together, so the next frame neither starts the program again nor
        // finds the old input.
        const auto args = std::exchange(app_.launch_args, std::nullopt);
        auto input = std::exchange(app_.launch_stdin, std::nullopt);
        auto started = tavrinel_platform::spawn_self(
            *args, input ? std::optional<std::string_view>(*input) : std::optional<std::string_view>());
        // Wiped only after the spawn, which reads it through a view, and before the result is
        // looked at, so a failed start clears the password as well.
        if (input) app::protect::wipe(*input);
        if (!started) {
            app_.handoff_launch_failed();
            app_.notices.push_back(app::windows::LAUNCH_FAILED_TEXT + started.error());
        }
    }
    // The window is about to close: this process's copies and lease go.
    if (last_.close_window) {
        // A quit that closed this window at once still reaches the others.
        if (std::exchange(app_.quit_others, false) && broker_) {
            // `frame` does not hold this lock elsewhere, so it is taken here just for the quit
            // call.
            const std::lock_guard hold(broker_->lock);
            if (auto* client = broker_->client.get()) (void)client->quit();
        }
        app_.recovery_cleanup();
    }
}

// What a frame shows besides the page, so a row driving the window waits
// for the dialog or palette its key opens, not only for the key's frame.
std::string Shell::frame_log_line(std::uint64_t frames) const {
    // Words are added in a fixed order after the counter line, so a frame with the palette and a
    // form open ends in " palette form".
    std::string out = frame_log_.line(frames);
    if (app_.palette_query) out += " palette";
    if (app_.find_focused()) out += " find";
    if (!app_.spell_hits.empty()) out += " spell-marks";
    if (app_.spell_panel) out += " spell-panel";
    // The suggestions come from a worker a frame or more after the panel.
    if (const auto* list = app_.spell_panel ? app_.spell_panel->current_suggestions() : nullptr;
        list != nullptr && !list->empty())
        out += " spell-suggested";
    if (app_.file_dialog) out += " file-dialog";
    if (app_.form) out += " form";
    if (app_.export_confirm) out += " export-panel";
    if (app_.closing) out += " closing";
    if (app_.modal_open()) out += " modal";
    return out;
}

void Shell::presented(host::Surface& surface, std::uint64_t frames) {
    frames_ = frames;
    if (opts_ && opts_->frame_log) line(frame_log_line(frames));
    // The new window holds a moved tab once it has shown it.
    app_.confirm_handoff_received();
    // The cheap check comes first, so frames with nothing to send do not take the broker's lock.
    if (broker_due() && broker_sync()) {
        if (window_ != nullptr) window_->raise();
        surface.request_redraw();
    }
    // Paths still queued when there will be no broker are dropped with one notice; otherwise they
    // would wait for good.
    if (!app_.elsewhere_paths.empty() && broker_given_up()) {
        // Only the broker starts the other programs.
        app_.elsewhere_paths.clear();
        app_.notices.push_back(std::string(app::opening::ELSEWHERE_FAILED_TEXT) +
                               std::string(app::opening::NO_BROKER_TEXT));
        surface.request_redraw();
    }
    // The one-time checks below need a window that has already shown a picture. The count is 1
    // after the first frame, which `frame` itself sees as number 0.
    if (frames != 1 || window_ == nullptr || !opts_) return;
    if (opts_->ax_dump) {
        const auto nodes = window_->accessibility_snapshot();
        line("ax: " + std::to_string(nodes.size()) + " элементов / nodes");
        // The line above gives the full count, but at most 12 nodes are listed.
        for (std::size_t i = 0; i < nodes.size() && i < 12; ++i) {
            const auto& n = nodes[i];
            line("ax: " + n.role + " «" + n.name + "» [" + whole(n.rect.x) + ", " + whole(n.rect.y) + ", " +
                 whole(n.rect.width) + "×" + whole(n.rect.height) + "]");
        }
    }
    if (opts_->text_input) {
        const std::string& t = *opts_->text_input;
        // The option splits at its first two bars: "a|b|c" composes "a", commits "b" and types
        // "c". With no bar the whole text is the composition, and a third bar stays in the typed
        // part.
        const std::size_t a = t.find('|');
        const std::size_t b = a == std::string::npos ? std::string::npos : t.find('|', a + 1);
        std::string composition = t.substr(0, a), committed, typed;
        if (a != std::string::npos) committed = t.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        if (b != std::string::npos) typed = t.substr(b + 1);
        window_->test_text_input(std::move(composition), std::move(committed), std::move(typed));
    }
    // No snap layouts on this desktop: the maximise button is never hit-tested.
    if (opts_->snap_check) line("snap: на этой ОС не применяется / not applicable");
    if (opts_->ax_press) {
        const bool pressed = window_->perform_accessibility_press(*opts_->ax_press);
        line("ax-press «" + *opts_->ax_press + "»: " + (pressed ? "ok" : "нет элемента / no node"));
    }
}

bool Shell::close_requested(host::Surface& surface) {
    app_.request_quit();
    surface.request_redraw();
    // The window is not closed here: the App may first ask about changed documents, and closing
    // comes later through its `close_window` request in a frame.
    return false;
}

void Shell::finish(host::Surface&) {
    if (opts_ && opts_->snap_check && window_ != nullptr)
        line(std::string("snap: окно развёрнуто / maximized: ") + (window_->is_maximized() ? "true" : "false"));
    // The canvas is null when the window closed before its first frame, so there is nothing to
    // dump.
    if (!opts_ || !opts_->dump_frame || canvas_ == nullptr) return;
    const std::string path = opts_->dump_frame->string();
    const std::vector<std::uint8_t> png = canvas_->encode_png();
    std::ofstream out(*opts_->dump_frame, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closed before the test, because an error in writing out the buffered bytes shows only then.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: не записан / not written\n", path.c_str());
        return;
    }
    // Counts the errors the renderer dropped along with those it kept, so a full list does not
    // hide the true number.
    const std::uint64_t errors = renderer_.errors().size() + renderer_.errors_dropped();
    std::printf("frame dumped: %s (%ux%u, scale %g, frames %llu, kernel errors %llu)\n", path.c_str(), canvas_->width(),
                canvas_->height(), scale_, static_cast<unsigned long long>(frames_),
                static_cast<unsigned long long>(errors));
    std::fflush(stdout);
}

}  // namespace tavrinel_write
