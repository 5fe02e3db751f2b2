/*
 * Joins values into one text, writes values and whole arrays as text, formats numbers with fixed
 * decimals, and reads numbers back out of text. Joining goes through Joiner, which stops growing
 * once the text is too long while its callers go on converting, so an error in a later value still
 * replaces the length error. fixed_fn and dollar settle the number of decimals and leave the
 * rounding to `fixed`. value_fn and text_fn read numbers through number_in_text, whereas
 * numbervalue first normalises the separators and then parses with decimal_or_word.
 */
#include "tavrinel-calc/functions/text/text_join.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/format/render.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/text/text.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::functions::text {

namespace utf = tavrinel_unicode::utf;

namespace {

// FIXED and DOLLAR show at most this many decimals.
static constexpr std::int64_t MAX_DECIMALS = 127;
// Scaling by 10^h stays within the range of a double.
static constexpr std::int64_t MAX_SCALE = 308;

// Appends texts up to the length a result may have; past it only the error
// that a later value may still carry matters, so the text stops growing.
struct Joiner {
    std::string out;
    // Once set it stays set; `out` is then a truncated text, and finish gives #VALUE! instead of
    // it.
    bool TOO_LONG = false;
    void add(std::string_view s) {
        if (TOO_LONG) return;
        out.append(s);
        TOO_LONG = past_cap(out);
    }
    // The byte test in `add` is a coarse bound, so a text that passed it still goes through
    // text_value for the limit in UTF-16 units. `out` is moved away, so call this last.
    Value finish() {
        if (TOO_LONG) return Value(ErrorKind::Value);
        return text_value(std::move(out));
    }
};

// The loop runs to the end even when the Joiner is full: the first value that fails to convert
// decides the result, ahead of the length error.
Value join(std::span<const Value> parts) {
    Joiner j;
    for (const Value& v : parts) {
        TAVRINEL_LET(t, coerce::to_text(v));
        j.add(t.view());
    }
    return j.finish();
}

// The number a text stands for, as VALUE and TEXT read it: a plain number,
// a plain number in parentheses as a negative one (no date is tried then),
// or a date or time.
std::optional<double> number_in_text(std::string_view text, date::DateSystem dates) {
    std::string_view s = date::trim_space(text);
    if (s.empty()) return std::nullopt;
    if (auto n = coerce::plain_number(s)) return *n;
    if (s.size() > 1 && s.front() == '(' && s.back() == ')') {
        auto inner = coerce::plain_number(date::trim_space(s.substr(1, s.size() - 2)));
        if (!inner) return std::nullopt;
        return -*inner;
    }
    return date::parse_date_time_in(s, dates);
}

// Expects bare integer digits without a sign. A comma goes before a digit when a multiple of three
// digits remains from it on: in 1234567 that is at i = 1 (six left) and i = 4 (three left), giving
// 1,234,567. The i > 0 test keeps 123 from starting with a comma.
std::string group_thousands(std::string_view digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// NUMBERVALUE's literal: sign, digits with one optional point (digits on at
// least one side), optional exponent; or inf, infinity, nan in any case.
std::optional<double> decimal_or_word(std::string_view s) {
    std::string_view body = s;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    std::string lowered = tavrinel_base::ascii::to_lower(body);
    if (lowered == "inf" || lowered == "infinity" || lowered == "nan") {
        double v = lowered == "nan" ? NAN : INFINITY;
        return s[0] == '-' ? -v : v;
    }
    std::size_t i = 0, digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    // Leftover characters reject the text here because strtod would just stop at them. The
    // hand-written scan also keeps out forms strtod takes by itself, such as hexadecimal.
    if (i != body.size()) return std::nullopt;
    // strtod needs a terminated string, which a view does not promise. The sign was cut from
    // `body` and is put back from s[0], which exists because at least one digit was found.
    std::string plain(body);
    double v = std::strtod(plain.c_str(), nullptr);  // overflow gives infinity, underflow zero
    return s[0] == '-' ? -v : v;
}

}  // namespace

// One digit before the point and 14 after it make 15 significant digits; reading that text back
// drops the binary noise beyond them, so 100.49999999999999 becomes 100.5.
double to15(double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    return std::strtod(buf, nullptr);
}

// An error value is written out as its text and does not propagate; the only failure is an array.
std::expected<std::string, ErrorKind> value_to_text(const Value& v, bool strict) {
    switch (v.kind()) {
        case Value::Kind::Empty:
            return std::string();
        case Value::Kind::Number:
            return coerce::general_text(v.number());
        case Value::Kind::Bool:
            return std::string(v.boolean() ? "TRUE" : "FALSE");
        case Value::Kind::Error:
            return std::string(value::error_text(v.error()));
        case Value::Kind::Array:
            return std::unexpected(ErrorKind::Value);
        case Value::Kind::Text:
            break;
    }
    if (!strict) return std::string(v.text_view());
    std::string out = "\"";
    for (char c : v.text_view()) {
        // Inner quotes are doubled in the strict form, so a"b is written as "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string fixed(double x, std::int64_t decimals, bool grouping, std::string_view prefix) {
    // The clamp keeps the power of ten finite and lets -h be formed even when the caller's count
    // is saturated at the lowest 64-bit value.
    std::int64_t h = std::clamp<std::int64_t>(decimals, -MAX_SCALE, MAX_SCALE);
    double scale = std::pow(10.0, double(h < 0 ? -h : h));
    double y = h >= 0 ? x * scale : x / scale;
    // A number too large to scale has no digits in the places asked for.
    double r = x;
    if (std::isfinite(y)) {
        // to15 runs before the rounding so that decimal halves round as written: 1.005 to two
        // decimals scales to 100.49999999999999, becomes 100.5, rounds to 101 and ends as 1.01.
        // With decimals = -2, 1234.5 scales to 12.345, rounds to 12 and ends as 1200.
        y = std::round(to15(y));
        r = h >= 0 ? y / scale : y * scale;
    }
    int shown = int(decimals > 0 ? decimals : 0);
    // The largest double has 309 integer digits, so 400 leaves room for them, the point and the
    // terminator besides the decimals.
    std::vector<char> buf(std::size_t(400 + shown));
    int n = std::snprintf(buf.data(), buf.size(), "%.*f", shown, std::fabs(r));
    std::string digits(buf.data(), std::size_t(std::max(n, 0)));
    std::size_t point = digits.find('.');
    std::string int_part = digits.substr(0, point);
    std::string out;
    // The sign comes from the rounded number: -0.001 to two decimals rounds to negative zero,
    // which is not below 0, and shows as 0.00.
    if (r < 0) out.push_back('-');
    out.append(prefix);
    out.append(grouping ? group_thousands(int_part) : int_part);
    if (point != std::string::npos) out.append(digits, point);
    return out;
}

// With no array among the arguments the result is one text. Otherwise the arrays' shapes are
// combined and the join is done cell by cell, with single values repeated in every cell.
eval::Ev concatenate(eval::Eval& ev, std::span<const ast::Expr> args) {
    std::vector<Value> vals;
    vals.reserve(args.size());
    std::size_t rows = 1, cols = 1;
    bool any_array = false;
    for (const ast::Expr& a : args) {
        vals.push_back(ev.deref(ev.eval(a)));
        if (!vals.back().is_array()) continue;
        any_array = true;
        rows = eval::combine(rows, vals.back().array().rows);
        cols = eval::combine(cols, vals.back().array().cols);
    }
    if (!any_array) return eval::Ev(join(vals));
    // Checked before the array is allocated, with the product taken in 64 bits.
    if (!eval::array_fits(std::uint64_t(rows) * cols)) return eval::Ev(ErrorKind::Calc);
    value::Array out(rows, cols);
    std::vector<Value> cell(vals.size());
    for (std::size_t r = 0; r < rows; ++r) {
        if (ev.cancelled()) return eval::Ev(ErrorKind::Calc);
        for (std::size_t c = 0; c < cols; ++c) {
            for (std::size_t k = 0; k < vals.size(); ++k)
                cell[k] = vals[k].is_array() ? eval::broadcast_at(vals[k].array(), r, c) : vals[k];
            // An error or an overlong text stays in its own cell and leaves the others intact.
            out.at(r, c) = join(cell);
        }
    }
    return eval::Ev(eval::array_result(std::move(out)));
}

eval::Ev concat(eval::Eval& ev, std::span<const ast::Expr> args) {
    return eval::Ev(join(values(ev, args)));
}

eval::Ev textjoin(eval::Eval& ev, std::span<const ast::Expr> args) {
    std::vector<std::string> delims;
    Value d = ev.deref(ev.eval(args[0]));
    if (d.is_array()) {
        for (const Value& x : d.array().values) {
            TAVRINEL_LET(t, coerce::to_text(x));
            delims.emplace_back(t.view());
        }
    } else {
        TAVRINEL_LET(t, coerce::to_text(d));
        delims.emplace_back(t.view());
    }
    TAVRINEL_LET(skip_empty, coerce::to_bool(ev.scalar(args[1])));
    Joiner j;
    std::size_t kept = 0;
    for (const Value& v : values(ev, args.subspan(2))) {
        TAVRINEL_LET(t, coerce::to_text(v));
        // Tested on the converted text, so any value that turns into an empty text is skipped. It
        // does not advance `kept` and therefore uses up no delimiter.
        if (skip_empty && t.empty()) continue;
        // The delimiter goes in front of a kept value, so none trails at the end. Delimiters are
        // used in turn: with two of them, the fourth kept value has kept = 3 and takes delims[0].
        // The emptiness test also guards the modulo.
        if (kept > 0 && !delims.empty()) j.add(delims[(kept - 1) % delims.size()]);
        j.add(t.view());
        ++kept;
    }
    return eval::Ev(j.finish());
}

eval::Ev arraytotext(eval::Eval& ev, std::span<const ast::Expr> args) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    bool strict = false;
    if (written(args, 1)) {
        TAVRINEL_LET(f, coerce::to_number_in(ev.scalar(args[1]), date::DateSystem::Date1900));
        if (f != 0 && f != 1) return eval::Ev(ErrorKind::Value);
        strict = f == 1;
    }
    const value::Array& a = *arr;
    Joiner j;
    if (strict) j.add("{");
    for (std::size_t r = 0; r < a.rows; ++r) {
        if (r > 0) j.add(strict ? ";" : ", ");
        for (std::size_t c = 0; c < a.cols; ++c) {
            if (c > 0) j.add(strict ? "," : ", ");
            // value_to_text fails only for an array inside the array; such an element adds
            // nothing, but its separators remain.
            j.add(value_to_text(a.at(r, c), strict).value_or(std::string()));
        }
    }
    if (strict) j.add("}");
    return eval::Ev(j.finish());
}

Value valuetotext(std::span<const Value> args) {
    bool strict = false;
    if (given(args, 1)) {
        TAVRINEL_LET(f, number_arg(args[1]));
        if (f != 0 && f != 1) return Value(ErrorKind::Value);
        strict = f == 1;
    }
    TAVRINEL_LET(s, value_to_text(args[0], strict));
    return text_value(std::move(s));
}

Value fixed_fn(std::span<const Value> args) {
    TAVRINEL_LET(x, number_arg(args[0]));
    std::int64_t d = 2;
    if (given(args, 1)) {
        TAVRINEL_LET(n, number_arg(args[1]));
        d = std::min(trunc64(n), MAX_DECIMALS);
    }
    bool grouping = true;
    if (given(args, 2)) {
        TAVRINEL_LET(b, coerce::to_bool(args[2]));
        // The third argument asks for no commas, hence the negation.
        grouping = !b;
    }
    return text_value(fixed(x, d, grouping, ""));
}

Value dollar(std::span<const Value> args) {
    TAVRINEL_LET(x, number_arg(args[0]));
    std::int64_t d = 2;
    if (given(args, 1)) {
        TAVRINEL_LET(n, number_arg(args[1]));
        d = std::min(trunc64(n), MAX_DECIMALS);
    }
    std::string s = fixed(std::fabs(x), d, true, "$");
    // Parentheses mark a negative amount only if a nonzero digit survived the rounding: -5 gives
    // ($5.00), while -0.001 gives $0.00.
    if (x < 0 && s.find_first_of("123456789") != std::string::npos) s = "(" + s + ")";
    return text_value(std::move(s));
}

// Numbers and errors pass through and an empty value counts as 0; a logical value or an array
// gives #VALUE!, as does text that reads as no number or date.
Value value_fn(date::DateSystem dates, std::span<const Value> args) {
    const Value& v = args[0];
    if (v.is_empty()) return Value(0.0);
    if (v.is_number() || v.is_error()) return v;
    if (!v.is_text()) return Value(ErrorKind::Value);
    auto x = number_in_text(v.text_view(), dates);
    if (!x) return Value(ErrorKind::Value);
    return Value(*x);
}

Value text_fn(date::DateSystem dates, std::span<const Value> args) {
    const Value& v = args[0];
    if (v.is_error()) return v;
    TAVRINEL_LET(code, coerce::to_text(args[1]));
    // A logical value is text to a code: its text section, if any, shows it.
    if (v.is_bool()) return text_value(numfmt::format_text(v.boolean() ? "TRUE" : "FALSE", code.view()));
    double x = 0;
    if (v.is_text()) {
        auto n = number_in_text(v.text_view(), dates);
        // Text that reads as a number or date is formatted as that number; other text goes to the
        // code as text.
        if (!n) return text_value(numfmt::format_text(v.text_view(), code.view()));
        x = *n;
    } else {
        TAVRINEL_LET(n, coerce::to_number_in(v, dates));
        x = n;
    }
    // The 1900 system has no time before its epoch: no text of it.
    if (numfmt::negative_date_in(x, code.view(), dates)) return Value(ErrorKind::Value);
    // TEXT always renders with English separators and names, whatever the locale.
    return text_value(numfmt::format_number_in(x, code.view(), numfmt::ENGLISH, dates));
}

Value numbervalue(std::span<const Value> args) {
    TAVRINEL_LET(text, coerce::to_text(args[0]));
    char32_t sep[2] = {U'.', U','};
    for (std::size_t k = 0; k < 2; ++k) {
        if (!given(args, k + 1)) continue;
        TAVRINEL_LET(t, coerce::to_text(args[k + 1]));
        if (t.empty()) continue;
        std::size_t pos = 0;
        // Only the first character of a separator argument counts; an empty text keeps the
        // default.
        sep[k] = utf::next_utf8(t.view(), pos);
    }
    std::string plain;
    std::string_view s = text.view();
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t c = utf::next_utf8(s, pos);
        // White space and group separators are dropped wherever they stand. With "," for decimals
        // and "." for groups, "1.234,5 %" becomes "1234.5%" and then 12.345.
        if (tavrinel_unicode::props::is_white_space(c) || c == sep[1]) continue;
        utf::append_utf8(plain, c == sep[0] ? U'.' : c);
    }
    if (plain.empty()) return Value(0.0);
    int percents = 0;
    // Each trailing percent sign divides by 100 once. A text of percent signs alone leaves nothing
    // to parse and gives #VALUE!, unlike an empty text, which gave 0 above.
    while (!plain.empty() && plain.back() == '%') {
        plain.pop_back();
        ++percents;
    }
    auto x = decimal_or_word(plain);
    if (!x) return Value(ErrorKind::Value);
    double r = *x;
    for (int i = 0; i < percents; ++i) r /= 100;
    // No cell holds an infinite or undefined number.
    if (!std::isfinite(r)) return Value(ErrorKind::Num);
    // Turns negative zero, as read from "-0", into plain zero.
    return Value(r == 0 ? 0.0 : r);
}

}  // namespace tavrinel_calc::functions::text
