/*
 * Searches for variable values by writing trial numbers into the sheet's own cells and reading the
 * objective and constraint cells back. prepare_solver checks the model without touching the book
 * and packs it into Prepared, including the inputs to put back later. search_solver then takes the
 * linear or the nonlinear path, and both reach the sheet through solver_eval. It restores the
 * original inputs before returning, so a found point is handed back as numbers and is not left in
 * the cells.
 */
#include "tavrinel-vizaza/bridge/what_if.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/bridge/cells.h"
#include "tavrinel-vizaza/model/grid.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::book {

namespace {

using solver::ConstraintKind;

std::string trimmed(std::string_view text) {
    return std::string(tavrinel_unicode::props::trim_white_space(text));
}

bool is_formula(std::string_view input) {
    return !input.empty() && input.front() == '=';
}

// The index found here also addresses the flag vectors of Prepared and the coordinates of a trial
// point, which all keep the order of p.variables. A cell that is not a variable gives -1, so
// callers test the sign before indexing.
std::ptrdiff_t variable_index(const Prepared& p, std::uint32_t row, std::uint32_t col) {
    const auto at = std::ranges::find(p.variables, std::pair{row, col});
    return at == p.variables.end() ? -1 : at - p.variables.begin();
}

// A row's cell: a number as itself, an empty cell or failed read as 0,
// anything else makes the point unusable.
std::optional<double> row_value(const Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    const CellValue v = book.value(sheet, row, col);
    if (const double* d = std::get_if<double>(&v)) return *d;
    if (std::holds_alternative<EmptyValue>(v)) return 0.0;
    return std::nullopt;
}

}  // namespace

