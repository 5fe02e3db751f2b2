#include "tavrinel-calc/functions/logical.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::logical {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[20] = {
    L("IF", 1, 3),
    L("IFS", 2, 255),
    L("IFERROR", 2, 2),
    L("IFNA", 2, 2),
    L("AND", 1, 255),
    L("OR", 1, 255),
    L("XOR", 1, 255),
    V("NOT", 1, 1),
    V("TRUE", 0, 0),
    V("FALSE", 0, 0),
    L("SWITCH", 3, 255),
    L("CHOOSE", 2, 255),
    L("LET", 3, 255),
    L("LAMBDA", 1, 255),
    L("MAP", 2, 255),
    L("REDUCE", 3, 3),
    L("SCAN", 3, 3),
    L("BYROW", 2, 2),
    L("BYCOL", 2, 2),
    L("MAKEARRAY", 3, 3),
};

}  // namespace tavrinel_calc::functions::logical
