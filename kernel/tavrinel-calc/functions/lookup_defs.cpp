#include "tavrinel-calc/functions/lookup.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::lookup {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[26] = {
    L("VLOOKUP", 3, 4),
    L("HLOOKUP", 3, 4),
    L("LOOKUP", 2, 3),
    L("MATCH", 2, 3),
    L("XLOOKUP", 3, 6),
    L("XMATCH", 2, 4),
    L("INDEX", 2, 4),
    L("OFFSET", 3, 5),
    L("INDIRECT", 1, 2, indirect),
    L("ADDRESS", 2, 5),
    L("TRANSPOSE", 1, 1),
    L("FILTER", 2, 3),
    L("SORT", 1, 4),
    L("SORTBY", 2, 255),
    L("UNIQUE", 1, 3),
    L("TAKE", 2, 3),
    L("DROP", 2, 3),
    L("CHOOSEROWS", 2, 255),
    L("CHOOSECOLS", 2, 255),
    L("VSTACK", 1, 255),
    L("HSTACK", 1, 255),
    L("TOCOL", 1, 3),
    L("TOROW", 1, 3),
    L("WRAPROWS", 2, 3),
    L("WRAPCOLS", 2, 3),
    L("EXPAND", 2, 4),
};

}  // namespace tavrinel_calc::functions::lookup
