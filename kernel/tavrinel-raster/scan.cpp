#include "tavrinel-raster/scan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "tavrinel-base/cpu.h"

namespace tavrinel_raster::scan {

namespace {

constexpr int sub_scanlines = 16;
constexpr std::int64_t subpixel = 256;

// The bits of a winding sum that decide whether a point is inside: all of
// them under the non-zero rule, the lowest under the even-odd one.
std::int32_t inside_bits(FillRule rule) {
    return rule == FillRule::NonZero ? ~std::int32_t{0} : 1;
}

// Below this many entries insertion sort beats the general sort.
constexpr std::size_t insertion_sort_limit = 20;

using detail::Crossing;

// Crossings arrive nearly sorted (a band's edges go in order of x), so
// insertion sort is close to linear here; past a budget of moves the general sort
// finishes, so that no input costs quadratic time. Among crossings at equal x
// the order does not matter: the spans between them are empty.
void sort_many_crossings(std::span<Crossing> c) {
    std::size_t moves = 0;
    const std::size_t budget = 4 * c.size() + insertion_sort_limit;
    for (std::size_t i = 1; i < c.size(); ++i) {
        if (c[i - 1].x <= c[i].x) continue;  // most are in place already
        const Crossing v = c[i];
        std::size_t j = i;
        do {
            c[j] = c[j - 1];
            --j;
        } while (j > 0 && c[j - 1].x > v.x);
        c[j] = v;
        moves += i - j;
        if (moves > budget) {
            std::sort(c.begin(), c.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            return;
        }
    }
}

// Called for every sub-scanline: the common few crossings are sorted in line.
[[gnu::always_inline]] inline void sort_crossings(std::span<Crossing> c) {
    // So few that even the worst order costs little: no budget kept.
    if (c.size() <= insertion_sort_limit) {
        for (std::size_t i = 1; i < c.size(); ++i) {
            if (c[i - 1].x <= c[i].x) continue;  // most are in place already
            const Crossing v = c[i];
            std::size_t j = i;
            do {
                c[j] = c[j - 1];
                --j;
            } while (j > 0 && c[j - 1].x > v.x);
            c[j] = v;
        }
        return;
    }
    sort_many_crossings(c);
}

// An edge with the sub-scanlines it crosses, found before the sweep: in
// sub-scanlines counted from the first row swept, [first, end).
struct Active {
    Edge edge;
    std::int64_t first_row, end_row;  // rows counted from the first row swept
    std::int64_t first, end;
};

std::int64_t floor_i(float v) {
    return to_i32(std::floor(v));
}

// round() then to_i32, without a call into libm on the hot path: the
// fraction v − trunc(v) is exact in single precision.
std::int32_t round_i32(float v) {
    if (v > -1073741824.0f && v < 1073741824.0f) {
        const auto i = static_cast<std::int32_t>(v);
        const float frac = v - static_cast<float>(i);
        return i + (frac >= 0.5f) - (frac <= -0.5f);
    }
    return to_i32(std::round(v));
}
std::int64_t ceil_i(float v) {
    return to_i32(std::ceil(v));
}

// The centre of sub-scanline m of row y, as every crossing samples it.
float sample_y(std::int64_t y, int m) {
    return static_cast<float>(y) + (static_cast<float>(m) + 0.5f) * 0.0625f;
}

// Sub-scanlines of row y whose centre lies above v: the centres grow with m.
int above(std::int64_t y, float v) {
    // Below 2^19 every centre is exact in single precision, and so is
    // (v − y)·16 − 1/2 in double: the count is its ceiling.
    if (y > -(std::int64_t{1} << 19) && y < (std::int64_t{1} << 19)) {
        const double t = std::ceil((static_cast<double>(v) - static_cast<double>(y)) * 16.0 - 0.5);
        return static_cast<int>(std::clamp(t, 0.0, 16.0));
    }
    if (sample_y(y, sub_scanlines - 1) < v) return sub_scanlines;
    int k = 0;
    for (int step = sub_scanlines / 2; step > 0; step /= 2)
        if (sample_y(y, k + step - 1) < v) k += step;
    return k;
}

// The rows an edge takes part in: from the first whose bottom lies below its
// upper end to the first whose top is at or below its lower end, compared in
// single precision as the rows' own coordinates are (the integer guesses are
// exact wherever floats hold every row; the walks settle the rest); then the
// sub-scanlines it crosses, those with centres in [y0, y1) within those rows.
bool place(const Edge& e, std::int64_t y_start, std::int64_t y_end, Active& a) {
    if (!(e.y0 < e.y1)) return false;
    std::int64_t r0 = std::clamp(floor_i(e.y0), y_start, y_end);
    while (r0 < y_end && !(e.y0 < static_cast<float>(r0 + 1))) ++r0;
    while (r0 > y_start && e.y0 < static_cast<float>(r0)) --r0;
    if (r0 >= y_end) return false;
    std::int64_t r1 = std::clamp(ceil_i(e.y1), r0, y_end);
    while (r1 < y_end && !(e.y1 <= static_cast<float>(r1 + 0))) ++r1;
    while (r1 > r0 && e.y1 <= static_cast<float>(r1 - 1)) --r1;
    if (r0 >= r1) return false;
    // Rows between the first and the last are crossed whole.
    const std::int64_t first = sub_scanlines * (r0 - y_start) + above(r0, e.y0);
    const std::int64_t end = sub_scanlines * (r1 - 1 - y_start) + above(r1 - 1, e.y1);
    if (first >= end) return false;
    a = {e, r0 - y_start, r1 - y_start, first, end};
    return true;
}

// Columns per bit of the marks of where a row's coverage changes.
constexpr std::int64_t block = 16;

// The edges crossing the sub-scanline being swept. Each holds a slot in
// parallel arrays, with its crossings with the 16 sub-scanlines of the row,
// found for all of them at once as the row starts (or as the edge does);
// the live edges' slots are kept in order of their crossings, so these come
// out sorted for the winding walk. From one sub-scanline to the next the
// order seldom changes, and only slot numbers move.
struct Slots {
    std::vector<float> x, y0, dxdy;
    std::vector<std::int32_t> winding, row;  // 16 crossings a slot, in 1/256 pixel
    std::vector<std::int64_t> end;
    std::vector<std::uint32_t> free;
    std::uint32_t used = 0;

    void clear() {
        free.clear();
        used = 0;
    }
    std::uint32_t take() {
        if (!free.empty()) {
            const std::uint32_t i = free.back();
            free.pop_back();
            return i;
        }
        if (used == x.size()) {
            const std::size_t n = std::max<std::size_t>(64, 2 * x.size());
            x.resize(n);
            y0.resize(n);
            dxdy.resize(n);
            winding.resize(n);
            end.resize(n);
            row.resize(n * sub_scanlines);
        }
        return used++;
    }
};

// Below this many moves per edge the insertion sort goes on.
constexpr std::size_t moves_per_edge = 4;
constexpr std::size_t insertion_sort_slack = 20;

// Puts slots ids[0, count) in order of their crossings with sub-scanline m
// of the row. They come nearly in order, so insertion sort is close to
// linear here; past a budget of moves the general sort finishes, so that no
// input costs quadratic time. Among crossings at equal x the order does not
// matter: the spans between them are empty.
[[gnu::noinline]] void sort_by_crossing(std::uint32_t* ids, std::size_t count, const std::int32_t* row, int m) {
    const auto key = [&](std::uint32_t id) {
        return row[std::size_t{id} * sub_scanlines + static_cast<std::size_t>(m)];
    };
    std::size_t moves = 0;
    const std::size_t budget = moves_per_edge * count + insertion_sort_slack;
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint32_t v = ids[i];
        const std::int32_t kv = key(v);
        if (key(ids[i - 1]) <= kv) continue;  // most are in place already
        std::size_t j = i;
        do {
            ids[j] = ids[j - 1];
            --j;
        } while (j > 0 && key(ids[j - 1]) > kv);
        ids[j] = v;
        moves += i - j;
        if (moves > budget) {
            std::sort(ids, ids + count, [&](std::uint32_t p, std::uint32_t q) { return key(p) < key(q); });
            return;
        }
    }
}

using RowCrossings = void (*)(const float*, const float*, const float*, const float*, const std::uint32_t*, std::size_t,
                              std::int32_t, std::int32_t, std::int32_t*);

// The crossings of a run's first and last edge on the row's sub-scanlines.
struct RunEnds {
    const std::int32_t* from;
    const std::int32_t* to;
};

// The sweep's state between rows: the edges crossing the last sub-scanline
// swept, and those yet to come, in order of their first sub-scanline.
struct Sweep {
    Slots* slots = nullptr;
    std::uint32_t* ids = nullptr;       // the live edges' slots, in order
    std::uint32_t* entering = nullptr;  // those starting on a sub-scanline
    std::uint32_t* placed = nullptr;    // where they went
    std::size_t entered = 0;            // how many started on the last one
    RunEnds* runs = nullptr;            // room for a run per two edges, and one more
    std::int64_t row_first = 0;         // the row's first sub-scanline
    std::size_t count = 0;
    std::int64_t soonest_end = std::numeric_limits<std::int64_t>::max();
    const Active* waiting = nullptr;
    std::size_t next = 0, waiting_count = 0;
    std::int32_t lo = 0, hi = 0;  // the clip's columns as crossings
    RowCrossings crossings = nullptr;
    bool ordered = false;     // the live edges stay in order through the rest of the row
    float ys[sub_scanlines];  // the row's sample heights
};

// Whether slot q keeps its place after slot p from sub-scanline m of the
// row (its first is `row_first`) while both cross the row: past its end an
// edge's row holds its line drawn on, which may pass the other's.
bool after(const Slots& slots, std::uint32_t p, std::uint32_t q, std::int64_t m, std::int64_t row_first) {
    const std::int32_t* const a = slots.row.data() + std::size_t{p} * sub_scanlines;
    const std::int32_t* const b = slots.row.data() + std::size_t{q} * sub_scanlines;
    const std::int64_t until = std::min<std::int64_t>(std::min(slots.end[p], slots.end[q]) - row_first, sub_scanlines);
    if (m == 0 && until == sub_scanlines) {
        // The common case at a row's start, in a form the compiler vectorises.
        std::int32_t out = 0;
        for (int j = 0; j < sub_scanlines; ++j) out |= static_cast<std::int32_t>(a[j] > b[j]);
        return out == 0;
    }
    // Every slot holds all 16 crossings: the whole row is compared with
    // those outside [m, until) masked, in a loop of fixed length the
    // compiler vectorises, so no exit that depends on m is mispredicted.
    const auto from = static_cast<std::uint32_t>(m);
    const std::uint32_t live = until > m ? static_cast<std::uint32_t>(until) - from : 0;
    std::int32_t out = 0;
    for (std::uint32_t j = 0; j < sub_scanlines; ++j)
        out |= -static_cast<std::int32_t>(j - from < live) & -static_cast<std::int32_t>(a[j] > b[j]);
    return out == 0;
}

// Whether slots ids[0, count) keep their order through the row.
bool in_order(const Slots& slots, const std::uint32_t* ids, std::size_t count, std::int64_t row_first) {
    for (std::size_t k = 1; k < count; ++k)
        if (!after(slots, ids[k - 1], ids[k], 0, row_first)) return false;
    return true;
}

// Drops the edges that end by sub-scanline s, keeping the others' order;
// returns how many stay and sets `soonest` to the first end among them.
[[gnu::noinline]] std::size_t drop_ended(Sweep& sw, std::size_t count, std::int64_t s) {
    Slots& slots = *sw.slots;
    const std::int64_t* const end = slots.end.data();
    std::int64_t soonest = std::numeric_limits<std::int64_t>::max();
    std::size_t kept = 0;
    bool gap = false;  // an edge left just before this one
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t id = sw.ids[i];
        if (end[id] <= s) {
            slots.free.push_back(id);
            gap = true;
            continue;
        }
        // Edges that come side by side as one between them leaves were
        // compared only while it was there.
        if (gap && kept > 0 && sw.ordered)
            sw.ordered = after(slots, sw.ids[kept - 1], id, s - sw.row_first, sw.row_first);
        gap = false;
        sw.ids[kept++] = id;
        soonest = std::min(soonest, end[id]);
    }
    sw.soonest_end = soonest;
    return kept;
}

// Merges the edges starting on sub-scanline s, the row's m-th, in by their
// crossings there, from the back so each live edge moves at most once;
// returns the new count. The order through the rest of the row holds still
// if it held and each newcomer keeps its place beside its neighbours.
[[gnu::noinline]] std::size_t take_starting(Sweep& sw, std::size_t count, std::int64_t s, int m) {
    Slots& slots = *sw.slots;
    std::size_t n = 0;
    for (; sw.next < sw.waiting_count && sw.waiting[sw.next].first == s; ++sw.next, ++n) {
        const Active& a = sw.waiting[sw.next];
        const std::uint32_t id = slots.take();
        slots.x[id] = a.edge.x;
        slots.y0[id] = a.edge.y0;
        slots.dxdy[id] = a.edge.dxdy;
        slots.winding[id] = a.edge.winding;
        slots.end[id] = a.end;
        sw.entering[n] = id;
        sw.soonest_end = std::min(sw.soonest_end, a.end);
    }
    const std::int32_t* const row = slots.row.data();
    sw.crossings(sw.ys, slots.x.data(), slots.y0.data(), slots.dxdy.data(), sw.entering, n, sw.lo, sw.hi,
                 slots.row.data());
    if (n > 1) sort_by_crossing(sw.entering, n, row, m);
    const auto key = [&](std::uint32_t id) {
        return row[std::size_t{id} * sub_scanlines + static_cast<std::size_t>(m)];
    };
    std::uint32_t* const ids = sw.ids;
    const std::size_t total = count + n;
    std::size_t i = count, j = n, to = total;
    bool ordered = sw.ordered;
    while (j > 0) {
        if (i > 0 && key(ids[i - 1]) > key(sw.entering[j - 1])) {
            ids[--to] = ids[--i];
        } else {
            ids[--to] = sw.entering[--j];
            // Its right neighbour is in place already; its left one is checked once the merge is done.
            if (ordered && to + 1 < total) ordered = after(slots, ids[to], ids[to + 1], m, sw.row_first);
            sw.placed[j] = static_cast<std::uint32_t>(to);
        }
    }
    for (std::size_t k = 0; ordered && k < n; ++k) {
        const std::uint32_t at = sw.placed[k];
        if (at > 0) ordered = after(slots, ids[at - 1], ids[at], m, sw.row_first);
    }
    sw.ordered = ordered;
    sw.entered = n;
    return total;
}

// Brings the edges to sub-scanline s, the row's m-th: those ended leave,
// the row's crossings are found as it starts, the order is mended where
// edges passed each other, and those starting here are merged in.
[[gnu::always_inline]] inline void advance(Sweep& sw, std::int64_t s, int m) {
    std::size_t count = sw.count;
    sw.entered = 0;
    if (sw.soonest_end <= s) count = drop_ended(sw, count, s);
    if (m == 0 && count > 0) {
        Slots& slots = *sw.slots;
        sw.crossings(sw.ys, slots.x.data(), slots.y0.data(), slots.dxdy.data(), sw.ids, count, sw.lo, sw.hi,
                     slots.row.data());
        sw.ordered = in_order(slots, sw.ids, count, sw.row_first);
    }
    // Leaving keeps the others in order; edges passing each other do not.
    // With fewer than two there is nothing to order (and before the first
    // edge the crossings have no storage at all).
    if (!sw.ordered && count > 1) {
        const std::int32_t* const xs = sw.slots->row.data() + m;
        for (std::size_t k = 1; k < count; ++k)
            if (xs[std::size_t{sw.ids[k - 1]} * sub_scanlines] > xs[std::size_t{sw.ids[k]} * sub_scanlines]) {
                sort_by_crossing(sw.ids, count, sw.slots->row.data(), m);
                break;
            }
    }
    if (sw.next < sw.waiting_count && sw.waiting[sw.next].first == s) count = take_starting(sw, count, s, m);
    sw.count = count;
}

// The steps of a row's inside spans, with the columns they touch: passed by
// value through the walk of a row's sub-scanlines, so they stay in registers.
struct RowSteps {
    std::int64_t* acc;      // per column a step's share here, and (times 2^32) its share of the next
    std::uint64_t* blocks;  // a bit per block of columns, for rows too wide for `marks`
    std::int64_t x0_sub;
    std::int64_t lo, hi;
    std::uint64_t marks;
};

// How a row tracks the columns its steps touch.
enum class Blocks { Narrow, Wide };

// Narrow rows of short edges (small glyphs) are swept in bands: the crossings of each edge with
// a band's sub-scanlines are found edge by edge, put in order per
// sub-scanline, and walked. Crossings of one band are held at once: a band
// is as many rows as fit.
constexpr std::size_t band_crossings = std::size_t{1} << 18;
constexpr std::int64_t max_band_rows = 64;
constexpr int lanes = 8;  // the crossing paths read ys[] this far past a band
// Below this many sub-scanlines an edge, on average, narrow rows go in bands.
constexpr std::int64_t band_edge_length = 32;

// Adds the column steps of one inside span of a sub-scanline to a row's
// accumulators; returns the first and last accumulator touched. The
// crossings are held within the clip's columns and come in order, so
// 0 <= s <= e; an empty span's two steps cancel.
[[gnu::always_inline]] inline std::pair<std::int64_t, std::int64_t> add_span_steps(std::int64_t* acc,
                                                                                   std::int64_t x0_sub,
                                                                                   std::int32_t from, std::int32_t to) {
    const std::int64_t s = std::int64_t{from} - x0_sub, e = std::int64_t{to} - x0_sub;
    const std::int64_t i0 = s >> 8, i1 = e >> 8;  // both are at least 0
    const auto f0 = static_cast<std::int32_t>(s & 255), f1 = static_cast<std::int32_t>(e & 255);
    acc[i0] += (std::int64_t{f0} << 32) + (subpixel - f0);
    acc[i1] -= (std::int64_t{f1} << 32) + (subpixel - f1);
    return {i0, i1};
}

// The inside spans of a narrow row's 16 sub-scanlines, from their crossings
// in a band: at[m] is where sub-scanline m's end, `begin` where the first's start.
[[gnu::noinline]] RowSteps band_row_spans(RowSteps st, Crossing* crossings, std::uint32_t begin,
                                          const std::uint32_t* at, std::int32_t inside) {
    std::int64_t* const acc = st.acc;
    const std::int64_t x0_sub = st.x0_sub;
    std::int64_t lo = st.lo, hi = st.hi;
    auto add_span = [&](std::int32_t from, std::int32_t to) {
        const auto [i0, i1] = add_span_steps(acc, x0_sub, from, to);
        lo = std::min(lo, i0);
        hi = std::max(hi, i1);
    };
    for (int m = 0; m < sub_scanlines; ++m) {
        const std::uint32_t end = at[m];
        Crossing* const c = crossings + begin;
        const std::size_t count = end - begin;
        begin = end;
        if (count < 2) continue;
        if (count == 2) {
            // One span, inside exactly when the left crossing enters.
            const bool swap = c[1].x < c[0].x;
            const Crossing& left = c[swap ? 1 : 0];
            if ((left.winding & inside) != 0) add_span(left.x, c[swap ? 0 : 1].x);
            continue;
        }
        sort_crossings(std::span<Crossing>(c, count));
        std::int32_t sum = 0, run_start = 0;
        bool in = false;
        for (std::size_t k = 0; k < count; ++k) {
            sum += c[k].winding;
            const bool now = (sum & inside) != 0;
            if (now == in) continue;
            if (now)
                run_start = c[k].x;
            else
                add_span(run_start, c[k].x);
            in = now;
        }
        if (in) add_span(run_start, c[count - 1].x);
    }
    st.lo = lo;
    st.hi = hi;
    return st;
}

// Sweeps the 16 sub-scanlines of row `row` (counted from the first row
// swept; y is its place on the target). Each inside span adds a step up at
// its start and one down at its end; a pixel's coverage is the running sum
// of the steps, so consecutive inside spans (the overlapping pieces of a
// stroke) cost one span per run. A bit per block of columns marks where
// the live edges cross the row, so where steps may be added: between them
// the sum is constant, so the inside of a shape and the empty middle of an
// outline are filled whole. Up to 64 blocks the bits stay in a register.
template <Blocks kind>
[[gnu::noinline]] RowSteps sweep_row(RowSteps st, Sweep& sw, std::int64_t row, std::int64_t y, std::int32_t inside) {
    // Kept in locals: the compiler would otherwise store the bounds and marks at every span.
    std::int64_t* const acc = st.acc;
    std::uint64_t* const blocks = st.blocks;
    const std::int64_t x0_sub = st.x0_sub;
    std::int64_t lo = st.lo, hi = st.hi;
    std::uint64_t marks = st.marks;
    // The columns an edge's crossings on sub-scanlines [from, 16) of the row
    // fall in, with the next: a span's steps touch no others. They are found
    // once an edge and row: with a finite slope the crossings move one way
    // down the row, so the ends bound them.
    auto cover = [&](std::uint32_t id, int from) {
        const std::int32_t* const r = sw.slots->row.data() + std::size_t{id} * sub_scanlines;
        const std::int64_t left = sw.slots->end[id] - sub_scanlines * row;
        const int last = left < sub_scanlines ? static_cast<int>(left) - 1 : sub_scanlines - 1;
        std::int32_t a = std::min(r[from], r[last]), b = std::max(r[from], r[last]);
        if (!std::isfinite(sw.slots->dxdy[id])) {
            for (int j = from + 1; j < last; ++j) {
                a = std::min(a, r[j]);
                b = std::max(b, r[j]);
            }
        }
        const std::int64_t i0 = (std::int64_t{a} - x0_sub) >> 8, i1 = (std::int64_t{b} - x0_sub) >> 8;
        lo = std::min(lo, i0);
        hi = std::max(hi, i1);
        const auto b0 = static_cast<std::int64_t>(static_cast<std::uint64_t>(i0) / block);
        const auto b1 = static_cast<std::int64_t>(static_cast<std::uint64_t>(i1) / block) + 1;
        if constexpr (kind == Blocks::Wide) {
            for (std::int64_t k = b0; k <= b1; ++k)
                blocks[static_cast<std::size_t>(k / 64)] |= std::uint64_t{1} << (k % 64);
        } else {
            // Block 64 never holds a column here.
            marks |= (b1 >= 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << b1) - 1) & (~std::uint64_t{0} << b0);
        }
    };
    auto add_span = [&](std::int32_t from, std::int32_t to) { add_span_steps(acc, x0_sub, from, to); };
    for (int m = 0; m < sub_scanlines; ++m) sw.ys[m] = sample_y(y, m);
    const std::int64_t row_first = sub_scanlines * row;
    sw.row_first = row_first;
    for (int m = 0; m < sub_scanlines;) {
        advance(sw, row_first + m, m);
        const std::size_t count = sw.count;
        if (m == 0) {
            for (std::size_t k = 0; k < count; ++k) cover(sw.ids[k], 0);
        } else {
            for (std::size_t k = 0; k < sw.entered; ++k) cover(sw.entering[k], m);
        }
        // Until an edge starts or ends, or two pass each other, the
        // sub-scanlines take the same edges in the same order.
        std::int64_t change = sw.soonest_end;
        if (sw.next < sw.waiting_count) change = std::min(change, sw.waiting[sw.next].first);
        const int limit = static_cast<int>(std::clamp<std::int64_t>(change - row_first, m + 1, sub_scanlines));
        int until = limit;
        if (!sw.ordered && count > 1) {
            // Edges passed each other earlier in the row: the order sorted
            // at m may still hold for a few sub-scanlines, and a stretch
            // runs as far as it does.
            const std::int32_t* const rs = sw.slots->row.data();
            for (until = m + 1; until < limit; ++until) {
                const std::int32_t* const xs = rs + until;
                std::size_t k = 1;
                while (k < count &&
                       xs[std::size_t{sw.ids[k - 1]} * sub_scanlines] <= xs[std::size_t{sw.ids[k]} * sub_scanlines])
                    ++k;
                if (k < count) break;
            }
        }
        const int from = m;
        m = until;
        if (count < 2) continue;
        const std::int32_t* const rows = sw.slots->row.data();
        const std::int32_t* const ws = sw.slots->winding.data();
        const std::uint32_t* const ids = sw.ids;
        if (count == 2) {
            // One span, inside exactly when the left crossing enters.
            if ((ws[ids[0]] & inside) == 0) continue;
            const std::int32_t* const left = rows + std::size_t{ids[0]} * sub_scanlines;
            const std::int32_t* const right = rows + std::size_t{ids[1]} * sub_scanlines;
            for (int j = from; j < until; ++j) add_span(left[j], right[j]);
            continue;
        }
        // Which crossings start and end inside runs depends on the windings
        // alone, in the same order on every sub-scanline of the stretch.
        const auto row_of = [&](std::size_t k) { return rows + std::size_t{ids[k]} * sub_scanlines; };
        RunEnds* const runs = sw.runs;
        std::size_t n_runs = 0;
        std::int32_t sum = 0;
        std::size_t run_start = 0;
        bool in = false;
        for (std::size_t k = 0; k < count; ++k) {
            sum += ws[ids[k]];
            const bool now = (sum & inside) != 0;
            if (now == in) continue;
            if (now)
                run_start = k;
            else
                runs[n_runs++] = {row_of(run_start), row_of(k)};
            in = now;
        }
        if (in) runs[n_runs++] = {row_of(run_start), row_of(count - 1)};
        if (n_runs == 2) {
            // An outline's two sides, the common case of strokes.
            for (int j = from; j < until; ++j) {
                add_span(runs[0].from[j], runs[0].to[j]);
                add_span(runs[1].from[j], runs[1].to[j]);
            }
        } else {
            for (int j = from; j < until; ++j)
                for (std::size_t r = 0; r < n_runs; ++r) add_span(runs[r].from[j], runs[r].to[j]);
        }
    }
    st.lo = lo;
    st.hi = hi;
    st.marks = marks;
    return st;
}

