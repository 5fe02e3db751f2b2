// Range reads, the per-recalculation range cache and exact-match indexes.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::eval {

namespace {

// IEEE total order key: -0 sorts before 0.
std::int64_t total_order(double x) {
    auto b = std::bit_cast<std::int64_t>(x);
    // A negative double has its sign bit set, so the XOR flips the other 63 bits and larger
    // magnitudes sort lower. The bits of -0 turn into -1, just below the 0 of plus zero.
    return b < 0 ? b ^ INT64_MAX : b;
}

// What area_array answers when cancelled: still an array, so a caller must ask cancelled() and not
// rely on is_array().
Value calc_array() {
    return Value::array(value::Array({Value(ErrorKind::Calc)}, 1, 1));
}

}  // namespace

// The maps and the count go together: cached_cells is the budget used by arrays, and an old extent
// would cut off cells stored since.
void RangeCache::clear() {
    arrays.clear();
    indexes.clear();
    extents.clear();
    cached_cells = 0;
    ++clears;
}

// Trims an oversized area at its bottom and right only, so offsets from row1 and col1 still hold.
// Callers clip before the cache lookup, and ranges that trim to the same area share one entry.
Area Eval::clip(Area a) const {
    // A sheet index past the book is caught here too, so the code below may index book.sheets.
    if (a.sheet >= book.sheets.size() ||
        (book.sheets[a.sheet].cells.empty() && book.sheets[a.sheet].spill_anchors.empty()))
        return Area{a.sheet, a.row1, a.col1, a.row1, a.col1};
    std::uint32_t rows = a.row2 - a.row1 + 1, cols = a.col2 - a.col1 + 1;
    if (rows <= CLIP_ROWS && cols <= CLIP_COLS) return a;
    const book::Sheet& s = book.sheets[a.sheet];
    std::uint32_t max_row = 0, max_col = 0;
    if (!s.cells.empty()) {
        eval::RangeCache* cache = range_cache();
        if (!cache) {
            std::tie(max_row, max_col) = s.cells.extent();
        } else {
            // A sheet's extent is taken once and kept until the cache is cleared.
            auto it = cache->extents.find(a.sheet);
            if (it == cache->extents.end()) it = cache->extents.emplace(a.sheet, s.cells.extent()).first;
            std::tie(max_row, max_col) = it->second;
        }
    }
    // The formula's own spill does not count: it would widen what the
    // formula reads, and so the spill again, a row per evaluation.
    const std::uint64_t own = a.sheet == origin.sheet ? book::pack(origin.row, origin.col) : ~std::uint64_t{0};
    for (const auto& [covered, anchor] : s.spill_anchors) {
        if (anchor == own) continue;
        max_row = std::max(max_row, book::packed_row(covered));
        max_col = std::max(max_col, book::packed_col(covered));
    }
    // Each axis is trimmed only when it is itself too long. The max with row1 keeps one row at
    // least: with row1 500 and the last used row 20, row2 becomes 500, not 20.
    if (rows > CLIP_ROWS && a.row2 > max_row) a.row2 = std::max(max_row, a.row1);
    if (cols > CLIP_COLS && a.col2 > max_col) a.col2 = std::max(max_col, a.col1);
    return a;
}

// Lists positions up front instead of calling back, because area_array computes formulas as it
// goes, and storing their results may change the cells and spills being walked.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Eval::occupied(Area a, std::uint64_t skip_anchor) const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    if (a.sheet >= book.sheets.size()) return out;
    const book::Sheet& s = book.sheets[a.sheet];
    s.cells.for_each_in(a.row1, a.col1, a.row2, a.col2,
                        [&](std::uint32_t r, std::uint32_t c, const book::Cell&) { out.emplace_back(r, c); });
    bool added = false;
    for (const auto& [covered, anchor] : s.spill_anchors) {
        if (anchor == skip_anchor) continue;
        std::uint32_t r = book::packed_row(covered), c = book::packed_col(covered);
        if (r >= a.row1 && r <= a.row2 && c >= a.col1 && c <= a.col2) {
            out.emplace_back(r, c);
            added = true;
        }
    }
    // Spilled positions were appended after the stored cells; sorting restores row-then-column
    // order, which is the order area_array computes in.
    if (added && out.size() > 1) std::sort(out.begin(), out.end());
    return out;
}

