#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 and UTF-16 conversion. Decoding never fails: an ill-formed sequence
// becomes U+FFFD, one replacement per maximal subpart (the practice the
// Unicode standard recommends, so every decoder agrees on the output).
namespace tavrinel_unicode::utf {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

bool valid_utf8(std::string_view s);

// Decodes the scalar at `pos` and moves `pos` past it; an ill-formed sequence
// gives U+FFFD and moves past its maximal subpart. `pos` must be < s.size().
char32_t next_utf8(std::string_view s, std::size_t& pos);

// Appends the UTF-8 form of `c`; a surrogate or a value above U+10FFFF is
// written as U+FFFD.
void append_utf8(std::string& out, char32_t c);

std::u16string to_utf16(std::string_view utf8);

// A lone surrogate becomes U+FFFD.
std::string from_utf16(std::u16string_view utf16);

}  // namespace tavrinel_unicode::utf
