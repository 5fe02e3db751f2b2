#pragma once
// The solver's model as the dialog edits it, its cell lists and the texts
// that name its constraints; the tidy value a solution is written as.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/model/pattern_search.h"

namespace tavrinel_vizaza::solver {

enum class ConstraintKind : std::uint8_t { Le = 0, Eq = 1, Ge = 2, Int = 3, Bin = 4 };

struct Constraint {
    std::string cells;
    std::string rhs;  // empty for the integer and binary kinds
    ConstraintKind kind = ConstraintKind::Le;
    bool operator==(const Constraint&) const = default;

    // "A1:A3 <= B1", "A1 = целое", "A1 = двоичное".
    std::string describe() const;
};

struct SolverModel {
    std::string objective;
    std::string target = "0";
    std::string variables;
    std::vector<Constraint> constraints;
    bool non_negative = true;
    bool nonlinear = false;
    Goal goal = Goal::Max;
    bool operator==(const SolverModel&) const = default;
};

// How a kind is shown in the constraint dialog: "<=", "=", ">=", "цел", "бин".
std::string_view kind_text(ConstraintKind kind);

// A reference piece may cover this many cells: the model's own caps (200
// variables, 1000 rows) are far below it, and it bounds the list's work.
inline constexpr std::size_t PIECE_CELLS = 1000;
inline constexpr std::size_t MAX_VARIABLES = 200;
inline constexpr std::size_t MAX_ROWS = 1000;

using CellList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // (row, column)

// References split at ";" and ",", each range row by row, first appearance
// kept; leading "=" ignored.
std::expected<CellList, std::string> cells_of(std::string_view text);

std::string integer_error(const Constraint& constraint);
std::string constraint_error(const Constraint& constraint, std::string_view failure);

// A whole number when within max(|r|, 1) × 1e-9 of one, else twelve
// significant digits (twelve decimals below 1).
double tidy(double v);

}  // namespace tavrinel_vizaza::solver
