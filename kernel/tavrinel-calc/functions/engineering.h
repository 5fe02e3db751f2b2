#pragma once
// The engineering functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::engineering {

extern const Def DEFS[54];

}  // namespace tavrinel_calc::functions::engineering
