#pragma once
// The greedy parse of the compressor and the fixed-Huffman bits of its
// tokens, shared by its sequential and chunked drivers.

#include "tavrinel-archive/deflate_codes.h"
#include "tavrinel-archive/deflate_matcher.h"
#include "tavrinel-archive/deflate_tables.h"
#include "tavrinel-base/byte_order.h"

#include <memory>
#include <vector>

namespace tavrinel_archive::deflate::parsing {

using namespace codes;
using namespace matching;
namespace tables = tavrinel_archive::deflate_tables;

// The compressor's own bit sink, kept apart from BitWriter so that its state
// stays in registers: it stores eight bytes at a time and counts the whole
// bytes among them as written, so no branch depends on code lengths.
struct Bits {
    uint8_t* out;
    size_t len = 0;
    uint64_t acc = 0;
    unsigned pending = 0;

    // At most 56 bits between flushes.
    void put(uint64_t value, unsigned n) {
        acc |= value << pending;
        pending += n;
    }

    void flush() {
        uint64_t word = acc;
        if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
        std::memcpy(out + len, &word, 8);
        len += pending / 8;
        acc >>= pending & ~7u;
        pending &= 7;
    }
};

// Puts a literal or a match; returns the number of bits it took.
inline unsigned put_literal(Bits& bits, uint8_t byte) {
    bits.put(LIT_CODES[byte].bits, LIT_CODES[byte].length);
    bits.flush();
    return LIT_CODES[byte].length;
}

inline unsigned put_match(Bits& bits, size_t length, size_t distance) {
    bits.put(LENGTH_CODES[length].bits, LENGTH_CODES[length].length);
    const auto d = static_cast<unsigned>(distance);
    const unsigned sym = d <= 256 ? DIST_SYMBOLS[d - 1] : DIST_SYMBOLS[256 + ((d - 1) >> 7)];
    bits.put(DIST_CODES[sym].bits | ((d - tables::DIST_BASE[sym]) << 5), 5 + DIST_CODES[sym].length);
    bits.flush();
    return LENGTH_CODES[length].length + 5 + DIST_CODES[sym].length;
}

// Where the bits go: a small stage that stays in cache and is appended to
// the result in blocks, so the result's pages are written once and only as
// many as the output needs.
class Encoder {
  public:
    static constexpr size_t STAGE = size_t{1} << 16;

    // Room for the tokens of `input_size` bytes, their block's ends and the
    // padding of finish: no token takes more than nine bits a byte.
    static size_t bound(size_t input_size) { return input_size + input_size / 8 + 16; }

    // `reserve` must hold the whole output, so the result never moves and
    // pages reserved beyond what it needs are never touched.
    explicit Encoder(size_t reserve) : stage_(std::make_unique_for_overwrite<uint8_t[]>(STAGE + SLACK)) {
        out_.reserve(reserve);
        bits_.out = stage_.get();
    }

    // The parse keeps the bits in registers while it runs.
    Bits take() { return bits_; }
    void give_back(const Bits& bits) { bits_ = bits; }

    // Empties the stage once it is full; a step may then put up to 64 bits.
    void drain(Bits& bits) {
        if (bits.len >= STAGE) [[unlikely]] {
            out_.insert(out_.end(), bits.out, bits.out + bits.len);
            bits.len = 0;
        }
    }

    // Up to 32 bits, first bit lowest.
    void put(uint32_t value, unsigned n) {
        drain(bits_);
        bits_.put(value, n);
        bits_.flush();
    }

    void start_block() { put(0b011, 3); }  // BFINAL 1, BTYPE 1 (fixed codes)
    void end_block() { put(LIT_CODES[256].bits, LIT_CODES[256].length); }

    // Return the number of bits taken.
    unsigned literal(uint8_t byte) {
        drain(bits_);
        return put_literal(bits_, byte);
    }

    unsigned match(size_t length, size_t distance) {
        drain(bits_);
        return put_match(bits_, length, distance);
    }

