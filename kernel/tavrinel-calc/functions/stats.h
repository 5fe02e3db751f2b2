#pragma once
// The stats functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::stats {

extern const Def DEFS[47];

}  // namespace tavrinel_calc::functions::stats
