// Bodies of the regular-expression functions.
#include "tavrinel-calc/functions/text/regex_functions.h"

#include "tavrinel-calc/functions/scalar_args.h"

#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/text/regex.h"

namespace tavrinel_calc::functions::misc {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::ErrorKind;
using value::Value;

// `case_pos` is where the calling function keeps its optional case flag; the pattern is argument 1
// in all three. Only exactly 0 or 1 is accepted, so 0.5 is #VALUE!, as is a pattern that does not
// compile.
std::expected<regex::Regex, ErrorKind> regex_arg(Eval& ev, std::span<const Expr> args, std::size_t case_pos) {
    TAVRINEL_LET(pattern, text_arg(ev, args[1]));
    TAVRINEL_LET(cs, opt_num(ev, args, case_pos, 0));
    if (cs != 0 && cs != 1) return std::unexpected(ErrorKind::Value);
    auto re = regex::Regex::compile_utf8(pattern.view(), cs == 1);
    if (!re) return std::unexpected(ErrorKind::Value);
    return std::move(*re);
}

// A search that ran out of steps or was cancelled answers #CALC!. Its steps
// come out of the recalculation's work too.
class SearchBudget {
  public:
    explicit SearchBudget(const Eval& ev) {
        // Both fields start at the same figure: the search counts `b.steps` down and `given`
        // remembers the start, so their difference is the work done.
        b.steps = given = std::min(regex::MAX_STEPS, eval::steps_left());
        b.cancel = ev.book.cancel.get();
    }
    // Charging in the destructor covers each early return, including the error ones.
    ~SearchBudget() { (void)eval::spend(given - b.steps); }
    // A copy would charge the same steps a second time.
    SearchBudget(const SearchBudget&) = delete;
    SearchBudget& operator=(const SearchBudget&) = delete;
    operator regex::Budget&() { return b; }

