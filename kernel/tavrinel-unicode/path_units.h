#pragma once
// A Linux path's bytes as UTF-16 code units and back, for frames that carry
// paths as UTF-16. A byte that is not part of valid UTF-8 crosses as the lone
// surrogate U+DC80 + byte, so every path the system allows comes back byte for
// byte, in every program alike.

#include <string>
#include <string_view>

namespace tavrinel_unicode::path_units {

// Never fails.
std::u16string to_units(std::string_view bytes);
// A pair of surrogates is one character, U+DC80 to U+DCFF one byte, and any
// other lone surrogate keeps its three-byte form, distinct from every valid
// character.
std::string to_bytes(std::u16string_view units);

}  // namespace tavrinel_unicode::path_units
