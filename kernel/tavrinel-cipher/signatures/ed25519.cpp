/*
 * Verifies signatures by computing [S]B - [k]A and comparing its encoding with the R bytes of the
 * signature. Field elements sit in five 51-bit limbs, and each operation carries just enough for
 * the next one to have room; full reduction waits until bytes are needed. Points use extended
 * coordinates, so additions need no inversion and one at the end suffices. The curve constants are
 * derived on first use, and that derivation may call field arithmetic and decompress_with but not
 * Point::add, which itself asks for the constants.
 */
#include "tavrinel-cipher/signatures/ed25519.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tavrinel-cipher/hashes/sha512.h"

namespace tavrinel_cipher::ed25519 {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr u64 MASK = (u64{1} << 51) - 1;

// The group order L as little-endian words.
constexpr u64 ORDER[4] = {0x5812631a5cf5d3edULL, 0x14def9dea2f79cd6ULL, 0, 0x1000000000000000ULL};

// Builds a little-endian exponent whose bytes 1 to 30 are ff. For p - 2 = 2^255 - 21 the low byte
// is eb and the top byte 7f.
Bytes32 pattern(std::uint8_t low, std::uint8_t high) {
    Bytes32 e;
    e.fill(0xff);
    e[0] = low;
    e[31] = high;
    return e;
}
// p - 2 (inversion), (p - 5) / 8 (the square root of decoding), (p - 1) / 4.
const Bytes32 P_MINUS_2 = pattern(0xeb, 0x7f);
const Bytes32 P_MINUS_5_OVER_8 = pattern(0xfd, 0x0f);
const Bytes32 P_MINUS_1_OVER_4 = pattern(0xfb, 0x1f);

// Keeps the value modulo p while shrinking the limbs. What leaves limb 4 has weight 2^255 and
// returns to limb 0 times 19, so limb 0 may end slightly above 2^51.
void carry(u64 (&l)[5]) {
    for (int i = 0; i < 4; ++i) {
        l[i + 1] += l[i] >> 51;
        l[i] &= MASK;
    }
    const u64 c = l[4] >> 51;
    l[4] &= MASK;
    l[0] += c * 19;
}

u64 load64(const std::uint8_t* p) {
    u64 v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// One value can have several limb forms, so the comparison is made on canonical bytes: p and 0
// both encode as 32 zero bytes.
bool equal(const Fe& a, const Fe& b) {
    return a.to_bytes() == b.to_bytes();
}

}  // namespace

Fe Fe::from_u64(u64 v) {
    Fe r;
    r.l[0] = v & MASK;
    r.l[1] = v >> 51;
    return r;
}

Fe Fe::from_bytes(const std::uint8_t* s) {
    const u64 w0 = load64(s), w1 = load64(s + 8), w2 = load64(s + 16), w3 = load64(s + 24);
    Fe r;
    // Limb i starts at bit 51 * i. Limb 1 therefore takes the top 13 bits of w0 and the low 38 of
    // w1, and the last mask drops bit 255. The value is not reduced and may still be p or more.
    r.l[0] = w0 & MASK;
    r.l[1] = ((w0 >> 51) | (w1 << 13)) & MASK;
    r.l[2] = ((w1 >> 38) | (w2 << 26)) & MASK;
    r.l[3] = ((w2 >> 25) | (w3 << 39)) & MASK;
    r.l[4] = (w3 >> 12) & MASK;
    return r;
}

Fe Fe::add(const Fe& b) const {
    Fe r;
    for (int i = 0; i < 5; ++i) r.l[i] = l[i] + b.l[i];
    carry(r.l);
    return r;
}

// 16p is added first so that no limb goes below zero.
Fe Fe::sub(const Fe& b) const {
    Fe r;
    // The limbs of p are 2^51 - 19 and four times 2^51 - 1; sixteen times these gives the two
    // constants, 2^55 - 304 and 2^55 - 16. Any weakly reduced limb of b is far smaller.
    r.l[0] = l[0] + 0x7ffffffffffed0ULL - b.l[0];
    for (int i = 1; i < 5; ++i) r.l[i] = l[i] + 0x7ffffffffffff0ULL - b.l[i];
    carry(r.l);
    return r;
}

Fe Fe::neg() const {
    return Fe{}.sub(*this);
}

Fe Fe::mul(const Fe& b) const {
    const u64 a0 = l[0], a1 = l[1], a2 = l[2], a3 = l[3], a4 = l[4];
    const u64 b0 = b.l[0], b1 = b.l[1], b2 = b.l[2], b3 = b.l[3], b4 = b.l[4];
    // 2^255 = 19 modulo p: a product past the top limb comes back times 19.
    const u64 c1 = 19 * b1, c2 = 19 * b2, c3 = 19 * b3, c4 = 19 * b4;
    u128 t[5];
    // For example a3 * b4 has weight 2^357 = 2^255 * 2^102, so it lands in t[2] as a3 * c4. With
    // limbs near 2^51 each sum stays below 2^111 and cannot overflow.
    t[0] = (u128)a0 * b0 + (u128)a1 * c4 + (u128)a2 * c3 + (u128)a3 * c2 + (u128)a4 * c1;
    t[1] = (u128)a0 * b1 + (u128)a1 * b0 + (u128)a2 * c4 + (u128)a3 * c3 + (u128)a4 * c2;
    t[2] = (u128)a0 * b2 + (u128)a1 * b1 + (u128)a2 * b0 + (u128)a3 * c4 + (u128)a4 * c3;
    t[3] = (u128)a0 * b3 + (u128)a1 * b2 + (u128)a2 * b1 + (u128)a3 * b0 + (u128)a4 * c4;
    t[4] = (u128)a0 * b4 + (u128)a1 * b3 + (u128)a2 * b2 + (u128)a3 * b1 + (u128)a4 * b0;
    Fe r;
    for (int i = 0; i < 4; ++i) {
        t[i + 1] += t[i] >> 51;
        r.l[i] = static_cast<u64>(t[i]) & MASK;
    }
    r.l[4] = static_cast<u64>(t[4]) & MASK;
    const u128 folded = (u128)r.l[0] + (t[4] >> 51) * 19;
    r.l[0] = static_cast<u64>(folded) & MASK;
    // This carry is not passed on, so limb 1 may end a little above 2^51, which the next operation
    // tolerates.
    r.l[1] += static_cast<u64>(folded >> 51);
    return r;
}

// Square and multiply from the top bit. With e = 5, binary 101, r goes from 1 to a, a^2, a^4 and
// a^5; leading zero bits only square 1, and e = 0 gives 1.
Fe Fe::pow(const Bytes32& e) const {
    Fe r = from_u64(1);
    for (int i = 31; i >= 0; --i) {
        for (int bit = 7; bit >= 0; --bit) {
            r = r.sq();
            if ((e[i] >> bit) & 1) r = r.mul(*this);
        }
    }
    return r;
}

Bytes32 Fe::to_bytes() const {
    u64 h[5];
    std::memcpy(h, l, sizeof h);
    // The first pass can leave limb 0 too large; the second brings every limb below 2^51 and the
    // value below 2^255, so at most one p is left to remove.
    carry(h);
    carry(h);
    // q = 1 exactly when the value is p or more: then value + 19 reaches 2^255.
    u64 q = (h[0] + 19) >> 51;
    for (int i = 1; i < 5; ++i) q = (h[i] + q) >> 51;
    // Adding 19 and dropping bit 255 subtracts p. For the value p itself, limb 0 becomes 2^51, the
    // carry runs through the other limbs, and the result is zero.
    h[0] += 19 * q;
    for (int i = 0; i < 4; ++i) {
        h[i + 1] += h[i] >> 51;
        h[i] &= MASK;
    }
    h[4] &= MASK;
    const u64 w[4] = {h[0] | (h[1] << 51), (h[1] >> 13) | (h[2] << 38), (h[2] >> 26) | (h[3] << 25),
                      (h[3] >> 39) | (h[4] << 12)};
    Bytes32 out;
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 8; ++b) out[8 * i + b] = static_cast<std::uint8_t>(w[i] >> (8 * b));
    return out;
}

