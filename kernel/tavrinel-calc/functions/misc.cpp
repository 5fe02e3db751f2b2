// Bodies of the regular-expression functions, CELL, INFO, ISOMITTED and TRIMRANGE.
#include "tavrinel-calc/functions/misc.h"

#include <cmath>

#include "tavrinel-calc/coerce.h"
#include "tavrinel-calc/eval.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/regex.h"

namespace tavrinel_calc::functions::misc {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::ErrorKind;
using value::Value;


// The argument is reduced to one value before conversion, and an error found on the way comes back
// as the unexpected branch for the caller to return.
std::expected<value::Text, ErrorKind> text_arg(Eval& ev, const Expr& e) { return coerce::to_text(ev.scalar(e)); }

// An argument that was not written yields `def` without evaluating anything. A written one goes
// through the 1900 date system, and a failed conversion returns its error rather than the default.
std::expected<double, ErrorKind> opt_num(Eval& ev, std::span<const Expr> args, std::size_t i, double def) {
    if (!written(args, i)) return def;
    return coerce::to_number_in(ev.scalar(args[i]), date::DateSystem::Date1900);
}

// Compiles the pattern in `args[1]`, where all three regex functions have it, while the position
// of the case flag differs and is passed in as `case_pos`. The pattern is read first, so its error
// wins over one in the flag.
std::expected<regex::Regex, ErrorKind> regex_arg(Eval& ev, std::span<const Expr> args, std::size_t case_pos) {
    auto pattern = text_arg(ev, args[1]);
    if (!pattern) return std::unexpected(pattern.error());
    auto cs = opt_num(ev, args, case_pos, 0);
    if (!cs) return std::unexpected(cs.error());
    // The flag is compared without truncation, so 0.5 or 2 gives #VALUE!; a pattern that does not
    // compile gives the same error below.
    if (*cs != 0 && *cs != 1) return std::unexpected(ErrorKind::Value);
    auto re = regex::Regex::compile_utf8(pattern->view(), *cs == 1);
    if (!re) return std::unexpected(ErrorKind::Value);
    return std::move(*re);
}

// A search that ran out of steps or was cancelled answers #CALC!. Its steps
// come out of the recalculation's work too.
class SearchBudget {
public:
    explicit SearchBudget(const Eval& ev) {
        // The search may use at most `kMaxSteps`, or less when the recalculation has fewer steps
        // left. `given` keeps the starting figure so that the destructor can work out how much was
        // used.
        b.steps = given = std::min(regex::kMaxSteps, eval::steps_left());
        b.cancel = ev.book.cancel.get();
    }
    // Charges only the steps consumed: 1000 given with 400 left over spends 600. Copying is
    // deleted because a second destructor would charge the same steps again.
    ~SearchBudget() { (void)eval::spend(given - b.steps); }
    SearchBudget(const SearchBudget&) = delete;
    SearchBudget& operator=(const SearchBudget&) = delete;
    operator regex::Budget&() { return b; }

private:
    regex::Budget b;
    std::uint64_t given = 0;
};

// Truncates toward zero, so 1.9 becomes 1 and -0.5 becomes 0, and NaN reads as 0. The clamp to
// 9e18 keeps the value inside the range of int64, since converting a larger double would be
// undefined.
std::int64_t mode_of(double x) { return std::isnan(x) ? 0 : std::int64_t(std::clamp(std::trunc(x), -9e18, 9e18)); }

// Spans count code points of the decoded text, so the cut is made on the UTF-32 string and only
// the piece is converted back to UTF-8.
Value span_text(std::u32string_view s, regex::Span sp) {
    return eval::text_result(regex::to_utf8(s.substr(sp.start, sp.end - sp.start)));
}

// The text of group `g` of `m`, appended when the group exists and took part.
void append_group(std::u32string& out, std::u32string_view s, const regex::Match& m, std::uint64_t g) {
    // A group number past the captures and a group that took no part in the match both add
    // nothing; neither is an error.
    if (g >= m.captures.size() || !m.captures[g]) return;
    const regex::Span& sp = *m.captures[g];
    out.append(s.substr(sp.start, sp.end - sp.start));
}

// Resolves the text between the braces of "${...}". Digits with an optional leading '+' are a
// group number, which may exceed the number of groups, so the caller checks the range. Anything
// else, such as "1a" or a lone "+", is looked up as a name in full, and none is returned when no
// group has it.
std::optional<std::uint64_t> group_ref(const regex::Regex& re, std::u32string_view ref) {
    std::u32string_view digits = ref;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    bool numeric = !digits.empty();
    std::uint64_t n = 0;
    for (char32_t c : digits) {
        if (c < '0' || c > '9') {
            numeric = false;
            break;
        }
        n = n > UINT64_MAX / 10 ? UINT64_MAX : n * 10 + (c - '0');
    }
    if (numeric) return n;
    for (const auto& [name, number] : re.names)
        if (name == ref) return number;
    return std::nullopt;
}

// The replacement with "$n", "${n}", "${name}" and "$$" expanded for one match.
void expand(std::u32string& out, std::u32string_view rep, std::u32string_view s, const regex::Regex& re,
            const regex::Match& m) {
    for (std::size_t i = 0; i < rep.size(); ++i) {
        char32_t c = rep[i];
        // A '$' at the very end of the replacement has nothing to introduce and is copied as it
        // is.
        if (c != '$' || i + 1 >= rep.size()) {
            out.push_back(c);
            continue;
        }
        char32_t d = rep[i + 1];
        if (d == '$') {
            out.push_back('$');
            ++i;
        } else if (d == '{') {
            std::size_t close = rep.find(U'}', i + 2);
            std::optional<std::uint64_t> g;
            if (close != std::u32string_view::npos) g = group_ref(re, rep.substr(i + 2, close - i - 2));
            // An unclosed brace or unknown name keeps the '$' as text. Only that character is
            // consumed, so the '{' and what follows go through the loop again and later references
            // there still expand.
            if (!g) {
                out.push_back('$');
                continue;
            }
            // A number beyond the last group expands to nothing, yet the whole "${...}" is still
            // consumed.
            if (*g <= re.groups) append_group(out, s, m, *g);
            i = close;
        } else if (d >= '0' && d <= '9') {
            std::uint64_t g = d - '0';
            // A second digit is taken only if the two-digit group exists. With 12 groups "$12" is
            // group 12; with 5 groups it is group 1 followed by a literal "2". A third digit is
            // never part of the reference.
            if (i + 2 < rep.size() && rep[i + 2] >= '0' && rep[i + 2] <= '9' && g * 10 + (rep[i + 2] - '0') <= re.groups) {
                g = g * 10 + (rep[i + 2] - '0');
                ++i;
            }
            append_group(out, s, m, g);
            ++i;
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

Ev regextest(Eval& ev, std::span<const Expr> args) {
    // The pattern is compiled once, ahead of the text, and reused for each element; a bad pattern
    // therefore gives one error instead of an array of them.
    auto re = regex_arg(ev, args, 2);
    if (!re) return Ev(re.error());
    Value text = ev.deref(ev.eval(args[0]));
    return Ev(eval::map1(text, [&](const Value& v) -> Value {
        auto t = coerce::to_text(v);
        if (!t) return Value(t.error());
        // The budget lives for one element, so its steps are charged when that element is done. An
        // element whose text conversion fails returns its error before any search.
        SearchBudget b(ev);
        auto m = re->find_at(regex::to_chars(t->view()), 0, b);
        // The outer result fails when the search was stopped; the inner optional is empty when the
        // search finished without a match, which is FALSE.
        if (!m) return Value(ErrorKind::Calc);
        return Value::boolean(m->has_value());
    }));
}

// Mode 0 returns the first match, mode 1 all matches as a column, and mode 2 the groups of the
// first match as a row. Arguments are read in the order text, mode, pattern, case flag, and the
// first error in that order is returned. The range of the mode is checked only after the pattern
// compiled.
Ev regexextract(Eval& ev, std::span<const Expr> args) {
    auto text = text_arg(ev, args[0]);
    if (!text) return Ev(text.error());
    auto mode_num = opt_num(ev, args, 2, 0);
    if (!mode_num) return Ev(mode_num.error());
    auto re = regex_arg(ev, args, 3);
    if (!re) return Ev(re.error());
    std::int64_t mode = mode_of(*mode_num);
    if (mode < 0 || mode > 2) return Ev(ErrorKind::Value);
    std::u32string s = regex::to_chars(text->view());
    SearchBudget b(ev);
    if (mode == 1) {
        auto all = re->find_all(s, b);
        if (!all) return Ev(ErrorKind::Calc);
        if (all->empty()) return Ev(ErrorKind::NA);
        // The size is checked before the array is allocated, so too many matches end in #CALC!
        // without building the result.
        if (!eval::array_fits(all->size())) return Ev(ErrorKind::Calc);
        value::Array out(all->size(), 1);
        for (std::size_t i = 0; i < all->size(); ++i) out.values[i] = span_text(s, {(*all)[i].start, (*all)[i].end});
        return Ev(eval::array_result(std::move(out)));
    }
    auto m = re->find_at(s, 0, b);
    if (!m) return Ev(ErrorKind::Calc);
    if (!*m) return Ev(ErrorKind::NA);
    const regex::Match& match = **m;
    // A pattern without groups would make mode 2 an array with no columns, so it answers with the
    // whole match instead.
    if (mode == 0 || re->groups == 0) return Ev(span_text(s, {match.start, match.end}));
    if (!eval::array_fits(re->groups)) return Ev(ErrorKind::Calc);
    value::Array out(1, re->groups);
    // Groups are numbered from 1 and the array from 0, hence `g - 1`. A group that took no part
    // leaves an empty text, which keeps later groups in their own columns.
    for (std::uint32_t g = 1; g <= re->groups; ++g)
        out.values[g - 1] = match.captures[g] ? span_text(s, *match.captures[g]) : Value(value::Text(""));
    return Ev(eval::array_result(std::move(out)));
}

Ev regexreplace(Eval& ev, std::span<const Expr> args) {
    auto text = text_arg(ev, args[0]);
    if (!text) return Ev(text.error());
    auto rep = text_arg(ev, args[2]);
    if (!rep) return Ev(rep.error());
    auto occ = opt_num(ev, args, 3, 0);
    if (!occ) return Ev(occ.error());
    auto re = regex_arg(ev, args, 4);
    if (!re) return Ev(re.error());
    std::int64_t k = mode_of(*occ);
    std::u32string s = regex::to_chars(text->view());
    SearchBudget b(ev);
    // Matches are all collected before one is chosen, because a negative occurrence counts back
    // from the total.
    auto all = re->find_all(s, b);
    if (!all) return Ev(ErrorKind::Calc);
    auto n = std::int64_t(all->size());
    std::size_t first = 0, last = 0;  // chosen matches [first, last)
    // Occurrence 0 selects every match, a positive one counts from the start and a negative one
    // from the end. With 5 matches, -2 gives `first` = 5 - 2 = 3, the fourth match. An occurrence
    // outside the range returns the text unchanged.
    if (k == 0) {
        last = all->size();
    } else if (k >= 1 && k <= n) {
        first = std::size_t(k - 1);
        last = first + 1;
    } else if (k <= -1 && k >= -n) {
        first = std::size_t(n + k);
        last = first + 1;
    } else {
        return Ev(Value(*text));
    }
    std::u32string rep_chars = regex::to_chars(rep->view());
    std::u32string out;
    // `at` is the end of the last match handled. Each round copies the untouched text up to the
    // next match, then the expanded replacement, and the tail after the loop is copied from `at`.
    std::size_t at = 0;
    for (std::size_t i = first; i < last; ++i) {
        const regex::Match& m = (*all)[i];
        out.append(s, at, m.start - at);
        expand(out, rep_chars, s, *re, m);
        at = m.end;
        // Replacements may grow the text far beyond a cell's limit: stop early.
        if (out.size() > 2 * eval::kMaxTextUnits) return Ev(ErrorKind::Value);
    }
    out.append(s, at, std::u32string::npos);
    return Ev(eval::text_result(regex::to_utf8(out)));
}

Ev cell(Eval& ev, std::span<const Expr> args) {
    auto type = text_arg(ev, args[0]);
    if (!type) return Ev(type.error());
    std::string t(type->view());
    // Only ASCII letters are folded, which is enough for the names compared below.
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    // Without a reference the answer is about the cell that holds the formula.
    std::size_t sheet = ev.sheet;
    std::uint32_t row = ev.row, col = ev.col;
    if (written(args, 1)) {
        Ev r = ev.eval(args[1]);
        // The argument is evaluated as a reference, not reduced to a value, since its position is
        // needed. Only the top-left cell of the first area counts. This happens before the type
        // name is examined, so a bad reference is reported even for types with a fixed answer.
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
        // Rows and columns are stored from 0, so row 0 and column 0 give "$A$1". The row is
        // widened before adding 1 so that the sum cannot wrap.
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
        // Numbers, booleans and errors all fall under "v"; only an empty cell is "b" and only text
        // is "l".
        return Ev(Value::text(v.is_empty() ? "b" : v.is_text() ? "l" : "v"));
    }
    if (t == "width") return Ev(Value(8.0));
    return Ev(ErrorKind::Value);
}

// Only "numfile" looks at the workbook, returning its number of sheets; the other known types have
// fixed answers, and an unknown type is #VALUE!.
Ev info(Eval& ev, std::span<const Expr> args) {
    auto type = text_arg(ev, args[0]);
    if (!type) return Ev(type.error());
    std::string t(type->view());
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (t == "directory") return Ev(Value(value::Text("")));
    if (t == "numfile") return Ev(Value(double(ev.book.sheets.size())));
    if (t == "origin") return Ev(Value::text("$A:$A$1"));
    if (t == "osversion") return Ev(Value::text("Quobrix"));
    if (t == "recalc") return Ev(Value::text("Automatic"));
    if (t == "release") return Ev(Value::text("16.0"));
    if (t == "system") return Ev(Value::text("pcdos"));
    return Ev(ErrorKind::Value);
}

Ev isomitted(Eval& ev, std::span<const Expr> args) {
    // The argument is inspected as an expression and never evaluated, because the question is
    // about the name itself and not its value. Anything but a bare name is #VALUE!.
    auto* n = args[0].as<Expr::Name>();
    if (!n) return Ev(ErrorKind::Value);
    return Ev(Value::boolean(ev.is_omitted(n->name.view())));
}

Ev trimrange(Eval& ev, std::span<const Expr> args) {
    Ev r = ev.eval(args[0]);
    if (r.is_error()) return r;
    // Trimming needs exactly one rectangle, so plain values and unions of several areas are
    // refused.
    if (!r.is_areas() || r.areas().size() != 1) return Ev(ErrorKind::Value);
    eval::Area a = r.areas()[0];
    auto rows_code = opt_num(ev, args, 1, 3);
    if (!rows_code) return Ev(rows_code.error());
    auto cols_code = opt_num(ev, args, 2, 3);
    if (!cols_code) return Ev(cols_code.error());
    // Codes are truncated and wrapped by 4, so 5 acts as 1, and negative or NaN codes trim
    // nothing. The remainder is taken as a double so that a large finite code fits into int.
    auto code = [](double x) { return x > 0 ? int(std::fmod(std::trunc(x), 4.0)) : 0; };  // only bits 1 and 2 count
    int rc = code(*rows_code), cc = code(*cols_code);
    bool found = false;
    std::uint32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    for (auto [row, col] : ev.occupied(a)) {
        if (ev.cancelled()) return Ev(ErrorKind::Calc);
        // A cell can be occupied and still have an empty value; such a cell must not widen the
        // bounds.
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
    if (!found) return Ev(ErrorKind::Ref);
    // Starts from the whole area, so edges not asked for stay put. If values in rows 1 to 10 fill
    // only rows 3 to 5, code 1 gives rows 3 to 10, code 2 rows 1 to 5 and code 3 rows 3 to 5. The
    // result is a reference, not a copy of the values.
    eval::Area out = a;
    if (rc & 1) out.row1 = r1;
    if (rc & 2) out.row2 = r2;
    if (cc & 1) out.col1 = c1;
    if (cc & 2) out.col2 = c2;
    return Ev(std::vector<eval::Area>{out});
}

}  // namespace tavrinel_calc::functions::misc
