/*
 * Evaluates a formula's expression tree. The result of a node is a value, a lambda, or a reference
 * held as a list of areas whose cells are not read yet; that lets range, intersection, union and
 * spill work on places. deref reads an area where an operator needs contents, and operand is the
 * short way to the same result for a plain cell. Operators then run element by element through
 * unary_element and binary_element, while calls go to a lambda, a lazy body or lift. Cancelled or
 * exhausted work surfaces as #CALC!. The formula's own place, in sheet, row, col and offsets, must
 * be set before evaluation starts.
 */
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-base/try.h"

#include <cmath>
#include <utility>

#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/formula/adjust.h"

namespace tavrinel_calc::eval {

namespace {

using ast::BinOp;
using ast::Expr;
using ast::UnOp;

// The one exit for arithmetic results: overflow and NaN turn into #NUM! here, so no infinity goes
// on into a cell from these operators.
Value finite_or_num(double x) {
    if (!std::isfinite(x)) return Value(ErrorKind::Num);
    return Value(x == 0 ? 0.0 : x);  // -0 shows as 0
}

Value unary_element(UnOp op, date::DateSystem dates, const Value& v) {
    // Unary plus converts nothing: text stays text, and an error or an empty value passes as it
    // is.
    if (op == UnOp::Plus) return v;
    TAVRINEL_LET(x, coerce::to_number_in(v, dates));
    if (op == UnOp::Neg) {
        if (!std::isfinite(x)) return Value(ErrorKind::Num);
        return finite_or_num(-x);
    }
    // The operator left over is percent: 50% gives 0.5.
    return finite_or_num(x / 100);
}

Value arithmetic(BinOp op, double x, double y) {
    switch (op) {
        case BinOp::Add:
            return finite_or_num(x + y);
        case BinOp::Sub:
            return finite_or_num(x - y);
        case BinOp::Mul:
            return finite_or_num(x * y);
        case BinOp::Div:
            if (y == 0) return Value(ErrorKind::Div0);
            return finite_or_num(x / y);
        // Only the power operator remains here, as binary_element sends no other. 0^0 is #NUM!,
        // and 0^-1 is #DIV/0! as 1/0 would be, where pow's infinity would have become #NUM!. A
        // negative base takes whole exponents only: (-2)^3 is -8, (-8)^0.5 is #NUM!.
        default:
            if (x == 0 && y == 0) return Value(ErrorKind::Num);
            if (x == 0 && y < 0) return Value(ErrorKind::Div0);
            if (x < 0 && y - std::trunc(y) != 0) return Value(ErrorKind::Num);
            return finite_or_num(std::pow(x, y));
    }
}

Value binary_element(BinOp op, date::DateSystem dates, const Value& a, const Value& b) {
    switch (op) {
        case BinOp::Add:
        case BinOp::Sub:
        case BinOp::Mul:
        case BinOp::Div:
        case BinOp::Pow: {
            // The common case skips conversion. Otherwise the left operand is converted before the
            // right one, so when both fail the left one's error is the answer.
            if (a.is_number() && b.is_number()) return arithmetic(op, a.number(), b.number());
            TAVRINEL_LET(x, coerce::to_number_in(a, dates));
            TAVRINEL_LET(y, coerce::to_number_in(b, dates));
            return arithmetic(op, x, y);
        }
        case BinOp::Concat: {
            TAVRINEL_LET(x, coerce::to_text(a));
            TAVRINEL_LET(y, coerce::to_text(b));
            // Refused before it is built: a text doubled in a loop must not grow past the cap first.
            if (x.size() + y.size() > 3 * MAX_TEXT_UNITS) return Value(ErrorKind::Value);
            std::string joined;
            joined.reserve(x.size() + y.size());
            joined.append(x.view()).append(y.view());
            return text_result(std::move(joined));
        }
        default: {
            // Errors must be caught before compare, which would rank them and give TRUE or FALSE.
            // The left error wins.
            if (a.is_error()) return a;
            if (b.is_error()) return b;
            // Equality follows compare, so "ABC"="abc" is decided on folded text, and nearly equal
            // numbers are equal for all six operators: with 0.1+0.2 against 0.3, = and <= hold and
            // < does not.
            auto o = coerce::compare(a, b);
            bool r = false;
            switch (op) {
                case BinOp::Eq:
                    r = o == 0;
                    break;
                case BinOp::Ne:
                    r = o != 0;
                    break;
                case BinOp::Lt:
                    r = o < 0;
                    break;
                case BinOp::Le:
                    r = o <= 0;
                    break;
                case BinOp::Gt:
                    r = o > 0;
                    break;
                default:
                    r = o >= 0;
                    break;
            }
            return Value::boolean(r);
        }
    }
}

// The answer when an operator needs two references and did not get them: an operand's own error,
// the left one first, or else #VALUE!.
Ev reference_error(const Ev& left, const Ev& right) {
    if (left.is_error()) return left;
    if (right.is_error()) return right;
    return Ev(ErrorKind::Value);
}

}  // namespace

// Reads an array as if stretched to a larger shape: a single row or column repeats, anything else
// gives #N/A past its edge. A 1x3 array asked for (4, 2) answers with its (0, 2); a 2x2 one asked
// for (2, 0) gives #N/A. The #N/A is static because the result is a reference; other results point
// into `a`.
const Value& broadcast_at(const value::Array& a, std::size_t i, std::size_t j) {
    static const Value na(ErrorKind::NA);
    std::size_t r = a.rows == 1 ? 0 : i, c = a.cols == 1 ? 0 : j;
    if (r >= a.rows || c >= a.cols) return na;
    return a.at(r, c);
}

// Spans the smallest box holding every area of both sides, so A1:B2 with D5 gives A1:D5, and a
// union operand adds all its parts. Areas on different sheets have no common box and give #VALUE!.
Ev range_op(Ev left, Ev right) {
    if (!left.is_areas() || !right.is_areas()) return reference_error(left, right);
    std::vector<Area> all = left.areas();
    all.insert(all.end(), right.areas().begin(), right.areas().end());
    if (all.empty()) return Ev(ErrorKind::Ref);  // nothing to span
    Area box = all[0];
    for (const Area& a : all) {
        if (a.sheet != box.sheet) return Ev(ErrorKind::Value);
        box.row1 = std::min(box.row1, a.row1);
        box.col1 = std::min(box.col1, a.col1);
        box.row2 = std::max(box.row2, a.row2);
        box.col2 = std::max(box.col2, a.col2);
    }
    return Ev(std::vector<Area>{box});
}

// Intersects each area on the left with each on the right. Results are not merged, so overlapping
// parts of a union can yield the same cell twice. Areas on different sheets simply do not meet;
// when no pair does, the answer is #NULL!.
Ev intersect_op(Ev left, Ev right) {
    if (!left.is_areas() || !right.is_areas()) return reference_error(left, right);
    std::vector<Area> out;
    for (const Area& l : left.areas())
        for (const Area& r : right.areas()) {
            if (l.sheet != r.sheet || l.row1 > r.row2 || r.row1 > l.row2 || l.col1 > r.col2 || r.col1 > l.col2)
                continue;
            out.push_back({l.sheet, std::max(l.row1, r.row1), std::max(l.col1, r.col1), std::min(l.row2, r.row2),
                           std::min(l.col2, r.col2)});
        }
    if (out.empty()) return Ev(ErrorKind::Null);
    return Ev(std::move(out));
}

Ev Eval::eval(const Expr& e) {
    // Tested at each node, since the recursion runs as deep as the tree: a cancelled or too deep
    // evaluation unwinds with #CALC! instead of overflowing the stack.
    if (cancelled() || stack_exhausted()) return Ev(ErrorKind::Calc);
    // The numbers are the positions of Expr's alternatives, and each case must ask `as` for the
    // type at that position. A change in that order has to be made here and in operand, which
    // tests for tag 5.
    switch (e.tag()) {
        case 0:
            return Ev(Value(e.as<Expr::Number>()->value));
        case 1:
            return Ev(Value(value::Text(e.as<Expr::Text>()->text.handle())));
        case 2:
            return Ev(Value::boolean(e.as<Expr::Bool>()->value));
        case 3:
            return Ev(Value(e.as<Expr::Error>()->kind));
        case 4:
            return Ev(Value(value::SharedArray(e.as<Expr::Array>()->array)));
        case 5: {
            const ast::Reference* at = &e.as<Expr::Ref>()->ref;
            // Declared outside the block below because `at` may point into it until the case
            // returns.
            std::optional<ast::Reference> moved;
            // With offsets, the tree holds distances from the formula's cell, not places, so one
            // tree can serve many cells. The reference is moved to this row and column first; one
            // that falls off the sheet is #REF!.
            if (offsets) {
                moved = ast::at_cell(*at, row, col);
                if (!moved) return Ev(ErrorKind::Ref);
                at = &*moved;
            }
            const ast::Reference& ref = *at;
            if (auto* ext = std::get_if<ast::SheetRef::External>(&ref.sheet.v)) return external_ref(*ext, ref);
            auto areas = graph::resolve_ref(book, sheet, ref);
            if (!areas) return Ev(ErrorKind::Ref);
            return Ev(std::move(*areas));
        }
        case 6: {
            auto* n = e.as<Expr::Name>();
            return name(n->sheet, n->name.view());
        }
        case 7: {
            TAVRINEL_LET(area, tables::resolve(book.tables, e.as<Expr::TableRef>()->text.view(), sheet, row, col));
            return Ev(std::vector<Area>{area});
        }
        case 8:
            return call(*e.as<Expr::Call>());
        case 9: {
            auto* ap = e.as<Expr::Apply>();
            Ev callee = eval(*ap->callee);
            if (callee.is_lambda()) {
                LambdaPtr l = callee.lambda();
                // The arguments are handed over as expressions, not yet evaluated.
                return apply(*l, ap->args);
            }
            if (callee.is_error()) return callee;
            return Ev(ErrorKind::Value);
        }
        case 10: {
            auto* u = e.as<Expr::Unary>();
            Value v = deref(eval(*u->operand));
            date::DateSystem dates = book.date_system;
            return Ev(map1(v, [&](const Value& x) { return unary_element(u->op, dates, x); }));
        }
        case 11:
            return binary_chain(e);
        case 12: {
            auto* im = e.as<Expr::Implicit>();
            Ev operand = eval(*im->operand);
            // A silent node leaves a result that is not a reference untouched, so an array stays
            // whole instead of shrinking to its first element.
            if (im->silent && !operand.is_areas()) return operand;
            if (im->first_cell) {
                if (operand.areas().size() != 1) return Ev(ErrorKind::Value);
                const Area& a = operand.areas()[0];
                return Ev(cell_value(a.sheet, a.row1, a.col1));
            }
            return Ev(implicit(std::move(operand)));
        }
        case 13: {
            Ev operand = eval(*e.as<Expr::Spill>()->operand);
            if (operand.is_error()) return operand;
            if (!operand.is_areas() || operand.areas().size() != 1 || !operand.areas()[0].single())
                return Ev(ErrorKind::Ref);
            Area anchor = operand.areas()[0];
            // The value is dropped. The read comes before the lookup so that the formula and its
            // spill are seen as the read leaves them, not as they were before it.
            cell_value(anchor.sheet, anchor.row1, anchor.col1);
            const book::Formula* f = anchor.sheet < book.sheets.size()
                                         ? std::as_const(book).formula_at(anchor.sheet, anchor.row1, anchor.col1)
                                         : nullptr;
            if (!f) return Ev(ErrorKind::Ref);
            // The reference grows to the spilled block: an anchor at row 4 with 3 rows ends at row
            // 6, as both ends are included. A formula that spills nothing stands for its own cell.
            if (f->spill) {
                anchor.row2 = anchor.row1 + f->spill->rows - 1;
                anchor.col2 = anchor.col1 + f->spill->cols - 1;
            }
            return Ev(std::vector<Area>{anchor});
        }
        case 14: {
            std::vector<Area> all;
            for (const Expr& item : e.as<Expr::Union>()->items) {
                Ev r = eval(item);
                // The first item that is no reference ends the union, with its own error if it has
                // one. Areas are kept in order and overlaps stay, so a cell named twice is there
                // twice.
                if (!r.is_areas()) return r.is_error() ? r : Ev(ErrorKind::Value);
                all.insert(all.end(), r.areas().begin(), r.areas().end());
            }
            return Ev(std::move(all));
        }
        case 15: {
            if (cancelled()) return Ev(ErrorKind::Calc);
            // The result is not dereferenced, so a reference in parentheses is still a reference.
            return eval(*e.as<Expr::Paren>()->operand);
        }
        default:
            return Ev(Value());
    }
}

// A binary node and the flat chain down its left spine, evaluated in a loop
// from the bottom operand up, left before right as the recursion would.
Ev Eval::binary_chain(const Expr& e) {
    auto* top = e.as<Expr::Binary>();
    if (!ast::continues_chain(*top)) {  // most nodes (A1+1)
        // Range and intersection need the left side as a place, so it goes through eval; operand
        // would already have read the cells.
        if (top->op == BinOp::Range || top->op == BinOp::Isect) return binary_step(*top, eval(*top->left));
        return binary_step(*top, Ev(operand(*top->left)));
    }
    // Filled from the top node down, so the last entry is evaluated first. For 1+2+3 it holds the
    // outer sum, then 1+2; acc starts at 1, becomes 3, then 6. The stack does not grow with the
    // length of the chain.
    std::vector<const Expr::Binary*> spine;
    for (const Expr::Binary* b = top;; b = b->left->as<Expr::Binary>()) {
        spine.push_back(b);
        if (!ast::continues_chain(*b)) break;
    }
    // Kept as eval gives it, because the lowest operator may be a range or an intersection.
    // binary_step dereferences it where a value is wanted.
    Ev acc = eval(*spine.back()->left);
    for (std::size_t i = spine.size(); i-- > 0;) {
        if (cancelled()) return Ev(ErrorKind::Calc);
        acc = binary_step(*spine[i], std::move(acc));
    }
    return acc;
}

// Evaluates the right operand of `b` and joins it to the left operand's result.
Ev Eval::binary_step(const Expr::Binary& b, Ev left) {
    if (b.op == BinOp::Range || b.op == BinOp::Isect) {
        Ev r = eval(*b.right);
        return b.op == BinOp::Range ? range_op(std::move(left), std::move(r))
                                    : intersect_op(std::move(left), std::move(r));
    }
    // The left side is read before the right one is evaluated, which keeps the order of evaluation
    // left to right.
    Value l = deref(std::move(left));
    Value r = operand(*b.right);
    date::DateSystem dates = book.date_system;
    return Ev(map2(l, r, [&](const Value& x, const Value& y) { return binary_element(b.op, dates, x, y); }));
}

// Gives what deref(eval(e)) gives, but reads a single cell of the formula's own sheet directly,
// without building a list of areas for it. Whatever does not fit that pattern takes the general
// way.
Value Eval::operand(const Expr& e) {
    if (e.tag() != 5) return deref(eval(e));
    const ast::Reference& written = e.as<Expr::Ref>()->ref;
    if (written.kind != ast::RefKind::Cell || !written.sheet.is_own()) return deref(eval(e));
    // The shortcut bypasses eval, so it needs the same guard.
    if (cancelled() || stack_exhausted()) return Value(ErrorKind::Calc);
    // One cell in offset form, its place counted without a moved copy of
    // the reference: a filled chain reads one such cell per formula.
    if (offsets && written.row1 == written.row2 && written.col1 == written.col2) {
        const ast::Coord& wr = written.row1;
        const ast::Coord& wc = written.col1;
        // The sum may wrap on purpose: an offset of -1 at row 5 gives 4, and at row 0 it gives
        // 0xFFFF'FFFF, which the limit test below turns into #REF!. One test thus covers both
        // edges of the sheet.
        const std::uint32_t r = wr.absolute ? wr.index : std::uint32_t(wr.index + row);
        const std::uint32_t c = wc.absolute ? wc.index : std::uint32_t(wc.index + col);
        if ((!wr.absolute && r >= ast::MAX_ROWS) || (!wc.absolute && c >= ast::MAX_COLS)) return Value(ErrorKind::Ref);
        return cell_value(sheet, r, c);
    }
    std::optional<ast::Reference> moved;
    if (offsets) {
        moved = ast::at_cell(written, row, col);
        if (!moved) return Value(ErrorKind::Ref);
    }
    const ast::Reference& ref = moved ? *moved : written;
    // As deref reads the one area resolve_ref gives.
    if (ref.row1.index != ref.row2.index || ref.col1.index != ref.col2.index) return deref(eval(e));
    return cell_value(sheet, ref.row1.index, ref.col1.index);
}

// Turns a result into contents. A lambda has none and gives #CALC!, and a reference of several
// areas, or of no area, gives #VALUE!. One cell gives its value, a larger area an array.
Value Eval::deref(Ev ev) {
    if (ev.is_value()) return std::move(ev.value());
    if (ev.is_lambda()) return Value(ErrorKind::Calc);
    if (ev.areas().size() != 1) return Value(ErrorKind::Value);
    const Area& a = ev.areas()[0];
    if (a.single()) return cell_value(a.sheet, a.row1, a.col1);
    return area_shared(a);
}

// Reduces a result to one value as seen from the formula's cell. In C5, A1:A10 gives A5, and a row
// such as A1:F1 gives C1; a block of several rows and columns, or a line that misses the cell,
// gives #VALUE!. Only the row or column number has to match, so this works for areas on another
// sheet too. An array has no position to match and gives its first element.
Value Eval::implicit(Ev ev) {
    if (ev.is_lambda()) return Value(ErrorKind::Calc);
    if (ev.is_value()) {
        Value& v = ev.value();
        if (!v.is_array()) return std::move(v);
        if (v.array().values.empty()) return Value(ErrorKind::Value);
        return v.array().values[0];
    }
    if (ev.areas().size() != 1) return Value(ErrorKind::Value);
    const Area& a = ev.areas()[0];
    if (a.single()) return cell_value(a.sheet, a.row1, a.col1);
    if (a.col1 == a.col2 && row >= a.row1 && row <= a.row2) return cell_value(a.sheet, row, a.col1);
    if (a.row1 == a.row2 && col >= a.col1 && col <= a.col2) return cell_value(a.sheet, a.row1, col);
    return Value(ErrorKind::Value);
}

// A call without a function number is looked up as a name, which must yield a lambda. For a
// built-in function the number, the argument count and the presence of a body are checked in that
// order before anything is evaluated.
Ev Eval::call(const Expr::Call& c) {
    if (!c.func.id) {
        Ev callee = name(ast::SheetRef{}, c.func.name.view());
        if (callee.is_lambda()) {
            LambdaPtr l = callee.lambda();
            return apply(*l, c.args);
        }
        if (callee.is_error()) return callee;
        return Ev(ErrorKind::Value);
    }
    if (*c.func.id >= functions::FUNCTION_COUNT) return Ev(ErrorKind::Name);  // damaged tree: refuse, do not stop
    const functions::Def& d = functions::def(*c.func.id);
    // A wrong number of arguments is #VALUE! for the call, and none of the arguments is evaluated.
    if (c.args.size() < d.min || c.args.size() > d.max) return Ev(ErrorKind::Value);
    if (!functions::has_body(d)) {
        // Not built yet: as a function unknown to this version, with a record
        // that tells it apart from a misspelt name.
        if (defer()) return Ev(ErrorKind::Name);
        book.not_built.insert(*c.func.id);
        return Ev(ErrorKind::Name);
    }
    // Wrapped in a lambda so that both ways of calling meet the same work test afterwards. A lazy
    // body gets its arguments unevaluated and decides itself which to compute; the others go
    // through lift with the date system they convert with.
    Ev r = [&] {
        if (auto* lazy = std::get_if<functions::Imp::Lazy>(&d.imp.v)) return lazy->body(*this, c.args);
        return lift(Callee{&d, book.date_system}, c.args);
    }();
    // A loop that ran out of work stops where it is: whatever it made of
    // that is not an answer.
    if (work_over()) return Ev(ErrorKind::Calc);
    return r;
}

// Forwards to the folding coerce re-exports, so names folded through here match those folded
// there.
std::string fold(std::string_view s) {
    return coerce::fold(s);
}

}  // namespace tavrinel_calc::eval
