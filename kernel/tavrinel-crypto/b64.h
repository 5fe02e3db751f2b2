#pragma once
// Strict Base64 for header values: one spelling per byte string, so a header
// cannot be altered without changing the text the MAC covers.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrinel_crypto::b64 {

// Refuses whitespace, characters outside the alphabet, a length that is not
// a multiple of four, "=" anywhere but at the end of the last group, and
// non-zero bits after the last byte.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace tavrinel_crypto::b64
