// Shared by the tests: the bundled fonts, found in the build's font folder.
#pragma once

#include <cstdlib>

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

}  // namespace ui_test