// Turns the model's texts into cell coordinates and numbers, stopping at the first problem with a
// message for the user. The book is const here, so a refused model leaves the sheet as it was.
std::expected<Prepared, std::string> prepare_solver(const Book& book, std::uint32_t sheet,
                                                    const solver::SolverModel& model) {
    Prepared p;
    p.sheet = sheet;
    p.goal = model.goal;
    p.nonlinear = model.nonlinear;
    const auto objective = solver::cells_of(model.objective);
    if (!objective || objective->size() != 1)
        return std::unexpected(std::string("«Оптимизировать целевую функцию» — укажите одну ячейку"));
    std::tie(p.objective_row, p.objective_col) = objective->front();
    if (!is_formula(book.input(sheet, p.objective_row, p.objective_col)))
        return std::unexpected(std::string("Целевая ячейка должна содержать формулу"));
    auto variables = solver::cells_of(model.variables);
    if (!variables) return std::unexpected("«Изменяя ячейки переменных»: " + variables.error());
    if (variables->size() > solver::MAX_VARIABLES)
        return std::unexpected("Изменяемых ячеек не больше " + std::to_string(solver::MAX_VARIABLES));
    p.variables = std::move(*variables);
    for (const auto& [r, c] : p.variables) {
        const std::string name = grid::cell_name(r, c);
        // The input is tested as well as the value: a formula that yields a number would pass the
        // value test below, and the trial writes would then overwrite it.
        if (is_formula(book.input(sheet, r, c)))
            return std::unexpected("Изменяемая ячейка " + name + " содержит формулу — нужны значения");
        const CellValue v = book.value(sheet, r, c);
        if (!std::holds_alternative<double>(v) && !std::holds_alternative<EmptyValue>(v))
            return std::unexpected("Изменяемая ячейка " + name + " должна быть числом или пустой");
    }
    const std::size_t n = p.variables.size();
    p.integer.assign(n, false), p.binary.assign(n, false), p.bounded.assign(n, false), p.free.assign(n, false);
    for (const solver::Constraint& con : model.constraints) {
        const auto cells = solver::cells_of(con.cells);
        if (!cells) return std::unexpected(solver::constraint_error(con, cells.error()));
        // These kinds add no row; they only set flags on variables, so a cell outside the variable
        // list is an error. A binary variable counts as bounded because simplex_path gives it
        // explicit rows for 0 and 1.
        if (con.kind == ConstraintKind::Int || con.kind == ConstraintKind::Bin) {
            for (const auto& [r, c] : *cells) {
                const std::ptrdiff_t k = variable_index(p, r, c);
                if (k < 0) return std::unexpected(solver::integer_error(con));
                if (con.kind == ConstraintKind::Int) {
                    p.integer[k] = true;
                } else {
                    p.binary[k] = true;
                    p.bounded[k] = true;
                }
            }
            continue;
        }
        // One right side per left cell. With three cells on the left, the number 10 or a single
        // cell is repeated three times, while a three-cell range is paired by position; any other
        // size is refused.
        std::vector<Rhs> rhs;
        if (const auto number = fill::parse_number(trimmed(con.rhs))) {
            rhs.assign(cells->size(), *number);
        } else {
            const auto right = solver::cells_of(con.rhs);
            if (!right) return std::unexpected(solver::constraint_error(con, right.error()));
            if (right->size() == 1) {
                rhs.assign(cells->size(), RhsCell{right->front().first, right->front().second});
            } else if (right->size() == cells->size()) {
                for (const auto& [r, c] : *right) rhs.push_back(RhsCell{r, c});
            } else {
                return std::unexpected("«" + con.describe() +
                                       "»: правая часть — число, одна ячейка или диапазон того же размера");
            }
        }
        // The cast relies on the remaining constraint kinds having the same numeric values as
        // their Rel counterparts; Int and Bin have already left the loop.
        const auto rel = static_cast<solver::Rel>(con.kind);
        for (std::size_t i = 0; i < cells->size(); ++i) {
            const auto [r, c] = (*cells)[i];
            p.rows.push_back({r, c, rel, rhs[i]});
            // A relation other than Le set directly on a variable replaces its default lower limit
            // of zero. With x >= -5 the variable must be able to go below zero, whereas x <= 5
            // alone leaves the default in place.
            if (rel != solver::Rel::Le)
                if (const std::ptrdiff_t k = variable_index(p, r, c); k >= 0) p.bounded[k] = true;
        }
    }
    // Counted after expansion, since one constraint over a range of 50 cells makes 50 rows.
    if (p.rows.size() > solver::MAX_ROWS)
        return std::unexpected("Ограничений не больше " + std::to_string(solver::MAX_ROWS));
    // Free means without the implied x >= 0: either the model does not ask for it, or an explicit
    // constraint has taken its place.
    for (std::size_t k = 0; k < n; ++k) p.free[k] = !model.non_negative || p.bounded[k];
    if (model.goal == solver::Goal::Value) {
        const auto target = fill::parse_number(trimmed(model.target));
        if (!target) return std::unexpected(std::string("«Значение» цели должно быть числом"));
        p.target = *target;
    }
    // Inputs are saved as text for restore_variables, and the values become the nonlinear search's
    // start, with an empty cell starting at 0. This must happen before any trial is written.
    for (const auto& [r, c] : p.variables) {
        p.saved_inputs.push_back(book.input(sheet, r, c));
        const CellValue v = book.value(sheet, r, c);
        const double* d = std::get_if<double>(&v);
        p.start.push_back(d ? *d : 0.0);
    }
    return p;
}

// Writes the point into the variable cells, then reads the results. The trial values stay in the
// sheet, even when a write or read fails partway, so whoever runs evaluations must call
// restore_variables afterwards.
std::optional<solver::Evaluation> solver_eval(Book& book, const Prepared& p, std::span<const double> x) {
    const std::size_t n = std::min(x.size(), p.variables.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!book.set_input(p.sheet, p.variables[i].first, p.variables[i].second, fill::number_input(x[i])))
            return std::nullopt;
    const CellValue objective = book.value(p.sheet, p.objective_row, p.objective_col);
    // Stricter than row_value: an empty objective makes the point unusable instead of counting as
    // 0.
    const double* f = std::get_if<double>(&objective);
    if (!f) return std::nullopt;
    solver::Evaluation out{*f, {}};
    out.differences.reserve(p.rows.size());
    for (const ModelRow& row : p.rows) {
        const auto left = row_value(book, p.sheet, row.row, row.col);
        if (!left) return std::nullopt;
        double right = 0;
        if (const double* v = std::get_if<double>(&row.rhs)) {
            right = *v;
        } else {
            const RhsCell cell = std::get<RhsCell>(row.rhs);
            const auto r = row_value(book, p.sheet, cell.row, cell.col);
            if (!r) return std::nullopt;
            right = *r;
        }
        // Left minus right, so every relation is judged against zero: a cell holding 7 under a
        // limit of 10 gives -3.
        out.differences.push_back(*left - right);
    }
    return out;
}