  private:
    regex::Budget b;
    std::uint64_t given = 0;
};

// Truncates toward zero, so 1.9 is 1 and -0.5 is 0. The clamp comes before the cast because
// converting a double outside the 64-bit range is undefined.
std::int64_t mode_of(double x) {
    return std::isnan(x) ? 0 : std::int64_t(std::clamp(std::trunc(x), -9e18, 9e18));
}

// Spans count characters, not bytes, so `s` must be the same decoded text that was searched.
Value span_text(std::u32string_view s, regex::Span sp) {
    return eval::text_result(regex::to_utf8(s.substr(sp.start, sp.end - sp.start)));
}

// The text of group `g` of `m`, appended when the group exists and took part.
void append_group(std::u32string& out, std::u32string_view s, const regex::Match& m, std::uint64_t g) {
    if (g >= m.captures.size() || !m.captures[g]) return;
    const regex::Span& sp = *m.captures[g];
    out.append(s.substr(sp.start, sp.end - sp.start));
}

// Digits, with an optional leading "+", are read as a group number and win over names. Anything
// else, a lone "+" included, must equal a group's name exactly. The number may exceed the group
// count; the caller checks that.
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
        // A "$" that ends the replacement has nothing to refer to and stays as it is.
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
            if (!g) {
                // Only the "$" is written here. The following passes copy the rest, so an unknown
                // "${x}" comes out unchanged.
                out.push_back('$');
                continue;
            }
            // A number beyond the last group still consumes the whole reference and inserts
            // nothing.
            if (*g <= re.groups) append_group(out, s, m, *g);
            i = close;
        } else if (d >= '0' && d <= '9') {
            std::uint64_t g = d - '0';
            // A second digit is taken only if the pattern has that many groups. With 12 groups
            // "$12" is group 12; with 3 it is group 1 followed by a literal "2".
            if (i + 2 < rep.size() && rep[i + 2] >= '0' && rep[i + 2] <= '9' &&
                g * 10 + (rep[i + 2] - '0') <= re.groups) {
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

// The pattern is compiled once, ahead of the mapping, and reused for each value that `map1` passes
// in.
Ev regextest(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(re, regex_arg(ev, args, 2));
    Value text = ev.deref(ev.eval(args[0]));
    return Ev(eval::map1(text, [&](const Value& v) -> Value {
        TAVRINEL_LET(t, coerce::to_text(v));
        // One budget per value: its destructor charges the steps before the next value reads what
        // is left, so a large range cannot spend the full allowance on each cell.
        SearchBudget b(ev);
        // The decoded text lives only until the end of this statement, which is enough because a
        // match holds offsets, not views.
        auto m = re.find_at(regex::to_chars(t.view()), 0, b);
        if (!m) return Value(ErrorKind::Calc);
        return Value::boolean(m->has_value());
    }));
}

// Mode 0 gives the first match, mode 1 all matches in an n by 1 array, and mode 2 the groups of
// the first match in a 1 by n array.
Ev regexextract(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(text, text_arg(ev, args[0]));
    TAVRINEL_LET(mode_num, opt_num(ev, args, 2, 0));
    TAVRINEL_LET(re, regex_arg(ev, args, 3));
    std::int64_t mode = mode_of(mode_num);
    if (mode < 0 || mode > 2) return Ev(ErrorKind::Value);
    std::u32string s = regex::to_chars(text.view());
    SearchBudget b(ev);
    if (mode == 1) {
        auto all = re.find_all(s, b);
        if (!all) return Ev(ErrorKind::Calc);
        if (all->empty()) return Ev(ErrorKind::NA);
        // Checked before the array is allocated, as the number of matches depends on the text.
        if (!eval::array_fits(all->size())) return Ev(ErrorKind::Calc);
        value::Array out(all->size(), 1);
        for (std::size_t i = 0; i < all->size(); ++i) out.values[i] = span_text(s, {(*all)[i].start, (*all)[i].end});
        return Ev(eval::array_result(std::move(out)));
    }
    auto m = re.find_at(s, 0, b);
    // Two layers: the outer one fails when the search was stopped, the inner one is empty when it
    // finished without a match.
    if (!m) return Ev(ErrorKind::Calc);
    if (!*m) return Ev(ErrorKind::NA);
    const regex::Match& match = **m;
    // Mode 2 on a pattern without groups falls back to the whole match.
    if (mode == 0 || re.groups == 0) return Ev(span_text(s, {match.start, match.end}));
    if (!eval::array_fits(re.groups)) return Ev(ErrorKind::Calc);
    value::Array out(1, re.groups);
    // Group g lands in slot g - 1. A group that took no part gives empty text, so later groups
    // keep their positions.
    for (std::uint32_t g = 1; g <= re.groups; ++g)
        out.values[g - 1] = match.captures[g] ? span_text(s, *match.captures[g]) : Value(value::Text(""));
    return Ev(eval::array_result(std::move(out)));
}

// The occurrence is truncated: 0 replaces all matches, k the k-th from the front, -k the k-th from
// the end.
Ev regexreplace(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(text, text_arg(ev, args[0]));
    TAVRINEL_LET(rep, text_arg(ev, args[2]));
    TAVRINEL_LET(occ, opt_num(ev, args, 3, 0));
    TAVRINEL_LET(re, regex_arg(ev, args, 4));
    std::int64_t k = mode_of(occ);
    std::u32string s = regex::to_chars(text.view());
    SearchBudget b(ev);
    // All matches are collected even if one is wanted, since counting from the end needs the
    // total.
    auto all = re.find_all(s, b);
    if (!all) return Ev(ErrorKind::Calc);
    auto n = std::int64_t(all->size());
    std::size_t first = 0, last = 0;  // chosen matches [first, last)
    if (k == 0) {
        last = all->size();
    } else if (k >= 1 && k <= n) {
        first = std::size_t(k - 1);
        last = first + 1;
    } else if (k <= -1 && k >= -n) {
        // With 5 matches, -1 picks index 4 and -5 index 0.
        first = std::size_t(n + k);
        last = first + 1;
    } else {
        // An occurrence that does not exist leaves the text as it was.
        return Ev(Value(text));
    }
    std::u32string rep_chars = regex::to_chars(rep.view());
    std::u32string out;
    std::size_t at = 0;
    for (std::size_t i = first; i < last; ++i) {
        const regex::Match& m = (*all)[i];
        // Matches come in order without overlapping, so `m.start` is never below `at` and the gap
        // length cannot wrap.
        out.append(s, at, m.start - at);
        expand(out, rep_chars, s, re, m);
        at = m.end;
        // Replacements may grow the text far beyond a cell's limit: stop early.
        if (out.size() > 2 * eval::MAX_TEXT_UNITS) return Ev(ErrorKind::Value);
    }
    // The rest after the last replaced match, or the entire text when there was none.
    out.append(s, at, std::u32string::npos);
    return Ev(eval::text_result(regex::to_utf8(out)));
}

}  // namespace tavrinel_calc::functions::misc