// The working arrays of one rasterisation, kept per thread: a page fills
// thousands of small glyphs, and each would otherwise allocate them anew.
struct Scratch {
    std::vector<std::int64_t> acc;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> run_of_row;
    std::vector<Active> pending, by_row;
    Slots slots;
    std::vector<std::uint32_t> ids, entering, placed;
    std::vector<RunEnds> runs;
    std::vector<Active> band;
    std::vector<std::pair<float, std::uint32_t>> order;
    std::vector<std::uint32_t> at;
    std::vector<float> ys;
    std::vector<Crossing> crossings;
    std::vector<std::uint64_t> blocks;
    bool busy = false;
};

}  // namespace

std::int32_t to_i32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

void Edges::segment(path::Point p, path::Point q) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) return;
    if (p.y == q.y) return;
    Edge e;
    if (p.y < q.y) {
        e = {p.x, p.y, q.y, 1, (q.x - p.x) / (q.y - p.y)};
    } else {
        e = {q.x, q.y, p.y, -1, (p.x - q.x) / (p.y - q.y)};
    }
    edges.push_back(e);
    min_y = std::min(min_y, e.y0);
    max_y = std::max(max_y, e.y1);
    min_x = std::min({min_x, p.x, q.x});
    max_x = std::max({max_x, p.x, q.x});
}

