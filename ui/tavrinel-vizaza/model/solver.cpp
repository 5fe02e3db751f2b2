// Built with -ffp-contract=off (CMakeLists.txt): the same model returns the
// same vertex on every build.
#include "tavrinel-vizaza/model/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "tavrinel-vizaza/model/tool_helpers.h"

namespace tavrinel_vizaza::solver {

namespace {

Rel mirrored(Rel rel) {
    if (rel == Rel::Le) return Rel::Ge;
    if (rel == Rel::Ge) return Rel::Le;
    return Rel::Eq;
}

// The half-away-from-zero nearest whole number.
double nearest(double v) {
    return std::round(v);
}

// The program in the simplex's columns: the structural ones stored both by
// column (to bring one into the basis) and by row (to price them all from
// the few rows with a dual value); then a slack for each row that is no
// equality (−1 for ≥) and an artificial for each that is no ≤, both unit
// columns, numbered in row order as a tableau would lay them out.
struct Columns {
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t first_artificial = 0;
    std::size_t count = 0;
    std::vector<std::size_t> col_start, row_start;
    std::vector<std::uint32_t> col_row, row_col;
    std::vector<double> col_value, row_value;
    std::vector<std::uint32_t> unit_row;  // of column n + k
    std::vector<double> unit_sign;
    std::vector<double> rhs;
    std::vector<std::size_t> start;  // the first basis, a unit column each row

    // The column's entries into `v`, which is all zeros.
    void scatter(std::size_t j, std::span<double> v) const {
        if (j >= n) {
            v[unit_row[j - n]] = unit_sign[j - n];
            return;
        }
        for (std::size_t k = col_start[j]; k < col_start[j + 1]; ++k) v[col_row[k]] = col_value[k];
    }
    double dot(std::size_t j, std::span<const double> v) const {
        if (j >= n) return unit_sign[j - n] * v[unit_row[j - n]];
        double s = 0;
        for (std::size_t k = col_start[j]; k < col_start[j + 1]; ++k) s += col_value[k] * v[col_row[k]];
        return s;
    }
};

// A row with a right-hand side below zero is taken negated, so the first
// basis is feasible for it or has its artificial. The buffers keep their
// room from one node of a search to the next.
void build(Columns& p, std::size_t n, std::span<const Row> rows) {
    p.n = n;
    p.m = rows.size();
    p.row_start.assign(1, 0);
    p.row_col.clear();
    p.row_value.clear();
    p.rhs.clear();
    p.unit_row.clear();
    p.unit_sign.clear();
    p.start.assign(p.m, 0);
    std::vector<std::size_t>& per_col = p.col_start;
    per_col.assign(n + 1, 0);
    std::size_t slacks = 0;
    for (const Row& row : rows) {
        const double sign = row.rhs < 0 ? -1.0 : 1.0;
        const std::size_t width = std::min(n, row.coefficients.size());
        for (std::size_t j = 0; j < width; ++j)
            if (row.coefficients[j] != 0.0) {
                p.row_col.push_back(static_cast<std::uint32_t>(j));
                p.row_value.push_back(sign * row.coefficients[j]);
                ++per_col[j + 1];
            }
        p.row_start.push_back(p.row_col.size());
        p.rhs.push_back(sign * row.rhs);
        slacks += row.rel != Rel::Eq;
    }
    p.first_artificial = n + slacks;
    for (std::size_t j = 0; j < n; ++j) per_col[j + 1] += per_col[j];
    p.col_row.resize(p.row_col.size());
    p.col_value.resize(p.row_col.size());
    for (std::size_t i = 0; i < p.m; ++i)
        for (std::size_t k = p.row_start[i]; k < p.row_start[i + 1]; ++k) {
            const std::size_t at = per_col[p.row_col[k]]++;
            p.col_row[at] = static_cast<std::uint32_t>(i);
            p.col_value[at] = p.row_value[k];
        }
    for (std::size_t j = n; j > 0; --j) per_col[j] = per_col[j - 1];
    per_col[0] = 0;
    std::size_t s = n, artificials = 0;
    for (std::size_t i = 0; i < p.m; ++i) {
        const Rel rel = rows[i].rhs < 0 ? mirrored(rows[i].rel) : rows[i].rel;
        if (rel != Rel::Eq) {
            p.unit_row.push_back(static_cast<std::uint32_t>(i));
            p.unit_sign.push_back(rel == Rel::Le ? 1.0 : -1.0);
            if (rel == Rel::Le) p.start[i] = s;
            ++s;
        }
        if (rel != Rel::Le) p.start[i] = p.first_artificial + artificials++;
    }
    for (std::size_t i = 0; i < p.m; ++i) {
        const Rel rel = rows[i].rhs < 0 ? mirrored(rows[i].rel) : rows[i].rel;
        if (rel == Rel::Le) continue;
        p.unit_row.push_back(static_cast<std::uint32_t>(i));
        p.unit_sign.push_back(1.0);
    }
    p.count = p.first_artificial + artificials;
}

// The basis's inverse as a product of eta columns over the first basis,
// which is the identity: each eta replaces one slot's column.
class Etas {
  public:
    void add(std::uint32_t slot, std::span<const double> alpha) {
        slot_.push_back(slot);
        pivot_.push_back(alpha[slot]);
        for (std::size_t i = 0; i < alpha.size(); ++i)
            if (i != slot && alpha[i] != 0.0) {
                index_.push_back(static_cast<std::uint32_t>(i));
                value_.push_back(alpha[i]);
            }
        start_.push_back(index_.size());
    }
    void add_unit(std::uint32_t slot, double pivot) {
        slot_.push_back(slot);
        pivot_.push_back(pivot);
        start_.push_back(index_.size());
    }
    std::size_t size() const { return slot_.size(); }
    void clear() {
        slot_.clear();
        pivot_.clear();
        start_.assign(1, 0);
        index_.clear();
        value_.clear();
    }

