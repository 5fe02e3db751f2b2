#pragma once
// The compressor as it was before busy buckets got rings: one chain per
// bucket walked link by link. Its output is the one the compressor must keep
// producing byte for byte.

#include "tavrinel-archive/deflate.h"
#include "tavrinel-archive/deflate_codes.h"
#include "tavrinel-archive/deflate_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace archive_test {

namespace reference_detail {

// Its tokens are put with the compressor's code tables, which the plain
// matcher and the round trips check; its matcher is kept apart.
using tavrinel_archive::deflate::BitWriter;
using tavrinel_archive::deflate::fixed_lit;
using tavrinel_archive::deflate::codes::DIST_SYMBOLS;
using tavrinel_archive::deflate::codes::LENGTH_CODES;

namespace tables = tavrinel_archive::deflate_tables;

constexpr unsigned HASH_BITS = 15;
constexpr size_t BUCKETS = size_t{1} << HASH_BITS;
// The DEFLATE window: no distance reaches further back.
constexpr size_t WINDOW = 32768;
// Bounds the work per position on repetitive input.
constexpr unsigned MAX_CANDIDATES = 128;
constexpr size_t MIN_MATCH = 3;
constexpr size_t MAX_MATCH = 258;

inline void put_distance(BitWriter& out, unsigned distance) {
    unsigned sym = distance <= 256 ? DIST_SYMBOLS[distance - 1] : DIST_SYMBOLS[256 + ((distance - 1) >> 7)];
    uint32_t bits = tables::reverse_bits(sym, 5) | ((distance - tables::DIST_BASE[sym]) << 5);
    out.put(bits, 5 + tables::DIST_EXTRA[sym]);
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t hash3(const uint8_t* p) {
    uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    return (v * 0x9E3779B1u) >> (32 - HASH_BITS);
}

// Number of equal bytes at a and b, up to `max`.
inline size_t match_length(const uint8_t* a, const uint8_t* b, size_t max) {
    size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (n + 8 <= max) {
            uint64_t x = load64(a + n) ^ load64(b + n);
            if (x != 0) return n + (std::countr_zero(x) >> 3);
            n += 8;
        }
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

// Chains of earlier positions with the same hash, newest first. `prev` is a
// ring over the window holding, for each position, the distance back to the
// previous position with the same hash (0 once that lies beyond the window,
// where no walk goes). A slot is reused only once its position has left the
// window, so the chains are exactly those of one link per input byte, in
// 64 KiB instead of eight bytes per input byte.
class Matcher {
  public:
    Matcher() {
        head_.fill(-1);
        prev_.fill(0);
    }

    void insert(const uint8_t* data, int64_t q) {
        uint32_t h = hash3(data + q);
        int64_t older = head_[h];
        prev_[static_cast<size_t>(q) & (WINDOW - 1)] =
            older >= 0 && q - older <= static_cast<int64_t>(WINDOW) ? static_cast<uint16_t>(q - older) : 0;
        head_[h] = q;
    }

    struct Match {
        size_t length;
        size_t distance;
    };

    // Longest earlier match at p, nearest among equals; length < 3 = none.
    Match find(const uint8_t* data, size_t p, size_t max) const {
        const uint8_t* cur = data + p;
        size_t best = MIN_MATCH - 1, best_dist = 0;
        int64_t head = head_[hash3(cur)];
        if (head < 0) return {best, best_dist};
        size_t c = static_cast<size_t>(head);
        for (unsigned n = 0; n < MAX_CANDIDATES && p - c <= WINDOW; ++n) {
            const uint8_t* cand = data + c;
            // A candidate can only be longer if it also matches the bytes
            // just up to the current best length.
            bool possible = best >= 3 ? load32(cand + best - 3) == load32(cur + best - 3)
                                      : cand[0] == cur[0] && cand[1] == cur[1] && cand[2] == cur[2];
            if (possible) {
                size_t len = match_length(cand, cur, max);
                if (len > best) {
                    best = len;
                    best_dist = p - c;
                    if (len == max) break;
                }
            }
            uint16_t back = prev_[c & (WINDOW - 1)];
            if (back == 0) break;
            c -= back;
        }
        return {best, best_dist};
    }

  private:
    std::array<int64_t, BUCKETS> head_;
    std::array<uint16_t, WINDOW> prev_;
};

}  // namespace reference_detail

inline std::vector<uint8_t> deflate_reference(std::span<const uint8_t> input) {
    reference_detail::BitWriter out(input.size() / 2 + 16);
    out.put(0b011, 3);  // BFINAL 1, BTYPE 1 (fixed codes)
    auto matcher = std::make_unique<reference_detail::Matcher>();
    const uint8_t* data = input.data();
    const size_t n = input.size();
    size_t p = 0;
    while (p < n) {
        if (n - p < reference_detail::MIN_MATCH) {
            reference_detail::fixed_lit(out, data[p++]);
            continue;
        }
        auto m = matcher->find(data, p, std::min(reference_detail::MAX_MATCH, n - p));
        if (m.length < reference_detail::MIN_MATCH) {
            matcher->insert(data, static_cast<int64_t>(p));
            reference_detail::fixed_lit(out, data[p++]);
            continue;
        }
        out.put(reference_detail::LENGTH_CODES[m.length].bits, reference_detail::LENGTH_CODES[m.length].length);
        reference_detail::put_distance(out, static_cast<unsigned>(m.distance));
        size_t end = std::min(p + m.length, n - reference_detail::MIN_MATCH + 1);
        for (size_t q = p; q < end; ++q) matcher->insert(data, static_cast<int64_t>(q));
        p += m.length;
    }
    reference_detail::fixed_lit(out, 256);
    return std::move(out).finish();
}

}  // namespace archive_test
