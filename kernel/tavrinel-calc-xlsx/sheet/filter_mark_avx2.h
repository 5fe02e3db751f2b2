// Row marks of a threshold test four numbers at a time, on processors with
// AVX2; the portable loop in `ColumnThreshold::mark` is the reference.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrinel_calc_xlsx::filter::mark_avx2 {

enum class Compare : std::uint8_t { GreaterEqual, LessEqual, Greater, Less };

bool available();

// out[i] = 1 when numbers[i] compares to `v` as asked, else 0; a NaN fails.
void mark(Compare compare, double v, const double* numbers, std::uint8_t* out, std::size_t n);

// The sum of numbers[0..n) added one after the other from 0, bit for bit
// the portable loop's, mostly in vector passes (see `grid_sum`).
double sum(const double* numbers, std::size_t n);

}  // namespace tavrinel_calc_xlsx::filter::mark_avx2
