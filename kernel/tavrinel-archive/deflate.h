#pragma once
// Compression into one final fixed-Huffman DEFLATE block, found by a greedy
// hash-chain matcher. The output is fully determined by the input.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrinel_archive::deflate {

// Output bits, packed from the least significant bit of each byte.
class BitWriter {
public:
    explicit BitWriter(size_t capacity);

    // Appends the low `n` bits of `value` (n <= 32), first bit lowest.
    void put(uint64_t value, unsigned n)
    {
        acc_ |= value << pending_;
        pending_ += n;
        if (pending_ >= 32)
            flush32();
    }
    // Pads the last byte with zero bits and returns the bytes.
    std::vector<uint8_t> finish() &&;

private:
    void flush32();

    std::vector<uint8_t> out_;
    size_t len_ = 0;
    uint64_t acc_ = 0;
    unsigned pending_ = 0;
};

// Appends the fixed-Huffman code of literal/length symbol `symbol` (0..287).
void fixed_lit(BitWriter& out, unsigned symbol);

// Compresses `input` into a raw DEFLATE stream.
std::vector<uint8_t> deflate(std::span<const uint8_t> input);

} // namespace tavrinel_archive::deflate
