/*
 * Searches for a point with the best objective while the rows hold, using only function values and
 * no derivatives. Each stage minimises the objective term plus weight times the squared violations
 * by trying steps along each coordinate and then a longer jump. A stage's end point is tested
 * against the rows and, if it fails, starts the next stage under a heavier weight. `Search`
 * carries the evaluation count across the stages.
 */
#include "tavrinel-vizaza/model/pattern_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrinel_vizaza::solver {

namespace {

// The merit of a point without usable numbers: it loses every `<` test, so the search never moves
// onto one.
constexpr double INF = std::numeric_limits<double>::infinity();

struct Search {
    const SearchProblem& problem;
    const Evaluate& evaluate;
    std::size_t counted = 0;

    void clamp(std::vector<double>& p) const {
        // `non_negative` may be shorter than the point; variables past its end are left unbounded.
        for (std::size_t k = 0; k < p.size(); ++k)
            if (k < problem.non_negative.size() && problem.non_negative[k] && p[k] < 0) p[k] = 0;
    }
    // Smaller is better for each goal: Max flips the sign, and Value takes the squared distance
    // from the target.
    double term(double f) const {
        if (problem.goal == Goal::Max) return -f;
        if (problem.goal == Goal::Min) return f;
        return (f - problem.target) * (f - problem.target);
    }
    // A difference of 3 violates Le and Eq by 3 and the remaining relation by 0; for -3 the
    // results are 0, 3 and 3. Differences without a listed relation count as Le.
    double violation(std::size_t i, double d) const {
        const Rel rel = i < problem.rows.size() ? problem.rows[i] : Rel::Le;
        if (rel == Rel::Le) return std::max(d, 0.0);
        if (rel == Rel::Eq) return std::fabs(d);
        return std::max(-d, 0.0);
    }
    // The objective term and the summed squared violations; nothing when
    // either is not finite or the point gave no numbers.
    std::optional<std::pair<double, double>> parts(std::span<const double> p) const {
        const std::optional<Evaluation> e = evaluate(p);
        if (!e) return std::nullopt;
        const double t = term(e->objective);
        if (!std::isfinite(t)) return std::nullopt;
        double penalty = 0;
        for (std::size_t i = 0; i < e->differences.size(); ++i) {
            if (!std::isfinite(e->differences[i])) return std::nullopt;
            const double v = violation(i, e->differences[i]);
            penalty += v * v;
        }
        return std::pair{t, penalty};
    }
    double merit(std::span<const double> p, double weight) {
        ++counted;
        const auto got = parts(p);
        if (!got) return INF;
        return got->first + weight * got->second;
    }
};

}  // namespace

std::optional<std::vector<double>> pattern_search(const SearchProblem& problem, const Evaluate& evaluate) {
    Search s{problem, evaluate};
    std::vector<double> x = problem.start;
    s.clamp(x);
    const std::size_t n = x.size();
    double weight = FIRST_WEIGHT;
    for (;;) {
        // Merits under different weights are not comparable, so the current point is measured
        // again for each stage.
        double m = s.merit(x, weight);
        std::vector<double> step(n);
        // A tenth of the value, but at least 1, so a variable at 0 can still move: 50 gets a step
        // of 5, and 0 gets 1.
        for (std::size_t k = 0; k < n; ++k) step[k] = std::max(0.1 * std::fabs(x[k]), 1.0);
        auto moving = [&] { return std::ranges::any_of(step, [](double v) { return v > SMALLEST_STEP; }); };
        while (moving() && s.counted < SEARCH_BUDGET) {
            std::vector<double> base = x;
            double best = m;
            for (std::size_t k = 0; k < n; ++k) {
                std::vector<double> up = base;
                up[k] += step[k];
                s.clamp(up);
                // An accepted move becomes the base for the remaining coordinates, and the
                // downward trial is skipped.
                if (const double mu = s.merit(up, weight); mu < best) {
                    base = std::move(up), best = mu;
                    continue;
                }
                std::vector<double> down = base;
                down[k] -= step[k];
                s.clamp(down);
                if (const double md = s.merit(down, weight); md < best) base = std::move(down), best = md;
            }
            // Nothing improved, so the same point is tried with finer steps. A step of 1 falls
            // below the limit after 24 halvings.
            if (!(best < m)) {
                for (double& v : step) v /= 2;
                continue;
            }
            std::vector<double> p(n);
            // Repeats the whole move once more beyond `base`: from 2 to 3, the trial is 4. If that
            // is no better, `base` itself is kept.
            for (std::size_t k = 0; k < n; ++k) p[k] = 2 * base[k] - x[k];
            s.clamp(p);
            if (const double mp = s.merit(p, weight); mp < best) {
                x = std::move(p), m = mp;
            } else {
                x = std::move(base), m = best;
            }
        }
        // The violation here is unweighted. An objective term of 999 allows 0.001, and the added 1
        // keeps the allowance above zero when the term is 0.
        const auto check = s.parts(x);
        if (check && std::sqrt(check->second) <= (std::fabs(check->first) + 1) * VIOLATION_SHARE) return x;
        weight *= WEIGHT_GROWTH;
        // The test is strict, so the stage at exactly 1e9 still runs.
        if (weight > LAST_WEIGHT || s.counted >= SEARCH_BUDGET) return std::nullopt;
    }
}

}  // namespace tavrinel_vizaza::solver
