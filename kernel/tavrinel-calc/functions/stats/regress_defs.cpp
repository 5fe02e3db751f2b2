#include "tavrinel-calc/functions/stats/regress.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::regress {

using eval::Eval;

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[25] = {
    lazy_row(432, "CORREL", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Correl); }),
    lazy_row(433, "PEARSON", 2, 2,
             [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Correl); }),  // shares the body of CORREL
    lazy_row(434, "RSQ", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Rsq); }),
    lazy_row(435, "SLOPE", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Slope); }),
    lazy_row(436, "INTERCEPT", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Intercept); }),
    lazy_row(437, "STEYX", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::Steyx); }),
    lazy_row(438, "COVARIANCE.P", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::CovarP); }),
    lazy_row(439, "COVAR", 2, 2,
             [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::CovarP); }),  // shares the body of COVARIANCE.P
    lazy_row(440, "COVARIANCE.S", 2, 2, [](Eval& ev, Nodes a) { return pair_stat(ev, a, Stat::CovarS); }),
    lazy_row(441, "FORECAST", 3, 3, forecast),
    lazy_row(442, "FORECAST.LINEAR", 3, 3, forecast),  // shares the body of FORECAST
    lazy_row(443, "TREND", 1, 4, [](Eval& ev, Nodes a) { return trend(ev, a, false); }),
    lazy_row(444, "GROWTH", 1, 4, [](Eval& ev, Nodes a) { return trend(ev, a, true); }),
    lazy_row(445, "LINEST", 1, 4, [](Eval& ev, Nodes a) { return linest(ev, a, false); }),
    lazy_row(446, "LOGEST", 1, 4, [](Eval& ev, Nodes a) { return linest(ev, a, true); }),
    lazy_row(447, "FREQUENCY", 2, 2, frequency),
    lazy_row(448, "PROB", 3, 4, prob),
    lazy_row(449, "PERCENTRANK", 2, 3, [](Eval& ev, Nodes a) { return percentrank(ev, a, true); }),
    lazy_row(450, "PERCENTRANK.INC", 2, 3,
             [](Eval& ev, Nodes a) { return percentrank(ev, a, true); }),  // shares the body of PERCENTRANK
    lazy_row(451, "PERCENTRANK.EXC", 2, 3, [](Eval& ev, Nodes a) { return percentrank(ev, a, false); }),
    lazy_row(452, "TRIMMEAN", 2, 2, trimmean),
    lazy_row(453, "SKEW", 1, 255, [](Eval& ev, Nodes a) { return moments(ev, a, Moment::Skew); }),
    lazy_row(454, "SKEW.P", 1, 255, [](Eval& ev, Nodes a) { return moments(ev, a, Moment::SkewP); }),
    lazy_row(455, "KURT", 1, 255, [](Eval& ev, Nodes a) { return moments(ev, a, Moment::Kurt); }),
    lazy_row(456, "MODE.MULT", 1, 255, mode_mult),
};

}  // namespace tavrinel_calc::functions::regress
