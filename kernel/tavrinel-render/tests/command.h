#pragma once
// Running a reference tool from the render tests.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace render_test {

// The command's exit status with its output and errors appended; -1 when it
// could not run or was ended by a signal.
inline int run(const std::string& command, std::string& output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) output.append(buf, n);
    const int raw = ::pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

inline bool have(const std::string& check) {
    std::string ignored;
    return run(check, ignored) == 0;
}

}  // namespace render_test
