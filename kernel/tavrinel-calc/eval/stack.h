// How deep an evaluation may still go on the calling thread's stack.
#pragma once

#include <cstddef>

#include "tavrinel-base/sanitizers.h"

namespace tavrinel_calc::eval {

// Evaluation stops going deeper (the formula gives #CALC!) once less than
// this much of the thread's stack is left: room for the deepest work done
// between two checks (a function body, the allocator, the sanitizers' larger
// frames), with a wide margin.
inline constexpr std::size_t STACK_RESERVE =
    tavrinel_base::sanitizers::ADDRESS || tavrinel_base::sanitizers::THREAD ? 2 * 1024 * 1024 : 512 * 1024;

// True when the calling thread has used its stack down to the reserve (or
// half of a smaller stack). Every step of evaluation that goes deeper (an
// operand, a call, a cell computed on demand, a name, a LAMBDA) asks first,
// on whatever thread it runs, so no formula can overflow the stack however
// its depth arises.
bool stack_exhausted();

}  // namespace tavrinel_calc::eval
