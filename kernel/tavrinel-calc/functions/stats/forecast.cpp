// FORECAST.ETS and its companions: a worksheet timeline made into a regular
// series, fitted and answered.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/special_functions.h"
#include "tavrinel-calc/functions/stats/forecast.h"
#include "tavrinel-calc/functions/stats/stats.h"
#include "tavrinel-calc/functions/truncate.h"

namespace tavrinel_calc::functions::forecast {

using eval::Ev;
using eval::Eval;
using value::ErrorKind;
using value::Value;

namespace {

// The series is fitted some 4,000 times and scanned O(K²) for its season:
// past this many slots (over two years of hourly points) the answer is #NUM!,
// which keeps one call well under a second.
static constexpr double MAX_SLOTS = 20'000;
// Longest season a caller may ask for; a larger one answers #NUM!.
static constexpr double MAX_SEASON = 8760;

// The default stands in only for an argument that was not written; an error in a written one is
// passed on.
std::expected<double, ErrorKind> opt(Eval& ev, std::span<const ast::Expr> args, std::size_t pos, double otherwise) {
    if (!written(args, pos)) return otherwise;
    return stats::scalar_num(ev, args[pos]);
}

// Reduces the values sharing one time to a single number. The list must not be empty, and the
// median case reorders it. Codes 2 and 3 agree because only numbers reach the list. The median of
// 1, 2, 4, 10 is (2 + 4) / 2 = 3.
double merged(std::vector<double>& v, int aggregation) {
    switch (aggregation) {
        case 2:
        case 3:
            return double(v.size());
        case 4:
            return *std::max_element(v.begin(), v.end());
        case 5: {
            std::sort(v.begin(), v.end());
            std::size_t n = v.size();
            return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        }
        case 6:
            return *std::min_element(v.begin(), v.end());
        default: {
            double s = 0;
            for (double x : v) s += x;
            return aggregation == 7 ? s : s / double(v.size());
        }
    }
}

// Evenly spaced values: y[i] stands at time first + i * step.
struct Series {
    std::vector<double> y;
    double first = 0, step = 0;
};

// A blank value cell leaves v unset, but its time still shapes the timeline.
struct Point {
    double t;
    std::optional<double> v;
};

// Pairs values with times, sorts and merges equal times, takes the smallest gap as the step, then
// lays the results on a regular grid and treats the holes as `fill` asks.
std::expected<Series, ErrorKind> series(Eval& ev, const ast::Expr& values, const ast::Expr& timeline, bool fill,
                                        int aggregation) {
    TAVRINEL_LET(va, array_arg(ev, values));
    TAVRINEL_LET(ta, array_arg(ev, timeline));
    const auto& vs = va->values;
    const auto& ts = ta->values;
    if (vs.size() < 3 || vs.size() != ts.size()) return std::unexpected(ErrorKind::NA);
    std::vector<Point> points;
    points.reserve(vs.size());
    for (std::size_t i = 0; i < vs.size(); ++i) {
        if (ts[i].is_error()) return std::unexpected(ts[i].error());
        if (!ts[i].is_number()) return std::unexpected(ErrorKind::Value);
        Point p{ts[i].number(), std::nullopt};
        if (vs[i].is_number())
            p.v = vs[i].number();
        else if (vs[i].is_error())
            return std::unexpected(vs[i].error());
        else if (!vs[i].is_empty())
            return std::unexpected(ErrorKind::Value);
        points.push_back(p);
    }
    // Points with equal times must be adjacent for the grouping below, which compares only with
    // the last time.
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.t < b.t; });
    std::vector<double> times;
    std::vector<std::vector<double>> lists;
    for (const Point& p : points) {
        if (times.empty() || p.t != times.back()) {
            times.push_back(p.t);
            lists.emplace_back();
        }
        if (p.v) lists.back().push_back(*p.v);
    }
    // All gaps must be whole multiples of the smallest. Times 1, 2, 4 give step 1 and four slots,
    // the third one a hole; times 1, 3, 4.5 give 2 / 1.5 = 1.33 and answer #NUM!.
    double w = DBL_MAX;
    for (std::size_t i = 1; i < times.size(); ++i) w = std::min(w, times[i] - times[i - 1]);
    for (std::size_t i = 1; i < times.size(); ++i) {
        double q = (times[i] - times[i - 1]) / w;
        if (std::fabs(q - std::round(q)) > 1e-9) return std::unexpected(ErrorKind::Num);
    }
    double slots = std::round((times.back() - times.front()) / w) + 1;
    // Checked before the conversion to an integer and the allocation; the negated form also
    // rejects NaN.
    if (!(slots <= MAX_SLOTS)) return std::unexpected(ErrorKind::Num);
    auto k = std::size_t(slots);
    std::vector<std::optional<double>> raw(k);
    for (std::size_t i = 0; i < times.size(); ++i) {
        // A time with only blank values becomes a hole, just like a time that is absent.
        if (lists[i].empty()) continue;
        auto at = std::size_t(std::round((times[i] - times.front()) / w));
        raw[at] = merged(lists[i], aggregation);
    }
    Series s{std::vector<double>(k, 0.0), times.front(), w};
    if (!fill) {
        for (std::size_t i = 0; i < k; ++i) s.y[i] = raw[i].value_or(0);
        return s;
    }
    // Holes between known slots are interpolated, and those at either end copy the nearest known
    // value. Slots 10, hole, hole, 16 become 10, 12, 14, 16. `before` marks measured slots only,
    // so filled values never feed later ones. With no measured slot at all, y stays 0.
    std::optional<std::size_t> before;
    for (std::size_t i = 0; i < k; ++i) {
        if (raw[i]) {
            s.y[i] = *raw[i];
            before = i;
            continue;
        }
        std::size_t after = i + 1;
        while (after < k && !raw[after]) ++after;
        if (before && after < k)
            s.y[i] = *raw[*before] + double(i - *before) * (*raw[after] - *raw[*before]) / double(after - *before);
        else if (after < k)
            s.y[i] = *raw[after];
        else if (before)
            s.y[i] = *raw[*before];
    }
    return s;
}

