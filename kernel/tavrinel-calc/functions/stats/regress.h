#pragma once
// Regression over paired samples and several predictors, and the
// distribution-shape statistics that share its pairing step.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::regress {

extern const Def DEFS[25];

using value::ErrorKind;
using Nodes = std::span<const ast::Expr>;
using Matrix = std::vector<std::vector<double>>;

struct Pairs {
    std::vector<double> y, x;
};
std::expected<Pairs, ErrorKind> pairs(eval::Eval& ev, const ast::Expr& first, const ast::Expr& second);

enum class Stat { Correl, Rsq, Slope, Intercept, Steyx, CovarP, CovarS };
eval::Ev pair_stat(eval::Eval& ev, Nodes args, Stat s);

// The observed values (logarithms for the exponential fits) and n rows of k predictors.
struct Fit {
    std::vector<double> y;
    std::vector<double> x;  // row-major, n by k
    std::size_t k = 1;
};
std::expected<Fit, ErrorKind> fit_data(eval::Eval& ev, Nodes args, bool exponential);

struct Solution {
    std::vector<double> coefficients;
    double intercept = 0;
    Matrix normal;
};
std::optional<Solution> least_squares(const Fit& f, bool constant);
// Gauss-Jordan with partial pivoting (ties to the last row); none when singular.
std::optional<Matrix> invert(const Matrix& m);

eval::Ev linest(eval::Eval& ev, Nodes args, bool exponential);
eval::Ev trend(eval::Eval& ev, Nodes args, bool exponential);
eval::Ev forecast(eval::Eval& ev, Nodes args);

eval::Ev frequency(eval::Eval& ev, Nodes args);
eval::Ev prob(eval::Eval& ev, Nodes args);
eval::Ev percentrank(eval::Eval& ev, Nodes args, bool inclusive);
eval::Ev trimmean(eval::Eval& ev, Nodes args);
enum class Moment { Skew, SkewP, Kurt };
eval::Ev moments(eval::Eval& ev, Nodes args, Moment m);
eval::Ev mode_mult(eval::Eval& ev, Nodes args);

}  // namespace tavrinel_calc::functions::regress