    // v ← B⁻¹v
    void ftran(std::span<double> v) const {
        for (std::size_t t = 0; t < slot_.size(); ++t) {
            const std::uint32_t p = slot_[t];
            if (v[p] == 0.0) continue;
            const double xp = v[p] / pivot_[t];
            v[p] = xp;
            for (std::size_t k = start_[t]; k < start_[t + 1]; ++k) v[index_[k]] -= value_[k] * xp;
        }
    }
    // vᵀ ← vᵀB⁻¹; four sums apart keep the additions from waiting on each other.
    void btran(std::span<double> v) const {
        for (std::size_t t = slot_.size(); t-- > 0;) {
            const std::uint32_t p = slot_[t];
            double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            std::size_t k = start_[t];
            const std::size_t end = start_[t + 1];
            for (; k + 4 <= end; k += 4) {
                s0 += value_[k] * v[index_[k]];
                s1 += value_[k + 1] * v[index_[k + 1]];
                s2 += value_[k + 2] * v[index_[k + 2]];
                s3 += value_[k + 3] * v[index_[k + 3]];
            }
            for (; k < end; ++k) s0 += value_[k] * v[index_[k]];
            v[p] = (v[p] - ((s0 + s1) + (s2 + s3))) / pivot_[t];
        }
    }

  private:
    std::vector<std::uint32_t> slot_;
    std::vector<double> pivot_;
    std::vector<std::size_t> start_{0};
    std::vector<std::uint32_t> index_;
    std::vector<double> value_;
};

enum class Loop : std::uint8_t { Optimal, Unbounded, Capped };

// A refactorisation leaves one eta per structural column in the basis; it
// is made once the pivots since the last one outnumber those, or this many,
// so its cost stays a fraction of the pivots' own.
inline constexpr std::size_t REFRESH = 32;
// A refactorisation meeting a pivot this small against its column's largest
// entry keeps the etas it has.
inline constexpr double SINGULAR = 1e-11;

// The revised simplex over the tableau's rows: row i of the tableau is the
// basis slot `slot_[i]`, so the rows keep their order through a
// refactorisation, which places columns in slots of its own choosing.
class Simplex {
  public:
    explicit Simplex(const Columns& p) : p_(p) {}

    // The first basis of the program `p_` now holds.
    void reset() {
        head_ = p_.start;
        slot_.resize(p_.m);
        basic_.assign(p_.count, 0);
        beta_ = p_.rhs;
        y_.resize(p_.m);
        z_.resize(p_.n);
        alpha_.resize(p_.m);
        etas_.clear();
        structural_ = 0;
        since_ = 0;
        for (std::size_t i = 0; i < p_.m; ++i) {
            slot_[i] = static_cast<std::uint32_t>(i);
            basic_[head_[i]] = 1;
        }
    }

