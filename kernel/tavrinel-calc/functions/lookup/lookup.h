#pragma once
// The lookup functions' rows of the function table, and the search machinery
// they share.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"
#include "tavrinel-calc/functions/wildcard.h"

namespace tavrinel_calc::functions::lookup {

extern const Def DEFS[33];

// One row or column of an array: a lookup vector.
struct Line {
    const value::Array* a = nullptr;
    bool vertical = true;  // down the first column, else along the first row
    std::size_t size() const { return vertical ? a->rows : a->cols; }
    const value::Value& operator[](std::size_t i) const { return vertical ? a->at(i, 0) : a->at(0, i); }
};
// A one-row or one-column array as a line.
inline Line line_of(const value::Array& a) {
    return Line{&a, a.cols == 1};
}

enum class Cmp : std::uint8_t { Less, Equal, Greater, Incomparable };

Cmp lookup_cmp(const value::Value& a, const value::Value& b);

// The lookup value of an exact search, with its wildcard pattern made once.
class Needle {
  public:
    Needle(const value::Value& v, bool wildcards);
    bool matches(const value::Value& candidate) const;
    const value::Value& value() const { return v_; }
    // A text holding "*", "?" or "~" searched with wildcards.
    bool wild() const { return wild_; }

  private:
    value::Value v_;
    bool wild_ = false;
    std::shared_ptr<const wildcard::Matcher> pattern_;
};

std::optional<std::size_t> bsearch(const Line& line, const value::Value& needle, bool descending);
std::optional<std::size_t> xfind(const Line& line, const value::Value& needle, std::int32_t match_mode,
                                 std::int32_t search_mode);
// The first position that `needle` matches exactly, scanning forward.
std::optional<std::size_t> find_linear(eval::Eval& ev, const Line& line, const Needle& needle);
// The exact-match index of the range `range` evaluated to, when one may be used.
std::shared_ptr<const eval::ExactIndex> exact_index(eval::Eval& ev, const eval::Ev& range, bool vertical,
                                                    const Needle& needle);

// Bodies.
eval::Ev vlookup(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev hlookup(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev lookup_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev match_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev xlookup(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev xmatch(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev index(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev offset(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev indirect(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev address(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev transpose(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev filter(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev sort(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev sortby(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev unique(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev take(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev drop(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev chooserows(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev choosecols(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev vstack(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev hstack(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev tocol(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev torow(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev wraprows(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev wrapcols(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev expand(eval::Eval& ev, std::span<const ast::Expr> args);

// Shared with the shaping functions.
enum class Order : std::uint8_t { Less, Equal, Greater };
Order sort_cmp(const value::Value& a, const value::Value& b);
// Rows (or columns, `by_cols`) of `a` in the order of `list`; #CALC! past the array budget.
value::Value permute(const value::Array& a, std::span<const std::size_t> list, bool by_cols);

}  // namespace tavrinel_calc::functions::lookup
