#include "tavrinel-raster/scan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "tavrinel-base/cpu.h"

namespace tavrinel_raster::scan {

namespace {

constexpr int sub_scanlines = 16;
constexpr std::int64_t subpixel = 256;
// Below this many entries insertion sort beats the general sort.
constexpr std::size_t insertion_sort_limit = 20;

using detail::Crossing;

// The bits of a winding sum that decide whether a point is inside: all of
// them under the non-zero rule, the lowest under the even-odd one.
std::int32_t inside_bits(FillRule rule) {
    return rule == FillRule::NonZero ? ~std::int32_t{0} : 1;
}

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

// The working arrays of one rasterisation, kept per thread: a page fills
// thousands of small glyphs, and each would otherwise allocate them anew.
struct Scratch {
    std::vector<std::int64_t> acc;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> run_of_row;
    std::vector<Active> pending, by_row, band;
    std::vector<std::pair<float, std::uint32_t>> order;
    std::vector<std::uint32_t> at;
    std::vector<std::uint64_t> blocks;
    std::vector<float> ys;
    std::vector<Crossing> crossings;
    bool busy = false;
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

// Crossings of one band of rows held at once: a band is as many rows as fit.
constexpr std::size_t band_crossings = std::size_t{1} << 18;
constexpr std::int64_t max_band_rows = 64;
// Columns per bit of the marks of where a row's coverage changes.
constexpr std::int64_t block = 16;

constexpr int lanes = 8;  // the crossing paths read ys[] this far past a band

// The steps of a row's inside spans, with the columns they touch: passed by
// value through the walk of a row's sub-scanlines, so they stay in registers.
struct RowSteps {
    std::int64_t* acc;      // per column a step's share here, and (times 2^32) its share of the next
    std::uint64_t* blocks;  // a bit per block of columns, for rows too wide for `marks`
    std::int64_t x0_sub, x1_sub;
    std::int64_t lo, hi;
    std::uint64_t marks;
};

// How a row tracks the columns its steps touch.
enum class Blocks { None, Narrow, Wide };

// Each inside span adds a step up at its start and one down at its end;
// a pixel's coverage is the running sum of the steps, so consecutive
// inside spans (the overlapping pieces of a stroke) cost one span per run.
// A bit per block of columns marks where steps were added: between them
// the sum is constant, so the inside of a shape and the empty middle of
// an outline are filled whole. Up to 64 blocks the bits stay in a register.
template <Blocks kind>
[[gnu::noinline]] RowSteps row_spans(RowSteps st, Crossing* crossings, std::uint32_t begin, const std::uint32_t* at,
                                     std::int32_t inside) {
    // Kept in locals: the compiler would otherwise store the bounds and marks at every span.
    std::int64_t* const acc = st.acc;
    std::uint64_t* const blocks = st.blocks;
    const std::int64_t x0_sub = st.x0_sub;
    std::int64_t lo = st.lo, hi = st.hi;
    std::uint64_t marks = st.marks;
    // Marks the blocks of columns i and i + 1 (one more than needed at times).
    auto mark = [&](std::int64_t i) {
        const auto b = static_cast<std::int64_t>(static_cast<std::uint64_t>(i) / block);  // i is at least 0
        if constexpr (kind == Blocks::Wide) {
            blocks[static_cast<std::size_t>(b / 64)] |= std::uint64_t{1} << (b % 64);
            blocks[static_cast<std::size_t>((b + 1) / 64)] |= std::uint64_t{1} << ((b + 1) % 64);
        } else {
            marks |= std::uint64_t{3} << b;  // block 64 never holds a column here
        }
    };
    auto add_span = [&](std::int32_t from, std::int32_t to) {
        // The crossings are held within the clip's columns and come in
        // order, so 0 <= s <= e; an empty span's two steps cancel.
        const std::int64_t s = std::int64_t{from} - x0_sub, e = std::int64_t{to} - x0_sub;
        const std::int64_t i0 = s >> 8, i1 = e >> 8;  // both are at least 0
        const auto f0 = static_cast<std::int32_t>(s & 255), f1 = static_cast<std::int32_t>(e & 255);
        acc[i0] += (std::int64_t{f0} << 32) + (subpixel - f0);
        acc[i1] -= (std::int64_t{f1} << 32) + (subpixel - f1);
        lo = std::min(lo, i0);
        hi = std::max(hi, i1);
        if constexpr (kind != Blocks::None) {
            mark(i0);
            mark(i1);
        }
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
    st.marks = marks;
    return st;
}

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

    // Edges by the row they start in (a counting sort), so each band takes
    // those that reach it and the sweep skips rows no edge reaches.
    const auto rows = static_cast<std::size_t>(y_end - y_start);
    std::vector<Active>& pending = scratch.pending;
    pending.clear();
    for (const Edge& e : edges) {
        Active a;
        if (place(e, y_start, y_end, a)) pending.push_back(a);
    }
    if (pending.empty()) return;
    std::vector<Active>& by_row = scratch.by_row;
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
    } else {
        // A few edges over a tall clip: no array the clip's height.
        by_row = pending;
        std::sort(by_row.begin(), by_row.end(),
                  [](const Active& a, const Active& b) { return a.first_row < b.first_row; });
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
    std::vector<Active>& band = scratch.band;
    band.clear();
    std::vector<std::pair<float, std::uint32_t>>& order = scratch.order;
    std::vector<std::uint32_t>& at = scratch.at;
    std::vector<float>& ys = scratch.ys;
    std::vector<Crossing>& crossings = scratch.crossings;
    std::size_t next = 0;
    auto* const put = crossing_path();
    auto* const resolve_row = resolve_path();

    // Rows of steps resolved block by block (see RowSteps).
    const bool tracked = n > 4 * block;  // narrower rows (glyphs) are resolved whole
    const bool wide = n + 2 > 64 * block;
    std::vector<std::uint64_t>& blocks = scratch.blocks;
    if (wide) blocks.assign(static_cast<std::size_t>(((n + 2) / block + 1) / 64 + 1), 0);
    std::uint64_t marks = 0;
    auto marked = [&](std::int64_t b) {
        return ((wide ? blocks[static_cast<std::size_t>(b / 64)] : marks) >> (b % 64)) & 1;
    };
    // The first marked block after b, up to `end`; end + 1 when there is none.
    auto next_marked = [&](std::int64_t b, std::int64_t end) {
        for (std::int64_t k = b + 1; k <= end;) {
            const std::uint64_t word = (wide     ? blocks[static_cast<std::size_t>(k / 64)]
                                        : k < 64 ? marks
                                                 : 0) >>
                                       (k % 64);
            if (word != 0) return std::min(end + 1, k + std::countr_zero(word));
            k = (k / 64 + 1) * 64;
        }
        return end + 1;
    };
    std::int64_t lo = n, hi = -1;
    // A row's sub-scanlines hold disjoint spans within the row, so a
    // column's sum is already within 0..4096.
    auto to_byte = [](std::int32_t c) { return static_cast<std::uint8_t>((c * 255 + 2048) >> 12); };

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
        const float band_top = static_cast<float>(y_start + r), band_bottom = static_cast<float>(y_start + band_end);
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
            {
                const RowSteps in{acc.data(), wide ? blocks.data() : nullptr, x0_sub, x1_sub, lo, hi, marks};
                const std::uint32_t* const row_at = at.data() + row * sub_scanlines;
                if (!tracked) {
                    const RowSteps out = row_spans<Blocks::None>(in, crossings.data(), begin, row_at, inside);
                    lo = out.lo;
                    hi = out.hi;
                } else if (wide) {
                    const RowSteps out = row_spans<Blocks::Wide>(in, crossings.data(), begin, row_at, inside);
                    lo = out.lo;
                    hi = out.hi;
                } else {
                    const RowSteps out = row_spans<Blocks::Narrow>(in, crossings.data(), begin, row_at, inside);
                    lo = out.lo;
                    hi = out.hi;
                    marks = out.marks;
                }
                begin = at[static_cast<std::size_t>(row * sub_scanlines + sub_scanlines - 1)];
            }
            if (hi < 0) continue;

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
                const std::int64_t from = std::max(lo, b * block), to = std::min(last_column + 1, b * block + block);
                if (marked(b)) {
                    resolve(from, to);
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
                sink.row(
                    static_cast<std::int32_t>(y_start + r + row), static_cast<std::int32_t>(x_start + first),
                    std::span<const std::uint8_t>(bytes.data() + first, static_cast<std::size_t>(last - first + 1)));
            }
        }
        r = band_end;
        std::erase_if(band, [r](const Active& a) { return a.end_row <= r; });
    }
}

}  // namespace tavrinel_raster::scan
