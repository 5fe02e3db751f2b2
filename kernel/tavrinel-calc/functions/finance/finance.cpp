/*
 * Computes the loan and annuity, cash flow and depreciation functions, each ending in a number or
 * an error value. The loan and depreciation bodies take ready values and read them through nums or
 * number_args, while the cash flow bodies take expression nodes and evaluate them through ev. Most
 * answers come from closed formulas or per-period loops; rate, irr and xirr search for a root with
 * solve, and the last two fall back on bracket_root. Both searches draw on the eval work budget,
 * so irr and xirr check work_over after a failure to tell a spent budget from a missing root.
 */
#include "tavrinel-calc/functions/finance/finance.h"
#include "tavrinel-base/try.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/stats/stats.h"
#include "tavrinel-calc/functions/time/time.h"
#include "tavrinel-calc/functions/time/workdays.h"
#include "tavrinel-calc/functions/truncate.h"

namespace tavrinel_calc::functions::finance {

using eval::Ev;
using eval::Eval;

namespace {

// Per-period loops (CUMIPMT, DB, DDB, VDB, AMORDEGRC) stop here with #NUM!:
// a monthly schedule over 80,000 years is no real asset, and a million
// steps is still a few milliseconds.
static constexpr double MAX_PERIODS = 1'000'000;

// Any nonzero number means payments at the start of the period; cumulative is stricter and accepts
// only 0 or 1.
bool flag(double t) {
    return t != 0;
}

// Level payment that takes pv to fv over n periods, with the sign opposite to the money received.
// Callers must rule out n == 0, which would divide by zero in both branches. For r = 0.1, n = 2,
// pv = 1000, fv = 0, p is 1.21 and the payment is -1210 / 2.1 = -576.19.
double pmt_of(double r, double n, double pv, double fv, bool t) {
    if (r == 0) return -(pv + fv) / n;
    double p = std::pow(1 + r, n);
    return -(pv * p + fv) / ((1 + r * (t ? 1 : 0)) * (p - 1) / r);
}

// The interest part of period `per` of a level-payment loan.
double interest_part(double r, double per, double pv, double pmt, bool t) {
    // Without this, the (q - 1) / r below would be 0 / 0.
    if (r == 0) return 0;
    // Payment 1 made at the start of the period comes before any interest has accrued.
    if (per == 1) return t ? 0 : -pv * r;
    // A payment in advance carries the interest of the period before it. The balance is therefore
    // rolled forward per - 2 periods and the payment made at the start of that earlier period is
    // added before r is applied.
    if (t) {
        double q = std::pow(1 + r, per - 2);
        return (-((q - 1) / r * (1 + r) * pmt + pv * q) - pmt) * r;
    }
    // Interest on the balance left after per - 1 payments. For r = 0.1, pv = 1000, pmt = -576.19
    // and per = 2, q is 1.1, the balance is 523.81 and the interest -52.38.
    double q = std::pow(1 + r, per - 1);
    return -r * ((q - 1) / r * pmt + pv * q);
}

}  // namespace

std::expected<std::vector<double>, ErrorKind> nums(Args args, std::size_t count, std::span<const double> defaults) {
    std::vector<double> out(count, 0.0);
    // The subtraction is unsigned, so defaults must not be longer than count. With count 5 and two
    // defaults, positions 0 to 2 are required and 3 and 4 are optional.
    std::size_t required = count - defaults.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= required && !given(args, i)) {
            out[i] = defaults[i - required];
            continue;
        }
        // A required position past the end of args keeps its initial 0 and raises no error.
        if (i >= args.size()) continue;
        TAVRINEL_LET(x, number_arg(args[i]));
        out[i] = x;
    }
    return out;
}

