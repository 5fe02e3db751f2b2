/*
 * Fits linear and exponential models to worksheet ranges and computes frequencies, ranks and shape
 * statistics of samples. Single-predictor statistics go through pairs, which keeps the positions
 * where both cells are numbers, and then work from sums of deviations. linest and trend share a
 * longer path: fit_data builds the observations, fit_allowed bounds the work before any matrix is
 * built, and least_squares solves; linest then inverts the normal matrix that the solver hands
 * back to get standard errors. Exponential fits are linear fits to logarithms, turned back with
 * exp on output. No state is kept between calls.
 */
#include "tavrinel-calc/functions/stats/regress.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/math/dense.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/stats/stats.h"
#include "tavrinel-calc/functions/truncate.h"

namespace tavrinel_calc::functions::regress {

using eval::Ev;
using eval::Eval;
using value::Value;

namespace {

// The normal matrix is (k + 1)²; a fit with more predictors than this is no
// regression a sheet asks for, and its O(k³) solve would stall the book.
static constexpr std::size_t MAX_PREDICTORS = 1024;
// Accumulating the normal matrix costs n·m² steps: past this, #NUM!.
static constexpr double MAX_FIT_WORK = 4e9;
// A statistic that has no value.
static constexpr double QUIET_NAN = std::numeric_limits<double>::quiet_NaN();

// An empty span would give 0 / 0, so callers rule out empty samples first; in linest the failed
// solve does that.
double mean(std::span<const double> v) {
    double s = 0;
    for (double x : v) s += x;
    return s / double(v.size());
}

// Magnitudes ranked by their bit patterns, so that NaN outranks every number.
std::uint64_t rank_of(double x) {
    return std::bit_cast<std::uint64_t>(std::fabs(x));
}

// The >= lets the last of equal candidates win, so changing it to > would change the row order and
// with it the rounding of results. A NaN in the column is chosen as pivot, and least_squares then
// refuses it.
std::size_t pivot_row(const Matrix& a, std::size_t j) {
    std::size_t best = j;
    for (std::size_t r = j; r < a.size(); ++r)
        if (rank_of(a[r][j]) >= rank_of(a[best][j])) best = r;
    return best;
}

std::expected<bool, ErrorKind> flag_arg(Eval& ev, Nodes args, std::size_t i, bool otherwise) {
    if (!written(args, i)) return otherwise;
    return coerce::to_bool(ev.scalar(args[i]));
}

// The fitting code stores NaN for undefined statistics and may store overflowed exponentials; this
// pass hands each numeric cell to number_result before the array leaves.
Value array_of(value::Array&& a) {
    for (Value& v : a.values)
        if (v.is_number()) v = number_result(v.number());
    return eval::array_result(std::move(a));
}

// Numbers of one node in plain mode.
std::expected<std::vector<double>, ErrorKind> sample(Eval& ev, Nodes args) {
    return numbers(ev, args, false);
}

}  // namespace

// Position by position, the first range supplies y and the second x. Only cell counts are
// compared, so orientation may differ. An error cell ends the call, the earliest position first
// and the first range before the second, while other non-numbers drop the pair: {1, "a", 3} with
// {4, 5, 6} leaves y = {1, 3} and x = {4, 6}.
std::expected<Pairs, ErrorKind> pairs(Eval& ev, const ast::Expr& first, const ast::Expr& second) {
    TAVRINEL_LET(a, array_arg(ev, first));
    TAVRINEL_LET(b, array_arg(ev, second));
    const auto& av = a->values;
    const auto& bv = b->values;
    if (av.size() != bv.size()) return std::unexpected(ErrorKind::NA);
    Pairs p;
    for (std::size_t i = 0; i < av.size(); ++i) {
        if (av[i].is_error()) return std::unexpected(av[i].error());
        if (bv[i].is_error()) return std::unexpected(bv[i].error());
        if (av[i].is_number() && bv[i].is_number()) {
            p.y.push_back(av[i].number());
            p.x.push_back(bv[i].number());
        }
    }
    return p;
}

// One pass gathers the three sums of deviations that the statistics below are ratios of. Each case
// guards its own divisor, because the minimum sample size differs between them.
Ev pair_stat(Eval& ev, Nodes args, Stat s) {
    TAVRINEL_LET(p, pairs(ev, args[0], args[1]));
    std::size_t n = p.y.size();
    if (n == 0) return ErrorKind::Div0;
    double my = mean(p.y), mx = mean(p.x), sxy = 0, syy = 0, sxx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double dy = p.y[i] - my, dx = p.x[i] - mx;
        sxy += dy * dx;
        syy += dy * dy;
        sxx += dx * dx;
    }
    switch (s) {
        case Stat::Correl:
        case Stat::Rsq: {
            // A constant side has no spread to correlate with; the product under the root would be
            // zero.
            if (syy == 0 || sxx == 0) return ErrorKind::Div0;
            double r = sxy / std::sqrt(syy * sxx);
            return number_result(s == Stat::Rsq ? r * r : r);
        }
        case Stat::Slope:
            return sxx == 0 ? Ev(ErrorKind::Div0) : Ev(number_result(sxy / sxx));
        case Stat::Intercept:
            return sxx == 0 ? Ev(ErrorKind::Div0) : Ev(number_result(my - mx * (sxy / sxx)));
        case Stat::Steyx:
            if (n < 3 || sxx == 0) return ErrorKind::Div0;
            // syy - sxy² / sxx is the residual sum of squares. On a perfect fit rounding can push
            // it slightly below zero, hence the clamp before the root. Slope and intercept use up
            // two degrees of freedom, which is why n must be at least 3.
            return number_result(std::sqrt(std::max(0.0, (syy - sxy * sxy / sxx) / double(n - 2))));
        case Stat::CovarP:
            return number_result(sxy / double(n));
        // This is the sample covariance, CovarS, which divides by n - 1 and needs two pairs;
        // CovarP accepts a single pair and gives 0.
        default:
            return n < 2 ? Ev(ErrorKind::Div0) : Ev(number_result(sxy / double(n - 1)));
    }
}

