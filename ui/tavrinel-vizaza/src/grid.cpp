/*
 * Writes the names of columns, cells and ranges, and converts between a line's index and its
 * position along an axis. An axis stores only the lines that differ from the default, as own sizes
 * and hidden lines. Lookups merge both into one sorted index with running offsets and search it by
 * halving. That index is rebuilt when a lookup finds it out of date, so even the const lookups may
 * write to it.
 */
#include "tavrinel-vizaza/src/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrinel_vizaza::grid {

Range Range::make(std::uint32_t row_a, std::uint32_t col_a, std::uint32_t row_b, std::uint32_t col_b) {
    return {std::min(row_a, row_b), std::min(col_a, col_b), std::max(row_a, row_b), std::max(col_a, col_b)};
}

std::string Range::a1() const {
    std::string out = cell_name(first_row, first_col);
    if (first_row != last_row || first_col != last_col) {
        out += ':';
        out += cell_name(last_row, last_col);
    }
    return out;
}

void append_col_name(std::string& out, std::uint32_t col) {
    if (col == std::numeric_limits<std::uint32_t>::max()) return;
    // Seven letters are enough for every 32-bit index.
    char letters[8];
    int n = 0;
    // Bijective: one more than the index, so that "Z" is followed by "AA".
    std::uint64_t v = std::uint64_t{col} + 1;
    while (v > 0) {
        // Index 27 starts as 28: less one it is 27, giving "B" and leaving 1; less one that is 0,
        // giving "A". Read backwards this is "AB".
        v -= 1;
        letters[n++] = static_cast<char>('A' + v % 26);
        v /= 26;
    }
    while (n > 0) out += letters[--n];
}

std::string col_name(std::uint32_t col) {
    std::string out;
    append_col_name(out, col);
    return out;
}

std::string cell_name(std::uint32_t row, std::uint32_t col) {
    std::string out;
    append_col_name(out, col);
    // Widened first, so that the largest index doesn't wrap round to 0.
    out += std::to_string(std::uint64_t{row} + 1);
    return out;
}

namespace {

std::uint32_t saturate(double v) {
    // Written as a negation so that not-a-number lands here too, along with zero and below.
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

}  // namespace

// Holds just the counts and the last keys. A new size for a line already listed leaves it the
// same, so such a change must clear `special.valid`, as `set_size` does.
AxisSignature Axis::signature() const {
    AxisSignature s{sizes.size(), hidden.size(), std::nullopt, std::nullopt};
    if (!sizes.empty()) s.last_sized = sizes.rbegin()->first;
    if (!hidden.empty()) s.last_hidden = *hidden.rbegin();
    return s;
}

void Axis::bring_up_to_date() const {
    auto now = signature();
    if (special.valid && special.signature == now) return;
    SpecialIndex& x = special;
    x.indices.clear();
    x.sizes.clear();
    x.offsets.clear();
    x.indices.reserve(sizes.size() + hidden.size());
    auto s = sizes.begin();
    auto h = hidden.begin();
    while (s != sizes.end() || h != hidden.end()) {
        std::uint32_t i;
        if (h == hidden.end() || (s != sizes.end() && s->first < *h)) {
            i = s->first;
            x.indices.push_back(i);
            x.sizes.push_back(s->second);
            ++s;
            continue;
        }
        i = *h;
        // A line both sized and hidden is listed once, with size 0.
        if (s != sizes.end() && s->first == i) ++s;
        x.indices.push_back(i);
        x.sizes.push_back(0);
        ++h;
    }
    x.offsets.resize(x.indices.size() + 1);
    x.offsets[0] = 0;
    for (std::size_t k = 0; k < x.sizes.size(); ++k)
        x.offsets[k + 1] = x.offsets[k] + (double{x.sizes[k]} - double{default_size});
    x.signature = now;
    x.valid = true;
}

double Axis::start_of(std::size_t k) const {
    return double{special.indices[k]} * double{default_size} + special.offsets[k];
}

float Axis::pos(std::uint32_t index) const {
    bring_up_to_date();
    auto m = static_cast<std::size_t>(std::lower_bound(special.indices.begin(), special.indices.end(), index) -
                                      special.indices.begin());
    return static_cast<float>(double{index} * double{default_size} + special.offsets[m]);
}

std::uint32_t Axis::index_at(float offset) const {
    if (offset <= 0) return 0;
    bring_up_to_date();
    const double x = offset;
    const double d = default_size;
    std::uint32_t result;
    std::size_t lo = 0;
    std::size_t hi = special.indices.size();
    // Finds the last special line that starts at or before `x`.
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (start_of(mid) <= x) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 0) {
        result = saturate(x / d);
    } else {
        std::size_t j = lo - 1;
        double start = start_of(j);
        double size = special.sizes[j];
        if (x < start + size) {
            result = special.indices[j];
        } else {
            double rest = saturate((x - start - size) / d);
            result = saturate(double{special.indices[j]} + 1 + rest);
        }
    }
    return count == 0 ? 0 : std::min(result, count - 1);
}

void Axis::set_size(std::uint32_t index, float size) {
    special.valid = false;
    // Not a number is no size: the index goes back to the default.
    if (!std::isnan(size)) size = std::max(min_size, std::min(size, max_size));
    // Less than half a unit from the default counts as the default: with 20, a size of 20.4 is
    // dropped, not stored.
    if (std::isnan(size) || std::fabs(size - default_size) < 0.5f) {
        sizes.erase(index);
    } else {
        sizes[index] = size;
    }
}

}  // namespace tavrinel_vizaza::grid
