/*
 * Turns constraint text into cell lists and Russian messages, and rounds doubles to tidy values.
 * cells_of fails on the first bad piece with a message and never hands back a partial list. Both
 * error builders quote Constraint::describe, which trims and upper-cases the references, so the
 * two messages word a constraint alike.
 */
#include "tavrinel-vizaza/model/solver_model.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::solver {

namespace {

// Only a to z are folded, so the bytes of multi-byte UTF-8 characters pass through unchanged.
std::string trimmed_upper(std::string_view text) {
    std::string out(tavrinel_unicode::props::trim_white_space(text));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::string_view kind_text(ConstraintKind kind) {
    switch (kind) {
        case ConstraintKind::Le:
            return "<=";
        case ConstraintKind::Eq:
            return "=";
        case ConstraintKind::Ge:
            return ">=";
        case ConstraintKind::Int:
            return "цел";
        case ConstraintKind::Bin:
            return "бин";
    }
    return "<=";
}

std::string Constraint::describe() const {
    const std::string c = trimmed_upper(cells);
    if (kind == ConstraintKind::Int) return c + " = целое";
    if (kind == ConstraintKind::Bin) return c + " = двоичное";
    return c + " " + std::string(kind_text(kind)) + " " + trimmed_upper(rhs);
}

std::expected<CellList, std::string> cells_of(std::string_view text) {
    text = tavrinel_unicode::props::trim_white_space(text);
    while (!text.empty() && text.front() == '=') text.remove_prefix(1);
    CellList out;
    std::size_t start = 0;
    // Empty text still gets one pass, with an empty piece; after the last piece start is size + 1,
    // which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(";,", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = tavrinel_unicode::props::trim_white_space(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        const auto range = refs::parse_range(piece);
        if (!range) return std::unexpected("«" + std::string(piece) + "» — не ссылка на ячейки");
        // Multiplied in 64 bits, so a huge range does not wrap to a small count and pass the cap.
        // The cap holds for each piece, not the list: A1:A1000;B1:B1000 gives 2000 cells.
        const std::uint64_t count = std::uint64_t{range->last_row - range->first_row + 1} *
                                    std::uint64_t{range->last_col - range->first_col + 1};
        if (count > PIECE_CELLS) return std::unexpected("«" + std::string(piece) + "» — слишком много ячеек");
        for (std::uint32_t r = range->first_row; r <= range->last_row; ++r)
            for (std::uint32_t c = range->first_col; c <= range->last_col; ++c)
                if (std::ranges::find(out, std::pair{r, c}) == out.end()) out.emplace_back(r, c);
    }
    if (out.empty()) return std::unexpected(std::string("Укажите ячейки"));
    return out;
}

std::string integer_error(const Constraint& constraint) {
    return "«" + constraint.describe() + "»: целочисленные ограничения — только для изменяемых ячеек";
}

std::string constraint_error(const Constraint& constraint, std::string_view failure) {
    return "Ограничение «" + constraint.describe() + "»: " + std::string(failure);
}

double tidy(double v) {
    const double r = std::round(v);
    // The tolerance grows with the value: 2000000.001 is within 0.002 of a whole number and
    // becomes 2000000. Zero returns here, before the logarithm.
    if (std::fabs(v - r) < std::max(std::fabs(r), 1.0) * 1e-9) return r;
    double d = std::ceil(std::log10(std::fabs(v)));
    // d counts the digits before the point: 1234.5678 gives 4, leaving 8 decimals. NaN takes d = 0
    // and stays NaN.
    if (std::isnan(d) || d < 0) d = 0;
    const double scale = std::pow(10.0, 12.0 - d);
    return std::round(v * scale) / scale;
}

}  // namespace tavrinel_vizaza::solver