    // Pivots until no column among the first `entering` improves the
    // objective −w·x; each pivot taken from `spend` when given.
    Loop run(std::span<const double> w, std::size_t entering, std::size_t cap, Spend* spend) {
        for (std::size_t done = 0; done < cap; ++done) {
            const std::optional<std::size_t> q = improving(w, entering);
            if (!q) return Loop::Optimal;
            enter(*q);
            std::optional<std::size_t> candidate;
            double best = 0;
            for (std::size_t i = 0; i < p_.m; ++i) {
                const std::uint32_t at = slot_[i];
                if (!(alpha_[at] > EPSILON)) continue;
                const double ratio = beta_[at] / alpha_[at];
                if (!candidate || ratio < best - EPSILON ||
                    (std::fabs(ratio - best) <= EPSILON && head_[at] < head_[slot_[*candidate]])) {
                    candidate = i;
                    best = ratio;
                }
            }
            if (!candidate) return Loop::Unbounded;
            if (spend && !spend->take()) return Loop::Capped;
            pivot(*candidate, *q);
        }
        return Loop::Capped;
    }

    // The objective row's last entry: −w·x of the basic values.
    double value(std::span<const double> w) const {
        double s = 0;
        for (std::size_t at = 0; at < p_.m; ++at) s += w[head_[at]] * beta_[at];
        return -s;
    }

    // Each artificial still basic is swapped for the first other column
    // with an entry in its row, where it has one.
    void drive_out() {
        for (std::size_t i = 0; i < p_.m; ++i) {
            if (head_[slot_[i]] < p_.first_artificial) continue;
            std::fill(y_.begin(), y_.end(), 0.0);
            y_[slot_[i]] = 1.0;
            etas_.btran(y_);
            for (std::size_t j = 0; j < p_.first_artificial; ++j)
                if (!basic_[j] && std::fabs(p_.dot(j, y_)) > FEASIBILITY) {
                    enter(j);
                    pivot(i, j);
                    break;
                }
        }
    }

    std::vector<double> point() const {
        std::vector<double> x(p_.n, 0.0);
        for (std::size_t at = 0; at < p_.m; ++at)
            if (head_[at] < p_.n) x[head_[at]] = beta_[at];
        return x;
    }

  private:
    // Bland's rule: the first column whose reduced cost w_j − yA_j is below −EPSILON.
    std::optional<std::size_t> improving(std::span<const double> w, std::size_t entering) {
        for (std::size_t at = 0; at < p_.m; ++at) y_[at] = w[head_[at]];
        etas_.btran(y_);
        const std::size_t k = std::min(entering, p_.count);
        const std::size_t structural = std::min(k, p_.n);
        if (structural > 0) {
            std::fill(z_.begin(), z_.end(), 0.0);
            for (std::size_t i = 0; i < p_.m; ++i) {
                const double yi = y_[i];
                if (yi == 0.0) continue;
                for (std::size_t e = p_.row_start[i]; e < p_.row_start[i + 1]; ++e)
                    z_[p_.row_col[e]] += yi * p_.row_value[e];
            }
            for (std::size_t j = 0; j < structural; ++j)
                if (!basic_[j] && w[j] - z_[j] < -EPSILON) return j;
        }
        for (std::size_t j = p_.n; j < k; ++j)
            if (!basic_[j] && w[j] - p_.unit_sign[j - p_.n] * y_[p_.unit_row[j - p_.n]] < -EPSILON) return j;
        return std::nullopt;
    }

    // The entering column in the basis's terms, into `alpha_`.
    void enter(std::size_t j) {
        std::fill(alpha_.begin(), alpha_.end(), 0.0);
        p_.scatter(j, alpha_);
        etas_.ftran(alpha_);
    }

    void pivot(std::size_t row, std::size_t j) {
        const std::uint32_t at = slot_[row];
        const double theta = beta_[at] / alpha_[at];
        for (std::size_t i = 0; i < p_.m; ++i)
            if (i != at && alpha_[i] != 0.0) beta_[i] -= alpha_[i] * theta;
        beta_[at] = theta;
        etas_.add(at, alpha_);
        basic_[head_[at]] = 0;
        structural_ -= head_[at] < p_.n;
        head_[at] = j;
        basic_[j] = 1;
        structural_ += j < p_.n;
        if (++since_ >= std::max(REFRESH, structural_)) refactor();
    }

