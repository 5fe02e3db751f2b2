#include "tavrinel-hub/model/recent.h"

#include <cstdlib>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::recents {

std::string lossy_text(std::string_view bytes) {
    if (tavrinel_unicode::utf::valid_utf8(bytes)) return std::string(bytes);
    std::string shown;
    for (std::size_t i = 0; i < bytes.size();)
        tavrinel_unicode::utf::append_utf8(shown, tavrinel_unicode::utf::next_utf8(bytes, i));
    return shown;
}

std::vector<std::filesystem::path> usual_dirs() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') home = std::getenv("USERPROFILE");
    if (home == nullptr || *home == '\0') return {};
    const std::filesystem::path root(home);
    return {root / "Documents", root / "Downloads", root / "Desktop"};
}

std::string Recent::folder() const {
    return lossy_text(path.parent_path().filename().native());
}

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t KIB = 1024, MIB = 1024 * 1024;
    if (bytes < KIB) return std::to_string(bytes) + " Б";
    if (bytes < MIB) return std::to_string(bytes / KIB) + " КБ";
    // Tenths of a mebibyte, half up, without overflow near the top of the range.
    std::uint64_t tenths = bytes / MIB * 10 + ((bytes % MIB) * 10 + MIB / 2) / MIB;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " МБ";
}

}  // namespace tavrinel_hub::recents
