#pragma once
// Formula text in a form that does not depend on the cell holding it: every
// A1 cell reference is written as its offset from that cell (absolute parts
// as they stand), so a filled-down column of formulas yields one key, and
// one parsed tree serves them all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc::ast {

// The key of `text` entered at (row, col), 0-based, and how many cell
// references it rewrote. Texts inside quotes and brackets, names, function
// names and anything unusual are kept as they are; false when the text is
// too long for its key to stand for the same parse everywhere. `out` is
// overwritten, so one buffer serves many texts.
struct RelativeKey {
    std::string key;
    std::uint32_t refs = 0;
};
bool relative_key(std::string_view text, std::uint32_t row, std::uint32_t col, RelativeKey& out);

// What a parsed tree holds that decides whether a keyed text can reuse it.
struct RefCensus {
    // Cell references count one corner, areas two.
    std::uint32_t corners = 0;
    // Some coordinate moves when the formula is copied.
    bool relative = false;
    // A whole-row or whole-column reference with a moving part: the key does
    // not rewrite those, so the tree is not shared.
    bool unkeyed = false;
    // Something evaluated with a tree other than this one (a name, a
    // LAMBDA or LET binding, INDIRECT, a call of a lambda): a copy of the
    // tree may not read its references through an offset.
    bool foreign = false;
};
RefCensus ref_census(const Expr& e);

}  // namespace tavrinel_calc::ast
