// The 8-point transform with AVX2: the same integer sums as the portable
// one, in 32-bit lanes where a block's magnitudes let them fit.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

#include "tavrinel-image/idct.h"
#include "tavrinel-image/jpeg_tables.h"

#define TAVRINEL_IDCT_TARGET __attribute__((target("avx2")))

namespace tavrinel_image::jpeg::idct {

namespace {

// Eight terms of |x| < 2^17 times |T| ≤ 2009, plus the rounding, stay below 2^31.
constexpr std::int32_t LIMIT = 1 << 17;

TAVRINEL_IDCT_TARGET inline void transpose(__m256i r[8]) {
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// out[k] = Σ in[j] · T[j][k] over j, for k = 0 … 7, rounded by `round` and
// shifted right by `shift`; each in[j] is a vector of eight independent lanes.
template <int Shift>
TAVRINEL_IDCT_TARGET inline void pass(const __m256i in[8], __m256i out[8], __m256i round) {
    using tables::IDCT;
    for (int k = 0; k < 4; ++k) {
        __m256i even = round, odd = _mm256_setzero_si256();
        for (int j = 0; j < 8; j += 2)
            even = _mm256_add_epi32(even, _mm256_mullo_epi32(in[j], _mm256_set1_epi32(IDCT[j][k])));
        for (int j = 1; j < 8; j += 2)
            odd = _mm256_add_epi32(odd, _mm256_mullo_epi32(in[j], _mm256_set1_epi32(IDCT[j][k])));
        out[k] = _mm256_srai_epi32(_mm256_add_epi32(even, odd), Shift);
        out[7 - k] = _mm256_srai_epi32(_mm256_sub_epi32(even, odd), Shift);
    }
}

TAVRINEL_IDCT_TARGET inline __m256i max_abs(const __m256i v[8]) {
    __m256i m = _mm256_abs_epi32(v[0]);
    for (int i = 1; i < 8; ++i) m = _mm256_max_epu32(m, _mm256_abs_epi32(v[i]));
    return m;
}

TAVRINEL_IDCT_TARGET inline bool below_limit(__m256i m) {
    // |INT32_MIN| reads as 2^31 unsigned, above the limit as it should be.
    const __m256i over = _mm256_cmpeq_epi32(_mm256_max_epu32(m, _mm256_set1_epi32(LIMIT)), m);
    return _mm256_testz_si256(over, over) != 0;
}

// Level shift, clamp to 0 … 255 by saturating packs, and rows of eight;
// res[y] holds row y.
TAVRINEL_IDCT_TARGET inline void store(__m256i res[8], std::uint8_t* out, std::uint64_t out_stride) {
    const __m256i bias = _mm256_set1_epi32(128);
    for (int y = 0; y < 8; ++y) res[y] = _mm256_add_epi32(res[y], bias);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int half = 0; half < 2; ++half) {
        const __m256i* r = res + 4 * half;
        const __m256i a = _mm256_packs_epi32(r[0], r[1]), b = _mm256_packs_epi32(r[2], r[3]);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order);
        alignas(32) std::uint8_t rows4[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(rows4), bytes);
        for (int i = 0; i < 4; ++i) std::memcpy(out + (4 * half + i) * out_stride, rows4 + 8 * i, 8);
    }
}

// The factors of terms a and b for output k as one pair of 16-bit lanes.
constexpr std::int32_t pair(int a, int b, int k) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(tables::IDCT[b][k]) << 16) |
                                     (static_cast<std::uint32_t>(tables::IDCT[a][k]) & 0xFFFF));
}

// pass() over 16-bit inputs: p02 holds terms 0 and 2 side by side in each
// 32-bit lane (p46, p13, p57 likewise), so madd forms two products a step.
// The sums are pass()'s: every product is exact, and four pairs of
// |x| < 2^15 times |T| ≤ 2009 stay far below 2^31.
template <int Shift>
TAVRINEL_IDCT_TARGET inline void pass16(__m256i p02, __m256i p46, __m256i p13, __m256i p57, __m256i out[8],
                                        __m256i round) {
    for (int k = 0; k < 4; ++k) {
        const __m256i even =
            _mm256_add_epi32(round, _mm256_add_epi32(_mm256_madd_epi16(p02, _mm256_set1_epi32(pair(0, 2, k))),
                                                     _mm256_madd_epi16(p46, _mm256_set1_epi32(pair(4, 6, k)))));
        const __m256i odd = _mm256_add_epi32(_mm256_madd_epi16(p13, _mm256_set1_epi32(pair(1, 3, k))),
                                             _mm256_madd_epi16(p57, _mm256_set1_epi32(pair(5, 7, k))));
        out[k] = _mm256_srai_epi32(_mm256_add_epi32(even, odd), Shift);
        out[7 - k] = _mm256_srai_epi32(_mm256_sub_epi32(even, odd), Shift);
    }
}

// Two vectors of 32-bit lanes holding 16-bit values, as 16-bit pairs.
TAVRINEL_IDCT_TARGET inline __m256i join(__m256i lo, __m256i hi) {
    return _mm256_or_si256(_mm256_and_si256(lo, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(hi, 16));
}

TAVRINEL_IDCT_TARGET inline std::uint32_t top_u16(__m256i v) {
    __m128i m = _mm_max_epu16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_max_epu16(m, _mm_srli_si128(m, 8));
    m = _mm_max_epu16(m, _mm_srli_si128(m, 4));
    m = _mm_max_epu16(m, _mm_srli_si128(m, 2));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(m)) & 0xFFFF;
}

