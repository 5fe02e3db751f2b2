/*
 * Each reader settles NaN and out-of-range values before its cast, since converting a double the
 * integer type cannot hold is undefined.
 */
#include "tavrinel-calc/functions/truncate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrinel_calc::functions::num {

std::int64_t trunc_i64(double x) {
    if (std::isnan(x)) return 0;
    x = std::trunc(x);
    // As a double this constant rounds up to 2^63, so >= saturates exactly the values that no
    // longer fit.
    if (x >= 9223372036854775807.0) return INT64_MAX;
    if (x <= -9223372036854775808.0) return INT64_MIN;
    return std::int64_t(x);
}

std::int32_t trunc_i32(double x) {
    if (std::isnan(x)) return 0;
    x = std::trunc(x);
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return std::int32_t(x);
}

std::uint64_t trunc_u64(double x) {
    if (!(x > 0)) return 0;
    x = std::trunc(x);
    if (x >= 18446744073709551615.0) return UINT64_MAX;
    return std::uint64_t(x);
}

}  // namespace tavrinel_calc::functions::num
