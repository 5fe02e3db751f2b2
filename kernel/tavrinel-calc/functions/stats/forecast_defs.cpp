#include "tavrinel-calc/functions/stats/forecast.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::forecast {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[4] = {
    lazy_row(493, "FORECAST.ETS", 3, 6,
             [](eval::Eval& ev, std::span<const ast::Expr> a) { return ets_fn(ev, a, Ets::Forecast); }),
    lazy_row(494, "FORECAST.ETS.CONFINT", 3, 7,
             [](eval::Eval& ev, std::span<const ast::Expr> a) { return ets_fn(ev, a, Ets::ConfidenceInterval); }),
    lazy_row(495, "FORECAST.ETS.SEASONALITY", 2, 5,
             [](eval::Eval& ev, std::span<const ast::Expr> a) { return ets_fn(ev, a, Ets::Seasonality); }),
    lazy_row(496, "FORECAST.ETS.STAT", 3, 6,
             [](eval::Eval& ev, std::span<const ast::Expr> a) { return ets_fn(ev, a, Ets::Statistic); }),
};

}  // namespace tavrinel_calc::functions::forecast