void Edges::polygon(std::span<const path::Point> points) {
    if (points.size() < 2) return;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) segment(points[i], points[i + 1]);
    segment(points.back(), points.front());
}

namespace detail {

void put_crossings_portable(const Edge& e, const float* ys, std::size_t from, std::size_t to, std::int32_t lo,
                            std::int32_t hi, std::uint32_t* at, Crossing* out) {
    for (std::size_t s = from; s < to; ++s)
        out[at[s]++] = {std::clamp(round_i32(((ys[s] - e.y0) * e.dxdy + e.x) * 256.0f), lo, hi), e.winding};
}

void put_crossings(const Edge& e, const float* ys, std::size_t from, std::size_t to, std::int32_t lo, std::int32_t hi,
                   std::uint32_t* at, Crossing* out) {
#if defined(__x86_64__) || defined(__i386__)
    if (tavrinel_base::cpu::features().avx2) return put_crossings_avx2(e, ys, from, to, lo, hi, at, out);
#endif
    put_crossings_portable(e, ys, from, to, lo, hi, at, out);
}

void row_crossings_portable(const float* ys, const float* x, const float* y0, const float* dxdy,
                            const std::uint32_t* ids, std::size_t count, std::int32_t lo, std::int32_t hi,
                            std::int32_t* out) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = ids[k];
        for (std::size_t m = 0; m < sub_scanlines; ++m)
            out[i * sub_scanlines + m] = std::clamp(round_i32(((ys[m] - y0[i]) * dxdy[i] + x[i]) * 256.0f), lo, hi);
    }
}

