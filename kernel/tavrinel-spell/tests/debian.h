// Debian's installed dictionaries, reached the way the programs reach theirs:
// TAVRINEL_DICTIONARIES names a folder of links to the installed pairs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tavrinel-spell/bundle.h"
#include "tavrinel-spell/dictionary.h"

namespace spell_test {

inline constexpr const char* DEBIAN_DICTIONARIES = "/usr/share/hunspell";

inline bool have_debian(const std::string& name) {
    return std::filesystem::exists(std::string(DEBIAN_DICTIONARIES) + "/" + name + ".dic");
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A folder of links to the Debian pairs, named by TAVRINEL_DICTIONARIES for
// the rest of the process.
inline std::filesystem::path linked_folder() {
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / ("spell-debian-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        for (const char* name : {"ru_RU", "en_US", "uk_UA", "de_DE", "fr_FR"}) {
            for (const char* ext : {".aff", ".dic"}) {
                fs::path target = fs::path(DEBIAN_DICTIONARIES) / (std::string(name) + ext);
                std::error_code ec;
                if (fs::exists(target)) fs::create_symlink(target, dir / (std::string(name) + ext), ec);
            }
        }
        ::setenv("TAVRINEL_DICTIONARIES", dir.c_str(), 1);
        return dir;
    }();
    return folder;
}

// Loads a pair from the folder `bundle` finds.
inline std::optional<tavrinel_spell::Dictionary> load_installed(const std::string& name) {
    linked_folder();
    auto dir = tavrinel_spell::bundle::bundled_dir();
    if (!dir) return std::nullopt;
    auto d =
        tavrinel_spell::Dictionary::from_bytes(read_file(*dir / (name + ".aff")), read_file(*dir / (name + ".dic")));
    if (!d) return std::nullopt;
    return std::move(*d);
}

}  // namespace spell_test
