#pragma once
// The solver's numerical core: a linear program over non-negative, free and
// integer variables, solved by the two-phase revised simplex method with
// Bland's rule (the basis's inverse kept in product form) and depth-first
// branch and bound. Knows nothing of cells; runs on any thread, its progress
// and stop in a `Watch`.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace tavrinel_vizaza::solver {

enum class Rel : std::uint8_t { Le = 0, Eq = 1, Ge = 2 };

struct Row {
    std::vector<double> coefficients;  // shorter than the variable count: zeros after
    Rel rel = Rel::Le;
    double rhs = 0;
};

// Maximise objective·x; the objective's length is the variable count.
struct Lp {
    std::vector<double> objective;
    std::vector<Row> constraints;
    std::vector<bool> free;
    std::vector<bool> integer;
};

struct Optimal {
    double value = 0;
    std::vector<double> x;
};
struct Infeasible {};
struct Unbounded {};
// Work stopped at a cap: the best integral point so far, if any.
struct NodeLimit {
    std::optional<std::vector<double>> best;
    double value = 0;
};
using LpOutcome = std::variant<Optimal, Infeasible, Unbounded, NodeLimit>;

// The pivot cap bounds one relaxation whatever its rule does; the node cap
// bounds branch and bound; the work cap bounds the pivots of the whole
// search summed over every node: the node cap's nodes at fifty pivots each,
// about a second of a small model's search. Tests lower them to reach them.
inline constexpr std::size_t PIVOT_CAP = 50'000;
inline constexpr std::size_t NODE_CAP = 20'000;
inline constexpr std::size_t WORK_CAP = 1'000'000;

// Another thread's view of a running search, each part optional: a stop
// set there ends the search as at a cap; nodes and pivots are counted in
// as they are made.
struct Watch {
    const std::atomic<bool>* stop = nullptr;
    std::atomic<std::uint64_t>* nodes = nullptr;
    std::atomic<std::uint64_t>* pivots = nullptr;
};

struct Limits {
    std::size_t pivots = PIVOT_CAP;
    std::size_t nodes = NODE_CAP;
    std::size_t work = WORK_CAP;
    Watch watch;
};

// The pivots a search may still make, counted into its watch.
class Spend {
  public:
    explicit Spend(const Limits& limits) : limits_(limits) {}
    // One more pivot; false when the work cap is met or the search stopped.
    bool take();
    bool stopped() const;

  private:
    const Limits& limits_;
    std::size_t used_ = 0;
};

// Entries below −EPSILON enter; ratios within it tie.
inline constexpr double EPSILON = 1e-9;
// Phase one's mismatch and the drive-out's pivot size.
inline constexpr double FEASIBILITY = 1e-7;
// A value this close to a whole number counts as one.
inline constexpr double INTEGRALITY = 1e-6;

// Maximise c·x over x ≥ 0. A loop stopped at the pivot cap (or the work
// cap, or a stop) is `NodeLimit` without a point, never an optimum.
LpOutcome simplex(std::span<const double> c, std::span<const Row> rows, std::size_t pivot_cap = PIVOT_CAP,
                  Spend* spend = nullptr);
// The problem without integrality, free variables split in two.
LpOutcome relaxation(const Lp& lp, const Limits& limits = {});
LpOutcome solve_lp(const Lp& lp, const Limits& limits = {});

}  // namespace tavrinel_vizaza::solver
