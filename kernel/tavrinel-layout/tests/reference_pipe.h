#pragma once
// What the layout tests hand a reference script and read back.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace layout_test {

// Texts travel one per line as hex, so line feeds and separators survive.
inline std::string hex(std::string_view s) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The command's whole output, or nothing when it fails.
inline std::optional<std::string> read_command(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

}  // namespace layout_test
