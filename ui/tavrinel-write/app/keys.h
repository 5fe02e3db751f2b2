#pragma once
// Letters of shortcuts on either keyboard layout.
#include <cstdint>

namespace tavrinel_write::app::keys {

// The lower-case Latin letter on the key of a Latin or Cyrillic letter
// (ЙЦУКЕН over QWERTY), either case; any other code comes back unchanged.
std::uint32_t latin_key(std::uint32_t code);

// The named code that ends a key queue early.
inline constexpr std::uint32_t END_OF_QUEUE = 0xFFFFFFFF;

}  // namespace tavrinel_write::app::keys
