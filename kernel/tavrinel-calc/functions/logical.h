#pragma once
// The logical functions' rows of the function table.

#include "tavrinel-calc/functions.h"

namespace tavrinel_calc::functions::logical {

extern const Def DEFS[20];

}  // namespace tavrinel_calc::functions::logical
