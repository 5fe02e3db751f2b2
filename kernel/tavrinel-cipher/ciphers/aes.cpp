/*
 * Encrypts AES-256 blocks through the hardware routine or through bitsliced arithmetic on 64-bit
 * words. On the portable path encrypt_blocks copies up to four blocks at a time into a local group
 * and runs the rounds there. The S-box step turns that group into eight bit planes, inverts and
 * maps 64 field elements at once with XOR, AND and NOT, and turns them back. Key expansion goes
 * through the same sub_bytes, so it needs no table either. The group buffer and the expanded key
 * words are wiped before their functions return.
 */
#include "tavrinel-cipher/ciphers/aes.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/hw/hw.h"

namespace tavrinel_cipher::aes {

namespace {

// The portable path works on four blocks, so one S-box evaluation covers 64 bytes.
constexpr std::size_t GROUP_BLOCKS = 4;
// 64 bytes, one for each bit of a plane; to_planes reads and from_planes writes exactly this many.
constexpr std::size_t GROUP_BYTES = GROUP_BLOCKS * block_size;

// Transposes an 8x8 bit matrix held one row per byte.
std::uint64_t transpose8(std::uint64_t x) {
    std::uint64_t t;
    // The three steps swap off-diagonal squares of 1x1, then 2x2, then 4x4 bits. Transposing twice
    // restores the input, so both directions share this function.
    t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    x ^= t ^ (t << 28);
    return x;
}

// Swaps bytes between words so that byte j of word k moves to byte k of
// word j: an 8x8 byte transpose by swapping 4x4, then 2x2, then 1x1 blocks.
inline void swap_blocks(std::uint64_t& a, std::uint64_t& b, int shift, std::uint64_t mask) {
    // t marks where the high part of a differs from the low part of b; XORing it into both
    // exchanges them.
    std::uint64_t t = ((a >> shift) ^ b) & mask;
    a ^= t << shift;
    b ^= t;
}

void transpose_bytes(std::uint64_t (&w)[8]) {
    for (int k = 0; k < 4; ++k) swap_blocks(w[k], w[k + 4], 32, 0x00000000FFFFFFFFULL);
    for (int k : {0, 1, 4, 5}) swap_blocks(w[k], w[k + 2], 16, 0x0000FFFF0000FFFFULL);
    for (int k : {0, 2, 4, 6}) swap_blocks(w[k], w[k + 1], 8, 0x00FF00FF00FF00FFULL);
}

Planes to_planes(const std::uint8_t* bytes) {
    std::uint64_t w[8];
    // Bit 3 of byte 10 starts in word 1, row 2. transpose8 moves it to bit 2 of byte 3, and
    // transpose_bytes to byte 1 of word 3, which is bit 10 of plane 3.
    for (int k = 0; k < 8; ++k) w[k] = transpose8(tavrinel_base::load_le64(bytes + 8 * k));
    transpose_bytes(w);
    Planes p;
    for (int j = 0; j < 8; ++j) p[j] = w[j];
    return p;
}

// Runs the steps of to_planes in reverse order; each transpose is its own inverse.
void from_planes(const Planes& p, std::uint8_t* bytes) {
    std::uint64_t w[8];
    for (int j = 0; j < 8; ++j) w[j] = p[j];
    transpose_bytes(w);
    for (int k = 0; k < 8; ++k) tavrinel_base::store_le64(bytes + 8 * k, transpose8(w[k]));
}

// Reduces a 15-plane product modulo x^8 + x^4 + x^3 + x + 1. The loops
// are unrolled so that the planes stay in registers.
inline Planes reduce(std::uint64_t (&p)[15]) {
#pragma GCC unroll 8
    // x^k is replaced by x^(k-4) + x^(k-5) + x^(k-7) + x^(k-8). The loop must go downwards: plane
    // 14 folds into 10, 9, 7 and 6, and 10 and 9 still have to be folded themselves.
    for (int k = 14; k >= 8; --k) {
        p[k - 4] ^= p[k];
        p[k - 5] ^= p[k];
        p[k - 7] ^= p[k];
        p[k - 8] ^= p[k];
    }
    Planes out;
    for (int j = 0; j < 8; ++j) out[j] = p[j];
    return out;
}

inline Planes square(const Planes& a) {
    std::uint64_t p[15] = {};
    // Cross terms cancel in GF(2), so squaring only moves plane i to 2i and needs no AND.
    for (int i = 0; i < 8; ++i) p[2 * i] = a[i];
    return reduce(p);
}

inline Planes multiply(const Planes& a, const Planes& b);

Planes invert(const Planes& x) {
    // x^254 by a fixed addition chain; zero maps to zero.
    Planes x2 = square(x);
    // Exponents add under multiply and double under square: 2 + 1 = 3, 3 * 4 = 12, 12 + 3 = 15, 15
    // * 16 = 240, 240 + 12 = 252, 252 + 2 = 254. That is the inverse because x^255 = 1 for nonzero
    // x.
    Planes x3 = multiply(x2, x);
    Planes x12 = square(square(x3));
    Planes x15 = multiply(x12, x3);
    Planes x240 = square(square(square(square(x15))));
    Planes x252 = multiply(x240, x12);
    return multiply(x252, x2);
}

Planes affine(const Planes& b) {
    Planes out;
    for (int i = 0; i < 8; ++i) out[i] = b[i] ^ b[(i + 4) % 8] ^ b[(i + 5) % 8] ^ b[(i + 6) % 8] ^ b[(i + 7) % 8];
    // The constant 0x63 has bits 0, 1, 5 and 6.
    out[0] = ~out[0];
    out[1] = ~out[1];
    out[5] = ~out[5];
    out[6] = ~out[6];
    return out;
}

// Doubles four field elements in one word. The 0x7F mask keeps top bits out of the neighbouring
// byte; each top bit selects 0x1B instead, so 0x80 gives 0x1B.
std::uint32_t xtime_word(std::uint32_t w) {
    return ((w & 0x7F7F7F7FU) << 1) ^ (((w >> 7) & 0x01010101U) * 0x1B);
}

std::uint32_t rotr32(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

void shift_rows(std::uint8_t* s) {
    std::uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t[r + 4 * c] = s[r + 4 * ((c + r) % 4)];
    std::memcpy(s, t, 16);
}

void mix_columns(std::uint8_t* s) {
    for (int c = 0; c < 4; ++c) {
        std::uint32_t w = tavrinel_base::load_le32(s + 4 * c);
        std::uint32_t x = xtime_word(w);
        // The little-endian load puts row 0 in the low byte, and rotating right by 8 brings row 1
        // there. Byte 0 thus becomes 2*a0 ^ 3*a1 ^ a2 ^ a3.
        tavrinel_base::store_le32(s + 4 * c, x ^ rotr32(w ^ x, 8) ^ rotr32(w, 16) ^ rotr32(w, 24));
    }
}

void add_round_key(std::uint8_t* s, const std::array<std::uint8_t, block_size>& key) {
    for (std::size_t i = 0; i < block_size; ++i) s[i] ^= key[i];
}

// blocks may be at most GROUP_BLOCKS, the limit of one sub_bytes call.
void encrypt_group(const RoundKeys& keys, std::uint8_t* group, std::size_t blocks) {
    std::size_t bytes = blocks * block_size;
    for (std::size_t b = 0; b < blocks; ++b) add_round_key(group + b * block_size, keys[0]);
    for (std::size_t round = 1; round <= rounds; ++round) {
        sub_bytes({group, bytes});
        for (std::size_t b = 0; b < blocks; ++b) {
            std::uint8_t* s = group + b * block_size;
            shift_rows(s);
            // The last AES round has no column mixing.
            if (round != rounds) mix_columns(s);
            add_round_key(s, keys[round]);
        }
    }
}

}  // namespace

namespace {

inline Planes multiply(const Planes& a, const Planes& b) {
    // Two factors of degree 7 reach degree 14, hence 15 planes before reduction.
    std::uint64_t p[15] = {};
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) p[i + j] ^= a[i] & b[j];
    return reduce(p);
}

}  // namespace

Planes gmul(const Planes& a, const Planes& b) {
    return multiply(a, b);
}

void sub_bytes(std::span<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    // Short input is padded with zeros because to_planes reads a full group; the second copy drops
    // the padding's results.
    std::uint8_t work[GROUP_BYTES] = {};
    std::memcpy(work, bytes.data(), bytes.size());
    Planes p = to_planes(work);
    p = affine(invert(p));
    from_planes(p, work);
    std::memcpy(bytes.data(), work, bytes.size());
    ct::wipe(work, sizeof work);
    ct::wipe_object(p);
}

Aes256 Aes256::new_software(std::span<const std::uint8_t, KEY_SIZE> key) {
    constexpr std::size_t words = 4 * (rounds + 1);
    std::uint32_t w[words];
    for (std::size_t i = 0; i < 8; ++i) w[i] = tavrinel_base::load_be32(key.data() + 4 * i);
    std::uint8_t rcon = 1;
    for (std::size_t i = 8; i < words; ++i) {
        std::uint32_t t = w[i - 1];
        // w[8] takes rotation, S-box and rcon, w[12] the S-box alone. The schedule ends at w[59],
        // so rcon is used seven times, from 1 to 0x40.
        if (i % 8 == 0 || i % 8 == 4) {
            if (i % 8 == 0) t = (t << 8) | (t >> 24);
            std::uint8_t b[4];
            tavrinel_base::store_be32(b, t);
            sub_bytes(b);
            t = tavrinel_base::load_be32(b);
            ct::wipe(b, sizeof b);
            if (i % 8 == 0) {
                t ^= static_cast<std::uint32_t>(rcon) << 24;
                rcon = static_cast<std::uint8_t>((rcon << 1) ^ ((rcon >> 7) * 0x1B));
            }
        }
        w[i] = w[i - 8] ^ t;
    }
    // hardware_ stays false here, so the key uses the portable path until Aes256Gcm sets the flag.
    Aes256 aes;
    for (std::size_t r = 0; r <= rounds; ++r)
        for (std::size_t c = 0; c < 4; ++c) tavrinel_base::store_be32(aes.round_keys_[r].data() + 4 * c, w[4 * r + c]);
    for (auto& word : w) ct::wipe(&word, sizeof word);
    return aes;
}

Aes256::~Aes256() {
    for (auto& key : round_keys_) ct::wipe(key);
}

void Aes256::encrypt_blocks(std::uint8_t* blocks, std::size_t count) const {
    if (hardware_ && hw::available()) {
        hw::imp::encrypt(round_keys_, blocks, count);
        return;
    }
    std::uint8_t group[GROUP_BYTES];
    // Six blocks run as a group of four and a group of two; a count of zero changes nothing.
    for (std::size_t done = 0; done < count; done += GROUP_BLOCKS) {
        std::size_t n = std::min(GROUP_BLOCKS, count - done);
        std::memcpy(group, blocks + done * block_size, n * block_size);
        encrypt_group(round_keys_, group, n);
        std::memcpy(blocks + done * block_size, group, n * block_size);
    }
    ct::wipe(group, sizeof group);
}

}  // namespace tavrinel_cipher::aes
