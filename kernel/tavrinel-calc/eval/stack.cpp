#include "tavrinel-calc/eval/stack.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>

namespace tavrinel_calc::eval {

namespace {

// The lowest address evaluation may reach on this thread (stacks grow down).
std::uintptr_t stack_floor() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* low = nullptr;
    std::size_t size = 0;
    int rc = pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    if (rc != 0) return 0;
    return reinterpret_cast<std::uintptr_t>(low) + std::min(STACK_RESERVE, size / 2);
}

}  // namespace

bool stack_exhausted() {
    thread_local const std::uintptr_t floor = stack_floor();
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < floor;
}

}  // namespace tavrinel_calc::eval
