#pragma once
// The finance functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::finance {

extern const Def DEFS[55];

}  // namespace tavrinel_calc::functions::finance