Point Point::neutral() {
    return {Fe{}, Fe::from_u64(1), Fe::from_u64(1), Fe{}};
}

// Uses the curve's a = -1 and a non-square d, which keep the denominators from being zero for
// curve points. That is why doubling and adding the neutral point need no special case.
Point Point::add(const Point& q) const {
    const Fe a = y.sub(x).mul(q.y.sub(q.x));
    const Fe b = y.add(x).mul(q.y.add(q.x));
    const Fe c = t.mul(consts().d2).mul(q.t);
    const Fe zz = z.mul(q.z);
    const Fe d = zz.add(zz);
    const Fe e = b.sub(a), f = d.sub(c), g = d.add(c), h = b.add(a);
    return {e.mul(f), g.mul(h), f.mul(g), e.mul(h)};
}

Point Point::mul(const Bytes32& k) const {
    Point r = neutral();
    for (int i = 31; i >= 0; --i) {
        for (int bit = 7; bit >= 0; --bit) {
            r = r.add(r);
            const Point q = r.add(*this);
            // A selection, not a branch around the addition.
            const u64 take = -static_cast<u64>((k[i] >> bit) & 1);
            Fe* dst[4] = {&r.x, &r.y, &r.z, &r.t};
            const Fe* src[4] = {&q.x, &q.y, &q.z, &q.t};
            for (int c = 0; c < 4; ++c)
                for (int j = 0; j < 5; ++j) dst[c]->l[j] ^= (dst[c]->l[j] ^ src[c]->l[j]) & take;
        }
    }
    return r;
}