// Stricter than pairs: a cell that is no number fails the whole fit instead of being skipped,
// since dropping one would shift observations against predictor rows.
std::expected<Fit, ErrorKind> fit_data(Eval& ev, Nodes args, bool exponential) {
    TAVRINEL_LET(ya, array_arg(ev, args[0]));
    const value::Array& yarr = *ya;
    Fit f;
    f.y.reserve(yarr.values.size());
    for (const Value& v : yarr.values) {
        if (v.is_error()) return std::unexpected(v.error());
        if (!v.is_number()) return std::unexpected(ErrorKind::Value);
        double y = v.number();
        // The exponential model is fitted to ln y, which exists for positive y only.
        if (exponential && !(y > 0)) return std::unexpected(ErrorKind::Num);
        f.y.push_back(exponential ? std::log(y) : y);
    }
    std::size_t n = f.y.size();
    // With no x given, the observations are numbered 1, 2, ..., n and k keeps its default of 1.
    if (!written(args, 1)) {
        f.x.resize(n);
        for (std::size_t i = 0; i < n; ++i) f.x[i] = double(i + 1);
        return f;
    }
    TAVRINEL_LET(xa, array_arg(ev, args[1]));
    const value::Array& x = *xa;
    auto number_at = [&](const Value& v) -> std::expected<double, ErrorKind> {
        if (v.is_error()) return std::unexpected(v.error());
        if (!v.is_number()) return std::unexpected(ErrorKind::Value);
        return v.number();
    };
    // An x range with as many cells as y is one predictor, whatever its orientation. Otherwise the
    // orientation of y decides: a 6×1 y with a 6×2 x has two predictors in columns, and a 1×6 y
    // with a 2×6 x has two in rows.
    if (x.values.size() == n) {
        f.k = 1;
    } else if (yarr.cols == 1 && x.rows == n) {
        f.k = x.cols;
    } else if (yarr.rows == 1 && x.cols == n) {
        f.k = x.rows;
    } else {
        return std::unexpected(ErrorKind::Ref);
    }
    f.x.resize(n * f.k);
    // True exactly when the last accepted shape above was taken, where predictors lie in rows. The
    // copy below swaps the indices then, so that f.x ends up with one observation per row in
    // either case.
    bool by_columns = x.values.size() != n && !(yarr.cols == 1 && x.rows == n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < f.k; ++j) {
            const Value& v = f.k == 1 ? x.values[i] : by_columns ? x.at(j, i) : x.at(i, j);
            TAVRINEL_LET(d, number_at(v));
            f.x[i * f.k + j] = d;
        }
    if (n == 0) f.k = 1;
    return f;
}

