#pragma once
// The SHA-512 block function with an AVX2 message schedule and BMI2
// rotations in the rounds; compiled for those instructions alone, called
// only when the processor has both. The portable compression stays the
// reference it is tested against.
#include <cstddef>
#include <cstdint>

namespace tavrinel_cipher::sha512_avx2 {

// True when the processor has AVX2 and BMI2 (and the portable path is not
// being forced).
bool available();

void blocks(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t count);

}  // namespace tavrinel_cipher::sha512_avx2
