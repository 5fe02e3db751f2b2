#include "tavrinel-raster/scan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstring>
#include <numeric>

namespace tavrinel_raster::scan {

namespace {

constexpr int sub_scanlines = 16;
constexpr std::int64_t subpixel = 256;
// Below this many entries insertion sort beats the general sort.
constexpr std::size_t insertion_sort_limit = 20;

struct Crossing {
    std::int32_t x;
    std::int32_t winding;
};

// The bits of a winding sum that decide whether a point is inside: all of
// them under the non-zero rule, the lowest under the even-odd one.
std::int32_t inside_bits(FillRule rule) {
    return rule == FillRule::NonZero ? ~std::int32_t{0} : 1;
}

// Crossings arrive nearly sorted (the active edges are kept in order of x),
// so insertion sort is linear here; past a budget of moves the general sort
// finishes, so that no input costs quadratic time. Among crossings at equal x
// the order does not matter: the spans between them are empty.
void sort_crossings(std::span<Crossing> c) {
    std::size_t moves = 0;
    const std::size_t budget = 4 * c.size() + insertion_sort_limit;
    for (std::size_t i = 1; i < c.size(); ++i) {
        const Crossing v = c[i];
        std::size_t j = i;
        for (; j > 0 && c[j - 1].x > v.x; --j) c[j] = c[j - 1];
        c[j] = v;
        moves += i - j;
        if (moves > budget) {
            std::sort(c.begin(), c.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            return;
        }
    }
}

// Keeps the active edges in order of their x at the row's middle, as far as
// a budget of moves allows: only a hint for the crossing sort, which gives
// the same result from any order.
void order_active(std::vector<Edge>& active, float mid) {
    auto key = [mid](const Edge& e) { return e.x + (std::clamp(mid, e.y0, e.y1) - e.y0) * e.dxdy; };
    std::size_t moves = 0;
    const std::size_t budget = 4 * active.size() + insertion_sort_limit;
    for (std::size_t i = 1; i < active.size() && moves <= budget; ++i) {
        const Edge v = active[i];
        const float k = key(v);
        std::size_t j = i;
        for (; j > 0 && key(active[j - 1]) > k; --j) active[j] = active[j - 1];
        active[j] = v;
        moves += i - j;
    }
}

// The working arrays of one rasterisation, kept per thread: a page fills
// thousands of small glyphs, and each would otherwise allocate them anew.
struct Scratch {
    std::vector<std::int32_t> cover, delta;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> touched;
    std::vector<std::uint32_t> order;
    std::vector<Edge> active;
    std::vector<Crossing> crossings;
    bool busy = false;
};

// Edge indices by upper y, stable among equal keys.
void order_by_top(const std::vector<Edge>& edges, std::vector<std::uint32_t>& order) {
    order.resize(edges.size());
    std::iota(order.begin(), order.end(), 0u);
    auto less = [&](std::uint32_t a, std::uint32_t b) { return std::strong_order(edges[a].y0, edges[b].y0) < 0; };
    if (order.size() <= insertion_sort_limit) {
        for (std::size_t i = 1; i < order.size(); ++i) {
            const std::uint32_t v = order[i];
            std::size_t j = i;
            for (; j > 0 && less(v, order[j - 1]); --j) order[j] = order[j - 1];
            order[j] = v;
        }
    } else {
        std::stable_sort(order.begin(), order.end(), less);
    }
}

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
    std::vector<std::int32_t>& cover = scratch.cover;
    std::vector<std::int32_t>& delta = scratch.delta;
    std::vector<std::uint8_t>& bytes = scratch.bytes;
    std::vector<std::uint64_t>& touched = scratch.touched;
    cover.assign(static_cast<std::size_t>(n) + 1, 0);
    delta.assign(static_cast<std::size_t>(n) + 2, 0);
    bytes.resize(static_cast<std::size_t>(n));
    // One bit per column whose cover or delta was written in this row.
    touched.assign(static_cast<std::size_t>(n + 2 + 63) / 64, 0);
    auto mark = [&](std::int64_t i) { touched[static_cast<std::size_t>(i >> 6)] |= std::uint64_t{1} << (i & 63); };
    const std::int32_t inside = inside_bits(rule);
    const std::int64_t x0_sub = subpixel * x_start;
    const std::int64_t x1_sub = subpixel * x_end;

    std::vector<std::uint32_t>& order = scratch.order;
    order_by_top(edges, order);
    std::size_t next = 0;
    // Active edges are copied, in activation order, so the sub-scanline loop reads them in sequence.
    std::vector<Edge>& active = scratch.active;
    active.clear();
    std::vector<Crossing>& crossings = scratch.crossings;

    for (std::int64_t y = y_start; y < y_end; ++y) {
        const float row_bottom = static_cast<float>(y + 1);
        while (next < order.size() && edges[order[next]].y0 < row_bottom) active.push_back(edges[order[next++]]);
        const float row_top = static_cast<float>(y);
        std::erase_if(active, [&](const Edge& e) { return e.y1 <= row_top; });
        if (active.empty()) {
            // Rows before the next edge starts cover nothing.
            if (next < order.size())
                y = std::max(y, floor_i(edges[order[next]].y0) - 1);
            else
                break;
            continue;
        }
        order_active(active, row_top + 0.5f);
        // Crossings edge by edge into one bucket per sub-scanline: the 16
        // positions of an edge come from one short loop the compiler vectorises.
        const std::size_t stride = active.size();
        crossings.resize(stride * sub_scanlines);
        std::int32_t counts[sub_scanlines] = {};
        float ys[sub_scanlines];
        for (int m = 0; m < sub_scanlines; ++m) ys[m] = row_top + (static_cast<float>(m) + 0.5f) * 0.0625f;
        for (const Edge& e : active) {
            // The sub-scanlines the edge crosses: y0 <= ys < y1, a run since ys grows.
            int m_lo = 0, m_hi = 0;
            for (int m = 0; m < sub_scanlines; ++m) {
                m_lo += ys[m] < e.y0;
                m_hi += ys[m] < e.y1;
            }
            if (m_lo >= m_hi) continue;
            if (m_hi - m_lo < sub_scanlines) {
                // Short edges (flattened curves) cross a few sub-scanlines only.
                for (int m = m_lo; m < m_hi; ++m)
                    crossings[m * stride + counts[m]++] = {round_i32(((ys[m] - e.y0) * e.dxdy + e.x) * 256.0f),
                                                           e.winding};
                continue;
            }
            float fx[sub_scanlines];
            bool near = true;  // every position well inside the i32 range, none NaN
            for (int m = 0; m < sub_scanlines; ++m) {
                fx[m] = ((ys[m] - e.y0) * e.dxdy + e.x) * 256.0f;
                near &= fx[m] > -1073741824.0f && fx[m] < 1073741824.0f;
            }
            std::int32_t xs[sub_scanlines];
            if (near) {
                for (int m = 0; m < sub_scanlines; ++m) {
                    const auto i = static_cast<std::int32_t>(fx[m]);
                    const float frac = fx[m] - static_cast<float>(i);
                    xs[m] = i + (frac >= 0.5f) - (frac <= -0.5f);
                }
            } else {
                for (int m = 0; m < sub_scanlines; ++m) xs[m] = round_i32(fx[m]);
            }
            for (int m = 0; m < sub_scanlines; ++m) crossings[m * stride + counts[m]++] = {xs[m], e.winding};
        }

        std::int64_t lo = n, hi = -1;  // touched columns, for clearing and resolving
        for (int m = 0; m < sub_scanlines; ++m) {
            const auto count = static_cast<std::size_t>(counts[m]);
            if (count < 2) continue;
            Crossing* const row_crossings = crossings.data() + m * stride;
            sort_crossings(std::span<Crossing>(row_crossings, count));
            // Consecutive inside spans are added as one: coverage is additive
            // over a column, so the sums are those of adding each, and the
            // overlapping pieces of a stroke cost one span per run.
            auto add_span = [&](std::int32_t from, std::int32_t to) {
                const std::int64_t s = std::clamp<std::int64_t>(from, x0_sub, x1_sub) - x0_sub;
                const std::int64_t e = std::clamp<std::int64_t>(to, x0_sub, x1_sub) - x0_sub;
                if (s >= e) return;
                const std::int64_t i0 = s >> 8, i1 = e >> 8;  // both are at least 0
                if (i0 == i1) {
                    cover[i0] += static_cast<std::int32_t>(e - s);
                    mark(i0);
                } else {
                    cover[i0] += static_cast<std::int32_t>(subpixel * (i0 + 1) - s);
                    delta[i0 + 1] += subpixel;
                    delta[i1] -= subpixel;
                    cover[i1] += static_cast<std::int32_t>(e - subpixel * i1);
                    mark(i0);
                    mark(i0 + 1);
                    mark(i1);
                }
                lo = std::min(lo, i0);
                hi = std::max(hi, i1);
            };
            std::int32_t sum = 0, run_start = 0;
            bool in = false;
            for (std::size_t k = 0; k < count; ++k) {
                sum += row_crossings[k].winding;
                const bool now = (sum & inside) != 0;
                if (now == in) continue;
                if (now)
                    run_start = row_crossings[k].x;
                else
                    add_span(run_start, row_crossings[k].x);
                in = now;
            }
            if (in) add_span(run_start, row_crossings[count - 1].x);
        }
        if (hi < 0) continue;

        // Between touched columns the running sum is constant: those runs are
        // filled whole, so wide rows with little coverage cost little.
        std::int32_t sum = 0;
        std::int64_t first = -1, last = -1, pos = lo;
        auto to_byte = [](std::int32_t c) {
            return static_cast<std::uint8_t>((std::clamp(c, 0, 4096) * 255 + 2048) >> 12);
        };
        for (std::int64_t w = lo / 64; w <= hi / 64; ++w) {
            std::uint64_t bits = touched[static_cast<std::size_t>(w)];
            touched[static_cast<std::size_t>(w)] = 0;
            while (bits) {
                const std::int64_t i = w * 64 + std::countr_zero(bits);
                bits &= bits - 1;
                const std::int64_t gap_end = std::min(i, n);
                if (pos < gap_end) {
                    const std::uint8_t run = to_byte(sum);
                    std::memset(bytes.data() + pos, run, static_cast<std::size_t>(gap_end - pos));
                    if (run != 0) {
                        if (first < 0) first = pos;
                        last = gap_end - 1;
                    }
                }
                if (i >= n) {  // the column past the range only ever closes a span
                    cover[i] = 0;
                    delta[i] = 0;
                    continue;
                }
                sum += delta[i];
                const std::uint8_t b = to_byte(sum + cover[i]);
                bytes[i] = b;
                if (b != 0) {
                    if (first < 0) first = i;
                    last = i;
                }
                cover[i] = 0;
                delta[i] = 0;
                pos = i + 1;
            }
        }
        if (first >= 0) {
            sink.row(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x_start + first),
                     std::span<const std::uint8_t>(bytes.data() + first, static_cast<std::size_t>(last - first + 1)));
        }
    }
}

}  // namespace tavrinel_raster::scan
