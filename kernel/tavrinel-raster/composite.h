#pragma once
// Source-over of one premultiplied colour onto a run of pixels, the step
// that fills and strokes spend most of their time in. The AVX2 path in
// composite_avx2.cpp gives the same bytes as the portable one.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrinel_raster::composite {

using Rgba = std::array<std::uint8_t, 4>;

// Source-over of `s` onto `count` RGBA pixels at `d`.
void over_run(std::uint8_t* d, std::size_t count, const Rgba& s);
void over_run_portable(std::uint8_t* d, std::size_t count, const Rgba& s);

// Source-over of `s` scaled by each pixel's coverage byte: a pixel of
// coverage 0 is left as it was, one of 255 takes `s` whole.
void over_coverage(std::uint8_t* d, const std::uint8_t* coverage, std::size_t count, const Rgba& s);
void over_coverage_portable(std::uint8_t* d, const std::uint8_t* coverage, std::size_t count, const Rgba& s);

namespace detail {
// Only where the processor has AVX2.
void over_run_avx2(std::uint8_t* d, std::size_t count, const Rgba& s);
void over_coverage_avx2(std::uint8_t* d, const std::uint8_t* coverage, std::size_t count, const Rgba& s);
}  // namespace detail

}  // namespace tavrinel_raster::composite
