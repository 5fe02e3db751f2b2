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

namespace detail {
void over_run_avx2(std::uint8_t* d, std::size_t count, const Rgba& s);  // only where the processor has AVX2
}

}  // namespace tavrinel_raster::composite
