#include "tavrinel-calc/functions/stats/regress.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::regress {

using eval::Eval;

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[25] = {
    L("CORREL", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Correl); }),
    L("PEARSON", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Correl); }),  // shares the body of CORREL
    L("RSQ", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Rsq); }),
    L("SLOPE", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Slope); }),
    L("INTERCEPT", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Intercept); }),
    L("STEYX", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Steyx); }),
    L("COVARIANCE.P", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::CovarP); }),
    L("COVAR", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::CovarP); }),  // shares the body of COVARIANCE.P
    L("COVARIANCE.S", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::CovarS); }),
    L("FORECAST", 3, 3, forecast),
    L("FORECAST.LINEAR", 3, 3, forecast),  // shares the body of FORECAST
    L("TREND", 1, 4, [](Eval& ev, Nodes a) { return trend(ev, a, false); }),
    L("GROWTH", 1, 4, [](Eval& ev, Nodes a) { return trend(ev, a, true); }),
    L("LINEST", 1, 4, [](Eval& ev, Nodes a) { return linest(ev, a, false); }),
    L("LOGEST", 1, 4, [](Eval& ev, Nodes a) { return linest(ev, a, true); }),
    L("FREQUENCY", 2, 2, frequency),
    L("PROB", 3, 4, prob),
    L("PERCENTRANK", 2, 3, [](Eval& ev, Nodes a) { return percentrank(ev, a, true); }),
    L("PERCENTRANK.INC", 2, 3, [](Eval& ev, Nodes a) { return percentrank(ev, a, true); }),  // shares the body of PERCENTRANK
    L("PERCENTRANK.EXC", 2, 3, [](Eval& ev, Nodes a) { return percentrank(ev, a, false); }),
    L("TRIMMEAN", 2, 2, trimmean),
    L("SKEW", 1, 255, [](Eval& ev, Nodes a) { return moments(ev, a, Moment::Skew); }),
    L("SKEW.P", 1, 255, [](Eval& ev, Nodes a) { return moments(ev, a, Moment::SkewP); }),
    L("KURT", 1, 255, [](Eval& ev, Nodes a) { return moments(ev, a, Moment::Kurt); }),
    L("MODE.MULT", 1, 255, mode_mult),
};

}  // namespace tavrinel_calc::functions::regress
