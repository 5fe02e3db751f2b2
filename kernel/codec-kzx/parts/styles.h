// The styles part: document defaults, theme fonts, named styles and, after
// them, the abstract list definitions.
#pragma once

#include "codec-kzx/parts/vocabulary.h"
#include "tavrinel-text-model/numbering.h"
#include "tavrinel-text-model/styles.h"

#include <cstdint>
#include <map>

namespace codec_kzx::styles {

using tavrinel_text_model::numbering::AbstractNum;
using tavrinel_text_model::numbering::NumberingDefs;
using tavrinel_text_model::styles::CharProps;
using tavrinel_text_model::styles::ParaProps;
using tavrinel_text_model::styles::StyleSheet;
using xml::Element;

Element ppr_el(const ParaProps& props);
Element rpr_el(const CharProps& props);

Element styles_el(const StyleSheet& sheet, const std::map<std::uint32_t, AbstractNum>& abstracts);
// Fills the sheet and the abstract definitions; installs the thread's map of
// hashed style ids as a side effect.
void read_styles(const Element& root, StyleSheet& sheet, NumberingDefs& numbering);

}  // namespace codec_kzx::styles
