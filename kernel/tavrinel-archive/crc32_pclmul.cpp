// x86 fast path of CRC-32: folds 64 bytes per step with carry-less
// multiplication, then reduces with Barrett's method. Chosen once at start-up
// when the processor has PCLMULQDQ and SSE4.1; the constants are powers of x
// modulo the reflected polynomial.
#include "tavrinel-archive/crc32.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace tavrinel_archive::crc32::detail {

namespace {

// Carries `acc` forward over the distance `k` encodes: its low half is multiplied by the low
// constant and its high half by the high one, and both products are XORed into `next`. The
// remainder modulo the polynomial stays the same.
__attribute__((target("pclmul,sse4.1"))) __m128i fold(__m128i acc, __m128i next, __m128i k) {
    __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, next), lo);
}

}  // namespace

__attribute__((target("pclmul,sse4.1"))) uint32_t fold_pclmul(uint32_t state, const uint8_t* buf, size_t len) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);

    // These four loads happen before any length test, hence the minimum of 64 bytes. They accept
    // any alignment.
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
    // The register enters through the first four message bytes, as in the table loop.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(state)));
    buf += 64;
    len -= 64;

    // Each lane jumps 64 bytes independently. The low products are taken first because the high
    // products overwrite x1 to x4. With 208 bytes, 144 remain after the loads, so two turns leave
    // one 16-byte block for the later loop.
    while (len >= 64) {
        __m128i x5 = _mm_clmulepi64_si128(x1, k1k2, 0x00);
        __m128i x6 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
        __m128i x7 = _mm_clmulepi64_si128(x3, k1k2, 0x00);
        __m128i x8 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
        x2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
        x3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
        x4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30)));
        buf += 64;
        len -= 64;
    }

    // x1 holds the earliest data, so the lanes must be merged in this order, each fold moving it
    // on by 16 bytes.
    x1 = fold(x1, x2, k3k4);
    x1 = fold(x1, x3, k3k4);
    x1 = fold(x1, x4, k3k4);
    while (len >= 16) {
        x1 = fold(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf)), k3k4);
        buf += 16;
        len -= 16;
    }

    // 128 -> 64 bits.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    // Selector 0x10 pairs the low half of x1 with the high half of the constants.
    x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    // Keeps the upper 96 bits before the mask drops them; they are XORed back after the low 32
    // bits are multiplied.
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, mask32);
    x1 = _mm_clmulepi64_si128(x1, k5k0, 0x00);
    x1 = _mm_xor_si128(x1, x2);

    // Barrett reduction to 32 bits.
    x2 = _mm_and_si128(x1, mask32);
    // The high half of `poly` yields the quotient; multiplying that by the low half, the
    // polynomial, gives the multiple that cancels the low 32 bits and leaves the remainder in lane
    // 1.
    x2 = _mm_clmulepi64_si128(x2, poly, 0x10);
    x2 = _mm_and_si128(x2, mask32);
    x2 = _mm_clmulepi64_si128(x2, poly, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

}  // namespace tavrinel_archive::crc32::detail

#else

namespace tavrinel_archive::crc32::detail {
// Consumes no data, so it may be called only where the processor check has passed, which `update`
// ensures.
uint32_t fold_pclmul(uint32_t state, const uint8_t*, size_t) {
    return state;
}
}  // namespace tavrinel_archive::crc32::detail

#endif
