#pragma once
// Short texts that formulas parsed one after another repeat (sheet names, "",
// criteria such as ">="), shared instead of allocated anew for each tree.

#include <string_view>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc::text_pool {

// A text equal to `s`. A short text seen recently on this thread comes back as
// the same buffer; anything else is a fresh one, as `SharedText(s)` makes.
ast::SharedText shared(std::string_view s);

}  // namespace tavrinel_calc::text_pool
