// Direct formatting as WordprocessingML property elements: w:rPr for a
// character set, the children of w:pPr for a paragraph set (with the
// alignment-intent mark our own reader uses), and borders.
#pragma once

#include "tavrinel-text-model/styles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codec_ooxml::docx_write {

namespace flags {
// The document declares a compatibility mode below 13: no "start"/"end", and
// "left"/"right" follow the paragraph's direction.
inline constexpr uint32_t LEGACY = 1u << 0;
// The paragraph's effective direction is right to left.
inline constexpr uint32_t RTL = 1u << 8;
// The set belongs to a table style: distribute is written as "both".
inline constexpr uint32_t TABLE_STYLE = 1u << 16;
inline constexpr uint32_t INHERIT_SHIFT = 24;
inline constexpr uint32_t NO_INHERITED = 255u << INHERIT_SHIFT;

inline uint32_t inherited(std::optional<tavrinel_text_model::styles::Alignment> a) {
    return a ? static_cast<uint32_t>(*a) << INHERIT_SHIFT : NO_INHERITED;
}
}  // namespace flags

// The w:rPr element, or nothing for the empty set.
std::string char_props(const tavrinel_text_model::styles::CharProps& props);
void append_char_props(std::string& out, const tavrinel_text_model::styles::CharProps& props);

// The content of w:pPr (the caller wraps it): `mark` becomes the paragraph
// mark's w:rPr, `extra` (a w:sectPr) goes last.
std::string para_props(const tavrinel_text_model::styles::ParaProps& props, std::optional<std::string_view> style,
                       const tavrinel_text_model::styles::CharProps* mark, std::string_view extra, uint32_t flag_word);
void append_para_props(std::string& out, const tavrinel_text_model::styles::ParaProps& props,
                       std::optional<std::string_view> style, const tavrinel_text_model::styles::CharProps* mark,
                       std::string_view extra, uint32_t flag_word);

// The w:jc word `para_props` writes for an alignment under a flag word.
std::string_view jc_word(tavrinel_text_model::styles::Alignment a, uint32_t flag_word);

// The nearest of the 16 highlight colours.
std::string_view highlight_name(uint32_t color);

// One border element named `side`; absent means explicitly none ("nil").
std::string border(std::string_view side, const std::optional<tavrinel_text_model::styles::Border>& b);
void append_border(std::string& out, std::string_view side,
                   const std::optional<tavrinel_text_model::styles::Border>& b);
std::string table_borders(const tavrinel_text_model::styles::TableBorders& borders);
bool any_side(const tavrinel_text_model::styles::TableBorders& borders);

}  // namespace codec_ooxml::docx_write
