#pragma once
// The compressor on large inputs: chunks matched by threads at once, with
// exactly the output of the sequential parse.

#include "tavrinel-archive/deflate_matcher.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrinel_archive::deflate::chunks {

// How an input is split: chunks of about `chunk` bytes on up to `threads`
// threads.
struct Plan {
    size_t chunk;
    unsigned threads;
};

// The split for a machine with `hardware` threads: a chunk for each, but
// none so small that warming its tables costs much of what it gains, nor so
// large that the tokens kept for a round of chunks take much memory. One
// thread means the input is better parsed at once.
Plan plan(size_t input_size, unsigned hardware);

// One final fixed-Huffman block, byte for byte what the sequential parse
// writes, matched in chunks of about `chunk` bytes (at least 8 KiB) on up to
// `threads` threads. Runs on the calling thread alone if no thread can be
// started.
std::vector<uint8_t> compress(std::span<const uint8_t> input, const matching::Scans& scans, size_t chunk,
                              unsigned threads);

// The sequential parse of the whole input on the calling thread.
std::vector<uint8_t> sequential(std::span<const uint8_t> input, const matching::Scans& scans);

// Each input to the bytes the sequential parse gives it, on up to `threads`
// threads shared by all: the large inputs in chunks of a size planned for
// the lot, the others whole, so that a package's parts are deflated at once
// rather than one after another.
std::vector<std::vector<uint8_t>> compress_all(std::span<const std::span<const uint8_t>> inputs,
                                               const matching::Scans& scans, unsigned threads);

}  // namespace tavrinel_archive::deflate::chunks