// Overlap of the area with the last spill of the formula at origin, given only while that formula
// is in progress and holds an array.
std::optional<Area> Eval::own_spill_part(Area a) const {
    if (a.sheet != origin.sheet || a.sheet >= book.sheets.size()) return std::nullopt;
    const book::Formula* f = std::as_const(book).formula_at(origin.sheet, origin.row, origin.col);
    if (!f || f->state != book::FormulaState::InProgress || !f->spill || !f->result.is_array()) return std::nullopt;
    // Counted in 64 bits so that the sum cannot wrap. Origin row 10 with 3 spilled rows ends at
    // row 12, so reading rows 11 to 20 overlaps in rows 11 to 12.
    const std::uint64_t last_row = std::uint64_t(origin.row) + f->spill->rows - 1,
                        last_col = std::uint64_t(origin.col) + f->spill->cols - 1;
    const std::uint32_t r1 = std::max(a.row1, origin.row), c1 = std::max(a.col1, origin.col);
    const std::uint64_t r2 = std::min<std::uint64_t>(a.row2, last_row), c2 = std::min<std::uint64_t>(a.col2, last_col);
    if (r1 > r2 || c1 > c2) return std::nullopt;
    return Area{a.sheet, r1, c1, std::uint32_t(r2), std::uint32_t(c2)};
}

Value Eval::area_array(Area a) {
    if (cancelled()) return calc_array();
    a = clip(a);
    std::uint64_t rows = a.row2 - a.row1 + 1, cols = a.col2 - a.col1 + 1;
    // A plain error, not an array, so area_shared never caches it.
    if (!array_fits(rows * cols)) return Value(ErrorKind::Calc);
    value::Array out(rows, cols);
    // The formula's own spill, read while the formula is being computed, is
    // a circular reference; its cells hold the last result, taken in one piece.
    std::uint64_t own_anchor = ~std::uint64_t{0};
    if (const auto own = own_spill_part(a)) {
        mark_circular(origin.sheet, origin.row, origin.col);
        own_anchor = book::pack(origin.row, origin.col);
        const value::Array& last = std::as_const(book).formula_at(origin.sheet, origin.row, origin.col)->result.array();
        for (std::uint32_t r = own->row1; r <= own->row2; ++r) {
            if (cancelled()) return calc_array();
            // Cells past the last array's own rows or columns are left as the new array began.
            for (std::uint32_t c = own->col1; c <= own->col2; ++c)
                if (r - origin.row < last.rows && c - origin.col < last.cols)
                    out.at(r - a.row1, c - a.col1) = last.at(r - origin.row, c - origin.col);
        }
    }
    // The formula's own spill is skipped, having been copied above. cell_value may compute a
    // pending formula here, so this loop can recurse into other ranges.
    for (auto [r, c] : occupied(a, own_anchor)) {
        if (cancelled()) return calc_array();
        out.at(r - a.row1, c - a.col1) = cell_value(a.sheet, r, c);
    }
    return array_result(std::move(out));
}

Value Eval::area_shared(Area a) {
    a = clip(a);
    eval::RangeCache* cache = range_cache();
    if (cache) {
        auto it = cache->arrays.find(a);
        if (it != cache->arrays.end()) return Value(it->second);
    }
    Value built = area_array(a);
    // A cancelled build may be cut short, so it is returned but not kept.
    if (!cache || !built.is_array() || a.cells() < CACHE_MIN_CELLS || cancelled() || a.sheet >= book.sheets.size())
        return built;
    // Nothing is evicted: an area that does not fit is rebuilt at each read until the cache is
    // cleared.
    if (cache->cached_cells + a.cells() > CACHE_BUDGET) return built;
    const book::Sheet& s = book.sheets[a.sheet];
    // Only settled values may be kept. A formula still in progress shows its previous value, which
    // the cache would go on serving after the new one is stored.
    bool finished = true;
    s.cells.for_each_in(a.row1, a.col1, a.row2, a.col2, [&](std::uint32_t, std::uint32_t, const book::Cell& cell) {
        if (cell.formula && cell.formula->state != book::FormulaState::Done) finished = false;
    });
    // The formula behind a spilled cell may lie outside the area, so the walk over stored cells
    // can miss it.
    for (const auto& [covered, anchor] : s.spill_anchors) {
        if (!finished) break;
        if (!a.contains(a.sheet, book::packed_row(covered), book::packed_col(covered))) continue;
        const book::Formula* f =
            std::as_const(book).formula_at(a.sheet, book::packed_row(anchor), book::packed_col(anchor));
        if (f && f->state != book::FormulaState::Done) finished = false;
    }
    if (!finished) return built;
    cache->cached_cells += a.cells();
    keep(built);  // the cache has a budget of its own
    cache->arrays[a] = built.shared_array();
    return built;
}