// The constants come in as parameters because consts() calls this while still building them;
// asking consts() here would re-enter its own initialiser.
std::optional<Point> decompress_with(const Bytes32& s, const Fe& d, const Fe& sqrt_m1) {
    const bool sign = (s[31] >> 7) & 1;
    const Fe y = Fe::from_bytes(s.data());
    Bytes32 y_bytes = s;
    y_bytes[31] &= 0x7f;
    // A y of p or more re-encodes to a smaller number: the bytes of p come back as zero and differ
    // from the input.
    if (y.to_bytes() != y_bytes) return std::nullopt;  // y >= p
    const Fe one = Fe::from_u64(1);
    const Fe yy = y.sq();
    // The curve equation solved for x gives x^2 = u / v.
    const Fe u = yy.sub(one), v = d.mul(yy).add(one);
    const Fe v3 = v.sq().mul(v);
    const Fe v7 = v3.sq().mul(v);
    // One exponentiation yields the candidate root without a separate inversion. Its v * x^2 is u,
    // or -u, which multiplying x by the root of -1 repairs; anything else means u / v has no root.
    Fe x = u.mul(v3).mul(u.mul(v7).pow(P_MINUS_5_OVER_8));
    const Fe vxx = v.mul(x.sq());
    if (!equal(vxx, u)) {
        if (!equal(vxx, u.neg())) return std::nullopt;
        x = x.mul(sqrt_m1);
    }
    const Bytes32 xb = x.to_bytes();
    const bool zero = xb == Bytes32{};
    if (zero && sign) return std::nullopt;
    // p is odd, so x and p - x differ in parity and the low bit picks one of them. Zero has no
    // such partner, hence the refusal above.
    if ((xb[0] & 1) != static_cast<int>(sign)) x = x.neg();
    return Point{x, y, one, x.mul(y)};
}

