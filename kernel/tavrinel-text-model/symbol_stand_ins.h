// What a character of a symbol font looks like, for when that font is not
// installed: a Unicode character a bundled face draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrinel_text_model::symbols {

// Symbol, Wingdings, Wingdings 2, Wingdings 3 and Webdings, by name in any case.
bool is_symbol_font(std::string_view font);
// The same as a small number, for a run to carry: 0 for any other font.
std::uint8_t symbol_font_id(std::string_view font);
std::optional<char32_t> stand_in(std::uint8_t font_id, char32_t code);

// The stand-in for `code` (0x20..0xFF, or the same through U+F000..U+F0FF)
// of a symbol font; none for another font or a code the table lacks.
std::optional<char32_t> stand_in(std::string_view font, char32_t code);

}  // namespace tavrinel_text_model::symbols
