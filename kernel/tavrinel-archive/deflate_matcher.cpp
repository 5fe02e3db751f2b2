#include "tavrinel-archive/deflate_matcher.h"

#include "tavrinel-base/cpu.h"

#include <algorithm>
#include <bit>

namespace tavrinel_archive::deflate {

namespace matching {

namespace {
constexpr Scans kPortableScans{detail::best_level_portable};
constexpr Scans kAvx2Scans{detail::best_level_avx2};
constexpr Scans kAvx512Scans{detail::best_level_avx512};
const Scans& kFastest = tavrinel_base::cpu::features().avx512bw ? kAvx512Scans
                        : tavrinel_base::cpu::features().avx2   ? kAvx2Scans
                                                                 : kPortableScans;
} // namespace

const Scans& fastest_scans() { return kFastest; }

const Scans& scans_for(detail::ScanPath path)
{
    switch (path) {
    case detail::ScanPath::Avx2: return kAvx2Scans;
    case detail::ScanPath::Avx512: return kAvx512Scans;
    case detail::ScanPath::Portable: break;
    }
    return kPortableScans;
}

} // namespace matching

namespace detail {

// The fingerprints sharing the most leading bytes with `want` have the
// least XOR with it; those sharing at least `shared` bytes have an XOR of at
// most `limit`.
Level best_level_portable(const uint64_t* prints, Bits128 live, uint64_t want, unsigned cap)
{
    if (live == 0)
        return {};
    const uint64_t halves[2] = {static_cast<uint64_t>(live), static_cast<uint64_t>(live >> 64)};
    auto reached = [&](size_t i) { return (halves[i / 64] >> (i % 64) & 1) != 0; };
    uint64_t least = ~uint64_t{0};
    for (size_t i = 0; i < matching::kRingSize; ++i)
        if (reached(i))
            least = std::min(least, prints[i] ^ want);
    const unsigned shared = std::min<unsigned>(std::countl_zero(least) / 8, cap);
    const uint64_t limit = agreement_limit(shared);
    uint64_t slots[2] = {};
    for (size_t i = 0; i < matching::kRingSize; ++i)
        slots[i / 64] |= uint64_t{reached(i) && (prints[i] ^ want) <= limit} << (i % 64);
    return {shared + 1, Bits128{slots[0]} | Bits128{slots[1]} << 64};
}

} // namespace detail

} // namespace tavrinel_archive::deflate
