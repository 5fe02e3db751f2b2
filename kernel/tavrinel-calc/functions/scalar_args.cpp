/*
 * Evaluates one argument expression to a single value and converts it, handing any error back to
 * the caller; an optional number that was not written takes its default without being evaluated.
 */
#include "tavrinel-calc/functions/scalar_args.h"

#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/args.h"

namespace tavrinel_calc::functions::misc {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::ErrorKind;
using value::Value;

std::expected<value::Text, ErrorKind> text_arg(Eval& ev, const Expr& e) {
    return coerce::to_text(ev.scalar(e));
}

std::expected<double, ErrorKind> opt_num(Eval& ev, std::span<const Expr> args, std::size_t i, double def) {
    if (!written(args, i)) return def;
    return coerce::to_number_in(ev.scalar(args[i]), date::DateSystem::Date1900);
}

}  // namespace tavrinel_calc::functions::misc
