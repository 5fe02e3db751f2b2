#include "tavrinel-calc-xlsx/sheet/selection.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace tavrinel_calc_xlsx::selection {

namespace {

// Sixteen bits a level: four levels cover a key, and the counters of one
// level (256 KiB) stay in the second-level cache.
constexpr unsigned DIGIT_BITS = 16;
constexpr std::size_t BUCKETS = std::size_t(1) << DIGIT_BITS;
// Clearing and scanning the counters pays off only for long columns; below
// this many candidates a plain selection is cheaper than a histogram.
constexpr std::size_t RADIX_FROM = std::size_t(1) << 16;
constexpr std::size_t SMALL = 1024;

std::uint64_t key_of(double d) {
    return ordered_key(std::bit_cast<std::uint64_t>(d));
}

// The bucket that holds position `k` of the counted keys; `k` becomes the
// position inside it.
std::size_t bucket_of(const std::vector<std::uint32_t>& count, std::size_t& k) {
    std::size_t b = 0;
    while (k >= count[b]) k -= count[b++];
    return b;
}

}  // namespace

std::uint64_t kth_smallest(std::span<const double> column, std::size_t k) {
    if (column.size() < RADIX_FROM || column.size() > UINT32_MAX) {
        std::vector<std::uint64_t> keys(column.size());
        for (std::size_t i = 0; i < column.size(); ++i) keys[i] = key_of(column[i]);
        std::nth_element(keys.begin(), keys.begin() + std::ptrdiff_t(k), keys.end());
        return bits_of_key(keys[k]);
    }
    std::vector<std::uint32_t> count(BUCKETS);
    unsigned shift = 64 - DIGIT_BITS;
    for (double d : column) ++count[key_of(d) >> shift];
    std::uint64_t top = bucket_of(count, k);
    std::vector<std::uint64_t> keys;
    keys.reserve(count[top]);
    for (double d : column) {
        std::uint64_t key = key_of(d);
        if (key >> shift == top) keys.push_back(key);
    }
    // The candidates share the bits above `shift`; narrow by the next digit.
    while (shift > 0 && keys.size() > SMALL) {
        shift -= DIGIT_BITS;
        std::fill(count.begin(), count.end(), 0);
        for (std::uint64_t key : keys) ++count[(key >> shift) & (BUCKETS - 1)];
        std::uint64_t digit = bucket_of(count, k);
        if (count[digit] != keys.size()) {
            std::erase_if(keys, [&](std::uint64_t key) { return ((key >> shift) & (BUCKETS - 1)) != digit; });
        }
    }
    std::nth_element(keys.begin(), keys.begin() + std::ptrdiff_t(k), keys.end());
    return bits_of_key(keys[k]);
}

}  // namespace tavrinel_calc_xlsx::selection
