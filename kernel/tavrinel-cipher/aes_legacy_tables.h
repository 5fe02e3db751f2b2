/*
 * Builds both tables by constant evaluation: sbox finds inverses by trial with gf_mul, and
 * inv_sbox is filled from the finished sbox.
 */
#pragma once
// The FIPS 197 S-box and its inverse, computed at compile time from their
// definition (multiplicative inverse in GF(2^8), then the affine map).
#include <array>
#include <cstdint>

namespace tavrinel_cipher::aes_legacy::tables {

// Shift-and-add product: a doubles each step and is added where b has a bit, so 0x57 * 0x13 is
// 0x57 ^ 0xAE ^ 0x07 = 0xFE.
constexpr std::uint8_t gf_mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t p = 0;
    for (int i = 0; i < 8; ++i) {
        if (b & 1) p ^= a;
        a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return p;
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n) {
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr std::array<std::uint8_t, 256> sbox = [] {
    std::array<std::uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t inv = 0;
        // Zero has no inverse, so the search is skipped and s[0] becomes 0x63.
        for (int c = 1; c < 256 && x != 0; ++c)
            if (gf_mul(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(c)) == 1)
                inv = static_cast<std::uint8_t>(c);
        s[x] = inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63;
    }
    return s;
}();

constexpr std::array<std::uint8_t, 256> inv_sbox = [] {
    std::array<std::uint8_t, 256> s{};
    // Works because sbox is a permutation, so each slot is written exactly once.
    for (int x = 0; x < 256; ++x) s[sbox[x]] = static_cast<std::uint8_t>(x);
    return s;
}();

}  // namespace tavrinel_cipher::aes_legacy::tables
