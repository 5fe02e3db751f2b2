#pragma once
// The regress functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::regress {

extern const Def DEFS[25];

}  // namespace tavrinel_calc::functions::regress
