// The theme's fonts and colours, and the styles part into the style sheet.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "tavrinel-text-model/styles.h"
#include "tavrinel-xml/element.h"

namespace codec_ooxml::docx {

tavrinel_text_model::styles::ThemeFonts theme_fonts(const tavrinel_xml::Element& theme_root);
// Resets the table to the built-in colours, then takes the theme's.
void theme_colors(const tavrinel_xml::Element& theme_root, ThemeColors& colors);
// The (script, typeface) pairs of a font scheme's "a:font" children.
tavrinel_text_model::styles::ScriptFonts script_fonts(const tavrinel_xml::Element& scheme);
// Real documents hold a few hundred styles; past this many the rest are
// left out (a style named later falls back as an unknown one would), so a
// forged part cannot make every later step carry a million of them.
inline constexpr size_t MAX_STYLES = 16384;
// True when styles past MAX_STYLES were left out.
bool read_styles(Nodes children, tavrinel_text_model::styles::StyleSheet& sheet, bool logical);

}  // namespace codec_ooxml::docx
