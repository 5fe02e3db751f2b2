/*
 * Tells the broker which workbook the window shows and carries out what the broker asks in return.
 * Outward, Link::sync builds the state and compares it with live_, the last one the broker
 * accepted, so an unchanged workbook sends nothing. Inward, Link::events empties the queue,
 * collect sorts the batch by kind and carry_out acts on it. Both directions use the same document
 * id, made of process, window and workbook, which is how a focus event is matched to this window.
 */
#include "tavrinel-vizaza/main/broker.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <variant>

#include "tavrinel-vizaza/app/templates/templates.h"
#include "tavrinel-vizaza/main/frame_pass.h"
#include "tavrinel-vizaza/main/open_initial.h"
#include "tavrinel-vizaza/main/options.h"

namespace tavrinel_vizaza::broker {

namespace fs = std::filesystem;
namespace ev = tavrinel_broker::event;
using tavrinel_platform::SelfArgument;

namespace {

// The clean-up is on the text alone: "/a/../b" becomes "/b" with no link resolved. If the current
// folder can't be had, the path comes back as given.
std::string absolute_path(const std::string& path) {
    std::error_code ec;
    fs::path out = fs::absolute(fs::path(path), ec);
    return ec ? path : out.lexically_normal().string();
}

void error_line(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

std::string document_id(std::uint64_t pid, std::uint64_t window, std::uint64_t book) {
    return std::string(APP_NAME) + ":" + std::to_string(pid) + ":" + std::to_string(window) + ":" +
           std::to_string(book);
}

DocumentState document_state(const app::App& app, std::uint64_t window) {
    DocumentState s;
    s.document_id = document_id(static_cast<std::uint64_t>(::getpid()), window, app.book.id());
    s.title = app.doc_name();
    // Absolute, so that the hub and other windows find the same file.
    if (app.saved_path) s.path = shown(absolute_path(*app.saved_path));
    s.dirty = app.dirty;
    s.active = true;
    return s;
}

bool is_open_here(const app::App& app, std::string_view path) {
    return app.is_open_here(path);
}

Asked collect(std::span<const Event> events, std::string_view own_id) {
    Asked asked;
    for (const Event& e : events) {
        if (const auto* open = std::get_if<ev::OpenPaths>(&e)) {
            asked.paths.insert(asked.paths.end(), open->paths.begin(), open->paths.end());
        } else if (const auto* made = std::get_if<ev::NewDocument>(&e)) {
            asked.new_documents.push_back(made->template_request);
        } else if (const auto* focus = std::get_if<ev::FocusDocument>(&e)) {
            // The id includes the workbook's, so an event that names a workbook this window showed
            // earlier no longer matches and is dropped.
            if (focus->document_id == own_id) asked.come_forward = true;
        }
    }
    return asked;
}

// The flag is cleared before the call and the result is dropped, so a failed activation notice is
// not repeated, unlike a refused state.
void Link::sync(const app::App& app, std::uint64_t window, bool& activated) {
    if (activated) {
        activated = false;
        (void)client_->activated();
    }
    DocumentState state = document_state(app, window);
    if (live_ && *live_ == state) return;
    // Counts attempts, so a state refused and sent again with the next frame adds two.
    ++sent_;
    // A refusal is tried again with the next frame.
    if (client_->document_snapshot(std::to_string(window), {state})) live_ = std::move(state);
}

bool Link::events(app::App& app, Window& window) {
    std::vector<Event> waiting;
    auto& queue = client_->events();
    while (auto e = queue.try_next()) waiting.push_back(std::move(*e));
    if (waiting.empty()) return false;
    const std::string own = document_id(static_cast<std::uint64_t>(::getpid()), window.id(), app.book.id());
    return carry_out(app, window, collect(waiting, own));
}

// The kinds run in a fixed order, whatever order they arrived in: coming forward, new workbooks,
// then files. Arrival order holds within a kind.
bool Link::carry_out(app::App& app, Window& window, const Asked& asked) {
    bool repaint = false;
    if (asked.come_forward) {
        window.come_forward(true);
        repaint = true;
    }
    for (const auto& template_text : asked.new_documents) {
        // Asked again for each request, because the one before may have filled this workbook. Once
        // it is not blank, the request goes to a new process.
        if (app.is_blank()) {
            book::Result<> made = template_text ? app::templates::apply(app, *template_text) : app.new_book();
            if (!made) error_line(NEW_BOOK_TEXT + made.error());
            repaint = true;
            continue;
        }
        std::vector<SelfArgument> args;
        if (template_text) args = {SelfArgument::word("--template"), SelfArgument::word(*template_text)};
        window.start(std::move(args), frame_pass::NEW_WINDOW_TEXT);
    }
    for (std::size_t i = 0; i < asked.paths.size(); ++i) {
        const std::string& path = asked.paths[i];
        if (is_open_here(app, path)) {
            window.come_forward(false);
            continue;
        }
        // Only the first path may replace the workbook here, and only with no unsaved changes and
        // no job running. On a clean workbook, paths a, b and c open a here and start processes
        // for b and c. If a is already shown, b still starts a process, since its index is 1.
        if (i == 0 && !app.dirty && !app.bulk_job) {
            if (auto opened = open_path(app, path); !opened)
                error_line(shown(path) + ": " + opened.error());
            else
                window.opened(path);
            repaint = true;
            continue;
        }
        window.start({SelfArgument::path(path)}, shown(path) + ": ");
    }
    return repaint;
}

// A failure prints its line and the remaining paths are still reported.
void Link::touch(std::span<const std::string> paths) {
    for (const std::string& path : paths) {
        const std::string text = shown(absolute_path(path));
        if (auto done = client_->touch(text, APP_NAME, frame_pass::recent_title(text)); !done)
            error_line(frame_pass::BROKER_TEXT + done.error().text);
    }
}

}  // namespace tavrinel_vizaza::broker
