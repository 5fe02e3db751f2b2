// The bundled faces for the fuzz targets, loaded once per process.
#pragma once

#include <cstdlib>

#include "tavrinel-ui/text/fonts.h"

namespace ui_fuzz {

inline const tavrinel_ui::text::Fonts& fonts() {
    static const tavrinel_ui::text::Fonts* shared = [] {
#ifdef TAVRINEL_FONTS_BUILD_DIR
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
#endif
        auto made = tavrinel_ui::text::Fonts::bundled();
        if (!made) std::abort();
        return new tavrinel_ui::text::Fonts(std::move(*made));
    }();
    return *shared;
}

}  // namespace ui_fuzz
