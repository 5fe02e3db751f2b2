#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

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

}  // namespace tavrinel_unicode::testing
