#pragma once
// The lookup functions' rows of the function table.

#include "tavrinel-calc/functions.h"

namespace tavrinel_calc::functions::lookup {

extern const Def DEFS[26];

}  // namespace tavrinel_calc::functions::lookup
