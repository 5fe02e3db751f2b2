#pragma once
// The text functions' rows of the function table.

#include "tavrinel-calc/functions.h"

namespace tavrinel_calc::functions::text {

extern const Def DEFS[43];

}  // namespace tavrinel_calc::functions::text
