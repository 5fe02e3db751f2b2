/*
 * Computes SHA-256 in portable code, in one call or as a stream. update counts bytes, tops up a
 * partial block in buffer_, compresses whole blocks straight from the caller's memory and keeps
 * the remainder; finish pads, appends the bit length and writes state_ out big-endian. Between
 * calls buffered_ stays below block_size, which leaves finish room for its padding byte. finish
 * does not restore state_ or total_len_, so another message needs a new object.
 */
#include "tavrinel-cipher/sha256.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/endian.h"

namespace tavrinel_cipher::sha256 {

namespace {

constexpr ChainingWords initial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::uint32_t k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
    0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
    0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
    0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
    0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
    0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
    0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

// n must be 1 to 31; a shift by 32 would be undefined.
inline std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

void Sha256::compress_blocks(ChainingWords& state, const std::uint8_t* blocks,
                             std::size_t count) {
    // The chaining value stays in these locals from block to block and is stored after each one. A
    // count of 0 leaves state unchanged.
    std::uint32_t s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    std::uint32_t s4 = state[4], s5 = state[5], s6 = state[6], s7 = state[7];
    for (; count > 0; --count, blocks += block_size) {
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i) w[i] = endian::load_be32(blocks + 4 * i);
        std::uint32_t a = s0, b = s1, c = s2, d = s3, e = s4, f = s5, g = s6, h = s7;
        // The schedule lives in a 16-word ring so it stays in registers.
#define TAVRINEL_SHA256_ROUND(a, b, c, d, e, f, g, h, i, wi)                                \
    do {                                                                               \
        std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) +              \
                           (g ^ (e & (f ^ g))) + k[i] + (wi);                          \
        std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) +                  \
                           ((a & b) | (c & (a | b)));                                  \
        d += t1;                                                                       \
        h = t1 + t2;                                                                   \
    } while (0)
// Overwrites word i - 16 with word i in the same slot and yields it, so each index must be
// expanded once, in rising order. For i = 16, slot 0 is updated from slots 14, 9 and 1.
#define TAVRINEL_SHA256_W(i)                                                            \
    (w[(i) & 15] += (rotr(w[((i) - 2) & 15], 17) ^ rotr(w[((i) - 2) & 15], 19) ^          \
                     (w[((i) - 2) & 15] >> 10)) +                                       \
                    w[((i) - 7) & 15] +                                                 \
                    (rotr(w[((i) - 15) & 15], 7) ^ rotr(w[((i) - 15) & 15], 18) ^         \
                     (w[((i) - 15) & 15] >> 3)))
        // Instead of moving eight variables after each round, the argument names rotate by one
        // place. After eight rounds they are back where they began, so the loop steps by 8.
        for (int i = 0; i < 16; i += 8) {
            TAVRINEL_SHA256_ROUND(a, b, c, d, e, f, g, h, i + 0, w[i + 0]);
            TAVRINEL_SHA256_ROUND(h, a, b, c, d, e, f, g, i + 1, w[i + 1]);
            TAVRINEL_SHA256_ROUND(g, h, a, b, c, d, e, f, i + 2, w[i + 2]);
            TAVRINEL_SHA256_ROUND(f, g, h, a, b, c, d, e, i + 3, w[i + 3]);
            TAVRINEL_SHA256_ROUND(e, f, g, h, a, b, c, d, i + 4, w[i + 4]);
            TAVRINEL_SHA256_ROUND(d, e, f, g, h, a, b, c, i + 5, w[i + 5]);
            TAVRINEL_SHA256_ROUND(c, d, e, f, g, h, a, b, i + 6, w[i + 6]);
            TAVRINEL_SHA256_ROUND(b, c, d, e, f, g, h, a, i + 7, w[i + 7]);
        }
        // From round 16 on, each round first derives its word in the ring; the rounds before used
        // the block's words as loaded.
        for (int i = 16; i < 64; i += 8) {
            TAVRINEL_SHA256_ROUND(a, b, c, d, e, f, g, h, i + 0, TAVRINEL_SHA256_W(i + 0));
            TAVRINEL_SHA256_ROUND(h, a, b, c, d, e, f, g, i + 1, TAVRINEL_SHA256_W(i + 1));
            TAVRINEL_SHA256_ROUND(g, h, a, b, c, d, e, f, i + 2, TAVRINEL_SHA256_W(i + 2));
            TAVRINEL_SHA256_ROUND(f, g, h, a, b, c, d, e, i + 3, TAVRINEL_SHA256_W(i + 3));
            TAVRINEL_SHA256_ROUND(e, f, g, h, a, b, c, d, i + 4, TAVRINEL_SHA256_W(i + 4));
            TAVRINEL_SHA256_ROUND(d, e, f, g, h, a, b, c, i + 5, TAVRINEL_SHA256_W(i + 5));
            TAVRINEL_SHA256_ROUND(c, d, e, f, g, h, a, b, i + 6, TAVRINEL_SHA256_W(i + 6));
            TAVRINEL_SHA256_ROUND(b, c, d, e, f, g, h, a, i + 7, TAVRINEL_SHA256_W(i + 7));
        }
#undef TAVRINEL_SHA256_W
#undef TAVRINEL_SHA256_ROUND
        // Adds the block's starting value to the round result, which makes the chaining value for
        // the next block.
        s0 += a, s1 += b, s2 += c, s3 += d, s4 += e, s5 += f, s6 += g, s7 += h;
        state = {s0, s1, s2, s3, s4, s5, s6, s7};
    }
}

