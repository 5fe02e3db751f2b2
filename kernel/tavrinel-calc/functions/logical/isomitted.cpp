// The body of ISOMITTED: whether a LAMBDA parameter was left out.
#include "tavrinel-calc/functions/logical/isomitted.h"

#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::functions::misc {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::ErrorKind;
using value::Value;

Ev isomitted(Eval& ev, std::span<const Expr> args) {
    auto* n = args[0].as<Expr::Name>();
    if (!n) return Ev(ErrorKind::Value);
    return Ev(Value::boolean(ev.is_omitted(n->name.view())));
}

}  // namespace tavrinel_calc::functions::misc
