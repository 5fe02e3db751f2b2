// Runs an independent reference implementation over a list of calls: one
// line per call in, one value per line out.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace reference_run {

inline bool python_has(const char* modules) {
    std::string cmd = std::string("/usr/bin/python3 -c 'import ") + modules + "' > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline bool node_has(const char* package) {
    std::string path = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/" + package + "/package.json";
    return std::ifstream(path).good() && std::system("node --version > /dev/null 2>&1") == 0;
}

// `command` reads the file named as its last argument; the values it prints
// come back as numbers (NaN for anything that does not read as one).
inline std::vector<double> run(const std::string& command, const std::vector<std::string>& lines) {
    std::string path = testing::TempDir() + "reference_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream f(path);
        for (const std::string& l : lines) f << l << "\n";
    }
    std::vector<double> out;
    FILE* p = popen((command + " < '" + path + "'").c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) {
        char* end = nullptr;
        double v = std::strtod(buf, &end);
        out.push_back(end == buf ? NAN : v);
    }
    pclose(p);
    std::remove(path.c_str());
    return out;
}

}  // namespace reference_run
