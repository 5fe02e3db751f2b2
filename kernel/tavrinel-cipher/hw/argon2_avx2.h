#pragma once
// The Argon2 block function with AVX2 instructions; compiled for AVX2
// alone, called only when the processor has it.
#include <cstdint>

namespace tavrinel_cipher::argon2_avx2 {

// next = G(prev, ref), or next ^= G(prev, ref) when with_xor is set.
void fill_block(const std::uint64_t* prev, const std::uint64_t* ref, std::uint64_t* next, bool with_xor);

}  // namespace tavrinel_cipher::argon2_avx2
