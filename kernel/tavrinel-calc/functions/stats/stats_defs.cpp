#include "tavrinel-calc/functions/stats/stats.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::stats {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[47] = {
    L("AVERAGE", 1, 255, average),
    L("AVERAGEA", 1, 255, averagea),
    L("MIN", 1, 255, min),
    L("MINA", 1, 255, mina),
    L("MAX", 1, 255, max),
    L("MAXA", 1, 255, maxa),
    L("MEDIAN", 1, 255, median_fn),
    L("STDEV", 1, 255, stdev),
    L("STDEV.S", 1, 255, stdev),  // shares the body of STDEV
    L("STDEVA", 1, 255, stdeva),
    L("STDEVP", 1, 255, stdevp),
    L("STDEV.P", 1, 255, stdevp),  // shares the body of STDEVP
    L("STDEVPA", 1, 255, stdevpa),
    L("VAR", 1, 255, var_s),
    L("VAR.S", 1, 255, var_s),  // shares the body of VAR
    L("VARA", 1, 255, vara),
    L("VARP", 1, 255, var_p),
    L("VAR.P", 1, 255, var_p),  // shares the body of VARP
    L("VARPA", 1, 255, varpa),
    L("DEVSQ", 1, 255, devsq),
    L("AVEDEV", 1, 255, avedev),
    L("GEOMEAN", 1, 255, geomean),
    L("HARMEAN", 1, 255, harmean),
    L("COUNT", 1, 255, count),
    L("COUNTA", 1, 255, counta),
    L("COUNTBLANK", 1, 1, countblank),
    L("LARGE", 2, 2, large),
    L("SMALL", 2, 2, small),
    L("MODE", 1, 255, mode_fn),
    L("MODE.SNGL", 1, 255, mode_fn),  // shares the body of MODE
    L("PERCENTILE", 2, 2, percentile_inc),
    L("PERCENTILE.INC", 2, 2, percentile_inc),  // shares the body of PERCENTILE
    L("PERCENTILE.EXC", 2, 2, percentile_exc),
    L("QUARTILE", 2, 2, quartile_inc),
    L("QUARTILE.INC", 2, 2, quartile_inc),  // shares the body of QUARTILE
    L("QUARTILE.EXC", 2, 2, quartile_exc),
    L("RANK", 2, 3, rank),
    L("RANK.EQ", 2, 3, rank),  // shares the body of RANK
    L("RANK.AVG", 2, 3, rank_avg),
    L("COUNTIF", 2, 2, countif),
    L("SUMIF", 2, 3, sumif),
    L("AVERAGEIF", 2, 3, averageif),
    L("COUNTIFS", 2, 255, countifs),
    L("SUMIFS", 3, 255, sumifs),
    L("AVERAGEIFS", 3, 255, averageifs),
    L("MAXIFS", 3, 255, maxifs),
    L("MINIFS", 3, 255, minifs),
};

}  // namespace tavrinel_calc::functions::stats
