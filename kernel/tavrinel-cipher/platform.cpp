#include "tavrinel-cipher/platform.h"

#include <sys/mman.h>
#include <sys/random.h>
#include <atomic>
#include <cerrno>

namespace tavrinel_cipher::platform {

namespace {

std::atomic<RandomSource> random_override{nullptr};

// Below this, large pages are not worth asking for.
constexpr std::size_t LARGE_PAGE_THRESHOLD = 4 << 20;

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
    if (bytes >= LARGE_PAGE_THRESHOLD) madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

void release(void* memory, std::size_t bytes) {
    if (memory) munmap(memory, bytes);
}

void set_random_source(RandomSource source) {
    random_override.store(source, std::memory_order_release);
}

}  // namespace tavrinel_cipher::platform
