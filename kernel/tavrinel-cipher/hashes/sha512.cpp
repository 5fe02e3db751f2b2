/*
 * Hashes byte strings with SHA-512 or SHA-384, either streamed through update() and finish() or in
 * one call through sha512(). Both routes end in compress_blocks(), which folds 128-byte blocks
 * into eight chaining words using the AVX2 code or compress_portable(). The streaming object
 * gathers bytes in buffer_ and keeps a 128-bit byte count, which finish() turns into the length
 * field of the padding. Calls to update() must come before finish(), which leaves the chaining
 * words with the padding already mixed in.
 */
#include "tavrinel-cipher/hashes/sha512.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/hashes/block_buffer.h"
#include "tavrinel-cipher/hashes/sha512_constants.h"
#include "tavrinel-cipher/hw/sha512_avx2.h"

namespace tavrinel_cipher::sha512 {

namespace {

constexpr ChainingWords INITIAL_512 = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
                                       0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

constexpr ChainingWords INITIAL_384 = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
                                       0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};

inline std::uint64_t rotr(std::uint64_t x, int n) {
    // n must lie in 1..63: with 0, the left shift by 64 would be undefined.
    return (x >> n) | (x << (64 - n));
}

void compress_portable(ChainingWords& state, const std::uint8_t* block) {
    // Sixteen words serve all 80 rounds as a ring, since each new word looks back at most 16
    // places.
    std::uint64_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = tavrinel_base::load_be64(block + 8 * i);
    std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 80; ++i) {
        std::uint64_t wi;
        if (i < 16) {
            wi = w[i];
        } else {
            std::uint64_t x = w[(i - 15) & 15], y = w[(i - 2) & 15];
            // The slot i & 15 still holds the word from 16 rounds ago, so += supplies that term.
            // At i = 16, w[0] gains terms from w[14], w[9] and w[1].
            wi = w[i & 15] +=
                (rotr(y, 19) ^ rotr(y, 61) ^ (y >> 6)) + w[(i - 7) & 15] + (rotr(x, 1) ^ rotr(x, 8) ^ (x >> 7));
        }
        // g ^ (e & (f ^ g)) picks the bit of f where e is 1 and the bit of g where it is 0.
        std::uint64_t t1 =
            h + (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) + (g ^ (e & (f ^ g))) + round_constants[i] + wi;
        std::uint64_t t2 = (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) + ((a & b) | (c & (a | b)));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the input state back keeps the block function from being simply run in reverse.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

void Sha512::compress_blocks(ChainingWords& state, const std::uint8_t* blocks, std::size_t count) {
    if (sha512_avx2::available()) {
        sha512_avx2::blocks(state.data(), blocks, count);
        return;
    }
    for (; count > 0; --count, blocks += block_size) compress_portable(state, blocks);
}

void Sha512::compress(ChainingWords& state, const std::uint8_t* block) {
    compress_blocks(state, block, 1);
}

Sha512::Sha512() : Sha512(INITIAL_512, 64) {}

Sha512::Sha512(const ChainingWords& iv, std::size_t out_len) : state_(iv), out_len_(out_len) {}

Sha512 Sha512::new_384() {
    return Sha512(INITIAL_384, 48);
}

void Sha512::update(std::span<const std::uint8_t> data) {
    std::uint64_t before = total_low_;
    total_low_ += data.size();
    // An unsigned sum smaller than its old value has wrapped, so one carry goes to the high word.
    if (total_low_ < before) ++total_high_;
    block_buffer::feed(buffer_, buffered_, data, [this](const std::uint8_t* blocks, std::size_t count) {
        compress_blocks(state_, blocks, count);
    });
}

Digest Sha512::finish() {
    std::uint64_t bits_low = total_low_ << 3;
    // Bytes become bits by a shift of three across both words; the top three bits of the low word
    // would be lost if they were not moved up here.
    std::uint64_t bits_high = (total_high_ << 3) | (total_low_ >> 61);
    block_buffer::pad<block_size, 16>(
        buffer_, buffered_, [this](const std::uint8_t* block) { compress(state_, block); },
        [&](std::uint8_t* at) {
            tavrinel_base::store_be64(at, bits_high);
            tavrinel_base::store_be64(at + 8, bits_low);
        });
    ct::wipe(buffer_);
    buffered_ = 0;
    Digest out;
    for (int i = 0; i < 8; ++i) tavrinel_base::store_be64(out.bytes.data() + 8 * i, state_[i]);
    out.size = out_len_;
    // SHA-384 yields 48 bytes, so words 6 and 7 of the state, at bytes 48..63, are cleared rather
    // than handed out with the digest.
    if (out_len_ < 64) ct::wipe(std::span(out.bytes).subspan(out_len_));
    return out;
}

// Short inputs (password chains hash 68 bytes at a time) skip the streaming
// state: whole blocks are compressed in place and only the tail is copied.
std::array<std::uint8_t, 64> sha512(std::span<const std::uint8_t> data) {
    ChainingWords state = INITIAL_512;
    const std::size_t whole = data.size() / Sha512::block_size;
    if (whole > 0) Sha512::compress_blocks(state, data.data(), whole);
    const std::size_t rest = data.size() - whole * Sha512::block_size;
    std::uint8_t tail[2 * Sha512::block_size];
    // The length field takes the last 16 bytes; a tail of 112 or more spills into a second block.
    const std::size_t tail_blocks = rest < Sha512::block_size - 16 ? 1 : 2;
    const std::size_t tail_size = tail_blocks * Sha512::block_size;
    // The test skips memcpy for empty input, whose data pointer may be null.
    if (rest > 0) std::memcpy(tail, data.data() + whole * Sha512::block_size, rest);
    tail[rest] = 0x80;
    // Zeros run from after the 0x80 byte to the length field. A rest of 111 gives 128 - 111 - 1 -
    // 16 = 0 of them; a rest of 112 takes two blocks and gives 256 - 112 - 1 - 16 = 127.
    std::memset(tail + rest + 1, 0, tail_size - rest - 1 - 16);
    tavrinel_base::store_be64(tail + tail_size - 8, std::uint64_t(data.size()) << 3);
    // Inputs reach 2^61 bytes only in theory; the high length word keeps their top bits.
    tavrinel_base::store_be64(tail + tail_size - 16, std::uint64_t(data.size()) >> 61);
    Sha512::compress_blocks(state, tail, tail_blocks);
    ct::wipe(std::span(tail, tail_size));
    std::array<std::uint8_t, 64> out;
    for (int i = 0; i < 8; ++i) tavrinel_base::store_be64(out.data() + 8 * i, state[i]);
    return out;
}

}  // namespace tavrinel_cipher::sha512
