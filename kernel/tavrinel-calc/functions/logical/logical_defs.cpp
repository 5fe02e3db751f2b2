#include "tavrinel-calc/functions/logical/logical.h"

#include "tavrinel-calc/functions/logical/isomitted.h"
#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::logical {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[20] = {
    lazy_row(112, "IF", 1, 3, if_fn),
    lazy_row(113, "IFS", 2, 255, ifs_fn),
    lazy_row(114, "IFERROR", 2, 2, iferror),
    lazy_row(115, "IFNA", 2, 2, ifna),
    lazy_row(116, "AND", 1, 255, and_fn),
    lazy_row(117, "OR", 1, 255, or_fn),
    lazy_row(118, "XOR", 1, 255, xor_fn),
    values_row(119, "NOT", 1, 1, not_fn),
    values_row(120, "TRUE", 0, 0, true_fn),
    values_row(121, "FALSE", 0, 0, false_fn),
    lazy_row(122, "SWITCH", 3, 255, switch_fn),
    lazy_row(124, "LET", 3, 255, let_fn),
    lazy_row(125, "LAMBDA", 1, 255, lambda_fn),
    lazy_row(126, "MAP", 2, 255, map_fn),
    lazy_row(127, "REDUCE", 3, 3, reduce),
    lazy_row(128, "SCAN", 3, 3, scan),
    lazy_row(129, "BYROW", 2, 2, byrow),
    lazy_row(130, "BYCOL", 2, 2, bycol),
    lazy_row(131, "MAKEARRAY", 3, 3, makearray),
    lazy_row(491, "ISOMITTED", 1, 1, misc::isomitted),
};

}  // namespace tavrinel_calc::functions::logical
