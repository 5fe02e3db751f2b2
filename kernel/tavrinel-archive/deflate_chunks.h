#pragma once
// The compressor on large inputs: chunks matched by threads at once, with
// exactly the output of the sequential parse.

#include "tavrinel-archive/deflate_matcher.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrinel_archive::deflate::chunks {

// Smaller chunks would spend more on warming their tables than they gain.
inline constexpr size_t kMinChunk = size_t{1} << 20;

// The chunk size for `threads` threads: one chunk each, but not so large
// that the tokens kept for a round of chunks take much memory.
size_t chunk_size(size_t input_size, unsigned threads);

// One final fixed-Huffman block, byte for byte what the sequential parse
// writes, matched in chunks of about `chunk` bytes (at least 8 KiB) on up to
// `threads` threads. Runs on the calling thread alone if no thread can be
// started.
std::vector<uint8_t> compress(std::span<const uint8_t> input, const matching::Scans& scans, size_t chunk,
                              unsigned threads);

} // namespace tavrinel_archive::deflate::chunks
