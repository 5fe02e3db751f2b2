/*
 * Computes SHA-256, streaming or in one call. update and finish send whole blocks through the
 * shared block buffer to compress_blocks, which picks the hardware routine or the portable one.
 * The portable one works in two stages for each block: schedule expands the 16 message words to 64
 * with the round constants already added, then 64 rounds mix them into the state. schedule has an
 * SSE2 and a scalar version that fill wk with the same values. finish does not restore the
 * starting state, so an object serves for one message.
 */
#include "tavrinel-cipher/hashes/sha256.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/hashes/block_buffer.h"
#include "tavrinel-cipher/hw/sha_hw.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrinel_cipher::sha256 {

namespace {

constexpr ChainingWords initial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

alignas(16) constexpr std::uint32_t k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, because a shift by 32 is undefined.
inline std::uint32_t rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

#if defined(__SSE2__)

// The message schedule, four words at a time in vector registers (SSE2 is
// part of every x86-64 processor), leaves the integer units free for the
// rounds. Each call fills wk with W[i] + K[i] for one block.
inline __m128i sigma0(__m128i x) {
    // SSE2 has no rotate instruction, so each rotation is two shifts whose counts add up to 32: 7
    // with 25 and 18 with 14. The last term is a plain shift.
    return _mm_xor_si128(_mm_xor_si128(_mm_or_si128(_mm_srli_epi32(x, 7), _mm_slli_epi32(x, 25)),
                                       _mm_or_si128(_mm_srli_epi32(x, 18), _mm_slli_epi32(x, 14))),
                         _mm_srli_epi32(x, 3));
}

inline __m128i sigma1(__m128i x) {
    // Rotations by 17 and 19 and a plain shift by 10. A zero lane gives zero, which schedule
    // relies on when it passes half-filled vectors.
    return _mm_xor_si128(_mm_xor_si128(_mm_or_si128(_mm_srli_epi32(x, 17), _mm_slli_epi32(x, 15)),
                                       _mm_or_si128(_mm_srli_epi32(x, 19), _mm_slli_epi32(x, 13))),
                         _mm_srli_epi32(x, 10));
}

inline __m128i load_words(const std::uint8_t* p) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Big-endian load with SSE2 alone: swap the 16-bit halves of each word, then the bytes in each
    // half. Bytes 01 02 03 04 load as 0x04030201, become 0x02010403 and end as 0x01020304.
    x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

// Words 1..4 of the eight held by lo and hi.
inline __m128i shift_one_word(__m128i lo, __m128i hi) {
    return _mm_or_si128(_mm_srli_si128(lo, 4), _mm_slli_si128(hi, 12));
}

inline void schedule(const std::uint8_t* block, std::uint32_t* wk) {
    __m128i w0 = load_words(block), w1 = load_words(block + 16);
    __m128i w2 = load_words(block + 32), w3 = load_words(block + 48);
    // Adds the constants only to the stored copy; the vectors w0 to w3 must stay plain, since
    // later words are computed from them.
    auto store = [&](int i, __m128i w) {
        __m128i kk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wk + i), _mm_add_epi32(w, kk));
    };
    store(0, w0), store(4, w1), store(8, w2), store(12, w3);
    for (int t = 16; t < 64; t += 4) {
        // w0 to w3 hold words t-16 to t-1. This sums the three terms that are already known for
        // all four new words: W[t-16], sigma0 of W[t-15] and W[t-7], each with its three
        // successors.
        __m128i next = _mm_add_epi32(_mm_add_epi32(w0, sigma0(shift_one_word(w0, w1))), shift_one_word(w2, w3));
        // sigma1 needs the word two places back, which for the upper two lanes is itself one of
        // the new words. So the lower lanes are completed first, from W[t-2] and W[t-1]; the upper
        // lanes get zero.
        next = _mm_add_epi32(next, sigma1(_mm_srli_si128(w3, 8)));
        // The lower lanes are now final. Moved up, they complete the upper lanes, and the zeros
        // shifted in leave the lower ones unchanged. Merging this step with the one before would
        // use unfinished words.
        next = _mm_add_epi32(next, sigma1(_mm_slli_si128(next, 8)));
        w0 = w1, w1 = w2, w2 = w3, w3 = next;
        store(t, next);
    }
}

#else

inline void schedule(const std::uint8_t* block, std::uint32_t* wk) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = tavrinel_base::load_be32(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        std::uint32_t x = w[i - 15], y = w[i - 2];
        // The same recurrence one word at a time; it reaches back 16 words, so w must be filled in
        // order.
        w[i] = w[i - 16] + (rotr(x, 7) ^ rotr(x, 18) ^ (x >> 3)) + w[i - 7] + (rotr(y, 17) ^ rotr(y, 19) ^ (y >> 10));
    }
    for (int i = 0; i < 64; ++i) wk[i] = w[i] + k[i];
}

#endif