std::optional<double> solve(const std::function<double(double)>& f, double start, int steps, std::uint64_t work) {
    double x = start;
    for (int i = 0; i < steps; ++i) {
        // Each round evaluates f twice, at x and at x + h, and is charged for both beforehand.
        if (!eval::spend(2 * work)) return std::nullopt;
        double y = f(x);
        if (!std::isfinite(y)) return std::nullopt;
        if (std::fabs(y) < 1e-10) return x;
        // The step scales with x so that x + h still differs from x at large magnitudes; the floor
        // keeps it nonzero at x = 0.
        double h = std::max(std::fabs(x) * 1e-7, 1e-10);
        double d = (f(x + h) - y) / h;
        if (d == 0 || !std::isfinite(d)) return std::nullopt;
        double next = x - y / d;
        if (!std::isfinite(next)) return std::nullopt;
        // Converged once the step is tiny relative to |x| + 1; the added 1 keeps the test usable
        // near a root of 0.
        if ((std::fabs(x) + 1) * 1e-10 > std::fabs(next - x)) return next;
        x = next;
    }
    // After the last step a looser tolerance applies: a finite value below 1e-5 still counts as a
    // root, which accepts slow convergence but not a stall elsewhere.
    double y = f(x);
    if (std::isfinite(y) && std::fabs(y) < 1e-5) return x;
    return std::nullopt;
}

std::optional<double> bracket_root(const std::function<double(double)>& f, double guess, std::uint64_t work) {
    // Rates crowd towards -1, where a few steep flows decide the sign; the
    // grid then thins out to a million per cent.
    std::vector<double> grid;
    // The three runs must stay in ascending order, because neighbouring entries serve as brackets:
    // -1 + 1e-15 up to -0.99, then -0.95 to 0.95 in steps of 0.05, then 1 to 10^4.
    for (int k = 15; k >= 2; --k) grid.push_back(-1 + std::pow(10.0, -k));
    for (int k = 1; k < 40; ++k) grid.push_back(k / 20.0 - 1);
    for (double r : {1.0, 1.5, 2.0, 3.0, 5.0, 10.0, 20.0, 50.0, 100.0, 1e3, 1e4}) grid.push_back(r);
    std::vector<double> y(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (!eval::spend_polled(work)) return std::nullopt;
        y[i] = f(grid[i]);
    }
    std::optional<std::size_t> pick;
    double distance = 0;
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
        // A pair with an overflowed or undefined end says nothing about a sign change, so it is
        // skipped and the scan goes on.
        if (!std::isfinite(y[i]) || !std::isfinite(y[i + 1])) continue;
        if (y[i] == 0) return grid[i];
        if ((y[i] < 0) == (y[i + 1] < 0)) continue;
        // Distance from the guess to the interval, 0 when the guess lies inside it. On a tie the
        // strict comparison below keeps the lower interval.
        double d = guess < grid[i] ? grid[i] - guess : guess > grid[i + 1] ? guess - grid[i + 1] : 0;
        if (!pick || d < distance) pick = i, distance = d;
    }
    if (!pick) return std::nullopt;
    double lo = grid[*pick], hi = grid[*pick + 1];
    bool lo_negative = y[*pick] < 0;
    for (int i = 0; i < 200; ++i) {
        double mid = lo + (hi - lo) / 2;
        // The midpoint meets an end once lo and hi are adjacent doubles, so no further halving is
        // possible.
        if (mid <= lo || mid >= hi) break;
        if (!eval::spend_polled(work)) return std::nullopt;
        double v = f(mid);
        if (v == 0) return mid;
        if (!std::isfinite(v)) return std::nullopt;
        ((v < 0) == lo_negative ? lo : hi) = mid;
    }
    // Neither end need be an exact zero, so the one with the smaller residual is returned.
    return std::fabs(f(lo)) <= std::fabs(f(hi)) ? lo : hi;
}

// --- time value of money ---

Value annuity(Args a, Annuity::Solve kind) {
    static constexpr double DEFAULTS[] = {0, 0};
    TAVRINEL_LET(v, nums(a, 5, DEFAULTS));
    double r = v[0], n = v[1], x = v[2], y = v[3];
    bool t = flag(v[4]);
    double p = std::pow(1 + r, n);
    double rt = 1 + r * (t ? 1 : 0);
    switch (kind) {
        case 0:  // PV(rate, nper, pmt, fv)
            if (r == 0) return number_result(-(x * n + y));
            return number_result(-(y + x * rt * (p - 1) / r) / p);
        case 1:  // FV(rate, nper, pmt, pv)
            if (r == 0) return number_result(-(x * n + y));
            return number_result(-(x * rt * (p - 1) / r + y * p));
        case 2:  // PMT(rate, nper, pv, fv)
            // pmt_of divides by n, or by p - 1, which is 0 when n is 0.
            if (n == 0) return Value(ErrorKind::Num);
            return number_result(pmt_of(r, n, x, y, t));
        default: {  // NPER(rate, pmt, pv, fv)
            double pmt = n, pv = x, fv = y;
            if (r == 0) {
                if (pmt == 0) return Value(ErrorKind::Num);
                return number_result(-(pv + fv) / pmt);
            }
            double q = (pmt * rt - fv * r) / (pmt * rt + pv * r);
            // The logarithm needs a positive argument; the negated test also turns away a NaN from
            // 0 / 0.
            if (!(q > 0)) return Value(ErrorKind::Num);
            return number_result(std::log(q) / std::log1p(r));
        }
    }
}

