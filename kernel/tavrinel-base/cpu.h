// The processor's feature bits, read once with cpuid. Fast paths sit beside
// the portable one; tests and benchmarks force the portable path to compare.
#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tavrinel_base::cpu {

struct Features {
    bool sse2 = false;
    bool ssse3 = false;
    bool sse41 = false;
    bool pclmul = false;
    bool aes = false;
    bool avx = false;
    bool avx2 = false;
    bool bmi2 = false;
    bool avx512bw = false;  // with F, VL and the OS saving the ZMM state
    bool sha = false;
};

namespace detail {

inline Features probe() {
    Features f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    f.sse2 = (d >> 26) & 1;
    f.ssse3 = (c >> 9) & 1;
    f.sse41 = (c >> 19) & 1;
    f.pclmul = (c >> 1) & 1;
    f.aes = (c >> 25) & 1;
    const bool osxsave = (c >> 27) & 1;
    const bool avx_bit = (c >> 28) & 1;
    unsigned long long xcr0 = 0;
    if (osxsave) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        xcr0 = (static_cast<unsigned long long>(hi) << 32) | lo;
    }
    const bool ymm = (xcr0 & 0x6) == 0x6;
    const bool zmm = (xcr0 & 0xe6) == 0xe6;
    f.avx = avx_bit && ymm;
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        f.avx2 = f.avx && ((b >> 5) & 1);
        f.bmi2 = (b >> 8) & 1;
        f.avx512bw = zmm && ((b >> 16) & 1) && ((b >> 30) & 1) && ((b >> 31) & 1);
        f.sha = ((b >> 29) & 1) && f.ssse3 && f.sse41;
    }
#endif
    return f;
}

inline std::atomic<bool>& portable_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

inline std::atomic<bool>& avx_hidden_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace detail

// Cached for the life of the process; all false while the portable paths are forced.
inline Features features() {
    static const Features probed = detail::probe();
    if (detail::portable_flag().load(std::memory_order_relaxed)) return Features{};
    if (!detail::avx_hidden_flag().load(std::memory_order_relaxed)) return probed;
    Features f = probed;
    f.avx = f.avx2 = f.avx512bw = false;
    return f;
}

// What the processor has, whatever is forced: for reports and benchmark labels.
inline Features probed() {
    static const Features probed = detail::probe();
    return probed;
}

inline void force_portable(bool on) {
    detail::portable_flag().store(on, std::memory_order_relaxed);
}

// Hides AVX and what builds on it, so the SSE encodings of a fast path can be
// tested on a processor that has AVX.
inline void force_without_avx(bool on) {
    detail::avx_hidden_flag().store(on, std::memory_order_relaxed);
}

}  // namespace tavrinel_base::cpu
