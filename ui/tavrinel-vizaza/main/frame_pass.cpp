/*
 * Translates what the App asks for in a frame into the host loop's terms, and holds the helpers
 * for file titles and for starting the program again.
 */
#include "tavrinel-vizaza/main/frame_pass.h"

#include <cstdio>

namespace tavrinel_vizaza::frame_pass {

namespace host = tavrinel_ui::host;
using tavrinel_platform::SelfArgument;

host::Requests host_requests(const app::Requests& r) {
    host::Requests out;
    // An empty title leaves the loop's title unset rather than asking for an empty one.
    if (!r.title.empty()) out.title = r.title;
    out.cursor = static_cast<tavrinel_platform::Cursor>(r.cursor <= 4 ? r.cursor : 0);
    out.clipboard = r.clipboard;
    out.read_clipboard = r.read_clipboard;
    out.toggle_maximize = r.toggle_maximize;
    out.minimize = r.minimize;
    out.redraw = r.repaint;
    out.redraw_after = r.repaint_after;
    out.quit = r.quit;
    return out;
}

// "/a/report.tar.gz" gives "report.tar", ".profile" stays whole and "/a/" gives an empty title.
// ".." is answered before the search for a dot, which would otherwise cut it to ".".
std::string recent_title(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." || name.empty()) return {};
    if (name == "..") return std::string(name);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

void start_self(std::span<const SelfArgument> arguments, std::string_view prefix) {
    if (auto started = tavrinel_platform::spawn_self(arguments); !started)
        std::fprintf(stderr, "%.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), started.error().c_str());
}

std::vector<SelfArgument> new_window_arguments(const app::Requests::NewWindow& request) {
    std::vector<SelfArgument> out;
    // With the flag set, the text is passed as a plain word and so is not made absolute. No path
    // means no arguments.
    if (request.path)
        out.push_back(request.flag ? SelfArgument::word(*request.path) : SelfArgument::path(*request.path));
    return out;
}

}  // namespace tavrinel_vizaza::frame_pass
