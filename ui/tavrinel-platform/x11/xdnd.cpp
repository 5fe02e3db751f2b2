#include "tavrinel-platform/x11/xdnd.h"

#include <optional>

#include "tavrinel-base/ascii.h"

namespace tavrinel_platform::x11 {

namespace {

// A path with a NUL cannot be opened as what it names.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = tavrinel_base::ascii::hex_digit(text[i + 1]);
            const int lo = tavrinel_base::ascii::hex_digit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

std::optional<std::string> path_of(std::string_view uri, std::string_view own_host) {
    constexpr std::string_view scheme = "file://";
    if (!tavrinel_base::ascii::starts_with_fold(uri, scheme)) return std::nullopt;
    uri.remove_prefix(scheme.size());
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && !tavrinel_base::ascii::equal_fold(host, "localhost") &&
        (own_host.empty() || !tavrinel_base::ascii::equal_fold(host, own_host)))
        return std::nullopt;
    return percent_decode(uri.substr(slash));
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view list, std::string_view own_host) {
    std::vector<std::string> paths;
    if (list.size() > max_uri_list_bytes) return paths;
    while (!list.empty() && paths.size() < max_dropped_files) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (auto path = path_of(line, own_host)) paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace tavrinel_platform::x11
