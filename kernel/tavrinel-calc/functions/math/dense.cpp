#include "tavrinel-calc/functions/math/dense.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "tavrinel-base/cpu.h"

namespace tavrinel_calc::functions::dense {

namespace {

constexpr std::size_t MR = TILE_ROWS, NR = TILE_COLS;
// Blocks of the product: a kc-deep slice of B (KC × NC, 4 MiB) stays in the
// outer cache, a slice of A (MC × KC, 240 KiB) in the second level, and one
// packed panel of each in the first.
constexpr std::size_t KC = 256, MC = 120, NC = 2048;
// Columns factored together before the rest of the matrix is updated.
constexpr std::size_t PANEL = 128;

TileKernel tile_kernel() {
    return tavrinel_base::cpu::features().avx2 ? tile_avx2 : tile_portable;
}

bool stopped(const Stop& stop) {
    return stop && stop();
}

// Rows [i0, i0 + mc) × columns [p0, p0 + kc) of A in panels of MR rows,
// each panel step by step; rows past the end are zeros.
void pack_a(const double* a, std::size_t lda, std::size_t mc, std::size_t kc, bool negate, double* out) {
    for (std::size_t ir = 0; ir < mc; ir += MR)
        for (std::size_t t = 0; t < kc; ++t)
            for (std::size_t r = 0; r < MR; ++r) {
                double x = ir + r < mc ? a[(ir + r) * lda + t] : 0.0;
                *out++ = negate ? -x : x;
            }
}

// Rows [p0, p0 + kc) × columns [j0, j0 + nc) of B in panels of NR columns.
void pack_b(const double* b, std::size_t ldb, std::size_t kc, std::size_t nc, double* out) {
    for (std::size_t jr = 0; jr < nc; jr += NR)
        for (std::size_t t = 0; t < kc; ++t)
            for (std::size_t j = 0; j < NR; ++j) *out++ = jr + j < nc ? b[t * ldb + jr + j] : 0.0;
}

// A tile at the matrix's edge goes through a full-sized copy.
void edge_tile(TileKernel kernel, std::size_t kc, const double* ap, const double* bp, double* c, std::size_t ldc,
               std::size_t rows, std::size_t cols) {
    double t[MR * NR] = {};
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t j = 0; j < cols; ++j) t[r * NR + j] = c[r * ldc + j];
    kernel(kc, ap, bp, t, NR);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t j = 0; j < cols; ++j) c[r * ldc + j] = t[r * NR + j];
}

}  // namespace

void tile_portable(std::size_t kc, const double* ap, const double* bp, double* c, std::size_t ldc) {
    double acc[MR][NR];
    for (std::size_t r = 0; r < MR; ++r)
        for (std::size_t j = 0; j < NR; ++j) acc[r][j] = c[r * ldc + j];
    for (std::size_t t = 0; t < kc; ++t, ap += MR, bp += NR)
        for (std::size_t r = 0; r < MR; ++r)
            for (std::size_t j = 0; j < NR; ++j) acc[r][j] += ap[r] * bp[j];
    for (std::size_t r = 0; r < MR; ++r)
        for (std::size_t j = 0; j < NR; ++j) c[r * ldc + j] = acc[r][j];
}

void multiply_add(std::size_t m, std::size_t n, std::size_t k, const double* a, std::size_t lda, const double* b,
                  std::size_t ldb, double* c, std::size_t ldc, bool negate) {
    if (m == 0 || n == 0 || k == 0) return;
    TileKernel kernel = tile_kernel();
    std::size_t kc_max = std::min(k, KC);
    std::vector<double> bp(kc_max * ((std::min(n, NC) + NR - 1) / NR * NR));
    std::vector<double> ap(kc_max * ((std::min(m, MC) + MR - 1) / MR * MR));
    for (std::size_t jc = 0; jc < n; jc += NC) {
        std::size_t nc = std::min(NC, n - jc);
        // Slices of the inner dimension in ascending order keep each sum's order.
        for (std::size_t pc = 0; pc < k; pc += KC) {
            std::size_t kc = std::min(KC, k - pc);
            pack_b(b + pc * ldb + jc, ldb, kc, nc, bp.data());
            for (std::size_t ic = 0; ic < m; ic += MC) {
                std::size_t mc = std::min(MC, m - ic);
                pack_a(a + ic * lda + pc, lda, mc, kc, negate, ap.data());
                for (std::size_t jr = 0; jr < nc; jr += NR)
                    for (std::size_t ir = 0; ir < mc; ir += MR) {
                        double* tile = c + (ic + ir) * ldc + jc + jr;
                        const double* pa = ap.data() + ir * kc;
                        const double* pb = bp.data() + jr * kc;
                        std::size_t rows = std::min(MR, mc - ir), cols = std::min(NR, nc - jr);
                        if (rows == MR && cols == NR)
                            kernel(kc, pa, pb, tile, ldc);
                        else
                            edge_tile(kernel, kc, pa, pb, tile, ldc, rows, cols);
                    }
            }
        }
    }
}

std::optional<Dense> multiply(const Dense& a, const Dense& b, const Stop& stop) {
    Dense c(a.rows, b.cols);
    // Bands of rows, so that a cancel request is seen within a fraction of a second.
    constexpr std::size_t BAND = 4 * MC;
    for (std::size_t i = 0; i < a.rows; i += BAND) {
        if (stopped(stop)) return std::nullopt;
        std::size_t rows = std::min(BAND, a.rows - i);
        multiply_add(rows, b.cols, a.cols, a.row(i), a.cols, b.v.data(), b.cols, c.row(i), c.cols);
    }
    return c;
}

