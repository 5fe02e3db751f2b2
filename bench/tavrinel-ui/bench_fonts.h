// The bundled faces for the benchmarks, from the build's font folder.
#pragma once

#include <cstdlib>

#include "tavrinel-ui/text/fonts.h"

namespace ui_bench {

inline const tavrinel_ui::text::Fonts& fonts() {
    static const tavrinel_ui::text::Fonts* f = [] {
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        auto made = tavrinel_ui::text::Fonts::bundled();
        if (!made) std::abort();
        return new tavrinel_ui::text::Fonts(std::move(*made));
    }();
    return *f;
}

}  // namespace ui_bench