void row_crossings(const float* ys, const float* x, const float* y0, const float* dxdy, const std::uint32_t* ids,
                   std::size_t count, std::int32_t lo, std::int32_t hi, std::int32_t* out) {
#if defined(__x86_64__) || defined(__i386__)
    if (tavrinel_base::cpu::features().avx2) return row_crossings_avx2(ys, x, y0, dxdy, ids, count, lo, hi, out);
#endif
    row_crossings_portable(ys, x, y0, dxdy, ids, count, lo, hi, out);
}

Running resolve_cells_portable(std::int64_t* cells, std::uint8_t* out, std::size_t count, Running in) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t cell = cells[i];
        const auto here = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell));
        in.sum += here + in.carry;
        in.carry = static_cast<std::int32_t>((cell - here) >> 32);
        cells[i] = 0;
        out[i] = static_cast<std::uint8_t>((in.sum * 255 + 2048) >> 12);
    }
    return in;
}

Running resolve_cells(std::int64_t* cells, std::uint8_t* out, std::size_t count, Running in) {
#if defined(__x86_64__) || defined(__i386__)
    if (tavrinel_base::cpu::features().avx2) return resolve_cells_avx2(cells, out, count, in);
#endif
    return resolve_cells_portable(cells, out, count, in);
}

}  // namespace detail

