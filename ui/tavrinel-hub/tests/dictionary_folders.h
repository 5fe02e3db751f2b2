// Dictionaries folders for the dictionary tests: Debian's hunspell pairs
// copied in, noise for an affix file, and the speller reading the custom
// list as its personal dictionary.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "workers.h"

namespace hub_test {

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

inline void copy_pairs(const std::filesystem::path& folder) {
    for (const char* name : {"ru_RU", "en_US"})
        for (const char* ext : {".aff", ".dic"})
            std::filesystem::copy_file(std::string("/usr/share/hunspell/") + name + ext,
                                       folder / (std::string(name) + ext));
}

inline std::string noise(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>((i * 7919) >> 3));
    return out;
}

// Whether hunspell, given the folder's Russian pair and its custom list,
// knows `word`; `scratch` holds the text it reads.
inline bool speller_knows(const std::filesystem::path& folder, const std::filesystem::path& scratch,
                          const std::string& word) {
    write_bytes(scratch / "text.txt", word + "\n");
    auto spelled = run("/usr/bin/hunspell", {"-d", (folder / "ru_RU").string(), "-p", (folder / "custom.dic").string(),
                                             "-l", (scratch / "text.txt").string()});
    EXPECT_EQ(spelled.status, 0) << spelled.err;
    return spelled.status == 0 && spelled.out.empty();
}

}  // namespace hub_test
