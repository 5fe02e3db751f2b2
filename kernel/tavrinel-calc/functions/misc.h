#pragma once
// The misc functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::misc {

extern const Def DEFS[7];

}  // namespace tavrinel_calc::functions::misc
