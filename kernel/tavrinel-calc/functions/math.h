#pragma once
// The math functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::math {

extern const Def DEFS[65];

}  // namespace tavrinel_calc::functions::math
