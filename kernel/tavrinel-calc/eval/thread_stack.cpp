/*
 * Sizes recalculation stacks by probing: a bisection over trial mappings finds how much address
 * space can still be mapped, and both the stack size and the thread count are fractions of that
 * answer.
 */
#include "tavrinel-calc/eval/thread_stack.h"

#include <sys/mman.h>

#include <algorithm>

namespace tavrinel_calc::eval {

namespace {

// How finely the room is found.
constexpr std::size_t ROOM_STEP = 1ull << 20;

bool mappable(std::size_t bytes) {
    if (bytes == 0) return true;
    void* p = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    ::munmap(p, bytes);
    return true;
}

}  // namespace

std::size_t mappable_room(std::size_t cap) {
    if (mappable(cap)) return cap;
    std::size_t low = 0, high = cap;  // `low` maps, `high` does not
    while (high - low > ROOM_STEP) {
        const std::size_t mid = low + (high - low) / 2 / ROOM_STEP * ROOM_STEP;
        (mappable(mid) ? low : high) = mid;
    }
    return low;
}

std::size_t recalc_stack_size() {
    const std::size_t share = mappable_room(RECALC_STACK * RECALC_STACK_SHARE) / RECALC_STACK_SHARE;
    // The floor wins over the share: 100 MiB of room gives 25 MiB, but 20 MiB gives 5, raised to
    // 8.
    return std::clamp(share / ROOM_STEP * ROOM_STEP, RECALC_STACK_FLOOR, RECALC_STACK);
}

std::size_t threads_within(std::size_t wanted, std::size_t stack) {
    // At least 1, so a zero `stack` can't cause a division by zero below.
    const std::size_t each = std::max<std::size_t>(stack, 1) * RECALC_STACK_SHARE;
    return std::min(wanted, mappable_room(wanted * each) / each);
}

}  // namespace tavrinel_calc::eval
