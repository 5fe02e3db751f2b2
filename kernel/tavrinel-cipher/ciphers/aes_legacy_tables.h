#pragma once
// The FIPS 197 S-box and its inverse, computed at compile time from their
// definition (multiplicative inverse in GF(2^8), then the affine map).
#include <array>
#include <cstdint>

namespace tavrinel_cipher::aes_legacy::tables {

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

// Inverses through powers of the generator 3: inv(3^i) = 3^(255 - i).
constexpr std::array<std::uint8_t, 256> SBOX = [] {
    std::array<std::uint8_t, 256> power{}, log{};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = gf_mul(x, 3);
    }
    std::array<std::uint8_t, 256> s{};
    for (int v = 0; v < 256; ++v) {
        std::uint8_t inv = v == 0 ? 0 : power[(255 - log[v]) % 255];
        s[v] = inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63;
    }
    return s;
}();

constexpr std::array<std::uint8_t, 256> INV_SBOX = [] {
    std::array<std::uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) s[SBOX[x]] = static_cast<std::uint8_t>(x);
    return s;
}();

}  // namespace tavrinel_cipher::aes_legacy::tables
