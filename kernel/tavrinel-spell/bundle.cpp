#include "tavrinel-spell/bundle.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_spell::bundle {

namespace fs = std::filesystem;

std::vector<fs::path> system_dirs() {
    return {std::begin(SYSTEM_DIRS), std::end(SYSTEM_DIRS)};
}

fs::path program_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return {};
    return exe.parent_path();
}

std::vector<fs::path> candidates(std::span<const fs::path> system, const fs::path& program) {
    std::vector<fs::path> out;
    if (const char* env = std::getenv("TAVRINEL_DICTIONARIES"); env != nullptr && *env != '\0') out.emplace_back(env);
    if (!program.empty())
        for (const char* rel : {"dictionaries", "../Resources/dictionaries", "../share/quobrix/dictionaries"})
            out.push_back(program / rel);
    out.insert(out.end(), system.begin(), system.end());
    return out;
}

namespace {

bool holds_pairs(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec) && !ec && !pairs(dir).empty();
}

}  // namespace

std::optional<fs::path> bundled_dir(std::span<const fs::path> system, const fs::path& program) {
    for (const auto& dir : candidates(system, program))
        if (holds_pairs(dir)) return dir;
    return std::nullopt;
}

std::vector<fs::path> installed_dirs(std::span<const fs::path> system, const fs::path& program) {
    std::vector<fs::path> out;
    for (const auto& dir : candidates(system, program))
        if (holds_pairs(dir)) out.push_back(dir);
    return out;
}

std::vector<std::string> pairs(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return out;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0 || name.substr(dot + 1) != "aff") continue;
        std::string stem = name.substr(0, dot);
        if (!tavrinel_unicode::utf::valid_utf8(stem)) continue;
        std::error_code dic_ec;
        auto status = fs::status(folder / (stem + ".dic"), dic_ec);
        if (dic_ec || !fs::is_regular_file(status)) continue;
        out.push_back(std::move(stem));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tavrinel_spell::bundle
