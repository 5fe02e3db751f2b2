#pragma once
// The solver's side of the workbook: a model checked against a sheet, the
// sheet evaluated at trial points by writing the variable cells, the linear
// program probed from those evaluations, and the cells put back.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/model/pattern_search.h"
#include "tavrinel-vizaza/model/solver.h"
#include "tavrinel-vizaza/model/solver_model.h"

namespace tavrinel_vizaza::book {

struct RhsCell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
};
using Rhs = std::variant<double, RhsCell>;

struct ModelRow {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    solver::Rel rel = solver::Rel::Le;
    Rhs rhs = 0.0;
};

// A model checked against one sheet.
struct Prepared {
    std::uint32_t sheet = 0;
    std::uint32_t objective_row = 0;
    std::uint32_t objective_col = 0;
    solver::CellList variables;
    std::vector<ModelRow> rows;
    std::vector<bool> integer, binary, bounded, free;
    double target = 0;
    solver::Goal goal = solver::Goal::Max;
    bool nonlinear = false;
    std::vector<std::string> saved_inputs;  // the variable cells' inputs before the run
    std::vector<double> start;              // their values, non-numbers as 0
};

inline constexpr std::string_view EVALUATION_TEXT =
    "Формулы модели дают ошибку или не число — проверьте целевую ячейку и ограничения";
inline constexpr std::string_view NOT_LINEAR_TEXT =
    "Условия линейности для симплекс-метода не выполнены — выберите «Нелинейный метод»";
inline constexpr std::string_view SIMPLEX_ONLY_TEXT = "Ограничения «цел» и «бин» поддерживает только симплекс-метод";

// The checks of the model in their order; the first failure's text.
std::expected<Prepared, std::string> prepare_solver(const Book& book, std::uint32_t sheet,
                                                    const solver::SolverModel& model);
// Nothing when a write is refused or a cell gives no usable number.
std::optional<solver::Evaluation> solver_eval(Book& book, const Prepared& prepared, std::span<const double> x);
// The variable cells get their saved inputs back; refusals are ignored.
void restore_variables(Book& book, const Prepared& prepared);

// A run's end without its write-back: the point to write, if any, and the
// message; or an error text (a failed evaluation, a model that is not linear).
struct Searched {
    std::optional<std::vector<double>> point;
    std::string message;
};
// The variables are restored before this returns, whatever the end.
std::expected<Searched, std::string> search_solver(Book& book, const Prepared& prepared,
                                                   const solver::Limits& limits = {});

}  // namespace tavrinel_vizaza::book
