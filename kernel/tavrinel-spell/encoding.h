#pragma once
// The byte encodings an affix file may name in its SET line. Both files of a
// dictionary are turned into UTF-8 text before anything reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_spell::encoding {

enum class Encoding : std::uint8_t { Utf8, Koi8R, Cp1251, Iso8859_1, Iso8859_5, Iso8859_15 };

// Letters and digits only, ASCII letters folded: KOI8-R, koi8_r and KOI8R
// are one name.
std::optional<Encoding> from_name(std::string_view name);

// Never fails: ill-formed UTF-8 becomes U+FFFD per maximal ill-formed
// subsequence, and every byte of the 8-bit encodings maps to something.
std::string decode(Encoding encoding, std::string_view bytes);

}  // namespace tavrinel_spell::encoding
