#pragma once
// Ed25519 signature verification (the pure form, no context or prehash),
// with strict decoding: S below the group order, encodings of y below p and
// no negative zero. The group equation is the cofactorless [S]B = R + [k]A,
// tested on R's 32 bytes; points of small order are not refused, so only
// proper keys may be trusted.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrinel_cipher::ed25519 {

using Bytes32 = std::array<std::uint8_t, 32>;

// An element of the field modulo 2^255 - 19: five limbs of 51 bits, kept
// weakly reduced (a limb may pass 2^51 by a small carry; the value may pass
// p until to_bytes).
struct Fe {
    std::uint64_t l[5] = {};

    static Fe from_u64(std::uint64_t v);
    // The low 255 bits, little-endian; bit 255 is dropped.
    static Fe from_bytes(const std::uint8_t* s);
    Fe add(const Fe& b) const;
    Fe sub(const Fe& b) const;
    Fe neg() const;
    Fe mul(const Fe& b) const;
    Fe sq() const { return mul(*this); }
    // a^e for e given as 32 little-endian bytes; the time depends on e,
    // which is always a public constant.
    Fe pow(const Bytes32& e) const;
    // The canonical encoding: the value fully reduced, bit 255 clear.
    Bytes32 to_bytes() const;
};

// Extended coordinates: x = X/Z, y = Y/Z, x*y = T/Z.
struct Point {
    Fe x, y, z, t;

    static Point neutral();
    // Complete, so it doubles as well.
    Point add(const Point& q) const;
    // [k]P with k as 32 little-endian bytes; the same steps for every k.
    Point mul(const Bytes32& k) const;
};

struct Consts {
    Point base;
    Fe d, d2, sqrt_m1;
};

// Computed on the first call (any thread), fixed afterwards.
const Consts& consts();

std::optional<Point> decompress_with(const Bytes32& s, const Fe& d, const Fe& sqrt_m1);

bool verify(std::span<const std::uint8_t, 32> public_key, std::span<const std::uint8_t> message,
            std::span<const std::uint8_t, 64> signature);

}  // namespace tavrinel_cipher::ed25519
