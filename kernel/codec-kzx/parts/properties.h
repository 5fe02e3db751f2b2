// Character and paragraph formatting as attributes, extension entries and
// the three paragraph child elements (borders, shading, tab stops).
#pragma once

#include "codec-kzx/parts/vocabulary.h"
#include "tavrinel-text-model/styles.h"

#include <optional>
#include <string_view>
#include <vector>

namespace codec_kzx::props {

using tavrinel_text_model::styles::Alignment;
using tavrinel_text_model::styles::AnchorRel;
using tavrinel_text_model::styles::Border;
using tavrinel_text_model::styles::CharProps;
using tavrinel_text_model::styles::ParaProps;
using xml::Attrs;
using xml::Element;
using xml::Node;
using xml::Reader;

void put_char(const CharProps& props, Attrs& attrs);
CharProps get_char(const Reader& reader);

void put_para(const ParaProps& props, Attrs& attrs, std::vector<Node>& children);
ParaProps get_para(const Reader& reader);

Element border_el(std::string_view name, std::string_view side, const std::optional<Border>& border);
std::optional<Border> get_border(const Element& element);

std::optional<Alignment> parse_align(std::string_view word);
std::optional<AnchorRel> parse_rel(std::string_view word);

// Physical word of an alignment: Start reads "left", End "right".
std::string_view align_word(Alignment a);
std::string_view rel_word(AnchorRel r);

}  // namespace codec_kzx::props
