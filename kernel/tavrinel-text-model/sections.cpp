/*
 * Picks the header or footer list that serves a page and works out where a section's columns lie.
 * Both column methods start from one shared width calculation, so a column's left edge agrees with
 * the width reported for it, and zero columns count as one.
 */
#include "tavrinel-text-model/sections.h"

#include <algorithm>
#include <limits>

namespace tavrinel_text_model {

namespace {

// Lengths come from files and snapshots unchecked, so the geometry works in
// 128 bits and saturates back to 64.
using Wide = __int128;

std::int64_t saturate(Wide v) {
    constexpr Wide lo = std::numeric_limits<std::int64_t>::min();
    constexpr Wide hi = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

Wide wide(Length l) {
    return styles::emu_of(l);
}

Wide column_count(const SectionProps& p) {
    return p.columns == 0 ? 1 : p.columns;
}

// Rounds to nearest, halves away from zero. The default page with two columns gives (5943600 -
// 457200) / 2 = 2743200.
Wide wide_column_width(const SectionProps& p) {
    Wide n = column_count(p);
    Wide w = wide(p.page_width) - wide(p.margin_left) - wide(p.margin_right) - wide(p.gutter) -
             (n - 1) * wide(p.column_spacing);
    Wide half = n / 2;
    Wide width = (w + (w < 0 ? -half : half)) / n;
    return std::max<Wide>(width, SectionProps::MIN_COLUMN_WIDTH);
}

}  // namespace

// A title page without a first-page list gets null, with no fallback to the default; an even page
// without its own list does fall back. The pointer refers into this set.
const std::vector<Block>* HeaderFooterSet::for_page(bool first, bool even, bool title_page) const {
    if (first && title_page) return first_page ? &*first_page : nullptr;
    if (even && even_page) return &*even_page;
    return default_page ? &*default_page : nullptr;
}

Length SectionProps::column_width() const {
    return styles::emu(saturate(wide_column_width(*this)));
}

Length SectionProps::column_left(std::uint16_t index) const {
    Wide n = column_count(*this);
    Wide width = std::min<Wide>(wide_column_width(*this), std::numeric_limits<std::int64_t>::max());
    // An index past the end gets the last column: with two default columns, 1 and 5 both give
    // 3200400.
    Wide i = std::min<Wide>(index, n - 1);
    return styles::emu(saturate((width + wide(column_spacing)) * i));
}

}  // namespace tavrinel_text_model
