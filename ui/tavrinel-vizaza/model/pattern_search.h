#pragma once
// The solver's nonlinear method: a pattern search on a quadratic-penalty
// merit, the weight raised a hundredfold until the rows hold.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-vizaza/model/solver.h"

namespace tavrinel_vizaza::solver {

enum class Goal : std::uint8_t { Max = 0, Min = 1, Value = 2 };

struct Evaluation {
    double objective = 0;
    std::vector<double> differences;  // left side minus right side, one per row
};
// Nothing when the sheet gave no usable numbers at the point.
using Evaluate = std::function<std::optional<Evaluation>(std::span<const double>)>;

// Counted evaluations of one search, all weights together.
inline constexpr std::size_t SEARCH_BUDGET = 20'000;
// Weights 10, 1000, 1e5, 1e7, 1e9: past the last the rows contradict.
inline constexpr double FIRST_WEIGHT = 10;
inline constexpr double WEIGHT_GROWTH = 100;
inline constexpr double LAST_WEIGHT = 1e9;
// Steps below this end a stage.
inline constexpr double SMALLEST_STEP = 1e-7;
// The rows hold when their violation is below this share of the objective.
inline constexpr double VIOLATION_SHARE = 1e-6;

struct SearchProblem {
    std::vector<double> start;
    std::vector<bool> non_negative;
    std::vector<Rel> rows;
    Goal goal = Goal::Max;
    double target = 0;
};

std::optional<std::vector<double>> pattern_search(const SearchProblem& problem, const Evaluate& evaluate);

}  // namespace tavrinel_vizaza::solver
