#pragma once
// The dist functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::dist {

extern const Def DEFS[73];

}  // namespace tavrinel_calc::functions::dist