Ev statistic(Eval& ev, const ast::Expr& node, const Model& m, const Series& s) {
    TAVRINEL_LET(code, stats::scalar_num(ev, node));
    double c = std::trunc(code);
    // One replaces a count of zero, so the divisions below stay defined.
    double e = m.errors.empty() ? 1 : double(m.errors.size());
    double abs_sum = 0, sq_sum = 0;
    for (double x : m.errors) {
        abs_sum += std::fabs(x);
        sq_sum += x * x;
    }
    if (c == 1) return number_result(m.alpha);
    if (c == 2) return number_result(m.beta);
    if (c == 3) return number_result(m.gamma);
    // Mean absolute error relative to the mean change between neighbouring slots. For y = 10, 14,
    // 12, 18 that change is 12 / 3 = 4, so a mean error of 2 gives 0.5. A constant series answers
    // #DIV/0!.
    if (c == 4) {
        double steps = 0;
        for (std::size_t t = 1; t < s.y.size(); ++t) steps += std::fabs(s.y[t] - s.y[t - 1]);
        double den = steps / double(s.y.size() - 1);
        if (den == 0) return ErrorKind::Div0;
        return number_result((abs_sum / e) / den);
    }
    if (c == 5) {
        double sum = 0;
        for (std::size_t i = 0; i < m.errors.size(); ++i) {
            // Errors start at slot m.period, and y - err restores the fitted value. With y = 10
            // and err = 2 the term is 4 / 18. A pair of zeros adds nothing but still counts in the
            // mean.
            double err = m.errors[i], y = s.y[m.period + i];
            double den = std::fabs(y - err) + std::fabs(y);
            if (den != 0) sum += 2 * std::fabs(err) / den;
        }
        return number_result(sum / e);
    }
    if (c == 6) return number_result(abs_sum / e);
    if (c == 7) return number_result(std::sqrt(sq_sum / e));
    if (c == 8) return number_result(s.step);
    return ErrorKind::Num;
}

}  // namespace

