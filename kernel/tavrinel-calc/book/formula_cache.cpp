/*
 * Returns the tree for a formula text, parsing it only when no entry with the same relative key is
 * held. A lookup tries a small table of recent entries, then the hash map, and on a miss the
 * parser. A new tree is remembered only if a census of its references agrees with what the key
 * recorded. The recent slots point into the map's nodes, so both must be emptied together.
 */
#include "tavrinel-calc/book/formula_cache.h"

#include "tavrinel-base/try.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/relative_key.h"

namespace tavrinel_calc::book {

std::expected<CellTree, lexer::ParseError> FormulaCache::tree(std::string_view text, std::uint32_t row,
                                                              std::uint32_t col) {
    ast::RelativeKey& key = scratch_;
    const bool keyed = ast::relative_key(text, row, col, key);
    if (keyed) {
        const std::string_view k = key.key;
        const Seen::value_type*& recent = recent_[Hash{}(k) % recent_.size()];
        // Different keys can fall in one slot, so the slot's own key is compared before it is
        // used.
        if (!recent || recent->first != k) {
            auto it = seen_.find(k);
            recent = it == seen_.end() ? nullptr : &*it;
        }
        if (recent) {
            const Parsed& hit = recent->second;
            // The differences are taken in 64 bits so that they can be negative: a tree stored for
            // row 9 and asked for at row 4 gives dr = -5.
            auto dr = std::int32_t(std::int64_t(row) - hit.row), dc = std::int32_t(std::int64_t(col) - hit.col);
            if (hit.fixed) return CellTree{hit.expr};
            if (hit.shareable) return CellTree{hit.expr, true};
            return CellTree{std::make_shared<const ast::Expr>(ast::shift(*hit.expr, dr, dc))};
        }
    }
    TAVRINEL_LET(parsed, parser::parse_root(text, false, origin_));
    auto expr = std::make_shared<const ast::Expr>(std::move(parsed));
    if (!keyed) return CellTree{expr};
    ast::RefCensus census = ast::ref_census(*expr);
    // The key must have seen exactly the references the parser read.
    if (census.unkeyed || census.corners != key.refs) return CellTree{expr};
    if (bytes_ + key.key.size() > limit_) {
        seen_.clear();
        recent_.fill(nullptr);
        bytes_ = 0;
    }
    bytes_ += key.key.size();
    bool fixed = !census.relative, shareable = !census.foreign;
    // A tree without relative references fits any cell as written, so only relative ones are
    // turned into offsets.
    if (!fixed && shareable) {
        auto offsets = std::make_shared<const ast::Expr>(ast::to_offsets(*expr, row, col));
        seen_.try_emplace(key.key, Parsed{offsets, row, col, false, true});
        return CellTree{offsets, true};
    }
    seen_.try_emplace(key.key, Parsed{expr, row, col, fixed, shareable});
    return CellTree{expr};
}

}  // namespace tavrinel_calc::book
