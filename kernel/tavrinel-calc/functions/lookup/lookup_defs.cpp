#include "tavrinel-calc/functions/lookup/lookup.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::lookup {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[26] = {
    L("VLOOKUP", 3, 4, vlookup),
    L("HLOOKUP", 3, 4, hlookup),
    L("LOOKUP", 2, 3, lookup_fn),
    L("MATCH", 2, 3, match_fn),
    L("XLOOKUP", 3, 6, xlookup),
    L("XMATCH", 2, 4, xmatch),
    L("INDEX", 2, 4, index),
    L("OFFSET", 3, 5, offset),
    L("INDIRECT", 1, 2, indirect),
    L("ADDRESS", 2, 5, address),
    L("TRANSPOSE", 1, 1, transpose),
    L("FILTER", 2, 3, filter),
    L("SORT", 1, 4, sort),
    L("SORTBY", 2, 255, sortby),
    L("UNIQUE", 1, 3, unique),
    L("TAKE", 2, 3, take),
    L("DROP", 2, 3, drop),
    L("CHOOSEROWS", 2, 255, chooserows),
    L("CHOOSECOLS", 2, 255, choosecols),
    L("VSTACK", 1, 255, vstack),
    L("HSTACK", 1, 255, hstack),
    L("TOCOL", 1, 3, tocol),
    L("TOROW", 1, 3, torow),
    L("WRAPROWS", 2, 3, wraprows),
    L("WRAPCOLS", 2, 3, wrapcols),
    L("EXPAND", 2, 4, expand),
};

}  // namespace tavrinel_calc::functions::lookup
