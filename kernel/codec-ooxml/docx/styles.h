// The theme's fonts and colours, and the styles part into the style sheet.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "tavrinel-text-model/styles.h"
#include "tavrinel-xml/element.h"

#include <functional>
#include <set>
#include <string>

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
// The look-less character style the writer gives a link's runs so that other
// programs take them for a link: it is not the document's, so it is left out
// of the sheet and its id goes to `link_looks` when given.
bool link_look(const tavrinel_xml::Element& style);
// True when styles past MAX_STYLES were left out.
bool read_styles(Nodes children, tavrinel_text_model::styles::StyleSheet& sheet, bool logical,
                 std::set<std::string, std::less<>>* link_looks = nullptr);

}  // namespace codec_ooxml::docx
