#include "tavrinel-calc/functions/math/matrix_inverse.h"

#include <cmath>

namespace tavrinel_calc::functions::num {

double ln_gamma(double x) {
    return std::lgamma(x);
}

}  // namespace tavrinel_calc::functions::num
