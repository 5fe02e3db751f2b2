// Characters of the Wingdings and Symbol fonts as Unicode characters.
#pragma once

#include <string_view>

namespace tavrinel_text_model::symbols {

// Maps a character of a symbol font (directly or through U+F000..U+F0FF) to
// the Unicode character it shows; other fonts and characters pass unchanged.
char32_t symbol_to_unicode(std::string_view font, char32_t c);

}  // namespace tavrinel_text_model::symbols
