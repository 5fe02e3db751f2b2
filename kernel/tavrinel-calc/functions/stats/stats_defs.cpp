#include "tavrinel-calc/functions/stats/stats.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::stats {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[47] = {
    lazy_row(65, "AVERAGE", 1, 255, average),
    lazy_row(66, "AVERAGEA", 1, 255, averagea),
    lazy_row(67, "MIN", 1, 255, min),
    lazy_row(68, "MINA", 1, 255, mina),
    lazy_row(69, "MAX", 1, 255, max),
    lazy_row(70, "MAXA", 1, 255, maxa),
    lazy_row(71, "MEDIAN", 1, 255, median_fn),
    lazy_row(72, "STDEV", 1, 255, stdev),
    lazy_row(73, "STDEV.S", 1, 255, stdev),  // shares the body of STDEV
    lazy_row(74, "STDEVA", 1, 255, stdeva),
    lazy_row(75, "STDEVP", 1, 255, stdevp),
    lazy_row(76, "STDEV.P", 1, 255, stdevp),  // shares the body of STDEVP
    lazy_row(77, "STDEVPA", 1, 255, stdevpa),
    lazy_row(78, "VAR", 1, 255, var_s),
    lazy_row(79, "VAR.S", 1, 255, var_s),  // shares the body of VAR
    lazy_row(80, "VARA", 1, 255, vara),
    lazy_row(81, "VARP", 1, 255, var_p),
    lazy_row(82, "VAR.P", 1, 255, var_p),  // shares the body of VARP
    lazy_row(83, "VARPA", 1, 255, varpa),
    lazy_row(84, "DEVSQ", 1, 255, devsq),
    lazy_row(85, "AVEDEV", 1, 255, avedev),
    lazy_row(86, "GEOMEAN", 1, 255, geomean),
    lazy_row(87, "HARMEAN", 1, 255, harmean),
    lazy_row(88, "COUNT", 1, 255, count),
    lazy_row(89, "COUNTA", 1, 255, counta),
    lazy_row(90, "COUNTBLANK", 1, 1, countblank),
    lazy_row(91, "LARGE", 2, 2, large),
    lazy_row(92, "SMALL", 2, 2, small),
    lazy_row(93, "MODE", 1, 255, mode_fn),
    lazy_row(94, "MODE.SNGL", 1, 255, mode_fn),  // shares the body of MODE
    lazy_row(95, "PERCENTILE", 2, 2, percentile_inc),
    lazy_row(96, "PERCENTILE.INC", 2, 2, percentile_inc),  // shares the body of PERCENTILE
    lazy_row(97, "PERCENTILE.EXC", 2, 2, percentile_exc),
    lazy_row(98, "QUARTILE", 2, 2, quartile_inc),
    lazy_row(99, "QUARTILE.INC", 2, 2, quartile_inc),  // shares the body of QUARTILE
    lazy_row(100, "QUARTILE.EXC", 2, 2, quartile_exc),
    lazy_row(101, "RANK", 2, 3, rank),
    lazy_row(102, "RANK.EQ", 2, 3, rank),  // shares the body of RANK
    lazy_row(103, "RANK.AVG", 2, 3, rank_avg),
    lazy_row(104, "COUNTIF", 2, 2, countif),
    lazy_row(105, "SUMIF", 2, 3, sumif),
    lazy_row(106, "AVERAGEIF", 2, 3, averageif),
    lazy_row(107, "COUNTIFS", 2, 255, countifs),
    lazy_row(108, "SUMIFS", 3, 255, sumifs),
    lazy_row(109, "AVERAGEIFS", 3, 255, averageifs),
    lazy_row(110, "MAXIFS", 3, 255, maxifs),
    lazy_row(111, "MINIFS", 3, 255, minifs),
};

}  // namespace tavrinel_calc::functions::stats