// Solves the annuity balance for the rate by Newton's steps alone, from a guess of 0.1 unless one
// is given.
Value rate(Args a) {
    static constexpr double DEFAULTS[] = {0, 0, 0.1};
    TAVRINEL_LET(v, nums(a, 6, DEFAULTS));
    double n = v[0], pmt = v[1], pv = v[2], fv = v[3];
    double t = flag(v[4]) ? 1 : 0;
    if (!(n > 0)) return Value(ErrorKind::Num);
    auto f = [&](double r) {
        // The limit of the formula below as r tends to 0, where the formula itself would be 0 / 0.
        if (r == 0) return n * pmt + pv + fv;
        double p = std::pow(1 + r, n);
        return pmt * (1 + r * t) * (p - 1) / r + pv * p + fv;
    };
    auto root = solve(f, v[5], 100);
    if (!root || !(*root > -1)) return Value(ErrorKind::Num);
    return number_result(*root);
}

Value ipmt_ppmt(Args a, Payment::Part kind) {
    static constexpr double DEFAULTS[] = {0, 0};
    TAVRINEL_LET(v, nums(a, 6, DEFAULTS));
    double r = v[0], per = v[1], n = v[2], pv = v[3], fv = v[4];
    bool t = flag(v[5]);
    // Together the two tests imply n >= 1, which pmt_of relies on.
    if (per < 1 || per > n) return Value(ErrorKind::Num);
    double pmt = pmt_of(r, n, pv, fv, t);
    double i = interest_part(r, per, pv, pmt, t);
    // Principal is whatever the interest leaves of the level payment, so the two parts add up to
    // pmt.
    return number_result(kind == 0 ? i : pmt - i);
}

Value cumulative(Args a, Payment::Part kind) {
    TAVRINEL_LET(v, nums(a, 6, {}));
    double r = v[0], n = trunc(v[1]), pv = v[2], start = trunc(v[3]), end = trunc(v[4]), t = v[5];
    if (n < end || end < start || !(r > 0)) return Value(ErrorKind::Num);
    if (!(n > 0) || !(pv > 0) || start < 1 || end < 1 || (t != 0 && t != 1)) return Value(ErrorKind::Num);
    // The loop runs only from start to end, so the span is limited here and not n.
    if (end - start >= MAX_PERIODS) return Value(ErrorKind::Num);
    double pmt = pmt_of(r, n, pv, 0, t == 1);
    double sum = 0;
    for (double per = start; per <= end; ++per) {
        double i = interest_part(r, per, pv, pmt, t == 1);
        sum += kind == 0 ? i : pmt - i;
    }
    return number_result(sum);
}

Value dollar_conv(Args a, Dollar::To kind) {
    TAVRINEL_LET(v, number_args<2>(a));
    double x = v[0], g = trunc(v[1]);
    if (g < 0) return Value(ErrorKind::Num);
    if (g == 0) return Value(ErrorKind::Div0);
    // The power of ten is the smallest one not below g. For g = 16 it is 100, so the decimal form
    // of 1.02 is 1 + 0.02 * 100 / 16 = 1.125, and the fraction form turns 1.125 back into 1.02.
    double e = std::ceil(std::log10(g));
    e = std::clamp(e, -2147483648.0, 2147483647.0);
    double p = std::pow(10.0, e);
    double i = trunc(x);
    return number_result(kind == 1 ? i + (x - i) * p / g : i + (x - i) * g / p);
}

