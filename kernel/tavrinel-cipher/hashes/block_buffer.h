#pragma once
// The input buffering and length padding shared by the SHA family: data is
// gathered into whole blocks, and the final block carries 0x80, zeros and the
// big-endian bit length in its last `length_bytes`.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tavrinel_cipher::block_buffer {

// `compress_blocks(const uint8_t* blocks, size_t count)` consumes whole blocks.
template <std::size_t Block, class CompressBlocks>
void feed(std::array<std::uint8_t, Block>& buffer, std::size_t& buffered, std::span<const std::uint8_t> data,
          CompressBlocks&& compress_blocks) {
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    if (n == 0) return;
    if (buffered > 0) {
        std::size_t take = std::min(n, Block - buffered);
        std::memcpy(buffer.data() + buffered, p, take);
        buffered += take;
        p += take;
        n -= take;
        if (buffered < Block) return;
        compress_blocks(buffer.data(), 1);
        buffered = 0;
    }
    std::size_t whole = n / Block;
    if (whole > 0) compress_blocks(p, whole);
    p += whole * Block;
    n -= whole * Block;
    if (n > 0) std::memcpy(buffer.data(), p, n);
    buffered = n;
}

// Appends the padding and compresses the last block or two; `store_length`
// writes the bit length into the `LengthBytes` bytes it is given.
template <std::size_t Block, std::size_t LengthBytes, class Compress, class StoreLength>
void pad(std::array<std::uint8_t, Block>& buffer, std::size_t& buffered, Compress&& compress,
         StoreLength&& store_length) {
    constexpr std::size_t room = Block - LengthBytes;
    buffer[buffered++] = 0x80;
    if (buffered > room) {
        std::memset(buffer.data() + buffered, 0, Block - buffered);
        compress(buffer.data());
        buffered = 0;
    }
    std::memset(buffer.data() + buffered, 0, room - buffered);
    store_length(buffer.data() + room);
    compress(buffer.data());
}

}  // namespace tavrinel_cipher::block_buffer