namespace {

using ResolveCells = detail::Running (*)(std::int64_t*, std::uint8_t*, std::size_t, detail::Running);

ResolveCells resolve_path() {
#if defined(__x86_64__) || defined(__i386__)
    if (tavrinel_base::cpu::features().avx2) return detail::resolve_cells_avx2;
#endif
    return detail::resolve_cells_portable;
}

using PutCrossings = void (*)(const Edge&, const float*, std::size_t, std::size_t, std::int32_t, std::int32_t,
                              std::uint32_t*, Crossing*);

PutCrossings crossing_path() {
#if defined(__x86_64__) || defined(__i386__)
    if (tavrinel_base::cpu::features().avx2) return detail::put_crossings_avx2;
#endif
    return detail::put_crossings_portable;
}

RowCrossings row_crossing_path() {
#if defined(__x86_64__) || defined(__i386__)
    if (tavrinel_base::cpu::features().avx2) return detail::row_crossings_avx2;
#endif
    return detail::row_crossings_portable;
}

}  // namespace

void Edges::rasterize(const ClipBox& clip, FillRule rule, RowSink& sink) const {
    if (edges.empty()) return;
    const std::int64_t y_start = std::max(clip.top, floor_i(min_y));
    const std::int64_t y_end = std::min(clip.bottom, ceil_i(max_y));
    const std::int64_t x_start = std::max(clip.left, floor_i(min_x));
    const std::int64_t x_end = std::min(clip.right, ceil_i(max_x) + 1);
    if (y_start >= y_end || x_start >= x_end) return;

    const std::int64_t n = x_end - x_start;
    // A sink that rasterises again from its callback gets arrays of its own.
    thread_local Scratch shared;
    Scratch own;
    Scratch& scratch = shared.busy ? own : shared;
    scratch.busy = true;
    struct Release {
        Scratch& s;
        ~Release() { s.busy = false; }
    } release{scratch};

    // Edges in order of the row they start in (a counting sort), so the
    // sweep takes each up as it is reached and skips rows no edge reaches;
    // for the edge list, within rows by sub-scanline.
    const auto rows = static_cast<std::size_t>(y_end - y_start);
    std::vector<Active>& pending = scratch.pending;
    pending.clear();
    std::int64_t crossed = 0;  // sub-scanlines, summed over the edges
    for (const Edge& e : edges) {
        Active a;
        if (!place(e, y_start, y_end, a)) continue;
        pending.push_back(a);
        crossed += a.end - a.first;
    }
    if (pending.empty()) return;
    // Narrow rows of short edges (small glyphs) go in bands: the edge list's
    // upkeep as edges come and go would cost more than it saves.
    const bool tracked = n > 4 * block;  // narrower rows are resolved whole
    const bool banded = !tracked && crossed < band_edge_length * static_cast<std::int64_t>(pending.size());
    std::vector<Active>& by_row = scratch.by_row;
    const auto by_first = [](const Active& a, const Active& b) { return a.first < b.first; };
    if (rows <= 4 * pending.size() + 1024) {
        std::vector<std::uint32_t>& run_of_row = scratch.run_of_row;
        run_of_row.assign(rows + 1, 0);
        for (const Active& a : pending) ++run_of_row[static_cast<std::size_t>(a.first_row)];
        std::uint32_t running = 0;
        for (std::uint32_t& r : run_of_row) {
            const std::uint32_t c = r;
            r = running;
            running += c;
        }
        by_row.resize(pending.size());
        for (const Active& a : pending) by_row[run_of_row[static_cast<std::size_t>(a.first_row)]++] = a;
        if (!banded) {
            // Moves stay within a row's edges; a row holding very many gets the general sort.
            std::size_t moves = 0;
            const std::size_t budget = moves_per_edge * by_row.size() + insertion_sort_slack;
            for (std::size_t i = 1; i < by_row.size() && moves <= budget; ++i) {
                if (by_row[i - 1].first <= by_row[i].first) continue;
                const Active v = by_row[i];
                std::size_t j = i;
                do {
                    by_row[j] = by_row[j - 1];
                    --j;
                } while (j > 0 && by_row[j - 1].first > v.first);
                by_row[j] = v;
                moves += i - j;
            }
            if (moves > budget) std::sort(by_row.begin(), by_row.end(), by_first);
        }
    } else {
        // A few edges over a tall clip: no array the clip's height.
        by_row = pending;
        std::sort(by_row.begin(), by_row.end(), by_first);
    }
    std::vector<std::int64_t>& acc = scratch.acc;
    std::vector<std::uint8_t>& bytes = scratch.bytes;
    acc.assign(static_cast<std::size_t>(n) + 2, 0);
    bytes.resize(static_cast<std::size_t>(n));
    const std::int32_t inside = inside_bits(rule);
    const std::int64_t x0_sub = subpixel * x_start;
    const std::int64_t x1_sub = subpixel * x_end;
    // The clip's ends as crossings can hold them: a clip beyond the range
    // has all its crossings equal, and so no span.
    auto to_crossing = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    };
    const std::int32_t x0_clamp = to_crossing(x0_sub), x1_clamp = to_crossing(x1_sub);
    if (x0_clamp == x1_clamp) return;
    auto* const resolve_row = resolve_path();

    // Rows of steps resolved block by block (see RowSteps).
    const bool wide = n + 2 > 64 * block;
    std::vector<std::uint64_t>& blocks = scratch.blocks;
    if (wide) blocks.assign(static_cast<std::size_t>(((n + 2) / block + 1) / 64 + 1), 0);
    std::uint64_t marks = 0;
    auto marked = [&](std::int64_t b) {
        return ((wide ? blocks[static_cast<std::size_t>(b / 64)] : marks) >> (b % 64)) & 1;
    };
    // The first block after b, up to `end`, that is marked (flip 0) or
    // unmarked (flip all ones); end + 1 when there is none.
    auto next_block = [&](std::int64_t b, std::int64_t end, std::uint64_t flip) {
        for (std::int64_t k = b + 1; k <= end;) {
            const std::uint64_t word = ((wide     ? blocks[static_cast<std::size_t>(k / 64)]
                                         : k < 64 ? marks
                                                  : 0) ^
                                        flip) >>
                                       (k % 64);
            if (word != 0) return std::min(end + 1, k + std::countr_zero(word));
            k = (k / 64 + 1) * 64;
        }
        return end + 1;
    };
    auto next_marked = [&](std::int64_t b, std::int64_t end) { return next_block(b, end, 0); };
    auto next_unmarked = [&](std::int64_t b, std::int64_t end) { return next_block(b, end, ~std::uint64_t{0}); };
    std::int64_t lo = n, hi = -1;
    // A row's sub-scanlines hold disjoint spans within the row, so a
    // column's sum is already within 0..4096.
    auto to_byte = [](std::int32_t c) { return static_cast<std::uint8_t>((c * 255 + 2048) >> 12); };

    // Resolves a row's steps into coverage bytes, clears them and hands the
    // covered run to the sink.
    auto finish_row = [&](std::int64_t row) {
        if (hi < 0) return;

        const std::int64_t last_column = std::min(hi, n - 1);
        // A step's share of the next column comes in as `carry`: it is 0
        // into an unmarked block, whose column before holds no step.
        std::int32_t sum = 0, carry = 0;
        std::int64_t first = -1, last = -1;
        // Through plain pointers: a byte store could alias a vector's own.
        std::int64_t* const cells = acc.data();
        std::uint8_t* const out = bytes.data();
        auto resolve = [&](std::int64_t from, std::int64_t to) {
            const detail::Running after =
                resolve_row(cells + from, out + from, static_cast<std::size_t>(to - from), {sum, carry});
            sum = after.sum;
            carry = after.carry;
            if (first < 0) {
                for (std::int64_t i = from; i < to; ++i)
                    if (out[i] != 0) {
                        first = i;
                        break;
                    }
            }
            for (std::int64_t i = to; i > from; --i)
                if (out[i - 1] != 0) {
                    last = i - 1;
                    break;
                }
        };
        if (!tracked) resolve(lo, last_column + 1);
        for (std::int64_t b = lo / block; tracked && b <= last_column / block; ++b) {
            const std::int64_t from = std::max(lo, b * block);
            if (marked(b)) {
                // Neighbouring marked blocks in one call.
                const std::int64_t stops = next_unmarked(b, last_column / block);
                resolve(from, std::min(last_column + 1, stops * block));
                b = stops - 1;
                continue;
            }
            // The coverage holds until the next marked block: one fill for the whole stretch.
            const std::int64_t resumes = next_marked(b, last_column / block);
            const std::int64_t until = std::min(last_column + 1, resumes * block);
            const std::uint8_t run = to_byte(sum);
            std::memset(bytes.data() + from, run, static_cast<std::size_t>(until - from));
            if (run != 0) {
                if (first < 0) first = from;
                last = until - 1;
            }
            b = resumes - 1;
        }
        if (wide) {
            for (std::int64_t b = lo / block; b <= hi / block + 1; ++b)
                blocks[static_cast<std::size_t>(b / 64)] &= ~(std::uint64_t{1} << (b % 64));
        }
        marks = 0;
        for (std::int64_t i = last_column + 1; i <= hi + 1; ++i) acc[i] = 0;
        lo = n;
        hi = -1;
        if (first >= 0) {
            sink.row(static_cast<std::int32_t>(y_start + row), static_cast<std::int32_t>(x_start + first),
                     std::span<const std::uint8_t>(bytes.data() + first, static_cast<std::size_t>(last - first + 1)));
        }
    };

    if (banded) {
        // Narrow rows in bands (see band_row_spans).
        std::vector<Active>& band = scratch.band;
        band.clear();
        std::vector<std::pair<float, std::uint32_t>>& order = scratch.order;
        std::vector<std::uint32_t>& at = scratch.at;
        std::vector<float>& ys = scratch.ys;
        std::vector<Crossing>& crossings = scratch.crossings;
        std::size_t next = 0;
        auto* const put = crossing_path();
        for (std::int64_t r = 0; r < static_cast<std::int64_t>(rows);) {
            if (band.empty()) {
                if (next == by_row.size()) break;
                r = std::max(r, by_row[next].first_row);  // rows before the next edge starts cover nothing
            }
            // As many rows as keep the band's crossings within bounds, at least one.
            std::int64_t height = std::min<std::int64_t>(max_band_rows, static_cast<std::int64_t>(rows) - r);
            while (height > 1) {
                const auto joining = static_cast<std::size_t>(
                    std::partition_point(by_row.begin() + static_cast<std::ptrdiff_t>(next), by_row.end(),
                                         [&](const Active& a) { return a.first_row < r + height; }) -
                    by_row.begin() - static_cast<std::ptrdiff_t>(next));
                if ((band.size() + joining) * sub_scanlines * static_cast<std::size_t>(height) <= band_crossings) break;
                height /= 2;
            }
            const std::int64_t band_end = r + height;
            while (next < by_row.size() && by_row[next].first_row < band_end) band.push_back(by_row[next++]);
            std::erase_if(band, [r](const Active& a) { return a.end_row <= r; });

            // Counting sort of the band's crossings by sub-scanline; edges in
            // order of x within the band, so each sub-scanline's come nearly sorted.
            const std::int64_t base = sub_scanlines * r, span = sub_scanlines * height;
            at.assign(static_cast<std::size_t>(span) + 1, 0);
            order.clear();
            const float band_top = static_cast<float>(y_start + r),
                        band_bottom = static_cast<float>(y_start + band_end);
            for (std::size_t i = 0; i < band.size(); ++i) {
                const Active& a = band[i];
                const std::int64_t from = std::max(a.first, base) - base, to = std::min(a.end, base + span) - base;
                if (from >= to) continue;
                ++at[static_cast<std::size_t>(from)];
                --at[static_cast<std::size_t>(to)];
                const Edge& e = a.edge;
                const float mid = 0.5f * (std::max(e.y0, band_top) + std::min(e.y1, band_bottom));
                order.push_back({e.x + (mid - e.y0) * e.dxdy, static_cast<std::uint32_t>(i)});
            }
            std::sort(order.begin(), order.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
            std::uint32_t live = 0, total = 0;
            for (std::int64_t s = 0; s < span; ++s) {
                live += at[static_cast<std::size_t>(s)];
                at[static_cast<std::size_t>(s)] = total;
                total += live;
            }
            at[static_cast<std::size_t>(span)] = total;
            crossings.resize(total);
            ys.resize(static_cast<std::size_t>(span + lanes));
            for (std::int64_t row = 0; row < height; ++row)
                for (int m = 0; m < sub_scanlines; ++m)
                    ys[static_cast<std::size_t>(row * sub_scanlines + m)] = sample_y(y_start + r + row, m);
            std::fill(ys.begin() + span, ys.end(), ys[static_cast<std::size_t>(span - 1)]);
            // put_crossings moves at[s] to the end of sub-scanline s, where s + 1 starts.
            for (const auto& [key, i] : order) {
                const Active& a = band[i];
                put(a.edge, ys.data(), static_cast<std::size_t>(std::max(a.first, base) - base),
                    static_cast<std::size_t>(std::min(a.end, base + span) - base), x0_clamp, x1_clamp, at.data(),
                    crossings.data());
            }

            std::uint32_t begin = 0;
            for (std::int64_t row = 0; row < height; ++row) {
                const RowSteps in{acc.data(), nullptr, x0_sub, lo, hi, 0};
                const RowSteps out =
                    band_row_spans(in, crossings.data(), begin, at.data() + row * sub_scanlines, inside);
                lo = out.lo;
                hi = out.hi;
                begin = at[static_cast<std::size_t>(row * sub_scanlines + sub_scanlines - 1)];
                finish_row(r + row);
            }
            r = band_end;
            std::erase_if(band, [r](const Active& a) { return a.end_row <= r; });
        }
        return;
    }

    // Wider rows through the edge list (see sweep_row).
    Sweep sw;
    scratch.slots.clear();
    sw.slots = &scratch.slots;
    if (scratch.ids.size() < by_row.size()) {
        scratch.ids.resize(by_row.size());
        scratch.entering.resize(by_row.size());
        scratch.placed.resize(by_row.size());
        scratch.runs.resize(by_row.size() / 2 + 1);
    }
    sw.ids = scratch.ids.data();
    sw.entering = scratch.entering.data();
    sw.placed = scratch.placed.data();
    sw.runs = scratch.runs.data();
    sw.waiting = by_row.data();
    sw.waiting_count = by_row.size();
    sw.lo = x0_clamp;
    sw.hi = x1_clamp;
    sw.crossings = row_crossing_path();
    for (std::int64_t row = 0; row < static_cast<std::int64_t>(rows); ++row) {
        if (sw.count == 0) {
            if (sw.next == sw.waiting_count) break;
            row = std::max(row, sw.waiting[sw.next].first_row);  // rows before the next edge starts cover nothing
        }
        {
            const RowSteps in{acc.data(), wide ? blocks.data() : nullptr, x0_sub, lo, hi, marks};
            const std::int64_t y = y_start + row;
            if (wide) {
                const RowSteps out = sweep_row<Blocks::Wide>(in, sw, row, y, inside);
                lo = out.lo;
                hi = out.hi;
            } else {
                const RowSteps out = sweep_row<Blocks::Narrow>(in, sw, row, y, inside);
                lo = out.lo;
                hi = out.hi;
                marks = out.marks;
            }
        }
        finish_row(row);
    }
}

}  // namespace tavrinel_raster::scan
