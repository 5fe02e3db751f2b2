/*
 * Compiles a criterion value into an operator and a typed operand, then tests candidate values
 * against that pair. The type of the operand picks the comparison, and a candidate of another type
 * generally satisfies only "not equal". Text is lower-cased on both sides before it is compared,
 * so a criterion can be made once and applied to many cells.
 */
#include "tavrinel-calc/functions/criteria.h"

#include <optional>
#include <vector>

#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::functions::criteria {

using value::ErrorKind;
using value::Value;

std::u32string lower_chars(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    // next_utf8 moves pos forward, which is why the loop has no step of its own.
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = tavrinel_unicode::utf::next_utf8(utf8, pos);
        if (c < 0x80) {
            out.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
        } else {
            tavrinel_unicode::casing::append_lower(out, c);
        }
    }
    return out;
}

namespace {

// A trimmed operand text as a number: plain, "(plain)" negated, or a date.
std::optional<double> number_reading(std::string_view text) {
    return coerce::parse_number(text);
}

// Follows nested arrays down to their top-left value. The result refers into v, so it must not
// outlive it; when empty_array is set, the result is the empty array itself and not a usable
// scalar.
const Value& first_element(const Value& v, bool& empty_array) {
    const Value* p = &v;
    while (p->is_array()) {
        const auto& a = p->array();
        if (a.values.empty()) {
            empty_array = true;
            return *p;
        }
        p = &a.values.front();
    }
    return *p;
}

// r orders the candidate against the operand, in that order: for ">=10" and a cell of 12, r is
// greater and the test holds.
bool holds(Op op, std::weak_ordering r) {
    switch (op) {
        case Op::Equal:
            return r == 0;
        case Op::NotEqual:
            return r != 0;
        case Op::Less:
            return r < 0;
        case Op::LessEqual:
            return r <= 0;
        case Op::Greater:
            return r > 0;
        case Op::GreaterEqual:
            return r >= 0;
    }
    return false;
}

bool is_blank(const Value& v) {
    return v.is_empty() || (v.is_text() && v.text().view().empty());
}

}  // namespace

Criterion Criterion::make(const Value& v) {
    bool empty_array = false;
    const Value& e = first_element(v, empty_array);
    if (empty_array) return {Op::Equal, Blank{}};
    // An empty criterion means the number 0, unlike the empty text below, which means blank; it
    // therefore does not match empty cells.
    if (e.is_empty()) return {Op::Equal, 0.0};
    if (e.is_number()) return {Op::Equal, e.number()};
    if (e.is_bool()) return {Op::Equal, e.boolean()};
    if (e.is_error()) return {Op::Equal, e.error()};

    std::string_view s = e.text().view();
    if (s.empty()) return {Op::Equal, Blank{}};
    Op op = Op::Equal;
    // Two-character operators are tried first, since "<=5" would otherwise be taken as "<" with
    // the operand "=5".
    if (s.size() >= 2 && s.starts_with("<=")) {
        op = Op::LessEqual;
        s.remove_prefix(2);
    } else if (s.size() >= 2 && s.starts_with(">=")) {
        op = Op::GreaterEqual;
        s.remove_prefix(2);
    } else if (s.size() >= 2 && s.starts_with("<>")) {
        op = Op::NotEqual;
        s.remove_prefix(2);
    } else if (s.front() == '<' || s.front() == '=' || s.front() == '>') {
        op = s.front() == '<' ? Op::Less : s.front() == '=' ? Op::Equal : Op::Greater;
        s.remove_prefix(1);
    }
    // A bare operator tests for blankness: "=" accepts blank values and "<>" accepts the others.
    if (s.empty()) return {op, Blank{}};
    // The typed readings come before the pattern, so ">=10" gives GreaterEqual with the number 10,
    // and only text that is no number, logical or error is matched as characters.
    if (auto n = number_reading(s)) return {op, *n};
    if (auto b = coerce::logical_word(s)) return {op, *b};
    if (auto err = value::parse_error(s)) return {op, *err};

    Pattern p{lower_chars(s), false, nullptr};
    for (char32_t c : p.chars)
        if (c == U'*' || c == U'?' || c == U'~') p.wild = true;
    if (p.wild) p.matcher = std::make_shared<const wildcard::Matcher>(p.chars);
    return {op, std::move(p)};
}

bool Criterion::matches(const Value& v) const {
    if (const auto* blank = std::get_if<Blank>(&operand)) {
        (void)blank;
        bool b = is_blank(v);
        // Ordering operators have no meaning against blank, so a lone ">" matches nothing.
        return op == Op::Equal ? b : op == Op::NotEqual ? !b : false;
    }
    if (const auto* n = std::get_if<double>(&operand)) {
        if (v.is_number()) return holds(op, coerce::cmp_numbers(v.number(), *n));
        // Text that reads as a number satisfies an equality, so a cell holding the text "10" meets
        // "=10"; ordering tests accept real numbers only.
        if (v.is_text() && op == Op::Equal) {
            auto read = number_reading(v.text().view());
            return read && coerce::cmp_numbers(*read, *n) == 0;
        }
        return op == Op::NotEqual;
    }
    if (const auto* b = std::get_if<bool>(&operand)) {
        if (v.is_bool()) return holds(op, v.boolean() <=> *b);
        return op == Op::NotEqual;
    }
    if (const auto* err = std::get_if<ErrorKind>(&operand)) {
        // A different error counts as less, so "=#N/A" rejects #DIV/0! and "<>#N/A" accepts it.
        if (v.is_error())
            return holds(op, v.error() == *err ? std::weak_ordering::equivalent : std::weak_ordering::less);
        return op == Op::NotEqual;
    }
    const auto& p = std::get<Pattern>(operand);
    if (!v.is_text()) return op == Op::NotEqual;
    // Lower-casing the candidate is the work that grows with it.
    if (!eval::spend(v.text().view().size())) return false;
    std::u32string lowered = lower_chars(v.text().view());
    if (op == Op::Equal || op == Op::NotEqual) {
        // A pattern without a compiled matcher is still handled, at the cost of compiling it for
        // each candidate.
        bool eq = p.wild ? (p.matcher ? p.matcher->matches(lowered) : wildcard(p.chars, lowered)) : lowered == p.chars;
        return op == Op::Equal ? eq : !eq;
    }
    // Ordering goes by code point and takes wildcards literally: ">a*" compares with the two
    // characters "a*".
    return holds(op, std::u32string_view(lowered).compare(p.chars) <=> 0);
}

bool wildcard(std::u32string_view pattern, std::u32string_view text) {
    return wildcard::Matcher(pattern).matches(text);
}

}  // namespace tavrinel_calc::functions::criteria
