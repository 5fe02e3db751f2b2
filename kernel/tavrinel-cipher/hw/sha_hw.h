#pragma once
// SHA-1 and SHA-256 block functions on the processor's SHA extensions.
// Compiled for those instructions alone, so the library still runs without
// them; callers check available() first. The portable code stays the
// reference these are tested against.
#include <cstddef>
#include <cstdint>

namespace tavrinel_cipher::sha_hw {

// True when the processor has the SHA extensions (and the portable path is
// not being forced).
bool available();

void sha1_blocks(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count);
void sha256_blocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);

}  // namespace tavrinel_cipher::sha_hw
