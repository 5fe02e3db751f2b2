#include "tavrinel-calc/functions/regress.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::regress {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[25] = {
    L("CORREL", 2, 2),
    L("PEARSON", 2, 2),  // shares the body of CORREL
    L("RSQ", 2, 2),
    L("SLOPE", 2, 2),
    L("INTERCEPT", 2, 2),
    L("STEYX", 2, 2),
    L("COVARIANCE.P", 2, 2),
    L("COVAR", 2, 2),  // shares the body of COVARIANCE.P
    L("COVARIANCE.S", 2, 2),
    L("FORECAST", 3, 3),
    L("FORECAST.LINEAR", 3, 3),  // shares the body of FORECAST
    L("TREND", 1, 4),
    L("GROWTH", 1, 4),
    L("LINEST", 1, 4),
    L("LOGEST", 1, 4),
    L("FREQUENCY", 2, 2),
    L("PROB", 3, 4),
    L("PERCENTRANK", 2, 3),
    L("PERCENTRANK.INC", 2, 3),  // shares the body of PERCENTRANK
    L("PERCENTRANK.EXC", 2, 3),
    L("TRIMMEAN", 2, 2),
    L("SKEW", 1, 255),
    L("SKEW.P", 1, 255),
    L("KURT", 1, 255),
    L("MODE.MULT", 1, 255),
};

}  // namespace tavrinel_calc::functions::regress
