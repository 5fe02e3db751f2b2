#include "tavrinel-cipher/platform.h"

#include <atomic>
#include <cerrno>
#include <sys/mman.h>
#include <sys/random.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tavrinel_cipher::platform {

namespace {

std::atomic<RandomSource> random_override{nullptr};
std::atomic<bool> portable_forced{false};
std::atomic<bool> avx_hidden{false};

// Below this, large pages are not worth asking for.
constexpr std::size_t large_page_threshold = 4 << 20;

bool os_random(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // Requests above 256 bytes may come back short; keep asking.
        ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

CpuFeatures read_cpu_features() {
    CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        f.aes = (c >> 25) & 1;
        f.pclmul = (c >> 1) & 1;
        bool ssse3 = (c >> 9) & 1, sse41 = (c >> 19) & 1;
        bool osxsave = (c >> 27) & 1;
        bool avx = (c >> 28) & 1;
        bool ymm_enabled = false;
        if (osxsave && avx) {
            unsigned lo, hi;
            asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
            ymm_enabled = (lo & 6) == 6;
        }
        f.avx = ymm_enabled;
        if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
            f.avx2 = ymm_enabled && ((b >> 5) & 1);
            f.sha = ssse3 && sse41 && ((b >> 29) & 1);
        }
    }
#endif
    return f;
}

}  // namespace

bool process_prng(std::span<std::uint8_t> out) {
    if (RandomSource source = random_override.load(std::memory_order_acquire)) return source(out);
    return os_random(out);
}

void* allocate_zeroed(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Large pages cut the page faults and TLB misses of big working sets
    // (Argon2 walks its memory at random); a refusal changes nothing else.
    if (bytes >= large_page_threshold) madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

void release(void* memory, std::size_t bytes) {
    if (memory) munmap(memory, bytes);
}

void set_random_source(RandomSource source) {
    random_override.store(source, std::memory_order_release);
}

CpuFeatures cpu_features() {
    static const CpuFeatures features = read_cpu_features();
    if (portable_forced.load(std::memory_order_relaxed)) return {};
    CpuFeatures f = features;
    if (avx_hidden.load(std::memory_order_relaxed)) f.avx = f.avx2 = false;
    return f;
}

void force_portable(bool on) { portable_forced.store(on, std::memory_order_relaxed); }

void force_without_avx(bool on) { avx_hidden.store(on, std::memory_order_relaxed); }

}  // namespace tavrinel_cipher::platform
