#include "tavrinel-calc/functions/info.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::info {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[24] = {
    V("ISNUMBER", 1, 1),
    V("ISTEXT", 1, 1),
    V("ISNONTEXT", 1, 1),
    V("ISLOGICAL", 1, 1),
    V("ISBLANK", 1, 1),
    V("ISERROR", 1, 1),
    V("ISERR", 1, 1),
    V("ISNA", 1, 1),
    V("ISEVEN", 1, 1),
    V("ISODD", 1, 1),
    L("ISREF", 1, 1),
    L("ISFORMULA", 1, 1),
    L("FORMULATEXT", 1, 1),
    V("N", 1, 1),
    V("NA", 0, 0),
    V("ERROR.TYPE", 1, 1),
    L("TYPE", 1, 1),
    L("ROW", 0, 1),
    L("COLUMN", 0, 1),
    L("ROWS", 1, 1),
    L("COLUMNS", 1, 1),
    L("AREAS", 1, 1),
    L("SHEET", 0, 1),
    L("SHEETS", 0, 1),
};

}  // namespace tavrinel_calc::functions::info
