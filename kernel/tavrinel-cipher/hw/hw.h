#pragma once
// The processor's AES and carry-less-multiply instructions. The functions
// are compiled for those instructions alone, so the library still runs on
// processors without them; callers check available() first.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tavrinel-cipher/ciphers/aes.h"

namespace tavrinel_cipher::hw {

// A 128-bit GHASH element, read big-endian from its block.
struct U128 {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    friend bool operator==(const U128&, const U128&) = default;
};

// True when the processor has both the AES and the PCLMULQDQ instructions
// (and the portable path is not being forced).
bool available();

namespace imp {

void encrypt(const aes::RoundKeys& round_keys, std::uint8_t* blocks, std::size_t count);

// Folds the data (a final partial block zero-padded) into the running value.
U128 ghash(U128 h, U128 running, std::span<const std::uint8_t> data);

// Counter-mode encryption of data in place (counter values from
// first_counter on, after the 12-byte nonce) with the resulting cipher text
// folded into the running GHASH value in the same pass, so the AES and the
// carry-less-multiply units work side by side. Equal to ctr followed by ghash.
U128 encrypt_and_ghash(const aes::RoundKeys& round_keys, U128 h, const std::uint8_t* nonce, std::uint32_t first_counter,
                       std::span<std::uint8_t> data, U128 running);

}  // namespace imp

}  // namespace tavrinel_cipher::hw
