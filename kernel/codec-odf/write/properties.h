// Paragraph and character properties as the attribute lists of ODF
// "style:paragraph-properties" and "style:text-properties".
#pragma once

#include <string>

#include "tavrinel-text-model/styles.h"

namespace codec_odf::write {

struct ParaAttrs {
    std::string attrs;      // " name=\"value\"" pairs
    std::string tab_stops;  // a "style:tab-stops" element, or empty
    bool operator==(const ParaAttrs&) const = default;
};

ParaAttrs para_attrs(const tavrinel_text_model::styles::ParaProps& p);
// Fonts named by a theme reference come from `theme`.
std::string text_attrs(const tavrinel_text_model::styles::CharProps& c,
                       const tavrinel_text_model::styles::ThemeFonts& theme);
// `p` with both spacings when it sets only one (or contextual spacing), the
// other resolved through the style: ODF styles never carry just one.
tavrinel_text_model::styles::ParaProps whole_spacing(const tavrinel_text_model::styles::StyleSheet& sheet,
                                                     tavrinel_text_model::styles::StyleId style,
                                                     const tavrinel_text_model::styles::ParaProps& p);

}  // namespace codec_odf::write