std::optional<double> determinant(Dense a, const Stop& stop) {
    const std::size_t n = a.rows, ld = a.cols;
    double d = 1;
    std::vector<std::size_t> swaps;
    for (std::size_t j0 = 0; j0 < n; j0 += PANEL) {
        if (stopped(stop)) return std::nullopt;
        const std::size_t end = std::min(n, j0 + PANEL);
        swaps.clear();
        // The panel's columns, eliminated step by step as the plain algorithm
        // does; each row's multiplier is kept where its column was.
        for (std::size_t j = j0; j < end; ++j) {
            std::size_t p = j;
            for (std::size_t i = j + 1; i < n; ++i)
                if (std::fabs(a.at(i, j)) >= std::fabs(a.at(p, j))) p = i;
            if (a.at(p, j) == 0) return 0.0;
            if (p != j) {
                std::swap_ranges(a.row(p) + j0, a.row(p) + end, a.row(j) + j0);
                d = -d;
            }
            swaps.push_back(p);
            const double* pivot = a.row(j);
            for (std::size_t l = j + 1; l < n; ++l) {
                double* r = a.row(l);
                double f = r[j] / pivot[j];
                for (std::size_t c = j + 1; c < end; ++c) r[c] -= pivot[c] * f;
                r[j] = f;
            }
            d *= pivot[j];
        }
        if (end == n) break;
        // The rest of the panel's rows: the same exchanges, then the same
        // subtractions in the same order, the rows below as one product.
        for (std::size_t j = j0; j < end; ++j)
            if (swaps[j - j0] != j)
                std::swap_ranges(a.row(swaps[j - j0]) + end, a.row(swaps[j - j0]) + ld, a.row(j) + end);
        for (std::size_t j = j0; j < end; ++j)
            for (std::size_t l = j + 1; l < end; ++l) {
                double* r = a.row(l);
                const double* pivot = a.row(j);
                double f = r[j];
                for (std::size_t c = end; c < n; ++c) r[c] -= pivot[c] * f;
            }
        multiply_add(n - end, n - end, end - j0, a.row(end) + j0, ld, a.row(j0) + end, ld, a.row(end) + end, ld, true);
    }
    return d;
}

namespace {

// Magnitudes ranked by their bit patterns, so that NaN outranks every number.
std::uint64_t rank_of(double x) {
    return std::bit_cast<std::uint64_t>(std::fabs(x));
}

}  // namespace

std::optional<Dense> inverse(const Dense& m, const Stop& stop) {
    const std::size_t n = m.rows, w = 2 * n;
    // The augmented matrix [A | I]; columns of A left of the current panel
    // are never read again and are not kept up to date.
    Dense a(n, w);
    for (std::size_t i = 0; i < n; ++i) {
        std::copy(m.row(i), m.row(i) + n, a.row(i));
        a.at(i, n + i) = 1;
    }
    Dense e(n, PANEL);  // each row's multipliers for the panel's pivots
    Dense u(PANEL, w);  // the pivot rows right of the panel, as their steps left them
    std::vector<double> pivots;
    std::vector<std::size_t> swaps;
    for (std::size_t k0 = 0; k0 < n; k0 += PANEL) {
        if (stopped(stop)) return std::nullopt;
        const std::size_t end = std::min(n, k0 + PANEL), b = end - k0;
        pivots.clear();
        swaps.clear();
        for (std::size_t k = k0; k < end; ++k) {
            std::size_t r = k;
            for (std::size_t i = k; i < n; ++i)
                if (rank_of(a.at(i, k)) >= rank_of(a.at(r, k))) r = i;
            if (!(std::fabs(a.at(r, k)) >= 1e-300)) return std::nullopt;
            std::swap_ranges(a.row(r) + k0, a.row(r) + end, a.row(k) + k0);
            std::swap_ranges(e.row(r), e.row(r) + (k - k0), e.row(k));
            swaps.push_back(r);
            double* pivot = a.row(k);
            double p = pivot[k];
            pivots.push_back(p);
            for (std::size_t c = k + 1; c < end; ++c) pivot[c] /= p;
            for (std::size_t l = 0; l < n; ++l) {
                double* row = a.row(l);
                double f = l == k ? 0 : row[k];
                e.at(l, k - k0) = f;
                if (f == 0) continue;
                for (std::size_t c = k + 1; c < end; ++c) row[c] -= pivot[c] * f;
            }
        }
        // Everything right of the panel: the same exchanges, then the pivot
        // rows in order (each divided by its pivot, then taken from the other
        // pivot rows), then every other row as one product with the pivot
        // rows as each stood when its step came.
        double* rest = a.v.data() + end;
        const std::size_t width = w - end;
        for (std::size_t k = k0; k < end; ++k)
            if (swaps[k - k0] != k)
                std::swap_ranges(rest + swaps[k - k0] * w, rest + swaps[k - k0] * w + width, rest + k * w);
        for (std::size_t k = k0; k < end; ++k) {
            double* pivot = rest + k * w;
            double p = pivots[k - k0];
            for (std::size_t c = 0; c < width; ++c) pivot[c] /= p;
            std::copy(pivot, pivot + width, u.row(k - k0));
            for (std::size_t l = k0; l < end; ++l) {
                double f = e.at(l, k - k0);
                if (l == k || f == 0) continue;
                double* row = rest + l * w;
                for (std::size_t c = 0; c < width; ++c) row[c] -= pivot[c] * f;
            }
        }
        multiply_add(k0, width, b, e.row(0), PANEL, u.v.data(), w, rest, w, true);
        multiply_add(n - end, width, b, e.row(end), PANEL, u.v.data(), w, rest + end * w, w, true);
    }
    Dense out(n, n);
    for (std::size_t i = 0; i < n; ++i) std::copy(a.row(i) + n, a.row(i) + w, out.row(i));
    return out;
}

}  // namespace tavrinel_calc::functions::dense
