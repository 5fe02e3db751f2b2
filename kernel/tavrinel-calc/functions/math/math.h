#pragma once
// The math functions: sums and products, rounding, arithmetic, powers and
// logarithms, trigonometry, combinatorics, GCD/LCM, random numbers, SEQUENCE.

#include <cstdint>
#include <span>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::math {

extern const Def DEFS[82];

// x rounded to 15 significant decimal digits (ties to even on its exact
// binary value), so that decimal-looking values round as a person expects.
double to15(double x);

// The next draw of the process-wide generator, in [0, 1); RAND, RANDBETWEEN
// and RANDARRAY share it. Safe to call from several threads at once: every
// call advances the state by its own step.
double random();
// The generator's pieces, apart so that they can be checked.
std::uint64_t seed_from_ticks(std::uint64_t ticks_since_1601);
std::uint64_t xorshift(std::uint64_t s);
double draw_of(std::uint64_t state);

using value::Value;
using Args = std::span<const Value>;
using Nodes = std::span<const ast::Expr>;

eval::Ev sum(eval::Eval& ev, Nodes args);
eval::Ev product(eval::Eval& ev, Nodes args);
eval::Ev sumsq(eval::Eval& ev, Nodes args);
eval::Ev sumproduct(eval::Eval& ev, Nodes args);
eval::Ev gcd_fn(eval::Eval& ev, Nodes args);
eval::Ev lcm_fn(eval::Eval& ev, Nodes args);
eval::Ev sequence(eval::Eval& ev, Nodes args);

// Which way ROUND, ROUNDUP, ROUNDDOWN and TRUNC round the magnitude.
struct Rounding {
    enum Mode : int { HalfAway = 0, Up = 1, Down = 2 };
};
Value round_fn(Args args, Rounding::Mode mode);
Value math_round(Args args, bool ceiling);
Value precise(Args args, bool ceiling);

Value abs_fn(Args a);
Value sqrt_fn(Args a);
Value sqrtpi(Args a);
Value round(Args a);
Value roundup(Args a);
Value rounddown(Args a);
Value trunc_fn(Args a);
Value int_fn(Args a);
Value sign(Args a);
Value mod(Args a);
Value quotient(Args a);
Value power(Args a);
Value exp_fn(Args a);
Value ln(Args a);
Value log10_fn(Args a);
Value log_fn(Args a);
Value pi(Args a);
Value sin_fn(Args a);
Value cos_fn(Args a);
Value tan_fn(Args a);
Value asin_fn(Args a);
Value acos_fn(Args a);
Value atan_fn(Args a);
Value atan2_fn(Args a);
Value sinh_fn(Args a);
Value cosh_fn(Args a);
Value tanh_fn(Args a);
Value asinh_fn(Args a);
Value acosh_fn(Args a);
Value atanh_fn(Args a);
Value cot(Args a);
Value csc(Args a);
Value sec(Args a);
Value coth(Args a);
Value csch(Args a);
Value sech(Args a);
Value acot(Args a);
Value acoth(Args a);
Value degrees(Args a);
Value radians(Args a);
Value even(Args a);
Value odd(Args a);
Value fact(Args a);
Value factdouble(Args a);
Value combin(Args a);
Value combina(Args a);
Value permut(Args a);
Value permutationa(Args a);
Value mround(Args a);
Value ceiling(Args a);
Value floor_fn(Args a);
Value ceiling_math(Args a);
Value floor_math(Args a);
Value ceiling_precise(Args a);
Value floor_precise(Args a);
Value rand(Args a);
Value randbetween(Args a);

}  // namespace tavrinel_calc::functions::math
