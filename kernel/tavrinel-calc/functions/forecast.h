#pragma once
// The forecast functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::forecast {

extern const Def DEFS[4];

}  // namespace tavrinel_calc::functions::forecast
