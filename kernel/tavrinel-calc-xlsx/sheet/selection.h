// The k-th number of a column in the IEEE 754 total order, for the top and
// bottom filters: a radix selection over the numbers' ordered bit patterns.
// It reads the column twice and then only the few numbers that share the
// wanted one's leading bits, where a selection over a copy moves the whole
// column several times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrinel_calc_xlsx::selection {

// The bits of `d` as an unsigned key whose order is the total order: -NaN
// below -infinity, -0 below +0, +NaN above +infinity.
constexpr std::uint64_t ordered_key(std::uint64_t bits) {
    return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
}
constexpr std::uint64_t bits_of_key(std::uint64_t key) {
    return key >> 63 ? key & ~(std::uint64_t(1) << 63) : ~key;
}

// The number at 0-based position `k` of the column sorted ascending in the
// total order, as its bits. `k` must be below the column's size.
std::uint64_t kth_smallest(std::span<const double> column, std::size_t k);

}  // namespace tavrinel_calc_xlsx::selection
