// Parsed formulas remembered by their text relative to the cell, so that a
// filled range is parsed once and its cells share one tree.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/formula/lexer.h"

namespace tavrinel_calc::book {

// A tree for one cell: `expr` as written for the cell `shift_rows` and
// `shift_cols` back (both zero for a tree of the cell's own).
struct CellTree {
    std::shared_ptr<const ast::Expr> expr;
    std::int32_t shift_rows = 0;
    std::int32_t shift_cols = 0;
};

class FormulaCache {
public:
    // Texts of at most this many bytes in all are held (their trees grow with
    // them); a full cache starts again empty.
    explicit FormulaCache(std::size_t limit) : limit_(limit) {}

    // The tree of `text` (no leading "=") entered at (row, col), parsed or
    // taken from an earlier text of the same relative form.
    std::expected<CellTree, lexer::ParseError> tree(std::string_view text, std::uint32_t row, std::uint32_t col);

private:
    struct Parsed {
        std::shared_ptr<const ast::Expr> expr;
        std::uint32_t row = 0;
        std::uint32_t col = 0;
        // Any cell of the key may share the tree as it is.
        bool fixed = false;
        // Cells of the key may share the tree, read through an offset.
        bool shareable = false;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::size_t limit_;
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, Parsed, Hash, std::equal_to<>> seen_;
};

}  // namespace tavrinel_calc::book
