// List levels and abstract list definitions ("t:list-style" in the styles part),
// with the number-format and suffix words that other parts share.
#pragma once

#include "codec-kzx/parts/vocabulary.h"
#include "tavrinel-text-model/numbering.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace codec_kzx::styles {

using tavrinel_text_model::numbering::AbstractNum;
using tavrinel_text_model::numbering::Level;
using tavrinel_text_model::numbering::NumberingDefs;
using tavrinel_text_model::numbering::NumFormat;
using xml::Element;

std::string_view numfmt_word(NumFormat f);
// Exact word; anything else is decimal.
NumFormat parse_numfmt(std::string_view text);

Element level_el(std::uint8_t n, const Level& level);
std::pair<std::uint8_t, Level> get_level(const Element& element);

Element list_style_el(std::uint32_t number, const AbstractNum& abstract);
// Reads one "t:list-style" into the definitions; a bad "id" drops it.
void read_list_style(const Element& element, NumberingDefs& defs);

// "A5" or "L7": the letter, then an unsigned 32-bit number (one "+" allowed).
std::optional<std::uint32_t> lettered_number(std::string_view text, char letter);

}  // namespace codec_kzx::styles
