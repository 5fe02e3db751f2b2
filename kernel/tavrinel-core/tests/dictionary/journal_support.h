#pragma once
// Dictionaries folders, journal records and python3 encoders for the
// dictionary tests.

#include <cstdio>
#include <filesystem>
#include <string>

#include "support.h"
#include "tavrinel-core/dictionary/folder.h"

namespace dictionary_support {

namespace store = tavrinel_core::dictionary_store;

inline store::FolderStamp stamp_of(const std::string& folder) {
    return store::folder_stamp(*tavrinel_file_platform::default_platform().status_at(folder));
}

// A record read back from an intent file of the given bytes.
inline store::journal::Record record_with(const std::string& folder, const std::string& id, const std::string& bytes) {
    test_support::write_file(folder + "/.custom.dic.intent-" + id + ".zqsi", bytes);
    return *store::journal::read_record(folder, stamp_of(folder), id);
}

inline std::string hex(std::string_view bytes) {
    std::string out;
    char b[3];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

inline std::string stamp_args(const store::FileStamp& s) {
    std::string out;
    for (auto v : s.values()) out += " " + std::to_string(v);
    return out;
}

// Runs a python3 program given on standard input with the arguments; its
// standard output with the line end trimmed.
inline std::string python(const std::string& program, const std::string& args) {
    const std::string file = std::filesystem::temp_directory_path() / ("tavrinel-py-" + std::to_string(::getpid()));
    test_support::write_file(file, program);
    std::string out = test_support::run("/usr/bin/python3 " + file + " " + args);
    std::filesystem::remove(file);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace dictionary_support