    // The etas again from the basic columns alone: the unit ones in their
    // own rows, each structural one in the free slot where it is largest.
    void refactor() {
        since_ = 0;
        constexpr std::size_t NONE = SIZE_MAX;
        std::vector<std::size_t> head(p_.m, NONE);
        Etas etas;
        for (std::size_t j : head_) {
            if (j < p_.n) continue;
            const std::uint32_t r = p_.unit_row[j - p_.n];
            if (head[r] != NONE) return;
            head[r] = j;
            if (p_.unit_sign[j - p_.n] != 1.0) etas.add_unit(r, p_.unit_sign[j - p_.n]);
        }
        for (std::size_t j : head_) {
            if (j >= p_.n) continue;
            std::fill(alpha_.begin(), alpha_.end(), 0.0);
            p_.scatter(j, alpha_);
            etas.ftran(alpha_);
            std::size_t best = NONE;
            double largest = 0, free_largest = 0;
            for (std::size_t r = 0; r < p_.m; ++r) {
                const double a = std::fabs(alpha_[r]);
                largest = std::max(largest, a);
                if (head[r] == NONE && a > free_largest) {
                    free_largest = a;
                    best = r;
                }
            }
            if (best == NONE || free_largest <= SINGULAR * largest) return;
            etas.add(static_cast<std::uint32_t>(best), alpha_);
            head[best] = j;
        }
        std::vector<std::uint32_t> slot_of(p_.count, 0);
        for (std::size_t r = 0; r < p_.m; ++r) slot_of[head[r]] = static_cast<std::uint32_t>(r);
        for (std::uint32_t& at : slot_) at = slot_of[head_[at]];
        head_ = std::move(head);
        etas_ = std::move(etas);
        beta_ = p_.rhs;
        etas_.ftran(beta_);
    }

