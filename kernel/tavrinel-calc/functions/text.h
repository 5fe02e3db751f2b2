#pragma once
// The text functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::text {

extern const Def DEFS[43];

}  // namespace tavrinel_calc::functions::text
