#pragma once
// The AES instructions for the modes of aes_legacy.h, on the round keys it
// computes. Compiled for those instructions alone; callers check available().
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrinel_cipher::aes_legacy::hw {

using RoundKeys = std::array<std::array<std::uint8_t, 16>, 15>;

// True when the processor has the AES instructions (and the portable path
// is not being forced).
bool available();

void encrypt_cbc(const RoundKeys& keys, unsigned rounds, const std::uint8_t* iv, std::uint8_t* data,
                 std::size_t blocks);
void decrypt_cbc(const RoundKeys& keys, unsigned rounds, const std::uint8_t* iv, std::uint8_t* data,
                 std::size_t blocks);
void decrypt_ecb(const RoundKeys& keys, unsigned rounds, std::uint8_t* data, std::size_t blocks);

}  // namespace tavrinel_cipher::aes_legacy::hw
