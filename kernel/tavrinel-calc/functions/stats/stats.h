#pragma once
// The statistics functions: averages, extremes, spread, counts, order
// statistics, percentiles and ranks (stats.cpp), and the conditional
// aggregates COUNTIF to MINIFS (conditional.cpp).

#include <expected>
#include <span>
#include <vector>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::stats {

extern const Def DEFS[47];

using value::ErrorKind;
using Nodes = std::span<const ast::Expr>;
using Numbers = std::expected<double, ErrorKind>;

// One number from a node: evaluated, implicitly intersected, read in the 1900 system.
Numbers scalar_num(eval::Eval& ev, const ast::Expr& node);
// The numbers of `nodes` in plain mode through `f`; not finite is #NUM!.
eval::Ev agg(eval::Eval& ev, Nodes nodes, Numbers (*f)(std::vector<double>&));
// Variance by the two passes: mean first, then squared deviations.
Numbers var(std::span<const double> xs, bool sample);
// Sorts `xs` ascending and gives its k-th percentile.
Numbers percentile(std::vector<double>& xs, double k, bool inclusive);
Numbers median(std::vector<double>& xs);
Numbers mode(std::vector<double>& xs);

eval::Ev average(eval::Eval& ev, Nodes args);
eval::Ev averagea(eval::Eval& ev, Nodes args);
eval::Ev min(eval::Eval& ev, Nodes args);
eval::Ev mina(eval::Eval& ev, Nodes args);
eval::Ev max(eval::Eval& ev, Nodes args);
eval::Ev maxa(eval::Eval& ev, Nodes args);
eval::Ev median_fn(eval::Eval& ev, Nodes args);
eval::Ev stdev(eval::Eval& ev, Nodes args);
eval::Ev stdeva(eval::Eval& ev, Nodes args);
eval::Ev stdevp(eval::Eval& ev, Nodes args);
eval::Ev stdevpa(eval::Eval& ev, Nodes args);
eval::Ev var_s(eval::Eval& ev, Nodes args);
eval::Ev vara(eval::Eval& ev, Nodes args);
eval::Ev var_p(eval::Eval& ev, Nodes args);
eval::Ev varpa(eval::Eval& ev, Nodes args);
eval::Ev devsq(eval::Eval& ev, Nodes args);
eval::Ev avedev(eval::Eval& ev, Nodes args);
eval::Ev geomean(eval::Eval& ev, Nodes args);
eval::Ev harmean(eval::Eval& ev, Nodes args);
eval::Ev count(eval::Eval& ev, Nodes args);
eval::Ev counta(eval::Eval& ev, Nodes args);
eval::Ev countblank(eval::Eval& ev, Nodes args);
eval::Ev large(eval::Eval& ev, Nodes args);
eval::Ev small(eval::Eval& ev, Nodes args);
eval::Ev mode_fn(eval::Eval& ev, Nodes args);
eval::Ev percentile_inc(eval::Eval& ev, Nodes args);
eval::Ev percentile_exc(eval::Eval& ev, Nodes args);
eval::Ev quartile_inc(eval::Eval& ev, Nodes args);
eval::Ev quartile_exc(eval::Eval& ev, Nodes args);
eval::Ev rank(eval::Eval& ev, Nodes args);
eval::Ev rank_avg(eval::Eval& ev, Nodes args);

// Conditional aggregates. Kinds: 0 count, 1 sum, 2 average, 3 maximum, 4 minimum.
enum class Kind { Count = 0, Sum = 1, Average = 2, Max = 3, Min = 4 };
eval::Ev countif(eval::Eval& ev, Nodes args);
eval::Ev sumif(eval::Eval& ev, Nodes args);
eval::Ev averageif(eval::Eval& ev, Nodes args);
eval::Ev countifs(eval::Eval& ev, Nodes args);
eval::Ev sumifs(eval::Eval& ev, Nodes args);
eval::Ev averageifs(eval::Eval& ev, Nodes args);
eval::Ev maxifs(eval::Eval& ev, Nodes args);
eval::Ev minifs(eval::Eval& ev, Nodes args);

}  // namespace tavrinel_calc::functions::stats
