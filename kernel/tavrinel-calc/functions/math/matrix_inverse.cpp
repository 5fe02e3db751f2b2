/*
 * Inverts a matrix by applying to an identity the row steps that reduce the input to one, and
 * supplies log-gamma.
 */
#include "tavrinel-calc/functions/math/matrix_inverse.h"

#include <cmath>
#include <utility>

namespace tavrinel_calc::functions::num {

std::optional<std::vector<std::vector<double>>> invert(std::vector<std::vector<double>> a) {
    std::size_t n = a.size();
    std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1;
    for (std::size_t j = 0; j < n; ++j) {
        std::size_t p = j;
        for (std::size_t i = j + 1; i < n; ++i)
            if (std::fabs(a[i][j]) > std::fabs(a[p][j])) p = i;
        // Written as a negation so that a NaN pivot is refused as well.
        if (!(std::fabs(a[p][j]) >= 1e-300)) return std::nullopt;
        std::swap(a[p], a[j]);
        std::swap(inv[p], inv[j]);
        // Copied first, because the loop overwrites the pivot with 1 while later columns still
        // need the divisor.
        double d = a[j][j];
        for (std::size_t c = 0; c < n; ++c) {
            a[j][c] /= d;
            inv[j][c] /= d;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (i == j || a[i][j] == 0) continue;
            // Kept aside for the same reason: column j becomes zero partway through the loop.
            double f = a[i][j];
            for (std::size_t c = 0; c < n; ++c) {
                a[i][c] -= f * a[j][c];
                inv[i][c] -= f * inv[j][c];
            }
        }
    }
    return inv;
}

double ln_gamma(double x) {
    return std::lgamma(x);
}

}  // namespace tavrinel_calc::functions::num
