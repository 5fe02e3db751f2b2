// The dense tableau the engine used before its revised form: every pivot
// updates the whole m × (n + slacks + artificials + 1) table. Kept here as
// the reference the engine's answers are compared with.
#include "model/tableau_reference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-vizaza/model/tool_helpers.h"

namespace vizaza_test::tableau {

using namespace tavrinel_vizaza::solver;

namespace {

// The simplex tableau: m rows of one width (the right-hand side last), the
// basic column of each row and the objective row.
struct Tableau {
    // Counts the right-hand side too, so the last column is width - 1.
    std::size_t width = 0;
    std::vector<double> cells;  // m × width, row by row
    // basis[i] is the column that is basic in row i: 1 there and 0 in the other rows. The row
    // count is taken from this vector, so it has to be sized before rows() is used.
    std::vector<std::size_t> basis;
    // Holds negated gains: an entry below zero marks a column whose increase improves the
    // objective. The last cell is the objective's current value.
    std::vector<double> objective;

    std::size_t rows() const { return basis.size(); }
    std::span<double> row(std::size_t i) { return {cells.data() + i * width, width}; }
    std::span<const double> row(std::size_t i) const { return {cells.data() + i * width, width}; }
};

// Capped covers both the pivot cap of one loop and a refusal by the shared Spend.
enum class Loop : std::uint8_t { Optimal, Unbounded, Capped };

Rel mirrored(Rel rel) {
    if (rel == Rel::Le) return Rel::Ge;
    if (rel == Rel::Ge) return Rel::Le;
    return Rel::Eq;
}

// The factor is taken by value on purpose: pivot passes an element of the very row being changed,
// and a reference would see it turn to zero midway.
void subtract_times(std::span<double> target, double factor, std::span<const double> row) {
    const std::size_t n = std::min(target.size(), row.size());
    for (std::size_t j = 0; j < n; ++j)
        if (row[j] != 0.0) target[j] -= factor * row[j];
}

// The half-away-from-zero nearest whole number.
double nearest(double v) {
    return std::round(v);
}

// Makes column c basic in row r by scaling that row to 1 at c and clearing c elsewhere. The entry
// must not be zero; callers test it against a tolerance first. With 2x + y = 6 as pivot row, it
// becomes x + 0.5y = 3, and a row x + y = 4 becomes 0.5y = 1.
void pivot(Tableau& t, std::size_t r, std::size_t c) {
    std::span<double> pr = t.row(r);
    const double p = pr[c];
    for (double& v : pr) v /= p;
    for (std::size_t i = 0; i < t.rows(); ++i) {
        if (i == r) continue;
        std::span<double> ri = t.row(i);
        const double f = ri[c];
        if (f != 0.0) subtract_times(ri, f, pr);
    }
    if (c < t.objective.size() && t.objective[c] != 0.0) subtract_times(t.objective, t.objective[c], pr);
    t.basis[r] = c;
}

// Pivots until no column below the entering limit improves the objective. Optimality is tested at
// the start of a round, so a cap of 1 returns Capped after its one pivot even if that pivot
// reached the optimum.
Loop pivot_loop(Tableau& t, std::size_t entering, std::size_t cap, Spend* spend) {
    const std::size_t k = std::min(entering, t.objective.size());
    if (t.rows() == 0) {
        for (std::size_t j = 0; j < k; ++j)
            if (t.objective[j] < -EPSILON) return Loop::Unbounded;
        return Loop::Optimal;
    }
    const std::size_t last = t.width - 1;
    for (std::size_t done = 0; done < cap; ++done) {
        std::size_t j = k;
        // The first improving column enters, not the steepest. Together with the tie rule for the
        // leaving row this is Bland's rule, which keeps degenerate programs from cycling.
        for (std::size_t q = 0; q < k; ++q)
            if (t.objective[q] < -EPSILON) {
                j = q;
                break;
            }
        if (j == k) return Loop::Optimal;
        std::optional<std::size_t> candidate;
        double best = 0;
        for (std::size_t i = 0; i < t.rows(); ++i) {
            const std::span<const double> ri = t.row(i);
            // Only a positive entry makes the row's basic variable shrink as column j grows, so
            // other rows set no limit.
            if (!(ri[j] > EPSILON)) continue;
            const double ratio = ri[last] / ri[j];
            // The smallest ratio keeps every right-hand side non-negative. On a tie the smaller
            // basic column leaves: with ratios 4/2 and 6/3 and basic columns 7 and 5, column 5
            // goes.
            if (!candidate || ratio < best - EPSILON ||
                (std::fabs(ratio - best) <= EPSILON && t.basis[i] < t.basis[*candidate])) {
                candidate = i;
                best = ratio;
            }
        }
        if (!candidate) return Loop::Unbounded;
        // Charged only once a pivot is certain, so finding the optimum or an unbounded direction
        // costs nothing.
        if (spend && !spend->take()) return Loop::Capped;
        pivot(t, *candidate, j);
    }
    return Loop::Capped;
}

// Maximises c·x over x ≥ 0 in two phases: the first drives the artificials to zero to find a
// feasible vertex, the second improves the real objective from there. The pivot cap applies to
// each phase afresh, while the spend runs on through both.
LpOutcome tableau_simplex(std::span<const double> c, std::span<const Row> rows_in, std::size_t pivot_cap,
                          Spend* spend) {
    const std::size_t n = c.size();
    const std::size_t m = rows_in.size();
    std::vector<Row> rows(rows_in.begin(), rows_in.end());
    for (Row& row : rows) {
        row.coefficients.resize(n, 0.0);
        // The starting basic values are the right-hand sides and must not be negative. For
        // example, −x ≥ −2 turns into x ≤ 2, which then needs a slack but no artificial.
        if (row.rhs < 0) {
            for (double& a : row.coefficients) a = -a;
            row.rhs = -row.rhs;
            row.rel = mirrored(row.rel);
        }
    }
    if (m == 0) {
        for (double cj : c)
            if (cj > EPSILON) return Unbounded{};
        return Optimal{0.0, std::vector<double>(n, 0.0)};
    }
    std::size_t slacks = 0, artificials = 0;
    // A ≤ row takes a slack, an = row an artificial, a ≥ row one of each. With n = 2 and one row
    // of each kind the width is 2 + 2 + 2 + 1 = 7: variables, slacks, artificials, right-hand
    // side.
    for (const Row& row : rows) {
        slacks += row.rel != Rel::Eq;
        artificials += row.rel != Rel::Le;
    }
    Tableau t;
    t.width = n + slacks + artificials + 1;
    t.cells.assign(m * t.width, 0.0);
    t.basis.assign(m, 0);
    const std::size_t last = t.width - 1;
    std::size_t s = n, a = n + slacks;
    for (std::size_t i = 0; i < m; ++i) {
        std::span<double> ri = t.row(i);
        std::copy(rows[i].coefficients.begin(), rows[i].coefficients.end(), ri.begin());
        ri[last] = rows[i].rhs;
        if (rows[i].rel == Rel::Le) {
            ri[s] = 1.0;
            t.basis[i] = s++;
        } else {
            // The surplus column has −1 and would start at a negative value, so the artificial is
            // basic instead.
            if (rows[i].rel == Rel::Ge) ri[s++] = -1.0;
            ri[a] = 1.0;
            t.basis[i] = a++;
        }
    }
    const std::size_t first_artificial = n + slacks;
    if (artificials > 0) {
        t.objective.assign(t.width, 0.0);
        for (std::size_t j = first_artificial; j < last; ++j) t.objective[j] = 1.0;
        // Basic columns must read zero in the objective row. Subtracting their rows does that and
        // leaves minus the sum of the artificials in the last cell.
        for (std::size_t i = 0; i < m; ++i)
            if (t.basis[i] >= first_artificial) subtract_times(t.objective, 1.0, t.row(i));
        const Loop one = pivot_loop(t, last, pivot_cap, spend);
        if (one == Loop::Capped) return NodeLimit{};
        if (one == Loop::Unbounded) return Infeasible{};
        double scale = 1.0;
        for (const Row& row : rows) scale = std::max(scale, std::fabs(row.rhs));
        // For x ≥ 5 with x ≤ 3 the cell starts at −5 and one pivot brings it to −2, where no
        // column improves it: infeasible. The tolerance grows with the largest right-hand side.
        if (t.objective[last] < -FEASIBILITY * scale) return Infeasible{};
        // An artificial still basic here is zero within tolerance, so it can be swapped for a real
        // column of either sign. If the row has none, it is redundant, as with a repeated
        // equality, and the artificial stays. These pivots are charged to neither cap.
        for (std::size_t i = 0; i < m; ++i) {
            if (t.basis[i] < first_artificial) continue;
            const std::span<const double> ri = t.row(i);
            for (std::size_t j = 0; j < first_artificial; ++j)
                if (std::fabs(ri[j]) > FEASIBILITY) {
                    pivot(t, i, j);
                    break;
                }
        }
    }
    t.objective.assign(t.width, 0.0);
    for (std::size_t j = 0; j < n; ++j) t.objective[j] = -c[j];
    for (std::size_t i = 0; i < m; ++i) {
        const double f = t.objective[t.basis[i]];
        if (f != 0.0) subtract_times(t.objective, f, t.row(i));
    }
    // The limit first_artificial keeps artificials from entering again, which would leave the
    // feasible region.
    const Loop two = pivot_loop(t, first_artificial, pivot_cap, spend);
    if (two == Loop::Capped) return NodeLimit{};
    if (two == Loop::Unbounded) return Unbounded{};
    std::vector<double> x(n, 0.0);
    // Variables that are not basic are zero; basic columns from n on are slacks or artificials and
    // have no place in x.
    for (std::size_t i = 0; i < m; ++i)
        if (t.basis[i] < n) x[t.basis[i]] = t.row(i)[last];
    double value = 0;
    for (std::size_t j = 0; j < n; ++j) value += c[j] * x[j];
    return Optimal{value, std::move(x)};
}

// Solves without the integer flags. A free variable becomes the difference of two non-negative
// ones, the second in an extra column from n on; a value of −3 comes back as 0 − 3. The k-th extra
// column must belong to free_indices[k].
LpOutcome relaxation_of(const Lp& lp, const Limits& limits, Spend& spend) {
    const std::size_t n = lp.objective.size();
    std::vector<std::size_t> free_indices;
    for (std::size_t j = 0; j < n && j < lp.free.size(); ++j)
        if (lp.free[j]) free_indices.push_back(j);
    if (free_indices.empty()) return tableau_simplex(lp.objective, lp.constraints, limits.pivots, &spend);
    const std::vector<double> c = relaxation_row(n, free_indices, lp.objective);
    std::vector<Row> rows;
    rows.reserve(lp.constraints.size());
    for (const Row& row : lp.constraints)
        rows.push_back({relaxation_row(n, free_indices, row.coefficients), row.rel, row.rhs});
    LpOutcome out = tableau_simplex(c, rows, limits.pivots, &spend);
    Optimal* opt = std::get_if<Optimal>(&out);
    if (!opt) return out;
    std::vector<double> x(opt->x.begin(), opt->x.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t k = 0; k < free_indices.size(); ++k) x[free_indices[k]] -= opt->x[n + k];
    return Optimal{opt->value, std::move(x)};
}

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

// Depth-first search on an explicit stack, starting from a node without bounds. One Spend serves
// all nodes, so the work cap covers the whole search, and f means something only once there is an
// incumbent.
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
    while (!stack.empty()) {
        if (nodes >= limits.nodes || spend.stopped()) return NodeLimit{incumbent, f};
        Node node = std::move(stack.back());
        stack.pop_back();
        // Starts again from the model's rows, so the bounds of the previous node do not leak into
        // this one.
        node_lp.constraints = lp.constraints;
        for (const Bound& b : node) {
            std::vector<double> e(n, 0.0);
            e[b.variable] = 1.0;
            node_lp.constraints.push_back({std::move(e), b.rel, b.value});
        }
        LpOutcome out = relaxation_of(node_lp, limits, spend);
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
        // A node's relaxation bounds everything beneath it, so one that does not beat the
        // incumbent by the tolerance is dropped; an equal value keeps the solution found first.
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
        // The value is farther than INTEGRALITY from a whole number, so the two differ and both
        // branches exclude it: 2.5 gives x ≤ 2 and x ≥ 3.
        const double down = std::floor(xj), up = std::ceil(xj);
        // The low branch copies the node and has to come first, because the high branch moves it
        // away.
        Node low = bounded(node, {*branch, Rel::Le, down});
        Node high = bounded(std::move(node), {*branch, Rel::Ge, up});
        // The branch pushed last is popped first, so the nearer side is explored first: 2.3 goes
        // down, 2.5 goes up.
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

// A single integer flag within the first n variables sends the program to branch and bound;
// otherwise one relaxation is the answer and the node limit plays no part.
LpOutcome solve_lp(const Lp& lp, const Limits& limits) {
    const std::size_t n = lp.objective.size();
    for (std::size_t j = 0; j < n && j < lp.integer.size(); ++j)
        if (lp.integer[j]) return branch_and_bound(lp, limits);
    Spend spend(limits);
    return relaxation_of(lp, limits, spend);
}

}  // namespace vizaza_test::tableau