TAVRINEL_IDCT_TARGET bool full_32(const std::int16_t* coef, const Quant& q, std::uint8_t* out,
                                  std::uint64_t out_stride) {
    // Rows of the dequantised block: row v holds frequencies (v, u = 0 … 7).
    // |coefficient| · quantiser must stay below the limit before a product
    // is formed, as 32 bits cannot hold every such product.
    __m256i rows[8];
    __m128i coef_max = _mm_setzero_si128(), q_max = _mm_setzero_si128();
    for (int v = 0; v < 8; ++v) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + 8 * v));
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q.data() + 8 * v));
        coef_max = _mm_max_epu16(coef_max, _mm_abs_epi16(c));
        q_max = _mm_max_epu16(q_max, k);
        rows[v] = _mm256_mullo_epi32(_mm256_cvtepi16_epi32(c), _mm256_cvtepu16_epi32(k));
    }
    alignas(16) std::uint16_t cm[8], qm[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(cm), coef_max);
    _mm_store_si128(reinterpret_cast<__m128i*>(qm), q_max);
    std::uint32_t c_top = 0, q_top = 0;
    for (int i = 0; i < 8; ++i) c_top = cm[i] > c_top ? cm[i] : c_top, q_top = qm[i] > q_top ? qm[i] : q_top;
    if (std::uint64_t{c_top} * q_top >= static_cast<std::uint64_t>(LIMIT)) return false;

    // Columns first: lanes are u, terms run over v; tmp[y] holds (y, u = 0 … 7).
    __m256i tmp[8];
    pass<8>(rows, tmp, _mm256_set1_epi32(128));
    if (!below_limit(max_abs(tmp))) return false;
    // Then rows: lanes become y, terms run over u; res[x] holds (y = 0 … 7, x).
    transpose(tmp);
    __m256i res[8];
    pass<16>(tmp, res, _mm256_set1_epi32(32768));
    transpose(res);
    store(res, out, out_stride);
    return true;
}

}  // namespace

TAVRINEL_IDCT_TARGET bool full_avx2(const std::int16_t* coef, const Quant& q, std::uint8_t* out,
                                    std::uint64_t out_stride) {
    // Two rows a register: c[i] holds rows 2i and 2i + 1.
    __m256i c[4], k[4];
    __m256i c_max = _mm256_setzero_si256(), q_max = _mm256_setzero_si256();
    for (int i = 0; i < 4; ++i) {
        c[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coef + 16 * i));
        k[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q.data() + 16 * i));
        c_max = _mm256_max_epu16(c_max, _mm256_abs_epi16(c[i]));
        q_max = _mm256_max_epu16(q_max, k[i]);
    }
    // Whether anything but the DC term is set: lane 0 of c[0] masked out.
    const __m256i first =
        _mm256_and_si256(c[0], _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i ac = _mm256_or_si256(_mm256_or_si256(first, c[1]), _mm256_or_si256(c[2], c[3]));
    if (_mm256_testz_si256(ac, ac)) {
        // A flat block: the portable form's own shortcut, the same integers.
        const std::uint8_t level = flat(coef[0], q[0]);
        for (int y = 0; y < 8; ++y) std::memset(out + y * out_stride, level, 8);
        return true;
    }
    // Products below 2^15 in magnitude fit 16-bit lanes; larger ones take
    // the 32-bit form.
    if (std::uint64_t{top_u16(c_max)} * top_u16(q_max) >= 32768) return full_32(coef, q, out, out_stride);
    __m256i d[4];
    for (int i = 0; i < 4; ++i) d[i] = _mm256_mullo_epi16(c[i], k[i]);
    // Pairs of rows (v, v + 2) per column u, all eight columns a register.
    const __m256i lo0 = _mm256_unpacklo_epi16(d[0], d[1]), hi0 = _mm256_unpackhi_epi16(d[0], d[1]);
    const __m256i lo1 = _mm256_unpacklo_epi16(d[2], d[3]), hi1 = _mm256_unpackhi_epi16(d[2], d[3]);
    const __m256i p02 = _mm256_permute2x128_si256(lo0, hi0, 0x20), p13 = _mm256_permute2x128_si256(lo0, hi0, 0x31);
    const __m256i p46 = _mm256_permute2x128_si256(lo1, hi1, 0x20), p57 = _mm256_permute2x128_si256(lo1, hi1, 0x31);
    // Columns first: lanes are u; tmp[y] holds (y, u = 0 … 7).
    __m256i tmp[8];
    pass16<8>(p02, p46, p13, p57, tmp, _mm256_set1_epi32(128));
    // Then rows: lanes become y, terms run over u; res[x] holds (y = 0 … 7, x).
    transpose(tmp);
    const __m256i m = max_abs(tmp);
    __m256i res[8];
    if (_mm256_testz_si256(m, _mm256_set1_epi32(~0x7FFF))) {
        pass16<16>(join(tmp[0], tmp[2]), join(tmp[4], tmp[6]), join(tmp[1], tmp[3]), join(tmp[5], tmp[7]), res,
                   _mm256_set1_epi32(32768));
    } else {
        if (!below_limit(m)) return false;
        pass<16>(tmp, res, _mm256_set1_epi32(32768));
    }
    transpose(res);
    store(res, out, out_stride);
    return true;
}

}  // namespace tavrinel_image::jpeg::idct
#endif
