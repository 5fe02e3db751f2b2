// The stack a recalculation thread asks for, within what the process may
// still map.
#pragma once

#include <cstddef>
#include <stdexcept>

namespace tavrinel_calc::eval {

// Stack of a recalculation thread where the address space is not limited:
// reserved, committed only as used.
inline constexpr std::size_t RECALC_STACK = 536'870'912;
// The least one asks for: a recalculation of ordinary books stays far above
// the depth this ends at, and evaluation past it answers #CALC!.
inline constexpr std::size_t RECALC_STACK_FLOOR = 8ull << 20;
// A stack takes at most one part in this many of the room left, so the heap
// and the other threads keep the rest.
inline constexpr std::size_t RECALC_STACK_SHARE = 4;

// A recalculation thread that could not start, said as
// "поток пересчёта / recalculation thread: …".
struct ThreadUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The address space this process could still map, up to `cap`, by trial
// mappings that reserve no memory: a confined parse worker may neither ask
// its limits nor read /proc.
std::size_t mappable_room(std::size_t cap);

// The stack a recalculation thread asks for now: its share of the room, at
// most RECALC_STACK, at least RECALC_STACK_FLOOR.
std::size_t recalc_stack_size();

// Of `wanted` threads with `stack` bytes each, how many to start: as many
// as leave each stack within its share of the room.
std::size_t threads_within(std::size_t wanted, std::size_t stack);

}  // namespace tavrinel_calc::eval