Value ispmt(Args a) {
    TAVRINEL_LET(v, number_args<4>(a));
    auto [r, per, n, pv] = v;
    if (n == 0) return Value(ErrorKind::Div0);
    // Interest on a loan repaid in equal principal parts, falling in a straight line to 0 at per
    // == n. For pv = 1000, r = 0.1, per = 1, n = 4 it is 100 * (0.25 - 1) = -75.
    return number_result(pv * r * (per / n - 1));
}

Value rri(Args a) {
    TAVRINEL_LET(v, number_args<3>(a));
    auto [n, pv, fv] = v;
    if (!(n > 0) || pv == 0) return Value(ErrorKind::Num);
    return number_result(std::pow(fv / pv, 1 / n) - 1);
}

Value pduration(Args a) {
    TAVRINEL_LET(v, number_args<3>(a));
    auto [r, pv, fv] = v;
    if (!(fv > 0) || !(r > 0) || !(pv > 0)) return Value(ErrorKind::Num);
    // Subtracting logarithms avoids the overflow that fv / pv could hit. Growing 100 to 121 at 0.1
    // takes 2 periods.
    return number_result((std::log(fv) - std::log(pv)) / std::log1p(r));
}

Value nominal(Args a) {
    TAVRINEL_LET(v, number_args<2>(a));
    double e = v[0], k = trunc(v[1]);
    if (!(e > 0) || k < 1) return Value(ErrorKind::Num);
    // The inverse of effect for the same k, which is cut to a whole number in both.
    return number_result((std::pow(1 + e, 1 / k) - 1) * k);
}

Value effect(Args a) {
    TAVRINEL_LET(v, number_args<2>(a));
    double r = v[0], k = trunc(v[1]);
    if (!(r > 0) || k < 1) return Value(ErrorKind::Num);
    // With r = 0.12 and k = 12 this is 1.01^12 - 1, about 0.1268.
    return number_result(std::pow(1 + r / k, k) - 1);
}

// --- cash flows ---

namespace {

// An optional guess: absent or left out in place is 0.1; an empty cell reads as 0.
std::expected<double, ErrorKind> guess_arg(Eval& ev, Nodes args, std::size_t i) {
    if (!written(args, i)) return 0.1;
    return stats::scalar_num(ev, args[i]);
}

// Flows of a single sign cannot sum to 0 at any rate above -1, so irr and xirr test this before
// searching. Zeros count for neither side, and an empty list gives false.
bool both_signs(std::span<const double> v) {
    bool pos = false, neg = false;
    for (double x : v) {
        pos |= x > 0;
        neg |= x < 0;
    }
    return pos && neg;
}

// Parallel arrays: amounts[i] falls on the whole day serial days[i]. flows_dates makes days[0] the
// earliest date, though later entries may be in any order.
struct Flows {
    std::vector<double> amounts, days;
};

std::expected<Flows, ErrorKind> flows_dates(Eval& ev, const ast::Expr& values, const ast::Expr& dates) {
    TAVRINEL_LET(va, array_arg(ev, values));
    TAVRINEL_LET(da, array_arg(ev, dates));
    const auto& vs = va->values;
    const auto& ds = da->values;
    if (vs.empty() || vs.size() != ds.size()) return std::unexpected(ErrorKind::Num);
    Flows f;
    f.amounts.reserve(vs.size());
    f.days.reserve(vs.size());
    for (std::size_t i = 0; i < vs.size(); ++i) {
        // Amounts are converted under the fixed 1900 date system, while dates follow the
        // workbook's own.
        auto x = coerce::to_number_in(vs[i], date::DateSystem::Date1900);
        auto d = coerce::to_number_in(ds[i], ev.book.date_system);
        if (!x || !d) return std::unexpected(ErrorKind::Value);
        f.amounts.push_back(*x);
        f.days.push_back(std::trunc(*d));
    }
    // The first date is the discounting origin, so a date before it is refused.
    for (double d : f.days)
        if (d < f.days[0]) return std::unexpected(ErrorKind::Num);
    return f;
}

// Discounts by years of 365 days from the first date, leaving flows on that date at face value. An
// amount of 110 due 365 days later at r = 0.1 adds 100.
double xnpv_sum(const Flows& f, double r) {
    double sum = 0;
    for (std::size_t i = 0; i < f.amounts.size(); ++i)
        sum += f.amounts[i] / std::pow(1 + r, (f.days[i] - f.days[0]) / 365);
    return sum;
}

}  // namespace

