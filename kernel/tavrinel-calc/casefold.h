// Full lower-case mapping of UTF-8 text for name equality and text ordering:
// character by character, no final-sigma rule.
#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace tavrinel_calc::casefold {

// Appends the full lower-case mapping of `c` (one to three characters) as UTF-8.
void append_lower(std::string& out, char32_t c);
std::string fold(std::string_view s);
// Orders the folded forms by code point without building them for ASCII text.
std::weak_ordering compare_folded(std::string_view a, std::string_view b);
// Texts equal after `fold`: names of sheets, defined names and tables.
inline bool name_equal(std::string_view a, std::string_view b) {
    return compare_folded(a, b) == std::weak_ordering::equivalent;
}

}  // namespace tavrinel_calc::casefold