// Solves the normal equations XᵀX·s = Xᵀy by Gaussian elimination and back substitution. For x =
// 1, 2, 3 and y = 2, 4, 6 with an intercept, the matrix is {14, 6}, {6, 3} and the right side {28,
// 12}. Elimination turns the second right side into 12 - 12 = 0, so the intercept is 0 and the
// slope 28 / 14 = 2.
std::optional<Solution> least_squares(const Fit& f, bool constant) {
    std::size_t k = f.k, m = k + (constant ? 1 : 0), n = f.y.size();
    Matrix a(m, std::vector<double>(m, 0.0));
    // row starts as all ones, and the loop below overwrites just the first k entries; the last one
    // stays 1 and forms the intercept's column.
    std::vector<double> b(m, 0.0), row(m, 1.0);
    for (std::size_t o = 0; o < n; ++o) {
        for (std::size_t j = 0; j < k; ++j) row[j] = f.x[o * k + j];
        for (std::size_t j = 0; j < m; ++j) {
            b[j] += row[j] * f.y[o];
            for (std::size_t h = 0; h < m; ++h) a[j][h] += row[j] * row[h];
        }
    }
    // Elimination runs on a copy because the untouched matrix is returned in the solution, where
    // linest needs it for standard errors.
    Matrix u = a;
    for (std::size_t j = 0; j < m; ++j) {
        std::size_t r = pivot_row(u, j);
        // The negated comparison refuses a NaN pivot as well as a vanishing one; a plain < would
        // let NaN through.
        if (!(std::fabs(u[r][j]) >= 1e-300)) return std::nullopt;
        std::swap(u[j], u[r]);
        std::swap(b[j], b[r]);
        for (std::size_t l = j + 1; l < m; ++l) {
            double factor = u[l][j] / u[j][j];
            for (std::size_t c = j; c < m; ++c) u[l][c] -= u[j][c] * factor;
            b[l] -= factor * b[j];
        }
    }
    std::vector<double> s(m);
    // Solved from the last unknown upwards, as each row needs the values to its right. The
    // decrement inside the condition lets the unsigned index reach row 0 and stop without
    // wrapping.
    for (std::size_t r = m; r-- > 0;) {
        double sum = b[r];
        for (std::size_t c = r + 1; c < m; ++c) sum -= u[r][c] * s[c];
        s[r] = sum / u[r][r];
    }
    Solution out;
    out.coefficients.assign(s.begin(), s.begin() + std::ptrdiff_t(k));
    out.intercept = constant ? s[k] : 0;
    out.normal = std::move(a);
    return out;
}

std::optional<Matrix> invert(const Matrix& m) {
    std::size_t n = m.size();
    dense::Dense d(n, n);
    for (std::size_t i = 0; i < n; ++i) std::copy(m[i].begin(), m[i].end(), d.row(i));
    auto inv = dense::inverse(d);
    if (!inv) return std::nullopt;
    Matrix out(n);
    for (std::size_t i = 0; i < n; ++i) out[i].assign(inv->row(i), inv->row(i) + n);
    return out;
}

namespace {

// The fit's size within the bounds above, and no cancel request meanwhile.
bool fit_allowed(Eval& ev, const Fit& f, bool constant) {
    // The product is formed in double, so large sizes can't wrap around an integer. With 1000
    // predictors and an intercept m is 1001, and 3992 rows pass where 3993 do not. A cancel
    // request also answers false, which the callers report as #NUM!.
    double m = double(f.k + (constant ? 1 : 0));
    if (f.k > MAX_PREDICTORS || double(f.y.size()) * m * m > MAX_FIT_WORK) return false;
    return !ev.cancelled();
}

}  // namespace

