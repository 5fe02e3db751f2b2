#include "tavrinel-calc/functions/info/info.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::info {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[24] = {
    V("ISNUMBER", 1, 1, isnumber),
    V("ISTEXT", 1, 1, istext),
    V("ISNONTEXT", 1, 1, isnontext),
    V("ISLOGICAL", 1, 1, islogical),
    V("ISBLANK", 1, 1, isblank),
    V("ISERROR", 1, 1, iserror),
    V("ISERR", 1, 1, iserr),
    V("ISNA", 1, 1, isna),
    V("ISEVEN", 1, 1, iseven),
    V("ISODD", 1, 1, isodd),
    L("ISREF", 1, 1, isref),
    L("ISFORMULA", 1, 1, isformula),
    L("FORMULATEXT", 1, 1, formulatext),
    V("N", 1, 1, n),
    V("NA", 0, 0, na),
    V("ERROR.TYPE", 1, 1, error_type),
    L("TYPE", 1, 1, type),
    L("ROW", 0, 1, row),
    L("COLUMN", 0, 1, column),
    L("ROWS", 1, 1, rows),
    L("COLUMNS", 1, 1, columns),
    L("AREAS", 1, 1, areas),
    L("SHEET", 0, 1, sheet),
    L("SHEETS", 0, 1, sheets),
};

}  // namespace tavrinel_calc::functions::info