// Index of one column (vertical) or row of the area, with line counted from 0 inside it. A null
// result means no index could be had, not that nothing matches.
std::shared_ptr<const ExactIndex> Eval::exact_index(Area a, bool vertical, std::uint32_t line) {
    a = clip(a);
    IndexKey key{a, vertical, line};
    eval::RangeCache* cache = range_cache();
    if (cache) {
        auto it = cache->indexes.find(key);
        if (it != cache->indexes.end()) return it->second;
    }
    Value arr = area_shared(a);
    cache = range_cache();
    // Requiring the array in the cache lets the index inherit area_shared's tests: large enough,
    // within budget and every formula done.
    if (!cache || !arr.is_array() || !cache->arrays.contains(a)) return nullptr;
    const value::Array& v = arr.array();
    std::vector<Value> elems;
    if (vertical) {
        if (line >= v.cols) return nullptr;
        for (std::size_t r = 0; r < v.rows; ++r) elems.push_back(v.at(r, line));
    } else {
        if (line >= v.rows) return nullptr;
        for (std::size_t c = 0; c < v.cols; ++c) elems.push_back(v.at(line, c));
    }
    auto idx = std::make_shared<const ExactIndex>(ExactIndex::build(elems));
    cache->indexes[key] = idx;
    return idx;
}

// Errors and empty elements are not indexed. For 3, "a", 1, "a", 3 the numbers become (1,2),
// (3,0), (3,4) and the text keeps position 1, its first.
ExactIndex ExactIndex::build(std::span<const Value> line) {
    ExactIndex x;
    for (std::uint32_t i = 0; i < line.size(); ++i) {
        const Value& v = line[i];
        if (v.is_number())
            x.numbers.emplace_back(v.number(), i);
        else if (v.is_text())
            x.texts.try_emplace(fold(v.text_view()), i);
        else if (v.is_bool()) {
            auto& slot = v.boolean() ? x.first_true : x.first_false;
            if (!slot) slot = i;
        }
    }
    std::stable_sort(x.numbers.begin(), x.numbers.end(),
                     [](const auto& a, const auto& b) { return total_order(a.first) < total_order(b.first); });
    return x;
}

// Gives the lowest matching position. An empty value is looked up as the number 0; errors and
// arrays match nothing.
std::optional<std::uint32_t> ExactIndex::find(const Value& v) const {
    if (v.is_text()) {
        auto it = texts.find(fold(v.text_view()));
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    if (v.is_bool()) return v.boolean() ? first_true : first_false;
    if (!v.is_number() && !v.is_empty()) return std::nullopt;
    double x = v.is_number() ? v.number() : 0.0;
    // Zero matches only exact zeros of either sign; other numbers match as cmp_numbers decides.
    auto equal = [&](double y) { return x == 0 ? y == 0 : coerce::cmp_numbers(y, x) == 0; };
    // Leaves out values that count as equal though slightly smaller, so the search lands on the
    // first of the equal run.
    auto below = [&](double y) { return x == 0 ? y < 0 : (y < x && !equal(y)); };
    auto it = std::partition_point(numbers.begin(), numbers.end(), [&](const auto& e) { return below(e.first); });
    if (it == numbers.end() || !equal(it->first)) return std::nullopt;
    std::uint32_t best = it->second;
    // The run is ordered by value, not position: with 0 at position 1 and -0 at position 4, -0
    // comes first, yet the answer is 1.
    for (; it != numbers.end() && equal(it->first); ++it) best = std::min(best, it->second);
    return best;
}

}  // namespace tavrinel_calc::eval
