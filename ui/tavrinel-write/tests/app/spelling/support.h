// Small dictionaries for the spelling tests: the committed ru_RU and en_US
// pair cut from Debian's (tests/data/spell/make.py), and tiny ones made here.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tavrinel-write/app/spelling/speller.h"

namespace spell_test {

namespace fs = std::filesystem;
namespace spell = tavrinel_write::app::spell;

inline fs::path data_dir() {
    return fs::path(TAVRINEL_WRITE_TESTS_DIR) / "data" / "spell";
}

inline std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

inline void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A dictionary of exactly these words, with no affixes.
inline tavrinel_spell::Dictionary tiny(const std::vector<std::string>& words) {
    std::string dic = std::to_string(words.size()) + "\n";
    for (const auto& w : words) dic += w + "\n";
    auto d = tavrinel_spell::Dictionary::from_bytes("SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n", dic);
    EXPECT_TRUE(d.has_value());
    return std::move(*d);
}

inline spell::Named committed(const std::string& name) {
    auto d = tavrinel_spell::Dictionary::from_bytes(read_file(data_dir() / (name + ".aff")),
                                                    read_file(data_dir() / (name + ".dic")));
    EXPECT_TRUE(d.has_value()) << name;
    return spell::Named{name, std::move(*d)};
}

// A Speller with the committed pair loaded, without a thread.
inline spell::Speller loaded_speller() {
    spell::Speller s;
    auto dicts = std::make_shared<spell::Dicts>();
    dicts->list.push_back(committed("ru_RU"));
    dicts->list.push_back(committed("en_US"));
    s.dicts = std::move(dicts);
    return s;
}

// Polls until nothing is outstanding, at most 30 seconds (a loaded machine
// loads the dictionaries slowly under the sanitizers).
inline bool settle(spell::Speller& s) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s.poll()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A fresh folder under the test build, removed at the end.
struct Folder {
    fs::path path;
    Folder() {
        static int n = 0;
        path = fs::temp_directory_path() / ("write-spell-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path operator/(const std::string& name) const { return path / name; }
};

// The committed pair copied into `folder`, under `as` when given.
inline void copy_pair(const fs::path& folder, const std::string& name, const std::string& as = {}) {
    fs::create_directories(folder);
    for (const char* ext : {".aff", ".dic"})
        fs::copy_file(data_dir() / (name + ext), folder / ((as.empty() ? name : as) + ext),
                      fs::copy_options::overwrite_existing);
}

}  // namespace spell_test
