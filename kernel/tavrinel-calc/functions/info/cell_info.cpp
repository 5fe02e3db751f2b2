// Bodies of CELL and INFO: facts about a cell and about the environment.
#include "tavrinel-calc/functions/info/cell_info.h"

#include <string>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/scalar_args.h"

namespace tavrinel_calc::functions::misc {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::ErrorKind;
using value::Value;

// Without a second argument the answer is about the position held in ev. Rows, columns and sheets
// are counted from 0 inside and from 1 in the results. The reference is evaluated before the type
// is looked at, so an error there wins over the #VALUE! for an unknown type.
Ev cell(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(type, text_arg(ev, args[0]));
    std::string t = tavrinel_base::ascii::to_lower(type.view());
    std::size_t sheet = ev.sheet;
    std::uint32_t row = ev.row, col = ev.col;
    if (written(args, 1)) {
        Ev r = ev.eval(args[1]);
        // Only the top-left cell of the first area counts. An error is passed on, and a plain
        // value is refused because it has no position.
        if (r.is_areas()) {
            if (r.areas().empty()) return Ev(ErrorKind::Value);
            const eval::Area& a = r.areas()[0];
            sheet = a.sheet;
            row = a.row1;
            col = a.col1;
        } else if (r.is_error()) {
            return r;
        } else {
            return Ev(ErrorKind::Value);
        }
    }
    if (t == "address") {
        std::string s = "$";
        ast::append_col_name(s, col);
        // The row is widened to 64 bits before 1 is added, so the largest 32-bit index cannot wrap
        // to 0. Row index 4 is written as "$5".
        s += "$" + std::to_string(std::uint64_t(row) + 1);
        return Ev(eval::text_result(std::move(s)));
    }
    if (t == "col") return Ev(Value(double(col) + 1));
    if (t == "color" || t == "parentheses") return Ev(Value(0.0));
    if (t == "contents") return Ev(ev.cell_value(sheet, row, col));
    if (t == "filename" || t == "prefix") return Ev(Value(value::Text("")));
    if (t == "format") return Ev(Value::text("G"));
    if (t == "protect") return Ev(Value(1.0));
    if (t == "row") return Ev(Value(double(row) + 1));
    if (t == "sheet") return Ev(Value(double(sheet) + 1));
    if (t == "type") {
        Value v = ev.cell_value(sheet, row, col);
        // "b" stands for empty and "l" for text; numbers, logical values and errors all give "v".
        return Ev(Value::text(v.is_empty() ? "b" : v.is_text() ? "l" : "v"));
    }
    if (t == "width") return Ev(Value(8.0));
    return Ev(ErrorKind::Value);
}

// The type is matched without regard to ASCII case, and an unknown one gives #VALUE!.
Ev info(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(type, text_arg(ev, args[0]));
    std::string t = tavrinel_base::ascii::to_lower(type.view());
    if (t == "directory") return Ev(Value(value::Text("")));
    // Counts the sheets of this workbook.
    if (t == "numfile") return Ev(Value(double(ev.book.sheets.size())));
    if (t == "origin") return Ev(Value::text("$A:$A$1"));
    if (t == "osversion") return Ev(Value::text("Quobrix"));
    if (t == "recalc") return Ev(Value::text("Automatic"));
    if (t == "release") return Ev(Value::text("16.0"));
    if (t == "system") return Ev(Value::text("pcdos"));
    return Ev(ErrorKind::Value);
}

}  // namespace tavrinel_calc::functions::misc
