#pragma once
// The info functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::info {

extern const Def DEFS[24];

}  // namespace tavrinel_calc::functions::info
