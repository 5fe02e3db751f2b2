#include "tavrinel-calc/functions/info/info.h"

#include "tavrinel-calc/functions/info/cell_info.h"
#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::info {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[21] = {
    values_row(175, "ISNUMBER", 1, 1, isnumber),
    values_row(176, "ISTEXT", 1, 1, istext),
    values_row(177, "ISNONTEXT", 1, 1, isnontext),
    values_row(178, "ISLOGICAL", 1, 1, islogical),
    values_row(179, "ISBLANK", 1, 1, isblank),
    values_row(180, "ISERROR", 1, 1, iserror),
    values_row(181, "ISERR", 1, 1, iserr),
    values_row(182, "ISNA", 1, 1, isna),
    values_row(183, "ISEVEN", 1, 1, iseven),
    values_row(184, "ISODD", 1, 1, isodd),
    lazy_row(185, "ISREF", 1, 1, isref),
    lazy_row(186, "ISFORMULA", 1, 1, isformula),
    lazy_row(187, "FORMULATEXT", 1, 1, formulatext),
    values_row(188, "N", 1, 1, n),
    values_row(189, "NA", 0, 0, na),
    values_row(190, "ERROR.TYPE", 1, 1, error_type),
    lazy_row(191, "TYPE", 1, 1, type),
    lazy_row(197, "SHEET", 0, 1, sheet),
    lazy_row(198, "SHEETS", 0, 1, sheets),
    lazy_row(489, "CELL", 1, 2, misc::cell),
    lazy_row(490, "INFO", 1, 1, misc::info),
};

}  // namespace tavrinel_calc::functions::info
