/*
 * Computes SHA-1, streaming or in one call. update passes data through the shared block buffer,
 * which hands over whole blocks, and finish adds the padding and length before writing the digest.
 * Both reach compress_blocks, which picks the hardware routine or the portable one. finish does
 * not restore the starting state, so an object serves for one message.
 */
#include "tavrinel-cipher/hashes/sha1.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/hashes/block_buffer.h"
#include "tavrinel-cipher/hw/sha_hw.h"

namespace tavrinel_cipher::sha1 {

namespace {

constexpr ChainingWords initial = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

inline std::uint32_t rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

void portable_block(ChainingWords& state, const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = tavrinel_base::load_be32(block + 4 * i);
    // Each later word depends on words 3, 8, 14 and 16 places back, so the schedule is filled in
    // ascending order.
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            // Bitwise choice: takes the bit of c where b is 1 and that of d where b is 0.
            f = d ^ (b & (c ^ d));
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            // Bitwise majority: a bit is 1 when at least two of b, c and d have it set.
            f = (b & c) | (d & (b | c));
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
        // Shifted from e upwards so that each value is read before it is overwritten; t was
        // computed from the old ones.
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    // Adding the block's result to the old state links each block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void compress_blocks(ChainingWords& state, const std::uint8_t* blocks, std::size_t count) {
    if (sha_hw::available()) {
        sha_hw::sha1_blocks(state.data(), blocks, count);
        return;
    }
    for (; count > 0; --count, blocks += Sha1::block_size) portable_block(state, blocks);
}

}  // namespace

void Sha1::compress(ChainingWords& state, const std::uint8_t* block) {
    compress_blocks(state, block, 1);
}

Sha1::Sha1() : state_(initial) {}

void Sha1::update(std::span<const std::uint8_t> data) {
    // Counted here because feed tracks only the bytes waiting in the buffer, while the padding
    // needs the whole length.
    total_len_ += data.size();
    block_buffer::feed(buffer_, buffered_, data, [this](const std::uint8_t* blocks, std::size_t count) {
        compress_blocks(state_, blocks, count);
    });
}

Digest Sha1::finish() {
    std::uint64_t bit_len = total_len_ * 8;
    // Eight length bytes leave room for 56: with 55 bytes buffered, the 0x80 marker and the length
    // fit in one block, while 56 need a second one.
    block_buffer::pad<block_size, 8>(
        buffer_, buffered_, [this](const std::uint8_t* block) { compress(state_, block); },
        [&](std::uint8_t* at) { tavrinel_base::store_be64(at, bit_len); });
    ct::wipe(buffer_);
    buffered_ = 0;
    Digest out;
    for (int i = 0; i < 5; ++i) tavrinel_base::store_be32(out.data() + 4 * i, state_[i]);
    return out;
}

Digest sha1(std::span<const std::uint8_t> data) {
    Sha1 state;
    state.update(data);
    return state.finish();
}

}  // namespace tavrinel_cipher::sha1
