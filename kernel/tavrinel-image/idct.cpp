#include "tavrinel-image/idct.h"

#include <cstring>

#include "tavrinel-base/cpu.h"
#include "tavrinel-image/jpeg_tables.h"

namespace tavrinel_image::jpeg::idct {

void portable(const std::int16_t* coef, std::uint64_t stride, const Quant& q, std::uint64_t n, std::uint8_t* out,
              std::uint64_t out_stride) {
    if (n == 1) {
        // What the general form below reduces to for one coefficient.
        out[0] = flat(coef[0], q[0]);
        return;
    }
    if (n == 2) return two(coef, stride, q, out, out_stride);
    const std::uint64_t step = 8 / n;
    std::array<std::int64_t, 64> tmp;
    std::uint64_t columns = 0;  // columns up to the last one holding a coefficient
    bool ac = false;
    for (std::uint64_t u = 0; u < n; ++u) {
        std::array<std::int64_t, 8> col{};
        bool any = false;
        for (std::uint64_t v = 0; v < n; ++v) {
            col[v] = std::int64_t{coef[v * stride + u]} * q[v * 8 + u];
            any |= col[v] != 0;
            ac |= col[v] != 0 && (u | v) != 0;
        }
        if (!any) {
            for (std::uint64_t y = 0; y < n; ++y) tmp[y * 8 + u] = 0;  // (0 + 128) >> 8
            continue;
        }
        columns = u + 1;
        // T[k][n - 1 - y] is T[k][y] with the sign of k's parity: the even and
        // odd rows give two outputs at once, with the same integer sums.
        for (std::uint64_t y = 0; y < n / 2; ++y) {
            std::int64_t even = 0, odd = 0;
            for (std::uint64_t v = 0; v < n; v += 2) even += col[v] * tables::IDCT[v * step][y];
            for (std::uint64_t v = 1; v < n; v += 2) odd += col[v] * tables::IDCT[v * step][y];
            tmp[y * 8 + u] = (128 + even + odd) >> 8;
            tmp[(n - 1 - y) * 8 + u] = (128 + even - odd) >> 8;
        }
        if (n == 1) tmp[u] = (128 + col[0] * tables::IDCT[0][0]) >> 8;
    }
    if (!ac) {
        // A flat block: every sample is the same value.
        const std::uint8_t v = level((tmp[0] * tables::IDCT[0][0] + 32768) >> 16);
        for (std::uint64_t y = 0; y < n; ++y) std::memset(out + y * out_stride, v, n);
        return;
    }
    for (std::uint64_t y = 0; y < n; ++y) {
        const std::int64_t* t = tmp.data() + y * 8;
        for (std::uint64_t x = 0; x < n / 2; ++x) {
            std::int64_t even = 0, odd = 0;
            for (std::uint64_t u = 0; u < columns; u += 2) even += t[u] * tables::IDCT[u * step][x];
            for (std::uint64_t u = 1; u < columns; u += 2) odd += t[u] * tables::IDCT[u * step][x];
            out[y * out_stride + x] = level((32768 + even + odd) >> 16);
            out[y * out_stride + n - 1 - x] = level((32768 + even - odd) >> 16);
        }
    }
}

bool have_avx2() {
#if defined(__x86_64__)
    return tavrinel_base::cpu::features().avx2;
#else
    return false;
#endif
}

#if !defined(__x86_64__)
bool full_avx2(const std::int16_t*, const Quant&, std::uint8_t*, std::uint64_t) {
    return false;
}
#endif

}  // namespace tavrinel_image::jpeg::idct
