// Function calls: argument lifting over arrays, the 1904 date shift, LAMBDA
// application and name resolution.
#include <cmath>

#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::eval {

namespace {

using functions::Imp;

Value dates_1904(const Imp::Dates& d, std::span<const Value> args) {
    std::vector<Value> shifted(args.begin(), args.end());
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        if (!(d.date_args >> (i % 16) & 1)) continue;
        auto x = coerce::to_number_in(shifted[i], date::DateSystem::Date1904);
        if (!x) return Value(x.error());
        if (!std::isfinite(*x) || *x < 0 || *x >= date::LIMIT_1904) return Value(ErrorKind::Num);
        shifted[i] = Value(*x + date::OFFSET_1904);
    }
    Value r = d.body(shifted);
    if (d.returns_date && r.is_number()) {
        double x = r.number() - date::OFFSET_1904;
        if (!std::isfinite(x) || x < 0 || std::signbit(x) || x >= date::LIMIT_1904) return Value(ErrorKind::Num);
        return Value(x);
    }
    return r;
}

// The hidden binding of a parameter that received no argument: U+0001 and its name.
value::Text omitted_marker(std::string_view param) {
    std::string m(1, '\x01');
    m.append(param);
    return value::Text(std::move(m));
}

}  // namespace

// The caller has checked that the row has a body.
Value Callee::operator()(std::span<const Value> args) const {
    if (auto* v = std::get_if<Imp::Values>(&def->imp.v)) return v->body(args);
    if (auto* d = std::get_if<Imp::Dates>(&def->imp.v)) {
        if (dates == date::DateSystem::Date1900) return d->body(args);
        return dates_1904(*d, args);
    }
    if (auto* t = std::get_if<Imp::Dated>(&def->imp.v)) return t->body(dates, args);
    return Value(ErrorKind::Name);
}

Ev Eval::lift(const Callee& f, std::span<const ast::Expr> args) {
    std::vector<Value> values;
    values.reserve(args.size());
    for (const ast::Expr& a : args) values.push_back(deref(eval(a)));
    std::size_t rows = 1, cols = 1;
    bool any_array = false;
    for (const Value& v : values) {
        if (!v.is_array()) continue;
        any_array = true;
        rows = combine(rows, v.array().rows);
        cols = combine(cols, v.array().cols);
    }
    if (!any_array) return Ev(f(values));
    if (!array_fits(std::uint64_t(rows) * cols)) return Ev(ErrorKind::Calc);
    value::Array out(rows, cols);
    if (rows == 0 || cols == 0) return Ev(array_result(std::move(out)));
    std::vector<Value> call_args = values;
    for (std::size_t i = 0; i < rows; ++i) {
        if (cancelled()) return Ev(ErrorKind::Calc);  // long loops poll the flag too
        for (std::size_t j = 0; j < cols; ++j) {
            for (std::size_t k = 0; k < values.size(); ++k)
                if (values[k].is_array()) call_args[k] = broadcast_at(values[k].array(), i, j);
            out.at(i, j) = f(call_args);
        }
    }
    return Ev(array_result(std::move(out)));
}

Ev Eval::apply(const Lambda& l, std::span<const ast::Expr> args) {
    if (args.size() > l.params.size()) return Ev(ErrorKind::Value);
    std::vector<Ev> values;
    std::vector<bool> omitted;
    values.reserve(args.size());
    for (const ast::Expr& a : args) {
        values.push_back(eval(a));
        omitted.push_back(a.is<ast::Expr::Missing>());
    }
    return apply_inner(l, std::move(values), omitted);
}

Ev Eval::apply_inner(const Lambda& l, std::vector<Ev> args, const std::vector<bool>& omitted) {
    if (args.size() > l.params.size()) return Ev(ErrorKind::Value);
    if (name_depth >= kMaxNameDepth || stack_exhausted()) return Ev(ErrorKind::Calc);
    // A unit for the call and one for each name it binds: copying them is
    // most of what a call costs.
    for (std::size_t i = 0; i <= l.captured.size() + l.params.size(); ++i)
        if (!spend_call()) return Ev(ErrorKind::Calc);
    std::vector<Binding> saved = std::move(bindings);
    bindings = l.captured;
    for (std::size_t i = 0; i < l.params.size(); ++i) {
        if (i >= args.size()) {
            bindings.push_back({l.params[i], Ev(Value())});
            bindings.push_back({omitted_marker(l.params[i].view()), Ev(Value::boolean(true))});
            continue;
        }
        bindings.push_back({l.params[i], std::move(args[i])});
        if (i < omitted.size() && omitted[i])
            bindings.push_back({omitted_marker(l.params[i].view()), Ev(Value::boolean(true))});
    }
    ++name_depth;
    Ev r = eval(*l.body);
    --name_depth;
    bindings = std::move(saved);
    return r;
}

bool Eval::is_omitted(std::string_view param) const {
    value::Text marker = omitted_marker(param);
    for (const Binding& b : bindings)
        if (coerce::name_equal(b.name.view(), marker.view())) return true;
    return false;
}

Ev Eval::name(const ast::SheetRef& scope, std::string_view text) {
    if (scope.is_own()) {
        for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
            if (coerce::name_equal(it->name.view(), text)) return it->value;
    }
    std::optional<std::size_t> where;
    if (scope.is_own()) {
        where = sheet;
    } else if (auto* named = std::get_if<ast::SheetRef::Named>(&scope.v)) {
        where = book.sheet_by_name(named->name.view());
        if (!where) return Ev(ErrorKind::Ref);
    } else {
        return Ev(ErrorKind::Ref);
    }
    const book::DefinedName* def = find_name(book.names, where, text);
    if (!def || !def->expr) return Ev(ErrorKind::Name);
    if (name_depth >= kMaxNameDepth) return Ev(ErrorKind::Calc);
    std::vector<Binding> saved = std::move(bindings);
    bindings.clear();
    std::size_t saved_sheet = sheet;
    if (def->scope) sheet = *def->scope;
    ++name_depth;
    std::shared_ptr<const ast::Expr> expr = def->expr;  // the name may be redefined meanwhile
    Ev r = eval(*expr);
    --name_depth;
    sheet = saved_sheet;
    bindings = std::move(saved);
    return r;
}

}  // namespace tavrinel_calc::eval
