#pragma once
// The largest number of heap bytes a piece of work holds at once, counted by
// replacing the global allocation functions: exact, and free of the noise
// that the resident size of a small run carries. Include in exactly one
// source file of a benchmark program.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace peak_heap {

inline std::atomic<std::size_t> live{0};
inline std::atomic<std::size_t> peak{0};

inline void* counted(void* p) {
    if (!p) throw std::bad_alloc();
    std::size_t now = live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    for (std::size_t seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {}
    return p;
}

inline void release(void* p) {
    if (!p) return;
    live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

// Bytes held at the peak since the last `start`, beyond those held then.
class Scope {
  public:
    Scope() : base_(live.load()) { peak.store(base_); }
    std::size_t above_start() const { return peak.load() - base_; }

  private:
    std::size_t base_;
};

}  // namespace peak_heap

void* operator new(std::size_t n) {
    return peak_heap::counted(std::malloc(n ? n : 1));
}
void* operator new[](std::size_t n) {
    return peak_heap::counted(std::malloc(n ? n : 1));
}
void* operator new(std::size_t n, std::align_val_t a) {
    return peak_heap::counted(std::aligned_alloc(
        static_cast<std::size_t>(a), (n + static_cast<std::size_t>(a) - 1) & ~(static_cast<std::size_t>(a) - 1)));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void operator delete(void* p) noexcept {
    peak_heap::release(p);
}
void operator delete[](void* p) noexcept {
    peak_heap::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    peak_heap::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    peak_heap::release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    peak_heap::release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    peak_heap::release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    peak_heap::release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    peak_heap::release(p);
}