void Sha256::compress(ChainingWords& state, const std::uint8_t* block) {
    compress_blocks(state, block, 1);
}

Sha256::Sha256() : state_(initial) {}

void Sha256::update(std::span<const std::uint8_t> data) {
    total_len_ += data.size();
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    // An empty span may carry a null pointer, which must not reach memcpy.
    if (n == 0) return;
    if (buffered_ > 0) {
        // Takes no more than the partial block still needs. With 60 bytes buffered and 10
        // arriving, 4 complete the block and 6 go on to the code below.
        std::size_t take = std::min(n, block_size - buffered_);
        std::memcpy(buffer_.data() + buffered_, p, take);
        buffered_ += take;
        p += take;
        n -= take;
        // Still short of a block, so returning here keeps the tail code from overwriting the
        // buffered bytes.
        if (buffered_ < block_size) return;
        compress(state_, buffer_.data());
        buffered_ = 0;
    }
    // The buffer is empty at this point, so full blocks skip the copy. whole may be 0, which
    // compresses nothing.
    std::size_t whole = n / block_size;
    compress_blocks(state_, p, whole);
    p += whole * block_size;
    n -= whole * block_size;
    if (n > 0) std::memcpy(buffer_.data(), p, n);
    buffered_ = n;
}

Digest Sha256::finish() {
    // Taken from the message bytes alone; padding does not count towards the length.
    std::uint64_t bit_len = total_len_ * 8;
    buffer_[buffered_++] = 0x80;
    // The length occupies the last 8 bytes, so padding may reach byte 56 at most. A 55-byte tail
    // plus 0x80 makes 56 and fits; a 56-byte tail makes 57, so this block is zero-filled and
    // compressed, and the length goes into a second one.
    if (buffered_ > 56) {
        std::memset(buffer_.data() + buffered_, 0, block_size - buffered_);
        compress(state_, buffer_.data());
        buffered_ = 0;
    }
    std::memset(buffer_.data() + buffered_, 0, 56 - buffered_);
    endian::store_be64(buffer_.data() + 56, bit_len);
    compress(state_, buffer_.data());
    // The buffer can still hold the end of the message, so it is wiped once the last compression
    // has read it.
    ct::wipe(buffer_);
    buffered_ = 0;
    Digest out;
    for (int i = 0; i < 8; ++i) endian::store_be32(out.data() + 4 * i, state_[i]);
    return out;
}

Digest sha256(std::span<const std::uint8_t> data) {
    Sha256 state;
    state.update(data);
    return state.finish();
}

}  // namespace tavrinel_cipher::sha256
