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

enum class Form : std::uint8_t {
    // Space, TAB, LF, FF and CR are ignored wherever they stand; the unused
    // low bits of a padded group are not checked.
    Lenient,
    // One spelling per byte string, for text a MAC covers: no white space,
    // and the unused low bits of the last group are zero.
    Canonical,
};

// Anything outside the alphabet, or missing padding, makes the whole text
// invalid.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text, Form form = Form::Lenient);

}  // namespace tavrinel_cipher::base64
