/*
 * Joins the public compression calls to the chunk planner and holds the out-of-line half of the
 * bit writer. A single input is planned first, then matched either in chunks on several threads or
 * in one pass on the calling thread; a batch goes to the chunk code whole. The `detail` entry
 * points pin the scan path, chunk size or thread count and run the same routines.
 */
#include "tavrinel-archive/deflate.h"

#include "tavrinel-archive/deflate_chunks.h"
#include "tavrinel-archive/deflate_parse.h"
#include "tavrinel-base/cpu.h"

#include <algorithm>
#include <thread>

namespace tavrinel_archive::deflate {

namespace {

using namespace parsing;

// Asked once: the count is read from a file, which a zip of many small
// entries would otherwise open for each.
unsigned hardware_threads() {
    // The library may report 0 when the count is unknown; the planner treats anything below 2 as a
    // single thread.
    static const unsigned count = std::thread::hardware_concurrency();
    return count;
}

}  // namespace

// The floor of 16 keeps the buffer from starting empty, since growth is by doubling and zero would
// stay zero.
BitWriter::BitWriter(size_t capacity) : out_(std::max<size_t>(capacity, 16)) {}

// Runs from `put` as soon as 32 bits are pending. At most 31 bits wait before a `put` of up to 32,
// so the accumulator holds at most 63 and one flush brings it below 32 again.
void BitWriter::flush32() {
    if (out_.size() - len_ < 4) out_.resize(out_.size() * 2);
    uint32_t word = static_cast<uint32_t>(acc_);
    // The stream wants the lowest bits in the first byte, so a big-endian machine swaps the word
    // before copying.
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    std::memcpy(out_.data() + len_, &word, 4);
    len_ += 4;
    acc_ >>= 32;
    pending_ -= 32;
}

std::vector<uint8_t> BitWriter::finish() && {
    while (pending_ > 0) {
        if (len_ == out_.size()) out_.resize(out_.size() * 2);
        out_[len_++] = static_cast<uint8_t>(acc_);
        acc_ >>= 8;
        // The count is unsigned and would wrap below zero. With 11 bits left, it goes 11, 3, 0 and
        // two bytes are written.
        pending_ = pending_ > 8 ? pending_ - 8 : 0;
    }
    out_.resize(len_);
    return std::move(out_);
}

void fixed_lit(BitWriter& out, unsigned symbol) {
    out.put(LIT_CODES[symbol].bits, LIT_CODES[symbol].length);
}

std::vector<uint8_t> deflate(std::span<const uint8_t> input) {
    const chunks::Plan plan = chunks::plan(input.size(), hardware_threads());
    if (plan.threads > 1) return chunks::compress(input, matching::fastest_scans(), plan.chunk, plan.threads);
    return chunks::sequential(input, matching::fastest_scans());
}

std::vector<std::vector<uint8_t>> deflate_all(std::span<const std::span<const uint8_t>> inputs) {
    return chunks::compress_all(inputs, matching::fastest_scans(), hardware_threads());
}

namespace detail {

bool available(ScanPath path) {
    switch (path) {
        case ScanPath::Portable:
            return true;
        case ScanPath::Avx2:
            return tavrinel_base::cpu::features().avx2;
        case ScanPath::Avx512:
            return tavrinel_base::cpu::features().avx512bw;
    }
    return false;
}

std::vector<uint8_t> deflate_with(std::span<const uint8_t> input, ScanPath path) {
    return chunks::sequential(input, matching::scans_for(path));
}

std::vector<std::vector<uint8_t>> deflate_all_on(std::span<const std::span<const uint8_t>> inputs, unsigned threads) {
    return chunks::compress_all(inputs, matching::fastest_scans(), threads);
}

unsigned threads_for(size_t input_size) {
    return chunks::plan(input_size, hardware_threads()).threads;
}

std::vector<uint8_t> deflate_in_chunks(std::span<const uint8_t> input, size_t chunk_size, unsigned threads) {
    return chunks::compress(input, matching::fastest_scans(), chunk_size, threads);
}

}  // namespace detail

}  // namespace tavrinel_archive::deflate