Ev npv(Eval& ev, Nodes args) {
    TAVRINEL_LET(r, stats::scalar_num(ev, args[0]));
    TAVRINEL_LET(v, numbers(ev, args.subspan(1), false));
    if (r == -1) return ErrorKind::Div0;
    double sum = 0, d = 1;
    for (double x : v) {
        // The divisor grows before it is used, so the first flow is already discounted by one
        // period: at 0.1, flows of 110 and 121 give 100 + 100. In irr the order is reversed and
        // the first flow stays undiscounted.
        d *= 1 + r;
        sum += x / d;
    }
    return number_result(sum);
}

Ev irr(Eval& ev, Nodes args) {
    TAVRINEL_LET(v, numbers(ev, args.subspan(0, 1), false));
    TAVRINEL_LET(g, guess_arg(ev, args, 1));
    if (!both_signs(v)) return ErrorKind::Num;
    auto f = [&](double r) {
        double sum = 0, d = 1;
        for (double x : v) {
            sum += x / d;
            d *= 1 + r;
        }
        return sum;
    };
    auto root = solve(f, g, 100, v.size());
    // This must come before the fallback: with the budget spent the outcome is #CALC!, not a claim
    // that no rate exists.
    if (!root && eval::work_over()) return ErrorKind::Calc;
    // A Newton root at or below -1 lies outside the domain and counts as a failure, so the
    // bracketing search gets its turn.
    if (!root || !(*root > -1)) root = bracket_root(f, g, v.size());
    if (!root && eval::work_over()) return ErrorKind::Calc;
    if (!root || !(*root > -1)) return ErrorKind::Num;
    return number_result(*root);
}

Ev mirr(Eval& ev, Nodes args) {
    TAVRINEL_LET(v, numbers(ev, args.subspan(0, 1), false));
    TAVRINEL_LET(fr, stats::scalar_num(ev, args[1]));
    TAVRINEL_LET(rr, stats::scalar_num(ev, args[2]));
    std::size_t n = v.size();
    if (n == 0) return ErrorKind::Div0;
    double u = 0, w = 0;
    // Positive flows are compounded at rr to the last period and negative ones discounted at fr to
    // the first. For -100, 60, 60 with rr = 0.1, u is 66 + 60 = 126, w is -100 and the result is
    // sqrt(1.26) - 1, about 0.1225.
    for (std::size_t i = 0; i < n; ++i) {
        double x = v[i];
        if (x > 0)
            u += x * std::pow(1 + rr, double(n - 1 - i));
        else if (x < 0)
            w += x / std::pow(1 + fr, double(i));
    }
    // Also covers a single flow, which leaves u or w at 0, so n - 1 below is never 0.
    if (u == 0 || w == 0) return ErrorKind::Div0;
    return number_result(std::pow(u / -w, 1 / double(n - 1)) - 1);
}

Ev xnpv(Eval& ev, Nodes args) {
    TAVRINEL_LET(r, stats::scalar_num(ev, args[0]));
    TAVRINEL_LET(f, flows_dates(ev, args[1], args[2]));
    return number_result(xnpv_sum(f, r));
}

Ev xirr(Eval& ev, Nodes args) {
    TAVRINEL_LET(f, flows_dates(ev, args[0], args[1]));
    TAVRINEL_LET(g, guess_arg(ev, args, 2));
    if (!both_signs(f.amounts)) return ErrorKind::Num;
    auto npv_at = [&](double r) { return xnpv_sum(f, r); };
    auto root = solve(npv_at, g, 100, f.amounts.size());
    if (!root && eval::work_over()) return ErrorKind::Calc;
    // The same fallback and budget checks as in irr, here over the dated flows.
    if (!root || !(*root > -1)) root = bracket_root(npv_at, g, f.amounts.size());
    if (!root && eval::work_over()) return ErrorKind::Calc;
    if (!root || !(*root > -1)) return ErrorKind::Num;
    return number_result(*root);
}

