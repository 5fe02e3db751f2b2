#include "tavrinel-calc-xlsx/convert/cell_maps.h"

#include <algorithm>
#include <vector>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx::cell_maps {

namespace {

bool in_grid(std::uint32_t row, std::uint32_t col) {
    return row < tavrinel_calc::book::ROWS && col < tavrinel_calc::book::COLS;
}

// The sheet's entries whose style index `keep` marks, in key order, each
// key once with the style the visiting order leaves it: value cells, then
// blanks, later over earlier. Cells come in row order as a rule, and the
// blanks too, so the two runs are merged rather than sorted.
template <class V, class F>
void add_kept(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
              const std::vector<std::uint8_t>& keep, CellKeyMap<V>& out, F&& value) {
    using Slot = typename CellKeyMap<V>::Slot;
    auto kept = [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        return style < keep.size() && keep[style] && in_grid(row, col);
    };
    std::size_t count = 0;
    for (const CellData& c : cells) count += kept(c.row, c.col, c.style);
    for (const StyledBlank& b : blanks) count += kept(b.row, b.col, b.style);
    if (count == 0) return;
    // Each slot holds the style index until the table is made.
    std::vector<Slot> slots;
    slots.reserve(count);
    for (const CellData& c : cells)
        if (kept(c.row, c.col, c.style)) slots.push_back({CellKey{sheet, c.row, c.col}, c.style});
    const std::size_t from_cells = slots.size();
    for (const StyledBlank& b : blanks)
        if (kept(b.row, b.col, b.style)) slots.push_back({CellKey{sheet, b.row, b.col}, b.style});
    auto before = [](const Slot& a, const Slot& b) { return a.key < b.key; };
    auto ordered = [](auto from, auto to) {
        return std::adjacent_find(from, to, [](const Slot& a, const Slot& b) { return !(a.key < b.key); }) == to;
    };
    if (!ordered(slots.begin(), slots.end())) {
        const auto middle = slots.begin() + std::ptrdiff_t(from_cells);
        // Both sorts are stable: of slots with one key the last visited
        // stays last.
        if (ordered(slots.begin(), middle) && ordered(middle, slots.end()))
            std::inplace_merge(slots.begin(), middle, slots.end(), before);
        else
            std::stable_sort(slots.begin(), slots.end(), before);
        std::size_t n = 0;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (i + 1 == slots.size() || slots[i + 1].key != slots[i].key) slots[n++] = slots[i];
        slots.resize(n);
    }
    // The table holds the values the sheet uses, each once.
    constexpr std::uint32_t NONE = ~std::uint32_t(0);
    std::vector<std::uint32_t> index(keep.size(), NONE);
    std::vector<V> values;
    for (Slot& s : slots) {
        std::uint32_t& i = index[s.value];
        if (i == NONE) {
            i = std::uint32_t(values.size());
            values.push_back(value(s.value));
        }
        s.value = i;
    }
    out.merge(std::move(slots), std::move(values));
}

}  // namespace

void add_formats(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                 std::span<const std::string> xf_formats, FormatMap& out) {
    std::vector<std::uint8_t> keep(xf_formats.size());
    for (std::size_t i = 0; i < xf_formats.size(); ++i)
        keep[i] = !tavrinel_base::ascii::equal_fold(xf_formats[i], "General");
    add_kept(sheet, cells, blanks, keep, out, [&](std::uint32_t style) { return xf_formats[style]; });
}

void add_styles(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                std::span<const style::CellStyle> cell_styles, StyleMap& out) {
    std::vector<std::uint8_t> keep(cell_styles.size());
    for (std::size_t i = 0; i < cell_styles.size(); ++i) keep[i] = !cell_styles[i].is_default();
    add_kept(sheet, cells, blanks, keep, out, [&](std::uint32_t style) { return cell_styles[style]; });
}

}  // namespace tavrinel_calc_xlsx::cell_maps
