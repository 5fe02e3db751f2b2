#pragma once

#include <string>
#include <string_view>

// Full (language-independent) case mappings: the simple one-to-one mappings,
// overridden by the unconditional one-to-many ones (ß upper-cases to SS).
namespace tavrinel_unicode::casing {

void append_upper(std::u32string& out, char32_t c);
void append_lower(std::u32string& out, char32_t c);

// Ill-formed UTF-8 is read as U+FFFD.
std::string to_upper_utf8(std::string_view text);
std::string to_lower_utf8(std::string_view text);

// Lone surrogates pass through unchanged.
std::u16string to_upper_utf16(std::u16string_view text);

}  // namespace tavrinel_unicode::casing
