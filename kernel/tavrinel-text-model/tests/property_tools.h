// Running the independent references over property XML written by the tests.
#pragma once

#include "testing/reference.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace property_tools {

inline std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

inline std::filesystem::path scratch(std::string_view name) {
    auto dir = std::filesystem::temp_directory_path() / ("props-write-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

inline std::filesystem::path written(std::string_view name, std::string_view bytes) {
    auto path = scratch(name);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline bool have_xmllint() {
    return run("command -v xmllint >/dev/null && echo 1") == "1\n";
}

// xmllint's verdict: empty when the text is well-formed and namespace-correct.
// Without xmllint the check fails under CI and is skipped with a note elsewhere.
inline std::string xmllint_complaints(std::string_view name, std::string_view xml) {
    if (!have_xmllint()) {
        if (tavrinel_testing::running_under_ci()) return "reference missing under CI: xmllint (libxml2-utils)";
        std::fprintf(stderr, "reference missing, check skipped: xmllint (libxml2-utils)\n");
        return "";
    }
    return run("xmllint --noout " + written(name, xml).string() + " 2>&1");
}

}  // namespace property_tools
