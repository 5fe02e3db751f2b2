// Parsed formulas remembered by their text relative to the cell, so that a
// filled range is parsed once and its cells share one tree.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/formula/lexer.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/relative_key.h"
#include "tavrinel-calc/text_hash.h"

namespace tavrinel_calc::book {

// A tree for one cell: as written for it, or in offset form (ast::to_offsets),
// shared by every cell of the same relative form.
struct CellTree {
    std::shared_ptr<const ast::Expr> expr;
    bool offsets = false;
};

class FormulaCache {
  public:
    // Texts of at most this many bytes in all are held (their trees grow with
    // them); a full cache starts again empty.
    // `origin`: typed entry or stored text (a file's), which have their own caps.
    explicit FormulaCache(std::size_t limit, parser::Origin origin = parser::Origin::Typed)
        : limit_(limit), origin_(origin) {}

    // The tree of `text` (no leading "=") entered at (row, col), parsed or
    // taken from an earlier text of the same relative form.
    std::expected<CellTree, lexer::ParseError> tree(std::string_view text, std::uint32_t row, std::uint32_t col);

  private:
    struct Parsed {
        // In offset form when shareable, else as written for (row, col).
        std::shared_ptr<const ast::Expr> expr;
        std::uint32_t row = 0;
        std::uint32_t col = 0;
        // Any cell of the key may share the tree as it is.
        bool fixed = false;
        // Cells of the key may share the tree in offset form.
        bool shareable = false;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return text_hash(s); }
    };
    using Seen = std::unordered_map<std::string, Parsed, Hash, std::equal_to<>>;
    // The key of the text at hand, its buffer kept from text to text.
    ast::RelativeKey scratch_;
    // Entries met lately, by the low bits of their hash: a filled range
    // asks for the same few keys over and over.
    std::array<const Seen::value_type*, 64> recent_{};
    std::size_t limit_;
    parser::Origin origin_;
    std::size_t bytes_ = 0;
    Seen seen_;
};

}  // namespace tavrinel_calc::book