const Consts& consts() {
    // A function-local static: the first caller computes, the others wait.
    static const Consts value = [] {
        Consts c;
        Bytes32 two{};
        two[0] = 2;
        // d = -121665 / 121666, with the division done as a power of p - 2.
        c.d = Fe{}.sub(Fe::from_u64(121665)).mul(Fe::from_u64(121666).pow(P_MINUS_2));
        // 2 is not a square modulo p, so 2^((p - 1) / 2) = -1 and half that exponent gives a root
        // of -1.
        c.sqrt_m1 = Fe::from_u64(2).pow(P_MINUS_1_OVER_4);
        c.d2 = c.d.add(c.d);
        Bytes32 b;
        b.fill(0x66);
        b[0] = 0x58;
        const auto base = decompress_with(b, c.d, c.sqrt_m1);
        if (!base) {
            std::fputs("ed25519: base point\n", stderr);
            std::abort();
        }
        c.base = *base;
        return c;
    }();
    return value;
}

bool verify(std::span<const std::uint8_t, 32> public_key, std::span<const std::uint8_t> message,
            std::span<const std::uint8_t, 64> signature) {
    u64 s_words[4];
    for (int i = 0; i < 4; ++i) s_words[i] = load64(signature.data() + 32 + 8 * i);
    // Compares from the top word down: the first difference decides, and equality down to word 0
    // is refused too. S and S + L would give the same [S]B.
    for (int i = 3; i >= 0; --i) {
        if (s_words[i] < ORDER[i]) break;
        if (s_words[i] > ORDER[i] || i == 0) return false;  // S >= L
    }
    const Consts& c = consts();
    Bytes32 a_bytes, r_bytes, s_bytes;
    std::memcpy(a_bytes.data(), public_key.data(), 32);
    std::memcpy(r_bytes.data(), signature.data(), 32);
    std::memcpy(s_bytes.data(), signature.data() + 32, 32);
    const auto a = decompress_with(a_bytes, c.d, c.sqrt_m1);
    // R's point is not used in the equation; decoding it only enforces the encoding rules.
    const auto r = decompress_with(r_bytes, c.d, c.sqrt_m1);
    if (!a || !r) return false;

    sha512::Sha512 hash;
    // The order R, A, message is fixed by the signature scheme.
    hash.update(r_bytes);
    hash.update(a_bytes);
    hash.update(message);
    const auto h = hash.finish();
    // h modulo L, a bit at a time from the top.
    u64 rem[4] = {};
    for (int bit = 511; bit >= 0; --bit) {
        // rem stays below L, which is under 2^253, so doubling it and adding a bit fits in four
        // words and one subtraction of L is enough.
        for (int i = 3; i > 0; --i) rem[i] = (rem[i] << 1) | (rem[i - 1] >> 63);
        rem[0] = (rem[0] << 1) | ((h.bytes[bit / 8] >> (bit % 8)) & 1);
        // Stays true when all words match, so rem = L is reduced to 0.
        bool at_least = true;
        for (int i = 3; i >= 0; --i) {
            if (rem[i] != ORDER[i]) {
                at_least = rem[i] > ORDER[i];
                break;
            }
        }
        if (at_least) {
            u64 borrow = 0;
            for (int i = 0; i < 4; ++i) {
                const u128 diff = (u128)rem[i] - ORDER[i] - borrow;
                rem[i] = static_cast<u64>(diff);
                // A negative difference wraps in 128 bits and sets the upper half to ones, whose
                // low bit is the borrow.
                borrow = static_cast<u64>(diff >> 64) & 1;
            }
        }
    }
    Bytes32 k;
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 8; ++b) k[8 * i + b] = static_cast<std::uint8_t>(rem[i] >> (8 * b));

    Point ka = a->mul(k);
    // Negating X and T turns the point into its inverse, so the addition below works as a
    // subtraction.
    ka.x = ka.x.neg();
    ka.t = ka.t.neg();
    const Point p = c.base.mul(s_bytes).add(ka);
    const Fe zi = p.z.pow(P_MINUS_2);
    Bytes32 enc = p.y.mul(zi).to_bytes();
    enc[31] |= static_cast<std::uint8_t>((p.x.mul(zi).to_bytes()[0] & 1) << 7);
    return enc == r_bytes;
}

}  // namespace tavrinel_cipher::ed25519
