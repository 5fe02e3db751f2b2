#pragma once
// The scan converter every fill, stroke and clip mask goes through: 16
// sub-scanlines per pixel row, each sampled once at its centre, with span
// ends exact to 1/256 of a pixel, so a pixel's coverage is 0..4096.
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "tavrinel-raster/path.h"

namespace tavrinel_raster::scan {

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

// A straight colour; without anti-aliasing coverage of 128 or more is full.
struct Paint {
    Color color;
    bool anti_alias = true;
};

// A non-horizontal segment normalised to run downward.
struct Edge {
    float x;               // at the upper end
    float y0;              // upper
    float y1;              // lower
    std::int32_t winding;  // +1 when it ran toward greater y
    float dxdy;
};

// The half-open pixel box a rasterisation may touch.
struct ClipBox {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    static ClipBox of_size(std::int64_t width, std::int64_t height) { return {0, 0, width, height}; }
};

// Receives one row of coverage: bytes of pixels x, x+1, ... on row y, the
// first and last of them non-zero.
class RowSink {
  public:
    virtual void row(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> coverage) = 0;

  protected:
    ~RowSink() = default;
};

template <typename F>
class RowFn final : public RowSink {
  public:
    explicit RowFn(F& f) : f_(f) {}
    void row(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> coverage) override { f_(y, x, coverage); }

  private:
    F& f_;
};

class Edges {
  public:
    std::vector<Edge> edges;
    float min_y = std::numeric_limits<float>::infinity();
    float max_y = -std::numeric_limits<float>::infinity();
    float min_x = std::numeric_limits<float>::infinity();
    float max_x = -std::numeric_limits<float>::infinity();

    // The closed polygon through the points; non-finite and horizontal
    // segments are skipped.
    void polygon(std::span<const path::Point> points);
    void segment(path::Point p, path::Point q);

    void rasterize(std::int64_t clip_width, std::int64_t clip_height, FillRule rule, RowSink& sink) const {
        rasterize(ClipBox::of_size(clip_width, clip_height), rule, sink);
    }
    void rasterize(const ClipBox& clip, FillRule rule, RowSink& sink) const;

    template <typename F>
    void rasterize_rows(const ClipBox& clip, FillRule rule, F&& f) const {
        RowFn<std::remove_reference_t<F>> sink(f);
        rasterize(clip, rule, sink);
    }
};

// Float to integer as the scan converter converts: truncation toward zero,
// NaN to 0, values beyond the range to its ends.
std::int32_t to_i32(float v);

namespace detail {

struct Crossing {
    std::int32_t x;  // in 1/256 pixel
    std::int32_t winding;
};

// The crossings of an edge with the sub-scanlines [from, to) whose centres
// are ys[] (readable a further 8 entries on): x at each, in 1/256 pixel,
// rounded half away from zero and then held within [lo, hi] (the clip's
// columns: a crossing beyond them is one at their end), stored at
// out[at[s]++]. The AVX2 path gives the portable one's values.
void put_crossings(const Edge& e, const float* ys, std::size_t from, std::size_t to, std::int32_t lo, std::int32_t hi,
                   std::uint32_t* at, Crossing* out);
void put_crossings_portable(const Edge& e, const float* ys, std::size_t from, std::size_t to, std::int32_t lo,
                            std::int32_t hi, std::uint32_t* at, Crossing* out);
// Only where the processor has AVX2.
void put_crossings_avx2(const Edge& e, const float* ys, std::size_t from, std::size_t to, std::int32_t lo,
                        std::int32_t hi, std::uint32_t* at, Crossing* out);

// The crossings of edges ids[0, count) with the 16 sub-scanlines of a row
// whose centres are ys[0..15]: for edge i, whose upper end, upper y and
// slope are x[i], y0[i] and dxdy[i], x in 1/256 pixel at out[16 i + m],
// rounded half away from zero and then held within [lo, hi] (the clip's
// columns: a crossing beyond them is one at their end). The AVX2 path gives
// the portable one's values.
void row_crossings(const float* ys, const float* x, const float* y0, const float* dxdy, const std::uint32_t* ids,
                   std::size_t count, std::int32_t lo, std::int32_t hi, std::int32_t* out);
void row_crossings_portable(const float* ys, const float* x, const float* y0, const float* dxdy,
                            const std::uint32_t* ids, std::size_t count, std::int32_t lo, std::int32_t hi,
                            std::int32_t* out);
// Only where the processor has AVX2.
void row_crossings_avx2(const float* ys, const float* x, const float* y0, const float* dxdy, const std::uint32_t* ids,
                        std::size_t count, std::int32_t lo, std::int32_t hi, std::int32_t* out);

// A row's coverage is kept as steps, a cell per column: the step's share of
// its own column in the low 32 bits and, added on as a multiple of 2^32, its
// share of the next. Resolving turns `count` cells into coverage bytes
// (0..4096 to 0..255) and clears them; the running coverage and the share
// carried into the first column come in and go out.
struct Running {
    std::int32_t sum = 0, carry = 0;
};
Running resolve_cells(std::int64_t* cells, std::uint8_t* out, std::size_t count, Running in);
Running resolve_cells_portable(std::int64_t* cells, std::uint8_t* out, std::size_t count, Running in);
// Only where the processor has AVX2; the portable path's bytes wherever the
// coverage stays within 0..4096, as a row's always does.
Running resolve_cells_avx2(std::int64_t* cells, std::uint8_t* out, std::size_t count, Running in);

}  // namespace detail

}  // namespace tavrinel_raster::scan
