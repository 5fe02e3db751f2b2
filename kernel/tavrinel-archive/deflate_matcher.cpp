/*
 * Picks the fingerprint scan that a Matcher runs over its rings, by processor or by requested
 * path, and supplies the portable one. That scan passes over the ring twice: first for the closest
 * agreement among live slots, then for each slot that reaches it.
 */
#include "tavrinel-archive/deflate_matcher.h"

#include "tavrinel-base/cpu.h"

#include <algorithm>
#include <bit>

namespace tavrinel_archive::deflate {

namespace matching {

namespace {
constexpr Scans PORTABLE_SCANS{detail::best_level_portable};
constexpr Scans AVX2_SCANS{detail::best_level_avx2};
constexpr Scans AVX512_SCANS{detail::best_level_avx512};
// AVX-512 is tested first, since a processor with it also has AVX2 and would otherwise stop there.
const Scans& FASTEST = tavrinel_base::cpu::features().avx512bw ? AVX512_SCANS
                       : tavrinel_base::cpu::features().avx2   ? AVX2_SCANS
                                                               : PORTABLE_SCANS;
}  // namespace

const Scans& fastest_scans() {
    return FASTEST;
}

// Does not check the processor, so callers must ask only for a path it can run.
const Scans& scans_for(detail::ScanPath path) {
    switch (path) {
        case detail::ScanPath::Avx2:
            return AVX2_SCANS;
        case detail::ScanPath::Avx512:
            return AVX512_SCANS;
        case detail::ScanPath::Portable:
            break;
    }
    return PORTABLE_SCANS;
}

}  // namespace matching

namespace detail {

// The fingerprints sharing the most leading bytes with `want` have the
// least XOR with it; those sharing at least `shared` bytes have an XOR of at
// most `limit`.
Level best_level_portable(const uint64_t* prints, Bits128 live, uint64_t want, unsigned cap) {
    if (live == 0) return {};
    const uint64_t halves[2] = {static_cast<uint64_t>(live), static_cast<uint64_t>(live >> 64)};
    auto reached = [&](size_t i) { return (halves[i / 64] >> (i % 64) & 1) != 0; };
    uint64_t least = ~uint64_t{0};
    for (size_t i = 0; i < matching::RING_SIZE; ++i)
        if (reached(i)) least = std::min(least, prints[i] ^ want);
    // A least XOR of 0x00000012... has 27 leading zero bits, so 27 / 8 = 3 bytes agree; a cap of 2
    // lowers that to 2 and admits more slots below.
    const unsigned shared = std::min<unsigned>(std::countl_zero(least) / 8, cap);
    const uint64_t limit = agreement_limit(shared);
    uint64_t slots[2] = {};
    // Liveness is tested again because an expired or zero-filled slot may hold a print that
    // agrees.
    for (size_t i = 0; i < matching::RING_SIZE; ++i)
        slots[i / 64] |= uint64_t{reached(i) && (prints[i] ^ want) <= limit} << (i % 64);
    // The count is one above the shared bytes; weigh takes the one off again.
    return {shared + 1, Bits128{slots[0]} | Bits128{slots[1]} << 64};
}

}  // namespace detail

}  // namespace tavrinel_archive::deflate
