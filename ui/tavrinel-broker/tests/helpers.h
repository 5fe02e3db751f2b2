// Shared by the broker's tests: a private temporary folder, hexadecimal
// bytes, and running the reference scripts.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace broker_test {

using TempDir = tavrinel_testing::TempDir;

// Takes the digits two at a time, so a lone last digit is dropped: "abc" gives the single byte ab.
// An empty string gives no bytes.
inline std::vector<std::uint8_t> unhex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Lower case and two digits for each byte, so 0x0a gives "0a" and the result compares directly
// with expected bodies.
inline std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A file that cannot be opened reads as empty, so it is the caller's comparison that fails.
inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string script(const std::string& name) {
    return std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-broker/tests/" + name;
}

// The exit status of a shell command.
inline int run(const std::string& command) {
    // system returns a wait status, not an exit code. The -1 covers a shell that could not be
    // created or was ended by a signal.
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool have(const std::string& program) {
    return run("command -v " + program + " >/dev/null 2>&1") == 0;
}

}  // namespace broker_test
