#pragma once
// SHA-256 blocks with the processor's SHA extensions. Compiled for those
// instructions alone; callers check platform::cpu_features().sha first.
#include <cstddef>
#include <cstdint>

#include "tavrinel-cipher/sha256.h"

namespace tavrinel_cipher::sha256::hw {

// `k` is the 64 round constants.
void compress_blocks(ChainingWords& state, const std::uint8_t* blocks, std::size_t count, const std::uint32_t* k);

}  // namespace tavrinel_cipher::sha256::hw
