#pragma once
// The probability functions: continuous distributions (continuous.cpp),
// discrete distributions (discrete.cpp), inverse distributions (inverse.cpp),
// statistical tests and confidence intervals (hypothesis.cpp).

#include <span>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::dist {

extern const Def DEFS[73];

using value::Value;
using Args = std::span<const Value>;
using Nodes = std::span<const ast::Expr>;

// Student's t distribution function; df may be fractional.
double t_cdf(double x, double df);

// Continuous distributions.
Value norm_dist(Args a);
Value norm_s_dist(Args a);
Value normsdist(Args a);
Value standardize(Args a);
Value phi(Args a);
Value gauss(Args a);
Value lognorm_dist(Args a);
Value lognormdist(Args a);
Value expon(Args a);
Value weibull(Args a);
Value gamma_fn(Args a);
Value gammaln(Args a);
Value gamma_dist(Args a);
Value beta_dist(Args a);
Value betadist(Args a);
Value chisq_dist(Args a);
Value chisq_rt(Args a);
Value f_dist(Args a);
Value f_rt(Args a);
Value t_dist(Args a);
Value t_dist_2t(Args a);
Value t_dist_rt(Args a);
Value tdist(Args a);
Value fisher(Args a);
Value fisherinv(Args a);

// Discrete distributions.
Value binom_dist(Args a);
Value binom_range(Args a);
Value binom_inv(Args a);
Value negbinom_dist(Args a);
Value negbinomdist(Args a);
Value hypgeom_dist(Args a);
Value hypgeomdist(Args a);
Value poisson(Args a);

// Inverse distributions.
Value norm_inv_fn(Args a);
Value norm_s_inv(Args a);
Value lognorm_inv(Args a);
Value gamma_inv(Args a);
Value beta_inv(Args a);
Value chisq_inv(Args a);
Value chisq_inv_rt(Args a);
Value f_inv(Args a);
Value f_inv_rt(Args a);
Value t_inv(Args a);
Value t_inv2(Args a);

// Tests and confidence intervals.
eval::Ev chisq_test(eval::Eval& ev, Nodes args);
eval::Ev f_test(eval::Eval& ev, Nodes args);
eval::Ev t_test(eval::Eval& ev, Nodes args);
eval::Ev z_test(eval::Eval& ev, Nodes args);
Value confidence_norm(Args a);
Value confidence_t(Args a);

}  // namespace tavrinel_calc::functions::dist
