// Shared by the tests: the bundled fonts, found in the build's font folder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tavrinel-ui/text/fonts.h"

namespace ui_test {

inline void use_build_fonts() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
}

// One Fonts for the tests that only read; built on first use.
inline const tavrinel_ui::text::Fonts& fonts() {
    static const tavrinel_ui::text::Fonts* shared = [] {
        use_build_fonts();
        auto made = tavrinel_ui::text::Fonts::bundled();
        if (!made) {
            ADD_FAILURE() << made.error() << " (tools/fonts assembles the bundle)";
            std::abort();
        }
        return new tavrinel_ui::text::Fonts(std::move(*made));
    }();
    return *shared;
}

// A Fonts of its own, for tests that change its state.
inline tavrinel_ui::text::Fonts fresh_fonts() {
    use_build_fonts();
    auto made = tavrinel_ui::text::Fonts::bundled();
    if (!made) {
        ADD_FAILURE() << made.error();
        std::abort();
    }
    return std::move(*made);
}

// The test executable itself, for the tests that start it as a window host.
inline std::string self_path() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// What a shell command printed on standard output, and its wait status.
inline std::string command_output(const std::string& command, int* status = nullptr) {
    std::string text;
    int got = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, pipe) != nullptr) text += buf;
        got = ::pclose(pipe);
    }
    if (status != nullptr) *status = got;
    return text;
}

}  // namespace ui_test