Ev linest(Eval& ev, Nodes args, bool exponential) {
    TAVRINEL_LET(f, fit_data(ev, args, exponential));
    TAVRINEL_LET(constant, flag_arg(ev, args, 2, true));
    TAVRINEL_LET(stats, flag_arg(ev, args, 3, false));
    if (!fit_allowed(ev, f, constant)) return ErrorKind::Num;
    auto sol = least_squares(f, constant);
    if (!sol) return ErrorKind::Num;
    std::size_t k = f.k, n = f.y.size();
    // Only the coefficients and the intercept are turned back from logarithms; the statistics
    // below stay on the logarithmic scale.
    auto shown = [&](double v) { return exponential ? std::exp(v) : v; };
    std::size_t rows = stats ? 5 : 1;
    if (!eval::array_fits(rows * (k + 1))) return ErrorKind::Calc;
    value::Array out(rows, k + 1);
    // Coefficients are written in reverse order of the predictors, with the intercept last: two
    // predictors give b2, b1, intercept. The standard errors in the next row must follow the same
    // order.
    for (std::size_t i = 0; i < k; ++i) out.at(0, i) = Value(shown(sol->coefficients[k - 1 - i]));
    out.at(0, k) = Value(shown(sol->intercept));
    if (!stats) return array_of(std::move(out));
    // Without an intercept the total sum of squares is taken about zero instead of the mean, in
    // keeping with the model being tested.
    double ss_resid = 0, ss_total = 0, my = constant ? mean(f.y) : 0;
    for (std::size_t o = 0; o < n; ++o) {
        double p = sol->intercept;
        for (std::size_t i = 0; i < k; ++i) p += f.x[o * k + i] * sol->coefficients[i];
        ss_resid += (f.y[o] - p) * (f.y[o] - p);
        ss_total += (f.y[o] - my) * (f.y[o] - my);
    }
    // Ten observations, two predictors and an intercept leave 10 - 2 - 1 = 7.
    double df = double(n) - double(k) - (constant ? 1 : 0);
    double ss_reg = ss_total - ss_resid;
    // Constant y has no variation to explain, and r² is set to 1 rather than 0 / 0. The two
    // statistics after it become NaN when no degrees of freedom remain, and F also on a residual
    // of exactly zero.
    double r2 = ss_total == 0 ? 1 : ss_reg / ss_total;
    double se_y = df > 0 ? std::sqrt(ss_resid / df) : QUIET_NAN;
    double fstat = df > 0 && ss_resid > 0 ? (ss_reg / double(k)) / (ss_resid / df) : QUIET_NAN;
    auto inv = invert(sol->normal);
    // The variance of a coefficient is its diagonal entry in the inverted normal matrix times the
    // residual variance. The index follows the solver's column order, so k is the intercept.
    auto se = [&](std::size_t i) {
        if (!(df > 0) || !inv) return QUIET_NAN;
        return std::sqrt((*inv)[i][i] * ss_resid / df);
    };
    for (std::size_t i = 0; i < k; ++i) out.at(1, i) = Value(se(k - 1 - i));
    out.at(1, k) = constant ? Value(se(k)) : Value(ErrorKind::NA);
    // The last three rows carry values in their first two columns at most. Filling them with #N/A
    // first leaves the remaining cells defined.
    for (std::size_t r = 2; r < 5; ++r)
        for (std::size_t c = 0; c <= k; ++c) out.at(r, c) = Value(ErrorKind::NA);
    out.at(2, 0) = Value(r2);
    out.at(3, 0) = Value(fstat);
    out.at(4, 0) = Value(ss_reg);
    if (k >= 1) {
        out.at(2, 1) = Value(se_y);
        out.at(3, 1) = Value(df);
        out.at(4, 1) = Value(ss_resid);
    }
    return array_of(std::move(out));
}

Ev trend(Eval& ev, Nodes args, bool exponential) {
    TAVRINEL_LET(f, fit_data(ev, args, exponential));
    TAVRINEL_LET(constant, flag_arg(ev, args, 3, true));
    if (!fit_allowed(ev, f, constant)) return ErrorKind::Num;
    auto sol = least_squares(f, constant);
    if (!sol) return ErrorKind::Num;
    std::size_t k = f.k;
    std::vector<double> xs;
    std::size_t width = k;
    // Without new x values the model is evaluated at the known ones, which are already laid out k
    // to an observation.
    if (!written(args, 2)) {
        xs = f.x;
    } else {
        TAVRINEL_LET(na, array_arg(ev, args[2]));
        const value::Array& a = *na;
        // With one predictor each cell of the new range is a point of its own, whatever the
        // range's shape. With several, the column count says how many cells make up one point.
        width = k == 1 ? 1 : a.cols;
        xs.reserve(a.values.size());
        for (const Value& v : a.values) {
            auto d = coerce::to_number_in(v, date::DateSystem::Date1900);
            // A cell that can't be converted becomes NaN, which spoils the prediction it belongs
            // to and not the whole result.
            xs.push_back(d ? *d : QUIET_NAN);
        }
    }
    std::size_t count = width == 0 ? 0 : xs.size() / width;
    if (!eval::array_fits(count)) return ErrorKind::Calc;
    value::Array out(count, 1);
    for (std::size_t o = 0; o < count; ++o) {
        double p = sol->intercept;
        // The smaller of the two counts keeps the index inside both the point and the coefficients
        // when the new range has a different width from the fit.
        for (std::size_t i = 0; i < std::min(k, width); ++i) p += xs[o * width + i] * sol->coefficients[i];
        out.values[o] = Value(exponential ? std::exp(p) : p);
    }
    return array_of(std::move(out));
}

