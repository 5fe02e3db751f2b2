// The import report: the formulas of a package that the formula engine did
// not take as stored, where each one stands, and the text that shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc_xlsx::import {

struct CellPlace {
    std::string sheet;
    std::uint32_t row = 0;  // 0-based
    std::uint32_t col = 0;  // 0-based
    friend bool operator==(const CellPlace&, const CellPlace&) = default;
};

struct NamePlace {
    std::string name;
    // The sheet of a sheet-scoped name whose scope is a sheet of the book.
    std::optional<std::string> sheet;
    friend bool operator==(const NamePlace&, const NamePlace&) = default;
};

using Location = std::variant<CellPlace, NamePlace>;

struct Issue {
    std::string formula;  // as the package stores it
    std::string message;
    Location location;

    // 'O''Neil'!B3 for a cell, имя 'Q1'!Name or имя Name for a name.
    std::string place() const;
    friend bool operator==(const Issue&, const Issue&) = default;
};

struct Report {
    // Defined names first, then cells sheet by sheet in document order.
    std::vector<Issue> issues;

    bool empty() const { return issues.empty(); }
    // The text the open failure shows: the count, the first issues, how
    // many more there are, and the closing advice.
    std::string display() const;
    friend bool operator==(const Report&, const Report&) = default;
};

// How the report's text begins, after the path of the file.
inline constexpr std::string_view REPORT_LEAD = "Не удалось открыть книгу без потери формул. Найдено проблем: ";

// The report lists this many issues; the rest are only counted.
inline constexpr std::size_t SHOWN_ISSUES = 8;
// A listed formula is cut to this many characters.
inline constexpr std::size_t SHOWN_FORMULA_CHARS = 100;

namespace msg {
inline constexpr std::string_view UNION_OF_VALUES =
    "запятая объединяет ссылки, а здесь значения; десятичный разделитель XLSX — точка";
inline constexpr std::string_view NOT_TAKEN = "формула не импортирована движком";
}  // namespace msg

// True when some union of the tree has a member that cannot be a reference
// (a number, a text, a comparison, a negated reference, ...). Walks with a
// stack of its own, so any nesting depth is safe.
bool invalid_union(const tavrinel_calc::ast::Expr& root);

}  // namespace tavrinel_calc_xlsx::import
