/*
 * Joins the app to the host loop of a real window and prints the lines that test runs read. Each
 * turn frame() draws the app and turns its output into host requests, event() passes on drops and
 * menu commands, and presented() prints what was prepared while drawing. The app, the window and
 * the last canvas are borrowed through a reference and pointers, so they must outlive the calls
 * that use them. The window may be null, and then the steps that need one are skipped. finish()
 * prints the closing query line and writes the last frame's picture when one is asked for.
 */
#include "tavrinel-hub/main/shell.h"

#include <cmath>
#include <cstdio>
#include <variant>

#include "tavrinel-ui/host/picture_file.h"

namespace tavrinel_hub {

namespace {

namespace host = tavrinel_ui::host;
namespace ev = tavrinel_platform::event;

void line(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so a program reading through a pipe sees each one at once.
    std::fflush(stdout);
}

std::string whole(double v) {
    // Infinity and NaN cannot be converted to an integer, so they print as 0. Halves go to the
    // even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    if (!std::isfinite(v)) return "0";
    return std::to_string(static_cast<long long>(std::nearbyint(v)));
}

// Code points of a UTF-8 text; a stray byte counts as one.
std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // Also taken when a sequence is cut off by the end of the text: its bytes are then counted
        // one by one, and nothing past the end is read.
        if (n == 1 || i + n > s.size()) {
            out.push_back(b);
            ++i;
            continue;
        }
        // The shift leaves the lead byte's payload bits. For D0 BF, n is 2 and the mask 1F: D0
        // gives 10, shifted by six 400, and BF adds 3F, which makes 43F, the letter "п".
        char32_t c = b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

// The Unicode White_Space set. The zero-width space U+200B is not in it, so a name of that alone
// counts as a name.
bool white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool named(std::string_view name) {
    for (char32_t c : code_points(name))
        if (!white_space(c)) return true;
    return false;
}

std::string file_part(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string quote_text(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Unsigned, so that where char is signed the bytes of a non-ASCII letter are not taken for
        // control characters. They pass through unchanged and the text stays readable UTF-8.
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

std::string query_line(std::string_view query) {
    // Counted in code points, not bytes: "план" is 4, though it takes 8 bytes. A query over the
    // limit is reported by its length alone.
    const std::size_t chars = code_points(query).size();
    if (chars <= MAX_QUOTED_QUERY_CHARS) return "search query: " + quote_text(query);
    return "search query chars: " + std::to_string(chars);
}

TextInput split_text_input(std::string_view value) {
    TextInput parts;
    const std::size_t a = value.find('|');
    // "a|b|c" gives a, b and c. With no bar the whole value is the composition, and the later
    // parts keep their defaults. Bars after the second belong to the last part: "a|b|c|d" types
    // "c|d".
    parts.composition = std::string(value.substr(0, a));
    if (a == std::string_view::npos) return parts;
    const std::size_t b = value.find('|', a + 1);
    parts.committed =
        std::string(value.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
    if (b != std::string_view::npos) parts.typed = std::string(value.substr(b + 1));
    return parts;
}

namespace {

// The templates page lists the folders' templates once their catalogue comes
// from its worker, a frame or more after the page is first shown.
bool catalog_pending(const template_catalog_worker::CatalogView& view) {
    // A failed catalogue is not pending, or the log would call the app busy with nothing left to
    // wait for.
    return view.active() && !view.failed() && (view.in_flight() || view.requested());
}

}  // namespace

std::string frame_log_line(const app::App& app, const host::FrameLog& log, std::uint64_t frames,
                           std::uint64_t wheel_turns) {
    // Indexed by the number of app.page, so the names must follow the order of app::Page; a number
    // past the end prints "?".
    static constexpr const char* PAGES[] = {"home", "programs", "current",  "recent",   "pinned", "templates",
                                            "help", "folder",   "recovery", "settings", "updates"};
    const auto page = static_cast<std::size_t>(app.page);
    std::string out = log.line(frames) + " wheel " + std::to_string(wheel_turns) + " page " +
                      (page < std::size(PAGES) ? PAGES[page] : "?");
    // The lists as the broker last gave them: a row clicks a recent row or a
    // card once its list holds it.
    if (!app.files.empty()) out += " files " + std::to_string(app.files.size());
    if (!app.live.empty()) out += " live " + std::to_string(app.live.size());
    if (app.row_menu) out += " row-menu";
    if (app.create_menu) out += " create-menu";
    if (app.file_dialog) out += " file-dialog";
    if (app.notices_open) out += " notices";
    if (app.support_open) out += " support";
    if (app.env_check_open) out += " env-check";
    if (app.close_pending) out += " closing";
    // A worker still at its task (the status bar's waiting texts, the
    // dictionaries not yet listed or a word being added, the support package
    // being made or saved): the frame shows its settled state only without.
    const auto* dictionaries = app.dictionary_view.get();
    // A dictionary view that was never made does not count as busy, but one without its list yet
    // does. The settings are asked only when they have a store.
    if ((app.settings.store() && app.settings.is_busy()) || app.launcher->is_busy() || app.recents->is_busy() ||
        (dictionaries && (dictionaries->busy() || !dictionaries->queue().empty() || !dictionaries->dictionaries())) ||
        (app.support_view && app.support_view->pending()) || catalog_pending(app.gallery.view))
        out += " busy";
    return out;
}

host::Requests host_requests(const app::FrameOutput& out) {
    host::Requests r;
    r.title = out.title;
    r.cursor = out.cursor;
    r.clipboard = out.clipboard;
    // Copied only when the frame has a text area; otherwise the request keeps its default.
    if (out.text_area) r.ime_area = out.text_area;
    r.toggle_maximize = out.toggle_maximize;
    r.minimize = out.minimize;
    r.redraw = out.repaint;
    r.quit = out.close;
    return r;
}

Shell::Shell(app::App& app, Opts opts, tavrinel_platform::Window* window)
    : app_(app), opts_(std::move(opts)), window_(window) {
    if (opts_.update_smoke) smoke_.emplace(*opts_.update_smoke);
}

tavrinel_ui::widgets::Look Shell::look(bool system_dark) const {
    app_.system_dark = system_dark;
    return static_cast<tavrinel_ui::widgets::Look>(app_.theme());
}

void Shell::frame(host::Frame& frame) {
    if (frame.number == 0) {
        if (opts_.quit_after && window_ != nullptr) line("window id: " + std::to_string(window_->id()));
        // The window draws its own buttons and has no system ones to leave
        // room for; a run without a window draws them as one would.
        app_.title_inset = 0;
        app_.custom_chrome = window_ == nullptr || window_->draws_own_chrome();
        // Focused before the first draw, so the test text that presented() sends after that frame
        // has a field to land in.
        if (opts_.text_input) app_.focus_search();
    }
    if (smoke_) {
        std::vector<std::string> said;
        // Stepped before the app draws, so what it changes in the updater shows in this same
        // frame.
        auto result = smoke_->step(app_.updater, frame.ui.interaction.now, said);
        for (const auto& l : said) line(l);
        if (result) {
            // The run ends here: no frame is drawn.
            line("update smoke: " + *result);
            frame.requests.quit = true;
            // canvas_ still points at the previous frame's canvas, or is null if the run ended on
            // its first frame.
            return;
        }
    }
    // Kept for finish_smoke(), which encodes it after the last frame.
    canvas_ = &frame.ui.painter.canvas;
    app_.maximized = frame.maximized;
    frame.requests = host_requests(app_.frame(frame.ui));
    // Said of the state the frame was drawn from, not of one a worker's
    // answer moved on from before it is shown.
    if (opts_.frame_log) frame_line_ = frame_log_line(app_, frame_log_, frame.number + 1, wheel_turns_);
}

std::vector<tavrinel_ui::ui::AccessNode> Shell::access_nodes(const tavrinel_ui::ui::Interaction& interaction) const {
    auto nodes = interaction.access_nodes();
    // Stored from a const method: app_ is a reference, so the app itself stays writable.
    app_.access_nodes = static_cast<std::uint32_t>(nodes.size());
    std::uint32_t with_name = 0;
    for (const auto& n : nodes)
        if (named(n.name)) ++with_name;
    app_.access_named = with_name;
    return nodes;
}

void Shell::event(host::Surface& surface, const tavrinel_platform::Event& event) {
    frame_log_.count(event);
    if (std::holds_alternative<ev::Wheel>(event)) ++wheel_turns_;
    const std::uint64_t now = surface.now_ms();
    if (const auto* drop = std::get_if<ev::DroppedFile>(&event)) {
        // Only the file's name is printed, without its folders.
        if (opts_.quit_after) line("file received: " + file_part(drop->path));
        app_.open_dropped(drop->path, now);
        // Restores an iconified window, brings it forward and asks for attention.
        if (window_ != nullptr) window_->raise();
        return;
    }
    if (const auto* pre = std::get_if<ev::ImePreedit>(&event)) {
        if (opts_.text_input || opts_.quit_after) line("text-input preedit: " + quote_text(pre->text));
        return;
    }
    if (const auto* menu = std::get_if<ev::Menu>(&event)) {
        app_.menu_command(menu->id, now);
        // The command ran outside a frame, so a redraw is asked for to show its effect.
        surface.request_redraw();
    }
}

bool Shell::close_requested(host::Surface&) {
    return app_.request_close();
}

void Shell::presented(host::Surface&, std::uint64_t frames) {
    frames_ = frames;
    if (opts_.frame_log) line(frame_line_);
    // What follows happens once, after the first frame, and needs a real window.
    if (frames != 1 || window_ == nullptr) return;
    if (opts_.ax_dump) ax_dump();
    if (opts_.text_input) {
        auto parts = split_text_input(*opts_.text_input);
        window_->test_text_input(std::move(parts.composition), std::move(parts.committed), std::move(parts.typed));
    }
}

void Shell::ax_dump() {
    const auto nodes = window_->accessibility_snapshot();
    line("ax: " + std::to_string(nodes.size()) + " элементов / nodes");
    for (const auto& n : nodes)
        line("ax: " + n.role + " «" + n.name + "» [" + whole(n.rect.x) + ", " + whole(n.rect.y) + ", " +
             whole(n.rect.width) + "×" + whole(n.rect.height) + "]");
}

void Shell::finish(host::Surface&) {
    finish_smoke();
}

void Shell::finish_smoke() {
    if (opts_.text_input || !app_.query.empty()) line(query_line(app_.query));
    // A null canvas means that no frame was drawn, so there is nothing to write.
    if (!opts_.dump_frame || canvas_ == nullptr) return;
    const auto png = canvas_->encode_png();
    if (auto written = host::write_picture(*opts_.dump_frame, png); !written) {
        // finish() has no result to carry a failure, so it is told on stderr only.
        std::fprintf(stderr, "%s\n", written.error().c_str());
        return;
    }
    line("frame dumped: " + host::shown_path(*opts_.dump_frame) + " (" + std::to_string(canvas_->width()) + "x" +
         std::to_string(canvas_->height()) + ", frames " + std::to_string(frames_) + ")");
}

}  // namespace tavrinel_hub
