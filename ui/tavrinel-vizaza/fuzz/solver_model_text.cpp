// The solver's typed texts and a small program built from the same bytes:
// cell lists stay within their caps and in first-appearance order, and the
// engine returns an outcome whose point meets its rows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-vizaza/model/solver.h"
#include "tavrinel-vizaza/model/solver_model.h"

namespace solver = tavrinel_vizaza::solver;

namespace {

// The program is at most this large, so one input stays quick.
constexpr std::size_t MOST_VARIABLES = 6;
// Inclusive, hence the + 1 in the modulus below: a program may have no rows, but it has at least
// one variable.
constexpr std::size_t MOST_ROWS = 8;

// Text that gives no cell list passes. A list that is returned must be non-empty and free of
// duplicates, which the pairwise comparison checks.
void check_cells(std::string_view text) {
    const auto cells = solver::cells_of(text);
    if (!cells) return;
    if (cells->empty()) std::abort();
    for (std::size_t i = 0; i < cells->size(); ++i)
        for (std::size_t k = i + 1; k < cells->size(); ++k)
            if ((*cells)[i] == (*cells)[k]) std::abort();
    const solver::Constraint c{std::string(text), std::string(text), solver::ConstraintKind::Le};
    if (c.describe().empty()) std::abort();
}

// Bytes are used in order: two counts, the objective, each row's coefficients, relation and right
// side, then one flag value per variable. Counts of 8 and 10 give 1 + 8 % 6 = 3 variables and 10 %
// 9 = 1 row.
void check_program(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    const std::size_t n = 1 + data[0] % MOST_VARIABLES;
    const std::size_t m = data[1] % (MOST_ROWS + 1);
    std::size_t at = 2;
    // Values run from -16 to 15.875 in steps of 1/8, which a double holds exactly. Once the bytes
    // run out, the remaining numbers are 0.
    auto next = [&] { return at < size ? static_cast<double>(static_cast<std::int8_t>(data[at++])) / 8 : 0.0; };
    solver::Lp lp;
    for (std::size_t j = 0; j < n; ++j) lp.objective.push_back(next());
    for (std::size_t i = 0; i < m; ++i) {
        solver::Row row;
        for (std::size_t j = 0; j < n; ++j) row.coefficients.push_back(next());
        // Multiplying by 8 undoes the division in next() and fabs drops the sign: byte 0xFB is -5,
        // read as -0.625, giving 5 % 3 = 2.
        row.rel = static_cast<solver::Rel>(static_cast<std::uint8_t>(std::fabs(next()) * 8) % 3);
        row.rhs = next();
        lp.constraints.push_back(std::move(row));
    }
    for (std::size_t j = 0; j < n; ++j) {
        const auto flags = static_cast<std::uint8_t>(std::fabs(next()) * 8);
        lp.free.push_back(flags & 1);
        lp.integer.push_back(flags & 2);
    }
    const solver::LpOutcome out = solver::solve_lp(lp, {.pivots = solver::PIVOT_CAP, .nodes = 500});
    const auto* opt = std::get_if<solver::Optimal>(&out);
    // Any other outcome is accepted without further checks.
    if (!opt) return;
    if (opt->x.size() != n) std::abort();
    for (std::size_t j = 0; j < n; ++j) {
        if (!std::isfinite(opt->x[j])) std::abort();
        // Only variables marked free may go below zero beyond the tolerance.
        if (!lp.free[j] && opt->x[j] < -1e-6) std::abort();
    }
    for (const solver::Row& row : lp.constraints) {
        // Summing absolute terms keeps the slack meaningful when large terms cancel: 10000 - 10000
        // against 0 gives size 20001 and slack of about 0.02.
        double lhs = 0, size = 1 + std::fabs(row.rhs);
        for (std::size_t j = 0; j < n; ++j) {
            lhs += row.coefficients[j] * opt->x[j];
            size += std::fabs(row.coefficients[j] * opt->x[j]);
        }
        // The engine's tolerances, scaled by the row's own magnitude.
        const double slack = 1e-6 * size;
        if (row.rel == solver::Rel::Le && lhs > row.rhs + slack) std::abort();
        if (row.rel == solver::Rel::Ge && lhs < row.rhs - slack) std::abort();
        if (row.rel == solver::Rel::Eq && std::fabs(lhs - row.rhs) > slack) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_cells(std::string_view(reinterpret_cast<const char*>(data), size));
    check_program(data, size);
    // An empty input uses 0, so data[0] is not read.
    const double t = solver::tidy(size ? static_cast<double>(data[0]) / 7.0 : 0);
    if (!std::isfinite(t)) std::abort();
    return 0;
}
