#pragma once
// The table functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::table {

extern const Def DEFS[29];

}  // namespace tavrinel_calc::functions::table
