/*
 * Computes unkeyed BLAKE2b, streaming or in one call. The constructor folds the output length into
 * the chaining words, update compresses a full buffer only when more input follows, and finish
 * compresses what is left with the final flag and cuts the result to length. The byte counter has
 * to be advanced before each compress, which mixes it in. finish does not restore the starting
 * state, so an object serves for one message.
 */
#include "tavrinel-cipher/hashes/blake2b.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-cipher/ct.h"

namespace tavrinel_cipher::blake2b {

namespace {

constexpr std::array<std::uint64_t, 8> iv = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                             0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                             0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

// Rounds 10 and 11 reuse the permutations of rounds 0 and 1.
constexpr std::uint8_t sigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3}};

// n must be 1 to 63, because a shift by 64 is undefined.
inline std::uint64_t rotr(std::uint64_t x, int n) {
    return (x >> n) | (x << (64 - n));
}

// Updates four of the sixteen working words in place and brings in two message words, x in the
// first half and y in the second. The steps depend on each other's results, so their order is
// fixed.
inline void mix(std::uint64_t* v, int a, int b, int c, int d, std::uint64_t x, std::uint64_t y) {
    v[a] = v[a] + v[b] + x;
    v[d] = rotr(v[d] ^ v[a], 32);
    v[c] = v[c] + v[d];
    v[b] = rotr(v[b] ^ v[c], 24);
    v[a] = v[a] + v[b] + y;
    v[d] = rotr(v[d] ^ v[a], 16);
    v[c] = v[c] + v[d];
    v[b] = rotr(v[b] ^ v[c], 63);
}

}  // namespace

Blake2b::Blake2b(std::size_t out_len) : state_(iv), out_len_(out_len) {
    if (out_len < 1 || out_len > MAX_OUT_LEN) {
        std::fputs("internal error: BLAKE2b output length outside 1..64\n", stderr);
        std::abort();
    }
    // The low byte holds the output length: 32 gives 0x01010020. A shorter digest is therefore not
    // a prefix of a longer one over the same data.
    state_[0] ^= 0x01010000 ^ out_len;
}

void Blake2b::compress(bool last_block) {
    std::uint64_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = tavrinel_base::load_le64(buffer_.data() + 8 * i);
    std::uint64_t v[16];
    for (int i = 0; i < 8; ++i) {
        v[i] = state_[i];
        v[i + 8] = iv[i];
    }
    // The 128-bit byte count makes equal blocks at different positions compress differently.
    v[12] ^= total_low_;
    v[13] ^= total_high_;
    if (last_block) v[14] = ~v[14];
    // Each round mixes the four columns of the 4x4 word matrix, then its four diagonals, and so
    // spreads a change in one word across the matrix.
    for (const auto& s : sigma) {
        mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
        mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
        mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
        mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
        mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
        mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
        mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
        mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
    }
    for (int i = 0; i < 8; ++i) state_[i] ^= v[i] ^ v[i + 8];
    ct::wipe(v, sizeof v);
    ct::wipe(m, sizeof m);
}

void Blake2b::update(std::span<const std::uint8_t> data) {
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    while (n > 0) {
        // A full buffer waits for more input, so the last block is always
        // compressed by finish with the final flag.
        if (buffered_ == block_size) {
            total_low_ += block_size;
            // Unsigned addition wraps, so a sum smaller than the amount just added means a carry
            // into the high word.
            if (total_low_ < block_size) ++total_high_;
            compress(false);
            buffered_ = 0;
        }
        // The buffer has room here, so take is at least 1 and the loop always advances.
        std::size_t take = std::min(n, block_size - buffered_);
        std::memcpy(buffer_.data() + buffered_, p, take);
        buffered_ += take;
        p += take;
        n -= take;
    }
}

Digest Blake2b::finish() {
    // Only message bytes are counted, not the zeros filled in below. Empty input still compresses
    // one block, all zeros with a count of 0.
    total_low_ += buffered_;
    if (total_low_ < buffered_) ++total_high_;
    std::memset(buffer_.data() + buffered_, 0, block_size - buffered_);
    compress(true);
    ct::wipe(buffer_);
    buffered_ = 0;
    std::uint8_t all[64];
    // Writing out all eight words first allows lengths that are not a multiple of 8: a 20-byte
    // digest takes two words and half of the third.
    for (int i = 0; i < 8; ++i) tavrinel_base::store_le64(all + 8 * i, state_[i]);
    Digest out;
    std::memcpy(out.bytes.data(), all, out_len_);
    out.size = out_len_;
    ct::wipe(all, sizeof all);
    return out;
}

std::vector<std::uint8_t> blake2b(std::size_t out_len, std::span<const std::uint8_t> data) {
    Blake2b state(out_len);
    state.update(data);
    auto d = state.finish();
    std::vector<std::uint8_t> out(d.bytes.begin(), d.bytes.begin() + d.size);
    ct::wipe_object(d);
    return out;
}

}  // namespace tavrinel_cipher::blake2b