void portable_blocks(ChainingWords& state, const std::uint8_t* blocks, std::size_t count) {
    constexpr std::size_t block_size = Sha256::block_size;
    // The chaining words stay in locals across all blocks and are written back once at the end.
    // With a count of 0 the state comes out unchanged.
    std::uint32_t s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    std::uint32_t s4 = state[4], s5 = state[5], s6 = state[6], s7 = state[7];
    alignas(16) std::uint32_t wk[64];
    for (; count > 0; --count, blocks += block_size) {
        schedule(blocks, wk);
        std::uint32_t a = s0, b = s1, c = s2, d = s3, e = s4, f = s5, g = s6, h = s7;
        // Nested rotations need fewer registers than three separate ones, and
        // Maj reuses the a ^ b of the previous round as its b ^ c.
        std::uint32_t bc = b ^ c;
// The nested rotations add up: 14 + 5 + 6 = 25, 5 + 6 = 11 and 6 for e; 9 + 11 + 2 = 22, 11 + 2 =
// 13 and 2 for a. In the majority term, b is flipped only where it differs from both a and c. The
// next round's b and c are this round's a and b, so ab carries over as bc, and the rounds must run
// strictly in sequence.
#define TAVRINEL_SHA256_ROUND(a, b, c, d, e, f, g, h, i)                                            \
    do {                                                                                            \
        std::uint32_t t1 = h + rotr(rotr(rotr(e, 14) ^ e, 5) ^ e, 6) + (g ^ (e & (f ^ g))) + wk[i]; \
        std::uint32_t ab = a ^ b;                                                                   \
        d += t1;                                                                                    \
        h = t1 + rotr(rotr(rotr(a, 9) ^ a, 11) ^ a, 2) + ((ab & bc) ^ b);                           \
        bc = ab;                                                                                    \
    } while (0)
        for (int i = 0; i < 64; i += 8) {
            // The arguments move one place per round instead of the values, as each round writes
            // only its d and h. After eight rounds every name is back in its place, hence the step
            // of 8.
            TAVRINEL_SHA256_ROUND(a, b, c, d, e, f, g, h, i + 0);
            TAVRINEL_SHA256_ROUND(h, a, b, c, d, e, f, g, i + 1);
            TAVRINEL_SHA256_ROUND(g, h, a, b, c, d, e, f, i + 2);
            TAVRINEL_SHA256_ROUND(f, g, h, a, b, c, d, e, i + 3);
            TAVRINEL_SHA256_ROUND(e, f, g, h, a, b, c, d, i + 4);
            TAVRINEL_SHA256_ROUND(d, e, f, g, h, a, b, c, i + 5);
            TAVRINEL_SHA256_ROUND(c, d, e, f, g, h, a, b, i + 6);
            TAVRINEL_SHA256_ROUND(b, c, d, e, f, g, h, a, i + 7);
        }
#undef TAVRINEL_SHA256_ROUND
        // The rounds' result is added to the state they started from, and the next block starts
        // from the sum.
        s0 += a, s1 += b, s2 += c, s3 += d, s4 += e, s5 += f, s6 += g, s7 += h;
    }
    state = {s0, s1, s2, s3, s4, s5, s6, s7};
    // wk is derived directly from the message. Each block overwrites the one before, so a single
    // wipe after the loop is enough.
    ct::wipe(wk, sizeof wk);
}

}  // namespace

// Takes any number of consecutive blocks, so the check for hardware support is made once per call
// rather than per block.
void Sha256::compress_blocks(ChainingWords& state, const std::uint8_t* blocks, std::size_t count) {
    if (sha_hw::available())
        sha_hw::sha256_blocks(state.data(), blocks, count);
    else
        portable_blocks(state, blocks, count);
}

void Sha256::compress(ChainingWords& state, const std::uint8_t* block) {
    compress_blocks(state, block, 1);
}

Sha256::Sha256() : state_(initial) {}

void Sha256::update(std::span<const std::uint8_t> data) {
    // The running total goes into the padding; feed itself tracks only the bytes left in the
    // buffer.
    total_len_ += data.size();
    block_buffer::feed(buffer_, buffered_, data, [this](const std::uint8_t* blocks, std::size_t count) {
        compress_blocks(state_, blocks, count);
    });
}

Digest Sha256::finish() {
    // The length field counts bits of the message without padding: 3 bytes give 24.
    std::uint64_t bit_len = total_len_ * 8;
    block_buffer::pad<block_size, 8>(
        buffer_, buffered_, [this](const std::uint8_t* block) { compress(state_, block); },
        [&](std::uint8_t* at) { tavrinel_base::store_be64(at, bit_len); });
    // The buffer still holds the final padded block, which can contain message bytes.
    ct::wipe(buffer_);
    buffered_ = 0;
    Digest out;
    // Eight words stored big-endian, 4 bytes apart, fill the 32-byte digest.
    for (int i = 0; i < 8; ++i) tavrinel_base::store_be32(out.data() + 4 * i, state_[i]);
    return out;
}

Digest sha256(std::span<const std::uint8_t> data) {
    Sha256 state;
    state.update(data);
    return state.finish();
}

}  // namespace tavrinel_cipher::sha256
