#include "tavrinel-calc/functions/database/database.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::table {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[29] = {
    L("DSUM", 3, 3, dsum),
    L("DAVERAGE", 3, 3, daverage),
    L("DCOUNT", 3, 3, dcount),
    L("DCOUNTA", 3, 3, dcounta),
    L("DGET", 3, 3, dget),
    L("DMAX", 3, 3, dmax),
    L("DMIN", 3, 3, dmin),
    L("DPRODUCT", 3, 3, dproduct),
    L("DSTDEV", 3, 3, dstdev),
    L("DSTDEVP", 3, 3, dstdevp),
    L("DVAR", 3, 3, dvar),
    L("DVARP", 3, 3, dvarp),
    L("SUBTOTAL", 2, 255, subtotal),
    L("AGGREGATE", 3, 255, aggregate),
    L("MMULT", 2, 2, mmult),
    L("MDETERM", 1, 1, mdeterm),
    L("MINVERSE", 1, 1, minverse),
    L("MUNIT", 1, 1, munit),
    L("SUMX2MY2", 2, 2, sumx2my2),
    L("SUMX2PY2", 2, 2, sumx2py2),
    L("SUMXMY2", 2, 2, sumxmy2),
    L("MULTINOMIAL", 1, 255, multinomial),
    L("SERIESSUM", 4, 4, seriessum),
    L("RANDARRAY", 0, 5, randarray),
    L("PERCENTOF", 2, 2, percentof),
    V("BASE", 2, 3, base),
    V("DECIMAL", 2, 2, decimal),
    V("ROMAN", 1, 2, roman),
    V("ARABIC", 1, 1, arabic),
};

}  // namespace tavrinel_calc::functions::table
