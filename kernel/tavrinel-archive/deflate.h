#pragma once
// Compression into one final fixed-Huffman DEFLATE block, found by a greedy
// hash-chain matcher. The output is fully determined by the input; large
// inputs are matched on several threads to the same bytes.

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
    void put(uint64_t value, unsigned n) {
        acc_ |= value << pending_;
        pending_ += n;
        if (pending_ >= 32) flush32();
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

// Each input to what deflate gives it, all of them at once on threads
// shared among them.
std::vector<std::vector<uint8_t>> deflate_all(std::span<const std::span<const uint8_t>> inputs);

namespace detail {
// The ways the candidate scans can run; deflate takes the fastest the
// processor has.
enum class ScanPath : uint8_t { Portable, Avx2, Avx512 };
bool available(ScanPath path);
// deflate on a given path (one that is available) and on the calling
// thread alone, so tests can hold the vector paths against the portable one.
std::vector<uint8_t> deflate_with(std::span<const uint8_t> input, ScanPath path);
// deflate matched in chunks of about `chunk_size` bytes on up to `threads`
// threads, as it is on large inputs; the output is the same.
std::vector<uint8_t> deflate_in_chunks(std::span<const uint8_t> input, size_t chunk_size, unsigned threads);
// deflate_all on up to `threads` threads.
std::vector<std::vector<uint8_t>> deflate_all_on(std::span<const std::span<const uint8_t>> inputs, unsigned threads);
// The number of threads deflate takes for an input of this size.
unsigned threads_for(size_t input_size);

// One bit per slot of a ring of 128 candidates.
using Bits128 = unsigned __int128;

// The candidates of a ring that agree best with the one wanted: over the
// live slots, how many of the fingerprint's bytes, from the first (the most
// significant) and at most `cap`, each shares with `want`; `count` is 1 + the
// largest such number (0 when no slot is live) and `slots` are the live slots
// sharing that many.
struct Level {
    unsigned count = 0;
    Bits128 slots = 0;
};

// The largest XOR of two fingerprints sharing their first `shared` bytes.
constexpr uint64_t agreement_limit(unsigned shared) {
    return shared >= 8 ? 0 : ~uint64_t{0} >> (8 * shared);
}

// The scan over a ring's 128 fingerprints, and its vector forms, which must
// agree with it.
Level best_level_portable(const uint64_t* prints, Bits128 live, uint64_t want, unsigned cap);
Level best_level_avx2(const uint64_t* prints, Bits128 live, uint64_t want, unsigned cap);
Level best_level_avx512(const uint64_t* prints, Bits128 live, uint64_t want, unsigned cap);
}  // namespace detail

}  // namespace tavrinel_archive::deflate
