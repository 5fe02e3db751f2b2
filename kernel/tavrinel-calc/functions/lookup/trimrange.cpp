// The body of TRIMRANGE: a range reference shrunk to its non-empty part.
#include "tavrinel-calc/functions/lookup/trimrange.h"
#include "tavrinel-base/try.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/scalar_args.h"

namespace tavrinel_calc::functions::misc {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::ErrorKind;
using value::Value;

Ev trimrange(Eval& ev, std::span<const Expr> args) {
    Ev r = ev.eval(args[0]);
    if (r.is_error()) return r;
    // Only a reference made of exactly one area can be trimmed; a plain value or a union of
    // several areas gives #VALUE!.
    if (!r.is_areas() || r.areas().size() != 1) return Ev(ErrorKind::Value);
    eval::Area a = r.areas()[0];
    TAVRINEL_LET(rows_code, opt_num(ev, args, 1, 3));
    TAVRINEL_LET(cols_code, opt_num(ev, args, 2, 3));
    // Taking the remainder before the cast keeps a huge argument from overflowing int. For example
    // 6.9 truncates to 6 and gives 2, while zero and negative codes give 0.
    auto code = [](double x) { return x > 0 ? int(std::fmod(std::trunc(x), 4.0)) : 0; };  // only bits 1 and 2 count
    int rc = code(rows_code), cc = code(cols_code);
    bool found = false;
    std::uint32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    for (auto [row, col] : ev.occupied(a)) {
        if (ev.cancelled()) return Ev(ErrorKind::Calc);
        // A cell listed as occupied can still hold an empty value, and such a cell must not widen
        // the bounds.
        if (ev.cell_value(a.sheet, row, col).is_empty()) continue;
        if (!found) {
            r1 = r2 = row;
            c1 = c2 = col;
            found = true;
        }
        r1 = std::min(r1, row);
        r2 = std::max(r2, row);
        c1 = std::min(c1, col);
        c2 = std::max(c2, col);
    }
    // This comes before the codes are applied, so a range with no values gives #REF! even when
    // both codes are 0.
    if (!found) return Ev(ErrorKind::Ref);
    eval::Area out = a;
    // An edge whose bit is clear stays where the caller put it. With rows 1 to 10 and values in
    // rows 3 to 7, code 1 gives 3 to 10, code 2 gives 1 to 7 and code 3 gives 3 to 7.
    if (rc & 1) out.row1 = r1;
    if (rc & 2) out.row2 = r2;
    if (cc & 1) out.col1 = c1;
    if (cc & 2) out.col2 = c2;
    return Ev(std::vector<eval::Area>{out});
}

}  // namespace tavrinel_calc::functions::misc
