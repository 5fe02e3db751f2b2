#pragma once
// Pango over the bundle's faces only, through a fontconfig folder, at 72 dpi
// so that points are Pango's units.
#include <fontconfig/fontconfig.h>
#include <pango/pangoft2.h>

namespace pango_bundle {

inline PangoFontMap* font_map() {
    static const bool fonts = [] {
        FcConfig* config = FcConfigCreate();
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(TAVRINEL_FONTS_BUILD_DIR));
        FcConfigSetCurrent(config);
        return true;
    }();
    (void)fonts;
    PangoFontMap* map = pango_ft2_font_map_new();
    pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 72, 72);
    return map;
}

}  // namespace pango_bundle