// The pairs are reduced to a slope once, and map1 then applies the line to x, so a conversion
// error stays with its own element.
Ev forecast(Eval& ev, Nodes args) {
    Value x = ev.deref(ev.eval(args[0]));
    TAVRINEL_LET(p, pairs(ev, args[1], args[2]));
    if (p.y.empty()) return ErrorKind::Div0;
    double my = mean(p.y), mx = mean(p.x), sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < p.y.size(); ++i) {
        sxy += (p.y[i] - my) * (p.x[i] - mx);
        sxx += (p.x[i] - mx) * (p.x[i] - mx);
    }
    if (sxx == 0) return ErrorKind::Div0;
    double slope = sxy / sxx;
    return eval::map1(x, [&](const Value& v) -> Value {
        TAVRINEL_LET(d, coerce::to_number_in(v, date::DateSystem::Date1900));
        // The line is written around the means, which avoids a separate intercept. For y = 2, 4, 6
        // at x = 1, 2, 3, the forecast at 5 is (5 - 2) · 2 + 4 = 10.
        return number_result((d - mx) * slope + my);
    });
}

// --- distribution shape ---

Ev frequency(Eval& ev, Nodes args) {
    TAVRINEL_LET(data, sample(ev, args.subspan(0, 1)));
    TAVRINEL_LET(bins, sample(ev, args.subspan(1, 1)));
    std::size_t m = bins.size();
    // order maps sorted positions back to the bins as given, so the counts come out in the
    // caller's order. The stable sort puts the first of equal bins in front, and that one receives
    // all their counts.
    std::vector<std::size_t> order(m);
    for (std::size_t i = 0; i < m; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bins[a] < bins[b]; });
    std::vector<double> sorted(m);
    for (std::size_t i = 0; i < m; ++i) sorted[i] = bins[order[i]];
    std::vector<double> counts(m + 1, 0.0);
    for (double d : data) {
        // The first bin in sorted order not below the datum.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), d);
        // Bins {10, 5} sort to {5, 10} with order {1, 0}. The data 3, 4, 7, 12 then count as {1,
        // 2, 1}, the extra last cell holding what exceeds the largest bin.
        counts[it == sorted.end() ? m : order[std::size_t(it - sorted.begin())]] += 1;
    }
    if (!eval::array_fits(m + 1)) return ErrorKind::Calc;
    value::Array out(m + 1, 1);
    for (std::size_t i = 0; i <= m; ++i) out.values[i] = Value(counts[i]);
    return eval::array_result(std::move(out));
}

// pairs puts the outcomes in y and their probabilities in x. The probabilities must each lie in
// [0, 1] and sum to 1 within a small tolerance for rounding.
Ev prob(Eval& ev, Nodes args) {
    TAVRINEL_LET(p, pairs(ev, args[0], args[1]));
    double total = 0;
    for (double q : p.x) {
        if (q < 0 || q > 1) return ErrorKind::Num;
        total += q;
    }
    if (p.x.empty() || std::fabs(total - 1) > 1e-7) return ErrorKind::Num;
    TAVRINEL_LET(lo, stats::scalar_num(ev, args[2]));
    // With no upper limit the range shrinks to the single value lo; both ends are inclusive.
    double hi = lo;
    if (written(args, 3)) {
        TAVRINEL_LET(h, stats::scalar_num(ev, args[3]));
        hi = h;
    }
    double sum = 0;
    for (std::size_t i = 0; i < p.y.size(); ++i)
        if (p.y[i] >= lo && p.y[i] <= hi) sum += p.x[i];
    return number_result(sum);
}

