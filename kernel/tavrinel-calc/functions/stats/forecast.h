#pragma once
// Forecasts by additive Holt-Winters smoothing: the model and its fitting
// (ets_model.cpp) and the FORECAST.ETS functions over a worksheet timeline
// (forecast.cpp).

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::forecast {

extern const Def DEFS[4];

struct Model {
    std::vector<double> errors;
    double alpha = 0, beta = 0, gamma = 0;
    std::size_t period = 1;
    double level = 0, trend = 0;
    std::vector<double> seasonal;
    std::vector<double> fitted;
};

// Answers whether the work should stop early (the recalculation was cancelled).
using Cancelled = std::function<bool()>;

Model run(std::span<const double> y, std::size_t m, double alpha, double beta, double gamma);
// The model of the best parameters of a three-stage grid search.
Model fit(std::span<const double> y, std::size_t m, const Cancelled& cancelled = {});
// The season length by autocorrelation of the detrended series; 1 for none.
std::size_t detect_period(std::span<const double> y, const Cancelled& cancelled = {});

// Kinds: 0 FORECAST.ETS, 1 .CONFINT, 2 .SEASONALITY, 3 .STAT.
// What FORECAST.ETS and its three companions ask of one fitted model.
struct Ets {
    enum Ask : int { Forecast = 0, ConfidenceInterval = 1, Seasonality = 2, Statistic = 3 };
};
eval::Ev ets_fn(eval::Eval& ev, std::span<const ast::Expr> args, Ets::Ask kind);

}  // namespace tavrinel_calc::functions::forecast
