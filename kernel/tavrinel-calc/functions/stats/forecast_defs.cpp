#include "tavrinel-calc/functions/stats/forecast.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::forecast {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[4] = {
    L("FORECAST.ETS", 3, 6, [](eval::Eval& ev, std::span<const ast::Expr> a) { return ets_fn(ev, a, 0); }),
    L("FORECAST.ETS.CONFINT", 3, 7, [](eval::Eval& ev, std::span<const ast::Expr> a) { return ets_fn(ev, a, 1); }),
    L("FORECAST.ETS.SEASONALITY", 2, 5, [](eval::Eval& ev, std::span<const ast::Expr> a) { return ets_fn(ev, a, 2); }),
    L("FORECAST.ETS.STAT", 3, 6, [](eval::Eval& ev, std::span<const ast::Expr> a) { return ets_fn(ev, a, 3); }),
};

}  // namespace tavrinel_calc::functions::forecast
