#pragma once
// The text functions that look for one text in another and cut, replace or
// split around what they find.

#include <span>
#include <string_view>

#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::functions::text {

// FIND with `insensitive` clear, SEARCH (wildcards, case ignored) with it set.
value::Value find(std::span<const value::Value> args, bool insensitive);
// Whether `pattern` followed by "*" matches the whole of `chars`.
bool prefix_wild(std::u32string_view pattern, std::u32string_view chars);
value::Value before_after(std::span<const value::Value> args, bool before);

value::Value find_fn(std::span<const value::Value> args);
value::Value search_fn(std::span<const value::Value> args);
value::Value substitute(std::span<const value::Value> args);
value::Value replace(std::span<const value::Value> args);
value::Value textbefore(std::span<const value::Value> args);
value::Value textafter(std::span<const value::Value> args);
eval::Ev textsplit(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::text
