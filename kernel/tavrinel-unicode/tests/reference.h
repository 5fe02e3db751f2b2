#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "tavrinel-unicode/utf.h"

// Runs an independent reference (python3's codecs and unicodedata) and
// returns what it prints.
namespace tavrinel_unicode::testing {

inline std::string run_python(const std::string& script, const std::string& input_path = "") {
    // Test processes run in parallel: the file name carries the process id.
    std::string path = ::testing::TempDir() + "reference_" + std::to_string(getpid()) + ".py";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
    }
    std::string command = "/usr/bin/python3 " + path + (input_path.empty() ? "" : " " + input_path);
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
            out.append(buffer, n);
        }
        pclose(p);
    }
    return out;
}

// Runs a shell command and returns its standard output.
inline std::string run_command(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
            out.append(buffer, n);
        }
        pclose(p);
    }
    return out;
}

// The cases of one conformance file of the npm character database, as lines
// (see ucd_cases.py); empty when the npm packages are not installed.
inline std::string ucd_cases(const std::string& kind) {
    return run_command(std::string("/usr/bin/python3 ") + TAVRINEL_SOURCE_DIR +
                       "/kernel/tavrinel-unicode/tests/ucd_cases.py " + TAVRINEL_DEPS_DIR + " " + kind +
                       " 2>/dev/null");
}

inline std::u32string parse_hex_list(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        std::size_t j = i;
        while (j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j]))) {
            ++j;
        }
        if (j == i) {
            break;
        }
        out.push_back(static_cast<char32_t>(std::stoul(text.substr(i, j - i), nullptr, 16)));
        i = j;
    }
    return out;
}

inline std::string to_utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        tavrinel_unicode::utf::append_utf8(out, c);
    }
    return out;
}

inline std::string to_hex(const std::u32string& s) {
    std::string out;
    char buffer[16];
    for (char32_t c : s) {
        std::snprintf(buffer, sizeof buffer, out.empty() ? "%04X" : " %04X", unsigned(c));
        out += buffer;
    }
    return out;
}

inline std::string write_temp(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name + "_" + std::to_string(getpid());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}

}  // namespace tavrinel_unicode::testing
