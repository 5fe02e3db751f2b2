#pragma once
// Views of text as the bytes the hashes and encoders take.
#include <cstdint>
#include <span>
#include <string_view>

namespace tavrinel_cipher {

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace tavrinel_cipher
