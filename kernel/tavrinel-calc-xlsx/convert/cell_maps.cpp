#include "tavrinel-calc-xlsx/convert/cell_maps.h"

#include <vector>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx::cell_maps {

namespace {

bool in_grid(std::uint32_t row, std::uint32_t col) {
    return row < tavrinel_calc::book::ROWS && col < tavrinel_calc::book::COLS;
}

// Calls f(row, col, style) for the cells whose style index `keep` marks,
// value cells first; the map is sized once, from a first count.
//
// Keys hash to scattered buckets, so a million inserts in cell order wait
// on memory for nearly every one. They are made in the order of the
// buckets instead (a stable counting sort, so that of two entries with one
// key the later still wins), which walks the bucket array and the nodes
// just made. The map's content is the same.
template <class Map, class F>
void each_kept(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
               const std::vector<std::uint8_t>& keep, Map& out, F&& f) {
    auto kept = [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        return style < keep.size() && keep[style] && in_grid(row, col);
    };
    std::size_t count = 0;
    for (const CellData& c : cells) count += kept(c.row, c.col, c.style);
    for (const StyledBlank& b : blanks) count += kept(b.row, b.col, b.style);
    if (count == 0) return;
    out.reserve(out.size() + count);
    if (count < 4096) {
        for (const CellData& c : cells)
            if (kept(c.row, c.col, c.style)) f(c.row, c.col, c.style);
        for (const StyledBlank& b : blanks)
            if (kept(b.row, b.col, b.style)) f(b.row, b.col, b.style);
        return;
    }
    struct Entry {
        std::uint32_t row, col, style, bucket;
    };
    std::vector<Entry> entries;
    entries.reserve(count);
    const std::size_t buckets = out.bucket_count();
    std::vector<std::uint32_t> start(buckets + 1);
    auto gather = [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        if (!kept(row, col, style)) return;
        auto bucket = std::uint32_t(out.bucket(CellKey{sheet, row, col}));
        entries.push_back({row, col, style, bucket});
        ++start[bucket + 1];
    };
    for (const CellData& c : cells) gather(c.row, c.col, c.style);
    for (const StyledBlank& b : blanks) gather(b.row, b.col, b.style);
    for (std::size_t i = 1; i <= buckets; ++i) start[i] += start[i - 1];
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) order[start[entries[i].bucket]++] = std::uint32_t(i);
    for (std::uint32_t i : order) f(entries[i].row, entries[i].col, entries[i].style);
}

}  // namespace

void add_formats(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                 std::span<const std::string> xf_formats, FormatMap& out) {
    std::vector<std::uint8_t> keep(xf_formats.size());
    for (std::size_t i = 0; i < xf_formats.size(); ++i)
        keep[i] = !tavrinel_base::ascii::equal_fold(xf_formats[i], "General");
    each_kept(sheet, cells, blanks, keep, out, [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        out.insert_or_assign(CellKey{sheet, row, col}, xf_formats[style]);
    });
}

void add_styles(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                std::span<const style::CellStyle> cell_styles, StyleMap& out) {
    std::vector<std::uint8_t> keep(cell_styles.size());
    for (std::size_t i = 0; i < cell_styles.size(); ++i) keep[i] = !cell_styles[i].is_default();
    each_kept(sheet, cells, blanks, keep, out, [&](std::uint32_t row, std::uint32_t col, std::uint32_t style) {
        out.insert_or_assign(CellKey{sheet, row, col}, cell_styles[style]);
    });
}

}  // namespace tavrinel_calc_xlsx::cell_maps