    // Appends bits `from` to `to` of a stream packed like this one; the
    // stream must have 8 readable bytes past bit `to`.
    void splice(const uint8_t* src, uint64_t from, uint64_t to) {
        if (from % 8 != 0 && from < to) {
            drain(bits_);
            const auto n = static_cast<unsigned>(std::min<uint64_t>(8 - from % 8, to - from));
            bits_.put((src[from / 8] >> (from % 8)) & ((1u << n) - 1), n);
            bits_.flush();
            from += n;
        }
        constexpr unsigned STEP = 48;
        for (; to - from >= STEP; from += STEP) {
            drain(bits_);
            bits_.put(tavrinel_base::load_le64(src + from / 8) & ((uint64_t{1} << STEP) - 1), STEP);
            bits_.flush();
        }
        if (from < to) {
            drain(bits_);
            const auto n = static_cast<unsigned>(to - from);
            bits_.put(tavrinel_base::load_le64(src + from / 8) & ((uint64_t{1} << n) - 1), n);
            bits_.flush();
        }
    }

    uint64_t bit_count() const { return (out_.size() + bits_.len) * 8 + bits_.pending; }

    // The bytes, the last one padded with zero bits, and `padding` zero
    // bytes after them.
    std::vector<uint8_t> finish(size_t padding = 0) && {
        drain(bits_);
        // The last store holds the final partial byte, padded with zero bits.
        out_.insert(out_.end(), bits_.out, bits_.out + bits_.len + (bits_.pending > 0 ? 1 : 0));
        out_.resize(out_.size() + padding);
        return std::move(out_);
    }

  private:
    // The room a step may need: one eight-byte store.
    static constexpr size_t SLACK = 8;
    std::unique_ptr<uint8_t[]> stage_;
    Bits bits_{nullptr};
    std::vector<uint8_t> out_;
};

// One token of a parse as the chunked driver keeps it: how far it advances
// (1 to 258) and how many bits it took.
inline uint16_t token_of(size_t advance, unsigned bit_count) {
    return static_cast<uint16_t>(advance | bit_count << 9);
}
inline size_t advance_of(uint16_t token) {
    return token & 0x1FF;
}
inline unsigned bits_of(uint16_t token) {
    return token >> 9;
}

// Parses greedily from p, which must have every earlier position inserted,
// until the input ends or `done(p)` holds at a token's start; returns that
// position. Each token is also given to `keep`.
template <class Done, class Keep>
size_t parse(Matcher& matcher, std::span<const uint8_t> input, size_t p, Encoder& encoder, Done done, Keep keep) {
    const uint8_t* data = input.data();
    const size_t n = input.size();
    const size_t whole_below = matcher.whole_below();
    Bits bits = encoder.take();
    while (p < n && !done(p)) {
        encoder.drain(bits);
        if (n - p < MIN_MATCH) {
            const unsigned used = put_literal(bits, data[p]);
            keep(token_of(1, used));
            ++p;
            continue;
        }
        auto m = matcher.find(p, std::min(MAX_MATCH, n - p));
        matcher.prefetch(p + std::max(m.length, size_t{1}));
        if (m.length < MIN_MATCH) {
            matcher.insert(p);
            const unsigned used = put_literal(bits, data[p]);
            keep(token_of(1, used));
            ++p;
            continue;
        }
        const unsigned used = put_match(bits, m.length, m.distance);
        keep(token_of(m.length, used));
        size_t end = std::min(p + m.length, n - MIN_MATCH + 1);
        size_t q = p;
        for (size_t whole_end = std::min(end, whole_below); q < whole_end; ++q) matcher.insert_whole(q);
        for (; q < end; ++q) matcher.insert(q);
        p += m.length;
    }
    encoder.give_back(bits);
    return p;
}

// For parses whose tokens are not kept.
inline void keep_none(uint16_t) {}

}  // namespace tavrinel_archive::deflate::parsing
