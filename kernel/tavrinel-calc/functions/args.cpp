/*
 * Turns unevaluated argument expressions into the forms that function bodies work on: a flat list
 * of values, a flat list of numbers, or one array. Each reader evaluates the arguments from left
 * to right through the evaluator and unfolds references and arrays on the way. The value list
 * keeps errors as elements, while the other two readers stop at an error and return it.
 */
#include "tavrinel-calc/functions/args.h"

#include "tavrinel-calc/eval/coerce.h"

namespace tavrinel_calc::functions {

using value::ErrorKind;
using value::Value;

std::vector<Value> values(eval::Eval& ev, std::span<const ast::Expr> args) {
    std::vector<Value> out;
    for (const ast::Expr& a : args) {
        eval::Ev r = ev.eval(a);
        if (r.is_areas()) {
            for (const eval::Area& area : r.areas()) {
                Value arr = ev.area_array(area);
                if (!arr.is_array()) {
                    out.push_back(arr);
                    continue;
                }
                // The list is an array of its own: many large areas must not exceed the budget.
                if (!eval::array_fits(out.size() + arr.array().values.size())) {
                    // The list is cut short here and ends in #CALC!, so a caller learns of the
                    // overrun only by looking at the elements.
                    out.push_back(Value(ErrorKind::Calc));
                    return out;
                }
                for (const Value& v : arr.array().values) out.push_back(v);
            }
        } else if (r.is_lambda()) {
            out.push_back(Value(ErrorKind::Value));
        } else if (r.value().is_array()) {
            for (const Value& v : r.value().array().values) out.push_back(v);
        } else {
            out.push_back(std::move(r.value()));
        }
    }
    return out;
}

namespace {

// A referenced or array element: texts and logicals count only with the A flag.
std::optional<ErrorKind> collect_element(const Value& v, bool a_flag, std::vector<double>& out) {
    // An error ends the collection through the return value; an empty element adds nothing, with
    // or without the flag.
    switch (v.kind()) {
        case Value::Kind::Number:
            out.push_back(v.number());
            break;
        case Value::Kind::Text:
            if (a_flag) out.push_back(0);
            break;
        case Value::Kind::Bool:
            if (a_flag) out.push_back(v.boolean() ? 1 : 0);
            break;
        case Value::Kind::Error:
            return v.error();
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace

// The same content counts differently by where it stands. Without the flag, a TRUE in a cell or
// array is skipped, but a TRUE given directly adds 1; the text "12" in a cell is skipped, but
// given directly it adds 12.
std::expected<std::vector<double>, ErrorKind> numbers(eval::Eval& ev, std::span<const ast::Expr> args, bool a_flag) {
    std::vector<double> out;
    for (const ast::Expr& a : args) {
        // An argument left out adds nothing, whereas one that evaluates to an empty value adds 0
        // below.
        if (a.is<ast::Expr::Missing>()) continue;
        eval::Ev r = ev.eval(a);
        if (r.is_lambda()) return std::unexpected(ErrorKind::Value);
        if (r.is_areas()) {
            for (const eval::Area& area : r.areas()) {
                // Clipping first and then visiting only occupied cells keeps a whole-column
                // reference from costing a step for each blank row.
                eval::Area clipped = ev.clip(area);
                for (auto [row, col] : ev.occupied(clipped))
                    if (auto e = collect_element(ev.cell_value(clipped.sheet, row, col), a_flag, out))
                        return std::unexpected(*e);
            }
            continue;
        }
        const Value& v = r.value();
        switch (v.kind()) {
            case Value::Kind::Array: {
                const auto& xs = v.array().values;
                for (std::size_t i = 0; i < xs.size(); ++i) {
                    // Budget is charged in blocks of 65,536 elements, first at index 65,535, so a
                    // shorter array is not charged here.
                    if ((i & 0xFFFF) == 0xFFFF && !eval::spend_polled(0x10000)) return std::unexpected(ErrorKind::Calc);
                    if (auto e = collect_element(xs[i], a_flag, out)) return std::unexpected(*e);
                }
                break;
            }
            case Value::Kind::Empty:
                out.push_back(0);
                break;
            case Value::Kind::Number:
                out.push_back(v.number());
                break;
            case Value::Kind::Bool:
                out.push_back(v.boolean() ? 1 : 0);
                break;
            case Value::Kind::Error:
                return std::unexpected(v.error());
            // A directly given text must read as a number; otherwise the whole call fails with
            // #VALUE!.
            case Value::Kind::Text: {
                auto n = coerce::parse_number(v.text_view());
                if (!n) return std::unexpected(ErrorKind::Value);
                out.push_back(*n);
                break;
            }
        }
    }
    return out;
}

std::expected<value::SharedArray, ErrorKind> array_arg(eval::Eval& ev, const ast::Expr& arg) {
    Value v = ev.deref(ev.eval(arg));
    if (v.is_error()) return std::unexpected(v.error());
    if (v.is_array()) return v.shared_array();
    // A single value becomes a 1×1 array, so callers can index rows and columns without a scalar
    // case.
    return std::make_shared<const value::Array>(value::Array({std::move(v)}, 1, 1));
}

}  // namespace tavrinel_calc::functions