// Write results are ignored so that one failing cell does not keep the rest from being restored.
void restore_variables(Book& book, const Prepared& p) {
    for (std::size_t i = 0; i < p.variables.size() && i < p.saved_inputs.size(); ++i)
        (void)book.set_input(p.sheet, p.variables[i].first, p.variables[i].second, p.saved_inputs[i]);
}

namespace {

// The test point's coordinates: 1.5, 3, 4.5, 2.25, 3.75, repeating.
double test_coordinate(std::size_t k) {
    return static_cast<double>((7 * k) % 5) * 0.75 + 1.5;
}

// Within (|actual| + 1) × 1e-7 of what the probed line predicts.
bool near_line(double predicted, double actual) {
    // The added 1 keeps the tolerance above zero when the actual value is 0. A NaN on either side
    // compares false and so counts as not linear.
    return std::fabs(predicted - actual) <= (std::fabs(actual) + 1) * 1e-7;
}

// Recovers the linear model by probing: the zero point gives the constants, each unit point gives
// one column of coefficients, and a last point checks the fit. For 2x + 3y + 5 the probes read 5,
// 7 and 8, giving coefficients 2 and 3; the test point (1.5, 3) must then read 17.
std::expected<Searched, std::string> simplex_path(Book& book, const Prepared& p, const solver::Limits& limits) {
    const std::size_t n = p.variables.size();
    const std::size_t m = p.rows.size();
    std::vector<double> point(n, 0.0);
    const auto zero = solver_eval(book, p, point);
    if (!zero) return std::unexpected(std::string(EVALUATION_TEXT));
    std::vector<double> c(n);
    std::vector<std::vector<double>> a(m, std::vector<double>(n));
    for (std::size_t k = 0; k < n; ++k) {
        // Clears the previous unit coordinate, so the change from the zero point belongs to
        // variable k alone.
        std::ranges::fill(point, 0.0);
        point[k] = 1.0;
        const auto unit = solver_eval(book, p, point);
        if (!unit) return std::unexpected(std::string(EVALUATION_TEXT));
        c[k] = unit->objective - zero->objective;
        for (std::size_t i = 0; i < m; ++i) a[i][k] = unit->differences[i] - zero->differences[i];
    }
    for (std::size_t k = 0; k < n; ++k) point[k] = test_coordinate(k);
    const auto test = solver_eval(book, p, point);
    if (!test) return std::unexpected(std::string(EVALUATION_TEXT));
    auto dot = [&](const std::vector<double>& row) {
        double s = 0;
        for (std::size_t k = 0; k < n; ++k) s += row[k] * point[k];
        return s;
    };
    if (!near_line(dot(c) + zero->objective, test->objective)) return std::unexpected(std::string(NOT_LINEAR_TEXT));
    for (std::size_t i = 0; i < m; ++i)
        if (!near_line(dot(a[i]) + zero->differences[i], test->differences[i]))
            return std::unexpected(std::string(NOT_LINEAR_TEXT));
    solver::Lp lp;
    // The constant moves to the right side: x + y <= 10 reads -10 at zero, so the row becomes x +
    // y <= 10 again.
    for (std::size_t i = 0; i < m; ++i) lp.constraints.push_back({a[i], p.rows[i].rel, -zero->differences[i]});
    if (p.goal == solver::Goal::Value) {
        // A target value becomes an equality row with a zero objective, so any feasible point will
        // do. With target 20 and constant 5, the coefficients must sum to 15 at the solution.
        lp.constraints.push_back({c, solver::Rel::Eq, p.target - zero->objective});
        lp.objective.assign(n, 0.0);
    } else if (p.goal == solver::Goal::Min) {
        // The coefficients are negated because the solver maximizes, as the unchanged copy for the
        // remaining goal shows.
        for (double v : c) lp.objective.push_back(-v);
    } else {
        lp.objective = c;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (!p.binary[k]) continue;
        std::vector<double> e(n, 0.0);
        e[k] = 1.0;
        // The first row copies e and the second moves it, so their order matters.
        lp.constraints.push_back({e, solver::Rel::Le, 1.0});
        lp.constraints.push_back({std::move(e), solver::Rel::Ge, 0.0});
    }
    lp.free = p.free;
    // A binary variable is integer as well; together with its two rows that leaves just 0 and 1.
    for (std::size_t k = 0; k < n; ++k) lp.integer.push_back(p.integer[k] || p.binary[k]);
    const solver::LpOutcome out = solver::solve_lp(lp, limits);
    if (const auto* opt = std::get_if<solver::Optimal>(&out))
        return Searched{opt->x, "Решение найдено. Все ограничения и условия оптимальности выполнены."};
    if (std::holds_alternative<solver::Infeasible>(out))
        return Searched{std::nullopt, "Поиск решения не может найти подходящего решения: ограничения несовместны."};
    if (std::holds_alternative<solver::Unbounded>(out))
        return Searched{std::nullopt,
                        "Значения целевой ячейки не сходятся: задача не ограничена — добавьте ограничения."};
    // The other three outcomes have returned by now, so this get expects NodeLimit. Its best point
    // may be missing, which decides between the two messages.
    const auto& limit = std::get<solver::NodeLimit>(out);
    if (limit.best)
        return Searched{limit.best,
                        "Достигнут предел перебора целочисленных вариантов: сохранено лучшее "
                        "найденное решение."};
    return Searched{std::nullopt, "Достигнут предел перебора: допустимое целочисленное решение не найдено."};
}

Searched nonlinear_path(Book& book, const Prepared& p, const solver::Limits& limits) {
    solver::SearchProblem problem;
    problem.start = p.start;
    // The search wants the opposite flag: a variable that is not free must stay at zero or above.
    for (bool f : p.free) problem.non_negative.push_back(!f);
    for (const ModelRow& row : p.rows) problem.rows.push_back(row.rel);
    problem.goal = p.goal;
    problem.target = p.target;
    // Stopped, each evaluation answers nothing at once, and the search runs out.
    const auto stopped = [&] { return limits.watch.stop && limits.watch.stop->load(std::memory_order_relaxed); };
    auto found = solver::pattern_search(
        problem, [&](std::span<const double> x) { return stopped() ? std::nullopt : solver_eval(book, p, x); });
    if (found)
        return {std::move(found),
                "Решение найдено: ограничения выполнены, достигнут локальный оптимум (нелинейный метод)."};
    return {std::nullopt, "Поиск решения не может найти допустимого решения нелинейным методом."};
}

}  // namespace

std::expected<Searched, std::string> search_solver(Book& book, const Prepared& p, const solver::Limits& limits) {
    // Integer and binary flags are handled by simplex_path alone, so the nonlinear method refuses
    // them before trying any point.
    if (p.nonlinear && (std::ranges::find(p.integer, true) != p.integer.end() ||
                        std::ranges::find(p.binary, true) != p.binary.end())) {
        restore_variables(book, p);
        return std::unexpected(std::string(SIMPLEX_ONLY_TEXT));
    }
    std::expected<Searched, std::string> out =
        p.nonlinear ? std::expected<Searched, std::string>(nonlinear_path(book, p, limits))
                    : simplex_path(book, p, limits);
    // Runs after success and failure alike, since a probe that fails midway also leaves trial
    // values in the cells. The result already holds its own numbers, so restoring does not change
    // it.
    restore_variables(book, p);
    return out;
}

}  // namespace tavrinel_vizaza::book