Ev percentrank(Eval& ev, Nodes args, bool inclusive) {
    TAVRINEL_LET(v, sample(ev, args.subspan(0, 1)));
    TAVRINEL_LET(x, stats::scalar_num(ev, args[1]));
    double sig = 3;
    if (written(args, 2)) {
        TAVRINEL_LET(s, stats::scalar_num(ev, args[2]));
        sig = std::trunc(s);
    }
    if (v.empty() || sig < 1) return ErrorKind::Num;
    std::sort(v.begin(), v.end());
    const auto& xs = v;
    std::size_t n = xs.size();
    // This check also protects the search below: an element not below x exists, and if it isn't
    // equal to x it has a predecessor to interpolate from.
    if (x < xs.front() || x > xs.back()) return ErrorKind::NA;
    std::size_t i = std::size_t(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
    // A value between two elements gets a fractional position. In {1, 3, 5, 9}, x = 2 sits at 0.5,
    // so the inclusive rank is 0.5 / 3 and the exclusive one 1.5 / 5 = 0.3.
    double pos = xs[i] == x ? double(i) : double(i - 1) + (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
    double rank = inclusive ? pos / double(std::max<std::size_t>(n - 1, 1)) : (pos + 1) / double(n + 1);
    double d = std::pow(10.0, std::clamp(sig, -2147483648.0, 2147483647.0));
    // Digits are cut, not rounded: 0.1666... becomes 0.166 at three digits. The small addition
    // keeps a product that rounding left just under a whole number from losing its last digit.
    return number_result(std::floor(rank * d + 1e-9) / d);
}

Ev trimmean(Eval& ev, Nodes args) {
    TAVRINEL_LET(v, sample(ev, args.subspan(0, 1)));
    TAVRINEL_LET(frac, stats::scalar_num(ev, args[1]));
    if (!(frac >= 0 && frac < 1) || v.empty()) return ErrorKind::Num;
    std::sort(v.begin(), v.end());
    // The same number goes from either end, rounded down: ten values at 0.3 give floor(1.5) = 1,
    // leaving eight. As frac is below 1, something remains to average.
    auto t = std::size_t(std::floor(frac * double(v.size()) * 0.5));
    double sum = 0;
    for (std::size_t i = t; i < v.size() - t; ++i) sum += v[i];
    return number_result(sum / double(v.size() - 2 * t));
}

Ev moments(Eval& ev, Nodes args, Moment m) {
    TAVRINEL_LET(v, sample(ev, args));
    double n = double(v.size());
    // The minimum sizes keep the factors n - 1, n - 2 and n - 3 in the formulas below above zero.
    // Equal values pass this check but have no deviation to scale by, and are refused after the
    // sum.
    if ((m == Moment::Skew && n < 3) || (m == Moment::SkewP && n == 0) || (m == Moment::Kurt && n < 4))
        return ErrorKind::Div0;
    double mu = mean(v), ss = 0;
    for (double x : v) ss += (x - mu) * (x - mu);
    if (ss == 0) return ErrorKind::Div0;
    double s = std::sqrt(ss / (m == Moment::SkewP ? n : n - 1));
    double sum = 0;
    for (double x : v) {
        double z = (x - mu) / s;
        sum += m == Moment::Kurt ? z * z * z * z : z * z * z;
    }
    switch (m) {
        case Moment::Skew:
            return number_result(n / ((n - 1) * (n - 2)) * sum);
        case Moment::SkewP:
            return number_result(sum / n);
        default:
            // The subtracted term makes this excess kurtosis, near 0 for normal data. For {1, 2,
            // 3, 4} it is 12.3 - 13.5 = -1.2.
            return number_result(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * sum -
                                 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
    }
}

Ev mode_mult(Eval& ev, Nodes args) {
    TAVRINEL_LET(v, sample(ev, args));
    // Counted through a sorted copy: the same answer as comparing with every
    // distinct value seen so far, without its n × distinct comparisons.
    std::vector<std::pair<double, std::size_t>> sorted(v.size());
    // Each value keeps its original index, and the stable sort leaves the earliest index at the
    // head of a run of equal values.
    for (std::size_t i = 0; i < v.size(); ++i) sorted[i] = {v[i], i};
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::size_t, double>> firsts;  // (first index, count) per distinct value
    std::size_t best = 0;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j].first == sorted[i].first) ++j;
        firsts.push_back({sorted[i].second, double(j - i)});
        best = std::max(best, j - i);
        i = j;
    }
    if (best < 2) return ErrorKind::NA;
    // Sorting by first index restores the order of appearance: {3, 1, 3, 1, 2} gives 3, then 1.
    // Data without a repeated value, or without values, has already ended as #N/A.
    std::sort(firsts.begin(), firsts.end());
    std::vector<Value> modes;
    for (const auto& [at, count] : firsts)
        if (count == double(best)) modes.push_back(Value(v[at]));
    if (!eval::array_fits(modes.size())) return ErrorKind::Calc;
    std::size_t rows = modes.size();
    return eval::array_result(value::Array(std::move(modes), rows, 1));
}

}  // namespace tavrinel_calc::functions::regress