    const Columns& p_;
    std::vector<std::size_t> head_;    // the column in each slot
    std::vector<std::uint32_t> slot_;  // each tableau row's slot
    std::vector<char> basic_;
    std::vector<double> beta_;  // the basic values, by slot
    Etas etas_;
    std::size_t structural_ = 0;
    std::size_t since_ = 0;
    std::vector<double> y_, z_, alpha_;
};

}  // namespace

bool Spend::take() {
    if (stopped() || used_ >= limits_.work) return false;
    ++used_;
    if (limits_.watch.pivots) limits_.watch.pivots->fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool Spend::stopped() const {
    return limits_.watch.stop && limits_.watch.stop->load(std::memory_order_relaxed);
}

namespace {

// What one relaxation after another reuses.
struct Work {
    Columns p;
    Simplex s{p};
    std::vector<double> w;
};

LpOutcome simplex_in(Work& work, std::span<const double> c, std::span<const Row> rows, std::size_t pivot_cap,
                     Spend* spend) {
    const std::size_t n = c.size();
    if (rows.empty()) {
        for (double cj : c)
            if (cj > EPSILON) return Unbounded{};
        return Optimal{0.0, std::vector<double>(n, 0.0)};
    }
    const Columns& p = work.p;
    build(work.p, n, rows);
    Simplex& s = work.s;
    s.reset();
    std::vector<double>& w = work.w;
    w.assign(p.count, 0.0);
    if (p.count > p.first_artificial) {
        std::fill(w.begin() + static_cast<std::ptrdiff_t>(p.first_artificial), w.end(), 1.0);
        const Loop one = s.run(w, p.count, pivot_cap, spend);
        if (one == Loop::Capped) return NodeLimit{};
        if (one == Loop::Unbounded) return Infeasible{};
        double scale = 1.0;
        for (double b : p.rhs) scale = std::max(scale, b);
        if (s.value(w) < -FEASIBILITY * scale) return Infeasible{};
        s.drive_out();
        std::fill(w.begin(), w.end(), 0.0);
    }
    for (std::size_t j = 0; j < n; ++j) w[j] = -c[j];
    const Loop two = s.run(w, p.first_artificial, pivot_cap, spend);
    if (two == Loop::Capped) return NodeLimit{};
    if (two == Loop::Unbounded) return Unbounded{};
    std::vector<double> x = s.point();
    double value = 0;
    for (std::size_t j = 0; j < n; ++j) value += c[j] * x[j];
    return Optimal{value, std::move(x)};
}

}  // namespace

LpOutcome simplex(std::span<const double> c, std::span<const Row> rows, std::size_t pivot_cap, Spend* spend) {
    Work work;
    return simplex_in(work, c, rows, pivot_cap, spend);
}

namespace {

LpOutcome relaxation_of(Work& work, const Lp& lp, const Limits& limits, Spend& spend) {
    const std::size_t n = lp.objective.size();
    std::vector<std::size_t> free_indices;
    for (std::size_t j = 0; j < n && j < lp.free.size(); ++j)
        if (lp.free[j]) free_indices.push_back(j);
    if (free_indices.empty()) return simplex_in(work, lp.objective, lp.constraints, limits.pivots, &spend);
    const std::vector<double> c = relaxation_row(n, free_indices, lp.objective);
    std::vector<Row> rows;
    rows.reserve(lp.constraints.size());
    for (const Row& row : lp.constraints)
        rows.push_back({relaxation_row(n, free_indices, row.coefficients), row.rel, row.rhs});
    LpOutcome out = simplex_in(work, c, rows, limits.pivots, &spend);
    Optimal* opt = std::get_if<Optimal>(&out);
    if (!opt) return out;
    std::vector<double> x(opt->x.begin(), opt->x.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t k = 0; k < free_indices.size(); ++k) x[free_indices[k]] -= opt->x[n + k];
    return Optimal{opt->value, std::move(x)};
}

}  // namespace

LpOutcome relaxation(const Lp& lp, const Limits& limits) {
    Spend spend(limits);
    Work work;
    return relaxation_of(work, lp, limits, spend);
}

namespace {

// A node is the problem's rows plus its bounds; only the bounds are kept, so
// a deep search holds no copies of the whole model. A variable has at most
// one bound of each side: a branch's bound is never looser than the one it
// meets, so it takes that one's place, and a path that keeps branching on
// one variable keeps the node's rows as few as its variables.
struct Bound {
    std::size_t variable = 0;
    Rel rel = Rel::Le;
    double value = 0;
};
using Node = std::vector<Bound>;

Node bounded(Node node, const Bound& bound) {
    for (Bound& b : node)
        if (b.variable == bound.variable && b.rel == bound.rel) {
            b.value = bound.value;
            return node;
        }
    node.push_back(bound);
    return node;
}

LpOutcome branch_and_bound(const Lp& lp, const Limits& limits) {
    const std::size_t n = lp.objective.size();
    auto is_integer = [&](std::size_t j) { return j < lp.integer.size() && lp.integer[j]; };
    std::vector<Node> stack{Node{}};
    std::size_t nodes = 0;
    std::optional<std::vector<double>> incumbent;
    double f = 0;
    bool unbounded = false;
    Lp node_lp{lp.objective, {}, lp.free, {}};
    Spend spend(limits);
    Work work;
    while (!stack.empty()) {
        if (nodes >= limits.nodes || spend.stopped()) return NodeLimit{incumbent, f};
        Node node = std::move(stack.back());
        stack.pop_back();
        node_lp.constraints = lp.constraints;
        for (const Bound& b : node) {
            std::vector<double> e(n, 0.0);
            e[b.variable] = 1.0;
            node_lp.constraints.push_back({std::move(e), b.rel, b.value});
        }
        LpOutcome out = relaxation_of(work, node_lp, limits, spend);
        ++nodes;
        if (limits.watch.nodes) limits.watch.nodes->fetch_add(1, std::memory_order_relaxed);
        if (std::holds_alternative<NodeLimit>(out)) return NodeLimit{incumbent, f};
        if (std::holds_alternative<Unbounded>(out)) {
            unbounded = true;
            continue;
        }
        const Optimal* opt = std::get_if<Optimal>(&out);
        if (!opt) continue;
        const double v = opt->value;
        if (incumbent && v <= f + EPSILON * std::max(std::fabs(f), 1.0)) continue;
        std::optional<std::size_t> branch;
        for (std::size_t j = 0; j < n; ++j)
            if (is_integer(j) && std::fabs(opt->x[j] - nearest(opt->x[j])) > INTEGRALITY) {
                branch = j;
                break;
            }
        if (!branch) {
            std::vector<double> x = opt->x;
            for (std::size_t j = 0; j < n; ++j)
                if (is_integer(j)) x[j] = nearest(x[j]);
            incumbent = std::move(x);
            f = v;
            continue;
        }
        const double xj = opt->x[*branch];
        const double down = std::floor(xj), up = std::ceil(xj);
        Node low = bounded(node, {*branch, Rel::Le, down});
        Node high = bounded(std::move(node), {*branch, Rel::Ge, up});
        if (xj - down < 0.5) {
            stack.push_back(std::move(high));
            stack.push_back(std::move(low));
        } else {
            stack.push_back(std::move(low));
            stack.push_back(std::move(high));
        }
    }
    if (incumbent) return Optimal{f, std::move(*incumbent)};
    if (unbounded) return Unbounded{};
    return Infeasible{};
}

}  // namespace

LpOutcome solve_lp(const Lp& lp, const Limits& limits) {
    const std::size_t n = lp.objective.size();
    for (std::size_t j = 0; j < n && j < lp.integer.size(); ++j)
        if (lp.integer[j]) return branch_and_bound(lp, limits);
    return relaxation(lp, limits);
}

}  // namespace tavrinel_vizaza::solver
