#pragma once
// Runs one of the Python references beside these tests over an input file and
// hands back its output lines.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vizaza_test {

inline bool have_python_module(const std::string& module) {
    std::string cmd = "/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Lines are separated by "\n"; the input is written as it is.
inline std::vector<std::string> run_reference(const std::string& script, const std::string& input) {
    auto dir = std::filesystem::temp_directory_path();
    std::string stem = script;
    for (char& ch : stem)
        if (ch == '/') ch = '-';
    auto in = dir / ("vizaza-oracle-" + std::to_string(::getpid()) + "-" + stem + ".in");
    {
        std::ofstream f(in, std::ios::binary);
        f << input;
    }
    std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-vizaza/tests/" + script +
                      " " + in.string();
    std::vector<std::string> lines;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return lines;
    std::string cur;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                lines.push_back(std::move(cur));
                cur.clear();
            } else {
                cur += buf[i];
            }
        }
    }
    ::pclose(p);
    std::filesystem::remove(in);
    return lines;
}

}  // namespace vizaza_test
