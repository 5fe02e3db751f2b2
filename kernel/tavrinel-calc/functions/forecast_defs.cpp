#include "tavrinel-calc/functions/forecast.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::forecast {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[4] = {
    L("FORECAST.ETS", 3, 6),
    L("FORECAST.ETS.CONFINT", 3, 7),
    L("FORECAST.ETS.SEASONALITY", 2, 5),
    L("FORECAST.ETS.STAT", 3, 6),
};

}  // namespace tavrinel_calc::functions::forecast
