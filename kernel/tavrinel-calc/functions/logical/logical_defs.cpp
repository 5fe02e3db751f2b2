#include "tavrinel-calc/functions/logical/logical.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::logical {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[20] = {
    L("IF", 1, 3, if_fn),
    L("IFS", 2, 255, ifs_fn),
    L("IFERROR", 2, 2, iferror),
    L("IFNA", 2, 2, ifna),
    L("AND", 1, 255, and_fn),
    L("OR", 1, 255, or_fn),
    L("XOR", 1, 255, xor_fn),
    V("NOT", 1, 1, not_fn),
    V("TRUE", 0, 0, true_fn),
    V("FALSE", 0, 0, false_fn),
    L("SWITCH", 3, 255, switch_fn),
    L("CHOOSE", 2, 255, choose),
    L("LET", 3, 255, let_fn),
    L("LAMBDA", 1, 255, lambda_fn),
    L("MAP", 2, 255, map_fn),
    L("REDUCE", 3, 3, reduce),
    L("SCAN", 3, 3, scan),
    L("BYROW", 2, 2, byrow),
    L("BYCOL", 2, 2, bycol),
    L("MAKEARRAY", 3, 3, makearray),
};

}  // namespace tavrinel_calc::functions::logical
