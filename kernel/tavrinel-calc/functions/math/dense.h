// Dense matrix arithmetic for MMULT, MDETERM and MINVERSE: the plain
// algorithms' results to the bit, computed in cache-sized blocks.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tavrinel_calc::functions::dense {

// A row-major matrix in one block of memory.
struct Dense {
    std::size_t rows = 0, cols = 0;
    std::vector<double> v;

    Dense() = default;
    Dense(std::size_t r, std::size_t c) : rows(r), cols(c), v(r * c, 0.0) {}
    double* row(std::size_t i) { return v.data() + i * cols; }
    const double* row(std::size_t i) const { return v.data() + i * cols; }
    double& at(std::size_t i, std::size_t j) { return v[i * cols + j]; }
    double at(std::size_t i, std::size_t j) const { return v[i * cols + j]; }
};

// Asked between blocks; true abandons the work (a cancelled recalculation).
using Stop = std::function<bool()>;

// C += A·B over an m×k block of A and a k×n block of B (row strides lda,
// ldb, ldc). Each C[i][j] takes A[i][t]·B[t][j] for t = 0, 1, …, k−1 in
// turn, every product and every sum rounded on its own: the plain triple
// loop's result to the bit, however the work is split. With `negate` the
// products are subtracted instead (exactly: rounding is symmetric).
void multiply_add(std::size_t m, std::size_t n, std::size_t k, const double* a, std::size_t lda, const double* b,
                  std::size_t ldb, double* c, std::size_t ldc, bool negate = false);

// The product; none when stopped.
std::optional<Dense> multiply(const Dense& a, const Dense& b, const Stop& stop = {});

// The determinant by Gaussian elimination with partial pivoting (of equal
// magnitudes the lowest row wins); 0 at the first pivot that is exactly 0.
// None when stopped.
std::optional<double> determinant(Dense a, const Stop& stop = {});

// The inverse by Gauss-Jordan elimination with partial pivoting on the
// augmented matrix; none when a pivot's magnitude falls below 1e-300 (or
// when stopped).
std::optional<Dense> inverse(const Dense& a, const Stop& stop = {});

// One 6×8 tile of C updated by a packed 6-row panel of A and a packed
// 8-column panel of B over kc steps; the portable form is the reference the
// processor-specific ones must match bit for bit.
inline constexpr std::size_t TILE_ROWS = 6, TILE_COLS = 8;
using TileKernel = void (*)(std::size_t kc, const double* ap, const double* bp, double* c, std::size_t ldc);
void tile_portable(std::size_t kc, const double* ap, const double* bp, double* c, std::size_t ldc);
void tile_avx2(std::size_t kc, const double* ap, const double* bp, double* c, std::size_t ldc);

}  // namespace tavrinel_calc::functions::dense
