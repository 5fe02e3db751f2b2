#pragma once
// The formula-auditing tools read formulas as text, never the kernel's own
// dependency graph: the references a formula names, the sheet written in
// front of each, the piece of a formula to compute next, and the cells on a
// cycle of a graph of formula cells.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::trace {

// One reference of a formula; `qualified` when a sheet prefix ending in "!"
// stands just before it, whichever sheet it names.
struct RefItem {
    grid::Range range;
    bool qualified = false;
    bool operator==(const RefItem&) const = default;
};

// The references in text order; none unless the text begins with "=".
// Defined names, function names and string literals are never references.
std::vector<RefItem> formula_refs(std::string_view text);

}  // namespace tavrinel_vizaza::trace

namespace tavrinel_vizaza::circular {

struct SheetRef {
    std::optional<std::string> sheet;  // as written, doubled apostrophes made single
    grid::Range range;
    bool operator==(const SheetRef&) const = default;
};

// The sheet name that ends a piece of formula text ("Лист2!", "'Мой ''лист'''!").
std::optional<std::string> sheet_prefix(std::string_view piece);

// As `trace::formula_refs`, each reference with the sheet written before it.
std::vector<SheetRef> refs_with_sheets(std::string_view text);

// The nodes on a cycle of the graph (edges by node): every node of a
// component of two or more, and a single node with an edge to itself;
// ascending. The search keeps its own stacks, so a chain of any length
// cannot exhaust the thread's stack.
std::vector<std::uint32_t> cyclic_nodes(const std::vector<std::vector<std::uint32_t>>& edges);

// Letters and digits of any script, "_" and ".": what a plain sheet name
// before "!" and a function name before "(" are made of.
bool is_name_char(char32_t c);

}  // namespace tavrinel_vizaza::circular

namespace tavrinel_vizaza::eval_formula {

// Without ASCII white space at either end, as a piece is computed.
std::string_view trim_space(std::string_view s);

// The byte range of the piece of a formula (without its "=") to compute
// next: a single cell reference with its sheet, else the innermost bracket
// with its function name, else the whole text; nothing when the text is
// already a result (a number, ИСТИНА, ЛОЖЬ, an error, one string literal)
// or a closing bracket comes before any opening one.
std::optional<std::pair<std::size_t, std::size_t>> next_step(std::string_view text);

}  // namespace tavrinel_vizaza::eval_formula
