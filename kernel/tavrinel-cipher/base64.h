#pragma once
// RFC 4648 Base64, standard alphabet, "=" padding required.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_cipher::base64 {

std::string encode(std::span<const std::uint8_t> bytes);

// Space, TAB, LF, FF and CR are ignored wherever they stand; anything else
// outside the alphabet, or missing padding, makes the whole text invalid.
// Unused low bits of a padded group are not checked.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace tavrinel_cipher::base64
