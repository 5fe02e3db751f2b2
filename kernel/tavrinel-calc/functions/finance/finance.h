#pragma once
// The finance functions: loans and annuities, cash flows, depreciation
// (finance.cpp), the coupon calendar, bonds and discount securities
// (bonds.cpp).

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::finance {

extern const Def DEFS[55];

using value::ErrorKind;
using value::Value;
using Args = std::span<const Value>;
using Nodes = std::span<const ast::Expr>;

// The first `count` arguments as numbers; the trailing `defaults.size()`
// positions take their default when absent or empty. The first error wins.
std::expected<std::vector<double>, ErrorKind> nums(Args args, std::size_t count, std::span<const double> defaults);

// Newton steps on a forward-difference slope from `start`; none when the
// function or the step stops being finite or no root is found in `steps`.
// `work`: the steps one evaluation of `f` takes, drawn from the recalculation's work.
std::optional<double> solve(const std::function<double(double)>& f, double start, int steps, std::uint64_t work = 1);
// The rate in (-1, 10^4] where f changes sign nearest to the guess, closed in
// by bisection: IRR and XIRR fall back on it when Newton's steps leave the
// domain or stall.
std::optional<double> bracket_root(const std::function<double(double)>& f, double guess);

// What a shared body computes, one value per function it serves. Unscoped
// inside a struct, so the bodies compare them as the numbers they are.
struct Annuity {
    enum Solve : int { Pv = 0, Fv = 1, Pmt = 2, Nper = 3 };
};
struct Payment {
    enum Part : int { Interest = 0, Principal = 1 };
};
struct Dollar {
    enum To : int { Fraction = 0, Decimal = 1 };
};
struct Amort {
    enum Method : int { Linear = 0, Degressive = 1 };
};
struct Coupon {
    enum Ask : int { PreviousDate = 0, NextDate = 1, Count = 2, DaysFromStart = 3, Days = 4, DaysToNext = 5 };
};
struct Duration {
    enum Kind : int { Macaulay = 0, Modified = 1 };
};
struct Tbill {
    enum Ask : int { Price = 0, Yield = 1, BondEquivalent = 2 };
};
struct Discounted {
    enum Ask : int { Rate = 0, InterestRate = 1, Received = 2, Price = 3, Yield = 4 };
};
struct AtMaturity {
    enum Ask : int { Yield = 0, Price = 1 };
};

// Time value of money.
Value annuity(Args a, Annuity::Solve kind);
Value rate(Args a);
Value ipmt_ppmt(Args a, Payment::Part kind);
Value cumulative(Args a, Payment::Part kind);
Value dollar_conv(Args a, Dollar::To kind);
Value ispmt(Args a);
Value rri(Args a);
Value pduration(Args a);
Value nominal(Args a);
Value effect(Args a);

// Cash flows.
eval::Ev npv(eval::Eval& ev, Nodes args);
eval::Ev irr(eval::Eval& ev, Nodes args);
eval::Ev mirr(eval::Eval& ev, Nodes args);
eval::Ev xnpv(eval::Eval& ev, Nodes args);
eval::Ev xirr(eval::Eval& ev, Nodes args);
eval::Ev fvschedule(eval::Eval& ev, Nodes args);

// Depreciation.
Value sln(Args a);
Value syd(Args a);
Value db(Args a);
Value ddb(Args a);
Value vdb(Args a);
Value amort(Args a, Amort::Method kind);

// The coupon calendar.
std::int64_t add_months(std::int64_t serial, std::int64_t months, bool end_of_month);
std::int64_t days360(std::int64_t a, std::int64_t b);
std::int64_t days360_european(std::int64_t a, std::int64_t b);
std::int64_t day_count(std::int64_t a, std::int64_t b, int basis);
struct CoupArgs {
    std::int64_t settlement, maturity;
    int frequency, basis;
};
std::expected<CoupArgs, ErrorKind> coup_args(Args args, std::size_t p);
struct Schedule {
    std::int64_t pcd, ncd, count;
};
Schedule schedule(std::int64_t settlement, std::int64_t maturity, int frequency);
double quasi_fraction(std::int64_t from, std::int64_t to, std::int64_t anchor, int frequency, int basis, bool forward);
Value coup(Args a, Coupon::Ask kind);

// Bonds, discount securities and accrued interest.
double bond_price(std::int64_t s, std::int64_t m, double rate, double yld, double redemption, int f, int basis);
Value price_fn(Args a);
Value yield_fn(Args a);
Value duration(Args a, Duration::Kind kind);
Value oddfprice(Args a);
Value oddfyield(Args a);
Value oddlprice(Args a);
Value oddlyield(Args a);
Value tbill(Args a, Tbill::Ask kind);
Value discount(Args a, Discounted::Ask kind);
Value at_maturity(Args a, AtMaturity::Ask kind);
Value accrint(Args a);
Value accrintm(Args a);

}  // namespace tavrinel_calc::functions::finance
