// Function calls: argument lifting over arrays, the 1904 date shift, LAMBDA
// application and name resolution.
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::eval {

namespace {

using functions::Imp;

// Runs a function body written for 1900 serials in a 1904 workbook: date arguments are moved up by
// the offset, and a date result is moved back down.
Value dates_1904(const Imp::Dates& d, std::span<const Value> args) {
    std::vector<Value> shifted(args.begin(), args.end());
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        // Bit i of date_args marks argument i as a date, and the mask repeats every 16 arguments.
        // With bits 0 and 2 set, arguments 0, 2, 16 and 18 are shifted.
        if (!(d.date_args >> (i % 16) & 1)) continue;
        TAVRINEL_LET(x, coerce::to_number_in(shifted[i], date::DateSystem::Date1904));
        // The range is checked in 1904 serials, before the offset is added; afterwards a small
        // negative date would look valid to the body.
        if (!std::isfinite(x) || x < 0 || x >= date::LIMIT_1904) return Value(ErrorKind::Num);
        shifted[i] = Value(x + date::OFFSET_1904);
    }
    Value r = d.body(shifted);
    // Errors, texts and arrays from the body pass through unshifted.
    if (d.returns_date && r.is_number()) {
        double x = r.number() - date::OFFSET_1904;
        // signbit adds negative zero to the rejected values, which x < 0 alone lets through.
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
        // The body already works in 1900 serials, so that system needs no shifting.
        if (dates == date::DateSystem::Date1900) return d->body(args);
        return dates_1904(*d, args);
    }
    if (auto* t = std::get_if<Imp::Dated>(&def->imp.v)) return t->body(dates, args);
    return Value(ErrorKind::Name);
}

// Evaluates each argument once, then calls the function once for the whole call or, if an argument
// is an array, once per element of the combined shape.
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
    // An empty shape returns before the function is called at all.
    if (rows == 0 || cols == 0) return Ev(array_result(std::move(out)));
    // Scalars stay in place in this copy for the whole loop; only the slots of array arguments are
    // overwritten for each element.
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

// Arguments are evaluated here, in the caller's scope, before apply_inner opens the new one.
// Otherwise a name in an argument would be looked up among the parameters.
Ev Eval::apply(const Lambda& l, std::span<const ast::Expr> args) {
    if (args.size() > l.params.size()) return Ev(ErrorKind::Value);
    std::vector<Ev> values;
    std::vector<bool> omitted;
    values.reserve(args.size());
    for (const ast::Expr& a : args) {
        values.push_back(eval(a));
        // An argument left blank between commas is noted, so that is_omitted can tell it from one
        // that evaluates to an empty value.
        omitted.push_back(a.is<ast::Expr::Missing>());
    }
    return apply_inner(l, std::move(values), omitted);
}

// Runs an evaluation in a new scope, and gives the one it replaced back
// after, also when a stopped sort unwinds through it.
class Eval::Scope {
  public:
    Scope(Eval& ev, const std::vector<Binding>* outer) : ev_(ev), frame_(ev.frame), outer_(ev.outer), sheet_(ev.sheet) {
        // Lookups stop at frame, so starting it at the current end hides the caller's bindings
        // without removing them.
        ev.frame = ev.bindings.size();
        ev.outer = outer;
        ++ev.name_depth;
    }
    ~Scope() {
        --ev_.name_depth;
        // ev_.frame still marks where this scope began, so this drops just its own bindings.
        // Restoring the old frame first would drop the caller's too.
        ev_.bindings.resize(ev_.frame);
        ev_.frame = frame_;
        ev_.outer = outer_;
        ev_.sheet = sheet_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Eval& ev_;
    std::size_t frame_;
    const std::vector<Binding>* outer_;
    std::size_t sheet_;
};

Ev Eval::apply_inner(const Lambda& l, std::vector<Ev> args, const std::vector<bool>& omitted) {
    if (args.size() > l.params.size()) return Ev(ErrorKind::Value);
    if (name_depth >= MAX_NAME_DEPTH || stack_exhausted()) return Ev(ErrorKind::Calc);
    // Charged before the scope raises name_depth: a call made at depth 3 costs 4 units.
    if (!spend_call(call_units(name_depth))) return Ev(ErrorKind::Calc);
    // The scope keeps a pointer to l.captured, so the lambda must stay alive until its body has
    // been evaluated.
    Scope scope(*this, &l.captured);
    // Calling a lambda of a and b with one argument binds a to it, b to an empty value, and b's
    // marker to true.
    for (std::size_t i = 0; i < l.params.size(); ++i) {
        if (i >= args.size()) {
            bindings.push_back({l.params[i], Ev(Value())});
            bindings.push_back({omitted_marker(l.params[i].view()), Ev(Value::boolean(true))});
            continue;
        }
        bindings.push_back({l.params[i], std::move(args[i])});
        // omitted may be shorter than args; arguments beyond its end count as supplied.
        if (i < omitted.size() && omitted[i])
            bindings.push_back({omitted_marker(l.params[i].view()), Ev(Value::boolean(true))});
    }
    return eval(*l.body);
}

bool Eval::is_omitted(std::string_view param) const {
    value::Text marker = omitted_marker(param);
    for (std::size_t i = frame; i < bindings.size(); ++i)
        if (coerce::name_equal(bindings[i].name.view(), marker.view())) return true;
    if (outer)
        for (const Binding& b : *outer)
            if (coerce::name_equal(b.name.view(), marker.view())) return true;
    return false;
}

// Captured bindings go first and the frame's own last, because name lookup searches backwards and
// must meet the inner ones first.
std::vector<Binding> Eval::visible_bindings() const {
    std::vector<Binding> all;
    all.reserve((outer ? outer->size() : 0) + bindings.size() - frame);
    if (outer) all = *outer;
    all.insert(all.end(), bindings.begin() + std::ptrdiff_t(frame), bindings.end());
    return all;
}

// A name without a sheet is looked up in the current frame, then in the captured bindings, then
// among the workbook's defined names. One with a sheet goes straight to the defined names.
Ev Eval::name(const ast::SheetRef& scope, std::string_view text) {
    if (scope.is_own()) {
        // Walks from the newest binding down to frame: with frame 2 and five bindings it visits 4,
        // 3 and 2, so a later binding shadows an earlier one.
        for (std::size_t i = bindings.size(); i-- > frame;)
            if (coerce::name_equal(bindings[i].name.view(), text)) return bindings[i].value;
        if (outer)
            for (auto it = outer->rbegin(); it != outer->rend(); ++it)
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
    // Also ends a name that refers to itself, which would otherwise recurse without limit.
    if (name_depth >= MAX_NAME_DEPTH) return Ev(ErrorKind::Calc);
    // A null outer and a fresh frame keep the LET names and parameters around the reference out of
    // the defined name's expression.
    Scope names_only(*this, nullptr);
    // Set after the scope has saved the old sheet, so the destructor puts it back.
    if (def->scope) sheet = *def->scope;
    std::shared_ptr<const ast::Expr> expr = def->expr;  // the name may be redefined meanwhile
    return eval(*expr);
}

}  // namespace tavrinel_calc::eval
