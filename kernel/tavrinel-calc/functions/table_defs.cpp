#include "tavrinel-calc/functions/table.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::table {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[29] = {
    L("DSUM", 3, 3),
    L("DAVERAGE", 3, 3),
    L("DCOUNT", 3, 3),
    L("DCOUNTA", 3, 3),
    L("DGET", 3, 3),
    L("DMAX", 3, 3),
    L("DMIN", 3, 3),
    L("DPRODUCT", 3, 3),
    L("DSTDEV", 3, 3),
    L("DSTDEVP", 3, 3),
    L("DVAR", 3, 3),
    L("DVARP", 3, 3),
    L("SUBTOTAL", 2, 255),
    L("AGGREGATE", 3, 255),
    L("MMULT", 2, 2),
    L("MDETERM", 1, 1),
    L("MINVERSE", 1, 1),
    L("MUNIT", 1, 1),
    L("SUMX2MY2", 2, 2),
    L("SUMX2PY2", 2, 2),
    L("SUMXMY2", 2, 2),
    L("MULTINOMIAL", 1, 255),
    L("SERIESSUM", 4, 4),
    L("RANDARRAY", 0, 5),
    L("PERCENTOF", 2, 2),
    V("BASE", 2, 3),
    V("DECIMAL", 2, 2),
    V("ROMAN", 1, 2),
    V("ARABIC", 1, 1),
};

}  // namespace tavrinel_calc::functions::table