Ev fvschedule(Eval& ev, Nodes args) {
    TAVRINEL_LET(p, stats::scalar_num(ev, args[0]));
    TAVRINEL_LET(s, array_arg(ev, args[1]));
    double x = p;
    for (const Value& v : s->values) {
        // An empty cell acts as a rate of 0 and leaves the product unchanged.
        if (v.is_empty()) continue;
        if (v.is_error()) return v.error();
        if (!v.is_number()) return ErrorKind::Value;
        x *= 1 + v.number();
    }
    return number_result(x);
}

// --- depreciation ---

Value sln(Args a) {
    TAVRINEL_LET(v, number_args<3>(a));
    auto [cost, salvage, life] = v;
    if (life == 0) return Value(ErrorKind::Div0);
    return number_result((cost - salvage) / life);
}

Value syd(Args a) {
    TAVRINEL_LET(v, number_args<4>(a));
    auto [cost, salvage, life, per] = v;
    if (per > life || !(per > 0) || !(life > 0)) return Value(ErrorKind::Num);
    // The weight is the years left, counting this one, over the sum of 1 to life. For cost 1000,
    // salvage 100, life 5 and per 1 it is 900 * 5 / 15 = 300.
    return number_result((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}

Value db(Args a) {
    static constexpr double DEFAULTS[] = {12};
    TAVRINEL_LET(v, nums(a, 5, DEFAULTS));
    double cost = v[0], salvage = v[1], life = v[2], period = trunc(v[3]), month = trunc(v[4]);
    if (cost < 0 || salvage < 0 || !(life > 0) || period < 1 || month < 1 || month > 12 || period > life + 1)
        return Value(ErrorKind::Num);
    // Has to precede the rate, which divides by cost.
    if (cost == 0) return Value(0.0);
    if (period > MAX_PERIODS) return Value(ErrorKind::Num);
    // The rate is rounded to three decimals before use, and every later amount depends on that.
    // Cost 1000, salvage 100 and life 5 give 0.369; with month = 6 the first amount is 184.5 and
    // the second 815.5 * 0.369 = 300.92.
    double rate = std::round((1 - std::pow(salvage / cost, 1 / life)) * 1000) / 1000;
    double d = cost * rate * month / 12, total = d;
    for (double m = 2; m <= period; ++m) {
        d = (cost - total) * rate;
        // Period life + 1 covers only the months the first year left out.
        if (m == life + 1) d = d * (12 - month) / 12;
        total += d;
    }
    return number_result(d);
}

Value ddb(Args a) {
    static constexpr double DEFAULTS[] = {2};
    TAVRINEL_LET(v, nums(a, 5, DEFAULTS));
    double cost = v[0], salvage = v[1], life = v[2], period = v[3], factor = v[4];
    if (life < period || cost < 0 || salvage < 0 || !(life > 0) || !(period > 0) || !(factor > 0))
        return Value(ErrorKind::Num);
    // A fractional period stands for the whole period it falls in, so 2.5 gives the amount of the
    // third.
    double n = std::ceil(period);
    if (n > MAX_PERIODS) return Value(ErrorKind::Num);
    double rate = std::min(factor / life, 1.0), book = cost, d = 0;
    for (double k = 1; k <= n; ++k) {
        // The amount never takes the book value below salvage, and is 0 if it starts there. With
        // cost 1000, salvage 100, life 5 and factor 2 the amounts run 400, 240, 144, 86.4, and
        // then 29.6 instead of 51.84.
        d = std::min(rate * book, std::max(book - salvage, 0.0));
        book -= d;
    }
    return number_result(d);
}

Value vdb(Args a) {
    static constexpr double DEFAULTS[] = {2};
    TAVRINEL_LET(v, nums(a, 6, DEFAULTS));
    bool no_switch = false;
    if (given(a, 6)) {
        TAVRINEL_LET(b, coerce::to_bool(a[6]));
        no_switch = b;
    }
    double cost = v[0], salvage = v[1], life = v[2], start = v[3], end = v[4], factor = v[5];
    if (life < end || cost < 0 || salvage < 0 || !(life > 0) || start < 0 || start > end || !(factor > 0))
        return Value(ErrorKind::Num);
    double last = std::min(std::ceil(end), std::ceil(life));
    if (last > MAX_PERIODS) return Value(ErrorKind::Num);
    double book = cost, sum = 0;
    bool switched = false;
    // Starts from period 0 even when start is later, because each amount depends on the book value
    // left by the periods before it.
    for (double i = 0; i < last; ++i) {
        double q = factor * book / life;
        double d;
        if (!no_switch) {
            double s = life - i > 0 ? (book - salvage) / (life - i) : 0;
            // Once the straight line over the remaining life beats the declining amount, the
            // switch holds for good. With cost 1000, salvage 0, life 5 and factor 2, period index
            // 3 has book 216, s = 108 and q = 86.4, so it switches there.
            if (s > q) switched = true;
            d = switched ? s : std::min(q, std::max(book - salvage, 0.0));
        } else {
            d = std::min(q, std::max(book - salvage, 0.0));
        }
        if (d < 0) d = 0;
        book -= d;
        // The share of period [i, i + 1] inside [start, end]. From 0.5 to 2, the first period
        // counts by half and the second in full.
        double overlap = std::max(std::min(end, i + 1) - std::max(start, i), 0.0);
        sum += overlap * d;
    }
    return number_result(sum);
}

Value amort(Args a, Amort::Method kind) {
    static constexpr double DEFAULTS[] = {0};
    TAVRINEL_LET(v, nums(a, 7, DEFAULTS));
    double cost = v[0], salvage = v[3], period = trunc(v[4]), rate = v[5];
    std::int64_t purchased = num::trunc_i64(v[1]), first = num::trunc_i64(v[2]), basis = num::trunc_i64(v[6]);
    if (basis < 0 || basis > 4 || salvage > cost || period < 0 || cost < 0 || salvage < 0 || !(rate > 0) || basis == 2)
        return Value(ErrorKind::Num);
    if (std::max(purchased, first) > time::LAST_SERIAL || std::min(purchased, first) < 0) return Value(ErrorKind::Num);
    auto yf = time::year_frac(purchased, first, std::uint64_t(basis));
    if (!yf) return Value(ErrorKind::Num);
    double y = *yf;
    if (kind == 0) {
        // Period 0 takes the year fraction y of a full amount, later periods a full one until the
        // depreciable sum runs out. With cost 1000, salvage 100, rate 0.15 and y = 0.5 that is 75,
        // then 150 for periods 1 to 5, 75 for period 6 and 0 afterwards.
        double full = rate * cost, first_part = y * full;
        if (period == 0) return number_result(std::min(first_part, cost - salvage));
        double rest = cost - salvage - first_part - full * (period - 1);
        return number_result(rest > 0 ? std::min(full, rest) : 0);
    }
    double life = 1 / rate;
    // The multiplier steps up with the life 1 / rate: a rate of 0.2 means a life of 5 and a
    // multiplier of 2, and 0.15 a life above 6 and 2.5.
    double c = life < 3 ? 1 : life < 5 ? 1.5 : life <= 6 ? 2 : 2.5;
    double d = rate * c;
    double f = std::round(y * cost * d);
    if (period == 0) return number_result(f);
    double n = std::ceil(1 / rate);
    // The last two periods of the life (n and n + 1, period 0 being the
    // partial first one) take half of the book value each; past them every
    // amount is 0 and the book value stays put.
    double last = std::min(period, n + 2);
    // Since last stops at n + 2, a very distant period is accepted; the cap matters only when the
    // life is huge too.
    if (last > MAX_PERIODS) return Value(ErrorKind::Num);
    // rest trails book by the salvage value. With cost 1000, salvage 100, rate 0.15 and y = 1, f
    // is 375; three periods later book is 152 and rest 52, and the next amount of 57 would pass
    // salvage, so period 4 returns 76 and later ones 0.
    double book = cost - f, rest = book - salvage, amount = 0;
    for (double k = 1; k <= last; ++k) {
        if (k == n || k == n + 1) {
            amount = std::round(book * 0.5);
        } else if (k > n + 1) {
            amount = 0;
        } else {
            amount = std::round(d * book);
            // The period whose amount would pass the salvage value takes half
            // of what is left, and every later period nothing.
            if (rest - amount < 0) return number_result(k == period ? std::round(book * 0.5) : 0);
        }
        rest -= amount;
        book -= amount;
    }
    if (period > last) amount = 0;
    // The halving periods skip the salvage test in the loop, so book can end below salvage here,
    // and the amount is then 0.
    return number_result(book < salvage ? 0 : amount);
}

}  // namespace tavrinel_calc::functions::finance