Ev ets_fn(Eval& ev, std::span<const ast::Expr> args, Ets::Ask kind) {
    // Both tables are indexed by kind: 0 forecasts, 1 gives the interval's half-width, 2 the
    // season length, 3 a statistic. Completion and aggregation follow the season argument
    // directly.
    static constexpr std::size_t VALUES_AT[] = {1, 1, 0, 0};
    static constexpr std::size_t SEASON_AT[] = {3, 4, 2, 3};
    std::size_t at = SEASON_AT[kind];
    TAVRINEL_LET(season, opt(ev, args, at, 1));
    TAVRINEL_LET(completion, opt(ev, args, at + 1, 1));
    TAVRINEL_LET(aggregation, opt(ev, args, at + 2, 1));
    if (season < 0 || season > MAX_SEASON || aggregation < 1 || aggregation > 7) return ErrorKind::Num;
    std::size_t values_at = VALUES_AT[kind];
    TAVRINEL_LET(s, series(ev, args[values_at], args[values_at + 1], completion != 0, int(std::trunc(aggregation))));
    std::size_t k = s.y.size();
    // Holds ev by reference, so it must not outlive this call.
    Cancelled cancelled = [&ev] { return ev.cancelled(); };
    auto given_season = std::size_t(std::trunc(season));
    // After truncation 0 means no season, 1 asks for detection, and a larger number is taken as
    // the length itself.
    std::size_t period = given_season == 0 ? 1 : given_season == 1 ? detect_period(s.y, cancelled) : given_season;
    // Only a given season can fail here, since detection tries no lag above half the slots.
    if (period >= 2 && k < 2 * period) return ErrorKind::Num;
    Model m = fit(s.y, period, cancelled);
    if (kind == 2) return Value(m.period > 1 ? double(m.period) : 0.0);
    if (kind == 3) return statistic(ev, args[2], m, s);
    TAVRINEL_LET(target, stats::scalar_num(ev, args[0]));
    // Distance from the last slot in steps, possibly fractional; a negative one lies within the
    // history or before it.
    double h = (target - (s.first + double(k - 1) * s.step)) / s.step;
    if (h < 0) {
        double i = std::round((target - s.first) / s.step);
        if (i < 0) return ErrorKind::Num;
        if (kind == 1) return Value(0.0);
        auto slot = std::min(std::size_t(i), k - 1);
        // The first slots have no fitted value, so the observed one answers for them.
        return number_result(std::isfinite(m.fitted[slot]) ? m.fitted[slot] : s.y[slot]);
    }
    // The trend runs over the fractional h, while the season needs a whole slot. With k = 24,
    // period 12 and h = 2.5, steps is 3 and the index is (24 + 3 - 1) mod 12 = 2, matching t % s
    // in the fit.
    double steps = std::max(std::ceil(h), 1.0);
    if (kind == 0) {
        double y = m.level + h * m.trend;
        if (m.period >= 2) y += m.seasonal[std::size_t(std::fmod(double(k) + steps - 1, double(m.period)))];
        return number_result(y);
    }
    TAVRINEL_LET(level, opt(ev, args, 3, 0.95));
    if (!(level > 0 && level < 1)) return ErrorKind::Num;
    // The interval is two-sided: a level of 0.95 leaves 0.025 in each tail and asks for the 0.975
    // quantile.
    auto z = special::norm_inv(0.5 + level / 2);
    if (!z) return ErrorKind::Num;
    double sigma2 = std::numeric_limits<double>::infinity();
    if (!m.errors.empty()) {
        double sq = 0;
        for (double e : m.errors) sq += e * e;
        sigma2 = sq / double(m.errors.size());
    }
    // Past a million steps the sum has long left every double's range.
    double width = 1, limit = std::min(steps, 1e6);
    // The error variance grows with each step ahead. With alpha 0.5, beta 0.1 and three steps,
    // width is 1 + 0.55² + 0.6² = 1.6625; one step leaves it at 1.
    for (double j = 1; j < limit; ++j) width += std::pow(m.alpha * (1 + j * m.beta), 2);
    return number_result(*z * std::sqrt(sigma2 * width));
}

}  // namespace tavrinel_calc::functions::forecast
