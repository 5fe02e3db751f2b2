#include "tavrinel-calc/functions/stats.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::stats {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[47] = {
    L("AVERAGE", 1, 255),
    L("AVERAGEA", 1, 255),
    L("MIN", 1, 255),
    L("MINA", 1, 255),
    L("MAX", 1, 255),
    L("MAXA", 1, 255),
    L("MEDIAN", 1, 255),
    L("STDEV", 1, 255),
    L("STDEV.S", 1, 255),  // shares the body of STDEV
    L("STDEVA", 1, 255),
    L("STDEVP", 1, 255),
    L("STDEV.P", 1, 255),  // shares the body of STDEVP
    L("STDEVPA", 1, 255),
    L("VAR", 1, 255),
    L("VAR.S", 1, 255),  // shares the body of VAR
    L("VARA", 1, 255),
    L("VARP", 1, 255),
    L("VAR.P", 1, 255),  // shares the body of VARP
    L("VARPA", 1, 255),
    L("DEVSQ", 1, 255),
    L("AVEDEV", 1, 255),
    L("GEOMEAN", 1, 255),
    L("HARMEAN", 1, 255),
    L("COUNT", 1, 255),
    L("COUNTA", 1, 255),
    L("COUNTBLANK", 1, 1),
    L("LARGE", 2, 2),
    L("SMALL", 2, 2),
    L("MODE", 1, 255),
    L("MODE.SNGL", 1, 255),  // shares the body of MODE
    L("PERCENTILE", 2, 2),
    L("PERCENTILE.INC", 2, 2),  // shares the body of PERCENTILE
    L("PERCENTILE.EXC", 2, 2),
    L("QUARTILE", 2, 2),
    L("QUARTILE.INC", 2, 2),  // shares the body of QUARTILE
    L("QUARTILE.EXC", 2, 2),
    L("RANK", 2, 3),
    L("RANK.EQ", 2, 3),  // shares the body of RANK
    L("RANK.AVG", 2, 3),
    L("COUNTIF", 2, 2),
    L("SUMIF", 2, 3),
    L("AVERAGEIF", 2, 3),
    L("COUNTIFS", 2, 255),
    L("SUMIFS", 3, 255),
    L("AVERAGEIFS", 3, 255),
    L("MAXIFS", 3, 255),
    L("MINIFS", 3, 255),
};

}  // namespace tavrinel_calc::functions::stats
