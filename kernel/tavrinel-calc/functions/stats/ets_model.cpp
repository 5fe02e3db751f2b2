// Additive Holt-Winters smoothing, its parameter fit and season detection.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tavrinel-calc/functions/stats/forecast.h"

namespace tavrinel_calc::functions::forecast {

namespace {

static constexpr double QUIET_NAN = std::numeric_limits<double>::quiet_NaN();
static constexpr double INF = std::numeric_limits<double>::infinity();

// The recursions; `keep` records errors and fitted values into the model,
// otherwise only the mean squared error is computed (the grid's many runs).
template <bool keep>
double recurse(std::span<const double> y, std::size_t m, double alpha, double beta, double gamma, Model* out) {
    // The series must not be empty, because the start values read y[0]. A season is used only when
    // the data cover two whole cycles; otherwise s falls back to 1 and the requested m is ignored.
    std::size_t n = y.size();
    std::size_t s = std::max<std::size_t>(m, 1);
    bool seasonal = m > 1 && n >= 2 * s;
    double level, trend;
    std::vector<double> season;
    if (seasonal) {
        // The means of the first two cycles give the starting trend per slot: with s = 4 and means
        // 10 and 14 it is (14 - 10) / 4 = 1.
        double first = 0, second = 0;
        for (std::size_t k = 0; k < s; ++k) first += y[k];
        for (std::size_t k = s; k < 2 * s; ++k) second += y[k];
        first /= double(s);
        second /= double(s);
        level = first;
        trend = (second - level) / double(s);
        season.resize(s);
        for (std::size_t k = 0; k < s; ++k) season[k] = y[k] - level;
        level += double(s - 1) * trend;
    } else {
        s = 1;
        level = y[0];
        trend = n >= 2 ? y[1] - y[0] : 0;
        season.assign(1, 0.0);
    }
    if constexpr (keep) {
        // Slots before s get no fitted value and stay NaN, which ets_fn tests for. errors[i]
        // therefore belongs to y[s + i]. The min keeps the unsigned subtraction from wrapping.
        out->fitted.assign(n, QUIET_NAN);
        out->errors.clear();
        out->errors.reserve(n - std::min(n, s));
    }
    double sum = 0;
    for (std::size_t t = s; t < n; ++t) {
        std::size_t k = t % s;
        double si = seasonal ? season[k] : 0;
        // The level takes the trend first, so the error is measured against a one-step forecast.
        // With level 10, trend 2, no season, y = 13, alpha 0.5 and beta 0.1: forecast 12, error 1,
        // new level 12.5, new trend 2.05.
        level += trend;
        double fitted = level + si;
        double e = y[t] - fitted;
        sum += e * e;
        if constexpr (keep) {
            out->fitted[t] = fitted;
            out->errors.push_back(e);
        }
        if (seasonal) season[k] = si + (1 - alpha) * gamma * e;
        level += alpha * e;
        trend += alpha * beta * e;
    }
    if constexpr (keep) {
        out->alpha = alpha;
        out->beta = beta;
        out->gamma = gamma;
        out->period = s;
        out->level = level;
        out->trend = trend;
        out->seasonal = std::move(season);
    }
    // Infinity when nothing was forecast, so no candidate in fit can beat the starting parameters.
    return n > s ? sum / double(n - s) : INF;
}

// Up to eleven values around x, cut to [0, 1]: x = 0.1 with step 0.1 leaves the seven from 0 to
// 0.6.
std::vector<double> candidates(double x, double step) {
    std::vector<double> out;
    for (int k = -5; k <= 5; ++k) {
        double v = x + k * step;
        if (v >= 0 && v <= 1) out.push_back(v);
    }
    return out;
}

}  // namespace

Model run(std::span<const double> y, std::size_t m, double alpha, double beta, double gamma) {
    Model model;
    recurse<true>(y, m, alpha, beta, gamma, &model);
    return model;
}

Model fit(std::span<const double> y, std::size_t m, const Cancelled& cancelled) {
    bool seasonal = y.size() >= 2 * m && m > 1;
    double a = 0.5, b = 0.1, g = seasonal ? 0.1 : 0;
    double best = recurse<false>(y, m, a, b, g, nullptr);
    for (double step : {0.1, 0.01, 0.001}) {
        auto as = candidates(a, step), bs = candidates(b, step);
        auto gs = seasonal ? candidates(g, step) : std::vector<double>{0};
        // The step's winner stays in na, nb and ng until the whole grid is done, so a cancelled
        // step falls back to the parameters of the step before it.
        double na = a, nb = b, ng = g;
        for (double ca : as) {
            if (cancelled && cancelled()) return run(y, m, a, b, g);
            for (double cb : bs)
                for (double cg : gs) {
                    double c = recurse<false>(y, m, ca, cb, cg, nullptr);
                    if (c < best - 1e-15) {
                        best = c;
                        na = ca, nb = cb, ng = cg;
                    }
                }
        }
        a = na, b = nb, g = ng;
    }
    return run(y, m, a, b, g);
}

std::size_t detect_period(std::span<const double> y, const Cancelled& cancelled) {
    std::size_t n = y.size();
    if (n < 6) return 1;
    double mean = 0;
    for (double v : y) mean += v;
    mean /= double(n);
    // Least-squares line over slot numbers centred on c; removing it keeps a trend from passing
    // for correlation at every lag.
    double c = double(n - 1) / 2, num = 0, den = 0;
    for (std::size_t k = 0; k < n; ++k) {
        num += (y[k] - mean) * (double(k) - c);
        den += (double(k) - c) * (double(k) - c);
    }
    double b = den == 0 ? 0 : num / den;
    std::vector<double> r(n);
    double h = 0;
    for (std::size_t k = 0; k < n; ++k) {
        r[k] = y[k] - mean - (double(k) - c) * b;
        h += r[k] * r[k];
    }
    // The data lie exactly on a line, and h is the divisor below.
    if (h == 0) return 1;
    double best = 0;
    std::size_t lag = 1;
    for (std::size_t l = 2; l <= n / 2; ++l) {
        if (cancelled && (l & 63) == 0 && cancelled()) break;
        double a = 0;
        for (std::size_t k = l; k < n; ++k) a += r[k] * r[k - l];
        // Every lag is divided by the same h though longer lags sum fewer products, which favours
        // a cycle over its multiples.
        a /= h;
        if (a > best + 1e-12) {
            best = a;
            lag = l;
        }
    }
    // The correlation must exceed 2 / sqrt(n), for example 0.2 for 100 slots, or the series counts
    // as having no season.
    return best > 2 / std::sqrt(double(n)) ? lag : 1;
}

}  // namespace tavrinel_calc::functions::forecast
