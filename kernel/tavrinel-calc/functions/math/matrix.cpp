// Matrices, pair sums, series, RANDARRAY and the number-text conversions
// BASE, DECIMAL, ROMAN and ARABIC.
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/math/dense.h"
#include "tavrinel-calc/functions/math/math.h"
#include "tavrinel-calc/functions/math/matrix.h"
#include "tavrinel-calc/functions/math/matrix_inverse.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/stats/stats.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::functions::table {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::Array;
using value::ErrorKind;
using value::Value;

using dense::Dense;

// MUNIT's largest identity.
constexpr double MAX_UNIT = 4096;
// RANDARRAY's largest result.
constexpr double MAX_RANDOM = 10'000'000;
// DECIMAL and ARABIC refuse texts this long: no valid numeral comes near.
constexpr std::size_t MAX_NUMERAL = 256;

// Evaluates an argument into a dense matrix, all or nothing. Cells are read row by row, so the
// first error met is the one returned, and anything else that isn't a number gives #VALUE! instead
// of counting as zero.
std::expected<Dense, ErrorKind> matrix(Eval& ev, const Expr& e) {
    TAVRINEL_LET(arr, array_arg(ev, e));
    const Array& a = *arr;
    Dense m(a.rows, a.cols);
    for (std::size_t i = 0; i < a.rows; ++i)
        for (std::size_t j = 0; j < a.cols; ++j) {
            const Value& v = a.at(i, j);
            if (v.is_error()) return std::unexpected(v.error());
            if (!v.is_number()) return std::unexpected(ErrorKind::Value);
            m.at(i, j) = v.number();
        }
    return m;
}

Value to_array(const Dense& m) {
    // The size is checked before the array is allocated. Widening to 64 bits first keeps the
    // product from wrapping where size_t is narrower.
    if (!eval::array_fits(std::uint64_t(m.rows) * m.cols)) return Value(ErrorKind::Calc);
    Array out(m.rows, m.cols);
    for (std::size_t i = 0; i < m.rows; ++i)
        for (std::size_t j = 0; j < m.cols; ++j) out.at(i, j) = number_result(m.at(i, j));
    return eval::array_result(std::move(out));
}

// Adds term(x, y) over two arrays paired by position in their value lists. An error on either side
// ends the sum, even when its partner is text. A pair with a non-number is skipped whole: {3,"a"}
// against {1,2} under SUMX2MY2 gives 9 - 1 = 8.
template <class Term>
Ev sum_pairs(Eval& ev, std::span<const Expr> args, Term term) {
    TAVRINEL_LET(a, array_arg(ev, args[0]));
    TAVRINEL_LET(b, array_arg(ev, args[1]));
    const auto& x = a->values;
    const auto& y = b->values;
    // Only the counts have to agree, not the shapes, so a 2x3 array pairs with a 3x2 one.
    if (x.size() != y.size()) return Ev(ErrorKind::NA);
    double s = 0;
    bool paired = false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].is_error()) return Ev(x[i]);
        if (y[i].is_error()) return Ev(y[i]);
        if (!x[i].is_number() || !y[i].is_number()) continue;
        s += term(x[i].number(), y[i].number());
        paired = true;
    }
    // No pair of numbers (one side all text) is #DIV/0! to the saving program.
    if (!paired) return Ev(ErrorKind::Div0);
    return Ev(number_result(s));
}

// Coerces one plain argument to a number. BASE, DECIMAL and ROMAN receive values without an
// evaluator, so the date system is fixed here and not read from a workbook.
std::expected<double, ErrorKind> number_of(const Value& v) {
    return coerce::to_number_in(v, date::DateSystem::Date1900);
}

}  // namespace

// The inner dimensions must match: 2x3 by 3x4 gives 2x4, while 2x3 by 2x3 is #VALUE!. The result's
// size is checked before multiplying, so an oversized product costs no arithmetic. An empty result
// from multiply becomes #CALC!.
Ev mmult(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(a, matrix(ev, args[0]));
    TAVRINEL_LET(b, matrix(ev, args[1]));
    if (a.cols != b.rows) return Ev(ErrorKind::Value);
    if (!eval::array_fits(std::uint64_t(a.rows) * b.cols)) return Ev(ErrorKind::Calc);
    auto out = dense::multiply(a, b, [&] { return ev.cancelled(); });
    if (!out) return Ev(ErrorKind::Calc);
    return Ev(to_array(*out));
}

// Only a non-empty square matrix has a determinant here. The matrix is moved into the computation
// because nothing reads it afterwards.
Ev mdeterm(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(m, matrix(ev, args[0]));
    if (m.rows == 0 || m.cols != m.rows) return Ev(ErrorKind::Value);
    auto d = dense::determinant(std::move(m), [&] { return ev.cancelled(); });
    if (!d) return Ev(ErrorKind::Calc);
    return Ev(number_result(*d));
}

Ev minverse(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(m, matrix(ev, args[0]));
    if (m.rows == 0 || m.cols != m.rows) return Ev(ErrorKind::Value);
    if (ev.cancelled()) return Ev(ErrorKind::Calc);
    auto inv = dense::inverse(m, [&] { return ev.cancelled(); });
    // An empty result can mean either a cancelled evaluation or a matrix with no inverse, so the
    // cancel state is asked again to tell #CALC! from #NUM!.
    if (!inv) return Ev(ev.cancelled() ? ErrorKind::Calc : ErrorKind::Num);
    return Ev(to_array(*inv));
}

Ev munit(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(x, stats::scalar_num(ev, args[0]));
    // The range is tested on the double before the conversion to size_t, and the negated form
    // refuses NaN too. The fraction is dropped only afterwards: 2.9 gives a 2x2 identity, but
    // 4096.5 is refused.
    if (!(x >= 1 && x <= MAX_UNIT)) return Ev(ErrorKind::Value);
    auto n = std::size_t(x);
    if (!eval::array_fits(std::uint64_t(n) * n)) return Ev(ErrorKind::Calc);
    Array out(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) out.at(i, j) = Value(i == j ? 1.0 : 0.0);
    return Ev(eval::array_result(std::move(out)));
}

Ev sumx2my2(Eval& ev, std::span<const Expr> a) {
    return sum_pairs(ev, a, [](double x, double y) { return x * x - y * y; });
}
Ev sumx2py2(Eval& ev, std::span<const Expr> a) {
    return sum_pairs(ev, a, [](double x, double y) { return x * x + y * y; });
}
Ev sumxmy2(Eval& ev, std::span<const Expr> a) {
    return sum_pairs(ev, a, [](double x, double y) { return (x - y) * (x - y); });
}

// Computes (a+b+...)! / (a! b! ...) through logarithms, since the factorials themselves would
// overflow a double long before many of the quotients do. For 2, 3 and 4 this is 9! / (2! 3! 4!) =
// 362880 / 288 = 1260.
Ev multinomial(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(xs, numbers(ev, args, false));
    if (xs.empty()) return Ev(Value(1.0));
    double s = 0, denom = 0;
    for (double x : xs) {
        // The sign is tested before truncation, so -0.5 is an error and doesn't pass as zero.
        if (x < 0) return Ev(ErrorKind::Num);
        double n = std::trunc(x);
        s += n;
        denom += num::ln_gamma(n + 1);
    }
    // exp of a difference of logarithms lands only near the whole number, so it is rounded back to
    // one.
    return Ev(number_result(std::round(std::exp(num::ln_gamma(s + 1) - denom))));
}

// Sums coefficient i times x^(n + i*m), with x, n and m taken in that order from the first three
// arguments. With x=2, n=1, m=2 and coefficients 1, 1, 1 the result is 2 + 8 + 32 = 42.
Ev seriessum(Eval& ev, std::span<const Expr> args) {
    double v[3];
    for (std::size_t i = 0; i < 3; ++i) {
        TAVRINEL_LET(x, stats::scalar_num(ev, args[i]));
        v[i] = x;
    }
    TAVRINEL_LET(cs, numbers(ev, args.subspan(3, 1), false));
    double s = 0;
    for (std::size_t i = 0; i < cs.size(); ++i) s += cs[i] * std::pow(v[0], v[1] + double(i) * v[2]);
    return Ev(number_result(s));
}

Ev randarray(Eval& ev, std::span<const Expr> args) {
    // Defaults for rows, columns, minimum and maximum: one draw in [0, 1). An omitted argument,
    // including one left blank between commas, keeps its default.
    double p[4] = {1, 1, 0, 1};
    bool whole = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].is<Expr::Missing>()) continue;
        if (i < 4) {
            TAVRINEL_LET(x, stats::scalar_num(ev, args[i]));
            p[i] = x;
        } else {
            TAVRINEL_LET(b, coerce::to_bool(ev.scalar(args[i])));
            whole = b;
        }
    }
    double r = std::trunc(p[0]), c = std::trunc(p[1]), lo = p[2], hi = p[3];
    // Rows and columns are checked as doubles, before the conversion to size_t, and the negated
    // comparisons refuse NaN. The product is capped here as well, so the later 64-bit product
    // can't overflow.
    if (!(r >= 1) || !(c >= 1) || lo > hi || r * c > MAX_RANDOM) return Ev(ErrorKind::Value);
    auto rows = std::size_t(r), cols = std::size_t(c);
    if (!eval::array_fits(std::uint64_t(rows) * cols)) return Ev(ErrorKind::Calc);
    Array out(rows, cols);
    double wlo = std::ceil(lo), whi = std::floor(hi);
    for (std::size_t k = 0; k < out.values.size(); ++k) {
        // Work is charged once per 4096 cells, on the last cell of each block, so that a large
        // array can be stopped midway without paying for a check at every draw.
        if ((k & 0xFFF) == 0xFFF && !eval::spend_polled(0x1000)) return Ev(ErrorKind::Calc);
        double u = math::random();
        // A draw is below 1, so the whole-number form can reach both ends but not pass the upper
        // one. For 1 to 6, u=0.5 gives floor(0.5 * 6) + 1 = 4.
        out.values[k] = number_result(whole ? std::floor(u * (whi - wlo + 1)) + wlo : u * (hi - lo) + lo);
    }
    return Ev(eval::array_result(std::move(out)));
}

// Writes a number in the given radix, padded on the left with zeros to a minimum length. BASE(7,
// 2, 5) has the digits 111 and returns 00111; a minimum shorter than the digits changes nothing.
Value base(std::span<const Value> args) {
    TAVRINEL_LET(n, number_of(args[0]));
    TAVRINEL_LET(r, number_of(args[1]));
    double m = 0;
    if (args.size() > 2 && !args[2].is_empty()) {
        TAVRINEL_LET(x, number_of(args[2]));
        m = std::trunc(x);
    }
    double ni = std::trunc(n), ri = std::trunc(r);
    // Below 2^53 every whole number is exact in a double, so the digits taken after the conversion
    // to an integer are exact too. NaN fails each of these tests.
    if (!(ni >= 0 && ni < 0x1p53) || !(ri >= 2 && ri <= 36) || !(m >= 0 && m <= 255)) return Value(ErrorKind::Num);
    auto v = std::uint64_t(ni), radix = std::uint64_t(ri);
    std::string digits;
    // The body runs at least once so that zero yields the digit 0 and not an empty text.
    // Remainders come lowest digit first, hence the insertion at the front.
    do {
        std::uint64_t d = v % radix;
        digits.insert(digits.begin(), char(d < 10 ? '0' + d : 'A' + d - 10));
        v /= radix;
    } while (v > 0);
    if (digits.size() < std::size_t(m)) digits.insert(0, std::size_t(m) - digits.size(), '0');
    return eval::text_result(std::move(digits));
}

// Reads a numeral in radix 2 to 36, ignoring white space around it and the case of letters. FF in
// radix 16 is 15 * 16 + 15 = 255, and a blank text gives 0. The value builds up in a double, so
// numerals beyond 2^53 may be rounded.
Value decimal(std::span<const Value> args) {
    TAVRINEL_LET(t, coerce::to_text(args[0]));
    TAVRINEL_LET(r, number_of(args[1]));
    double radix = std::trunc(r);
    // The length is tested before trimming, so surrounding white space counts towards the limit.
    if (t.size() >= MAX_NUMERAL || !(radix >= 2 && radix <= 36)) return Value(ErrorKind::Num);
    std::u32string s;
    std::string_view view = t.view();
    for (std::size_t pos = 0; pos < view.size();) s.push_back(tavrinel_unicode::utf::next_utf8(view, pos));
    namespace props = tavrinel_unicode::props;
    while (!s.empty() && props::is_white_space(s.back())) s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && props::is_white_space(s[start])) ++start;
    double value = 0;
    for (std::size_t i = start; i < s.size(); ++i) {
        char32_t c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = int(c - '0');
        else if (radix > 10 && c >= 'A' && c <= 'Z')
            d = int(c - 'A') + 10;
        else if (radix > 10 && c >= 'a' && c <= 'z')
            d = int(c - 'a') + 10;
        // One test covers both characters that are no digit (d is still -1) and digits too large
        // for the radix, such as 2 in binary.
        if (d < 0 || d >= radix) return Value(ErrorKind::Num);
        value = value * radix + d;
    }
    return number_result(value);
}

Value roman(std::span<const Value> args) {
    TAVRINEL_LET(n, number_of(args[0]));
    double form = 0;
    if (args.size() > 1 && !args[1].is_empty()) {
        if (args[1].is_bool()) {
            // TRUE selects the classic form and FALSE the most shortened one, so the boolean runs
            // against its usual numeric value.
            form = args[1].boolean() ? 0 : 4;
        } else {
            TAVRINEL_LET(f, number_of(args[1]));
            form = std::isnan(f) ? 0 : std::trunc(f);
        }
    }
    double v = std::trunc(n);
    // The form must be proven to lie in 0 to 4 before it is used as an index into extra.
    if (!(v >= 0 && v <= 3999) || !(form >= 0 && form <= 4)) return Value(ErrorKind::Value);
    static const std::vector<std::pair<int, const char*>> classic = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    // Each form adds further subtractive pairs to the classic ones. 499 is CDXCIX in form 0,
    // LDVLIV in form 1, XDIX in form 2, VDIV in form 3 and ID in form 4.
    static const std::vector<std::pair<int, const char*>> extra[5] = {
        {},
        {{950, "LM"}, {450, "LD"}, {95, "VC"}, {45, "VL"}},
        {{990, "XM"}, {950, "LM"}, {490, "XD"}, {450, "LD"}, {99, "IC"}, {95, "VC"}, {49, "IL"}, {45, "VL"}},
        {{995, "VM"},
         {990, "XM"},
         {950, "LM"},
         {495, "VD"},
         {490, "XD"},
         {450, "LD"},
         {99, "IC"},
         {95, "VC"},
         {49, "IL"},
         {45, "VL"}},
        {{999, "IM"},
         {995, "VM"},
         {990, "XM"},
         {950, "LM"},
         {499, "ID"},
         {495, "VD"},
         {490, "XD"},
         {450, "LD"},
         {99, "IC"},
         {95, "VC"},
         {49, "IL"},
         {45, "VL"}},
    };
    std::vector<std::pair<int, const char*>> table = classic;
    table.insert(table.end(), extra[int(form)].begin(), extra[int(form)].end());
    // The greedy loop below takes the largest value that still fits, so the merged table must run
    // from high to low.
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int rest = int(v);
    std::string out;
    // Zero matches no entry and gives an empty text. The entry for 1 guarantees that the remainder
    // ends at zero.
    for (const auto& [value, text] : table)
        while (rest >= value) {
            out += text;
            rest -= value;
        }
    return eval::text_result(std::move(out));
}

// Reads a Roman numeral after trimming and uppercasing it, with an optional leading minus. Unlike
// DECIMAL, it measures the length after those steps, with the sign removed. A blank text, or a
// minus alone, gives 0.
Value arabic(std::span<const Value> args) {
    TAVRINEL_LET(t, coerce::to_text(args[0]));
    std::u32string s;
    std::string_view view = t.view();
    for (std::size_t pos = 0; pos < view.size();) s.push_back(tavrinel_unicode::utf::next_utf8(view, pos));
    namespace props = tavrinel_unicode::props;
    while (!s.empty() && props::is_white_space(s.back())) s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && props::is_white_space(s[start])) ++start;
    std::u32string up;
    for (std::size_t i = start; i < s.size(); ++i) tavrinel_unicode::casing::append_upper(up, s[i]);
    bool negative = !up.empty() && up[0] == '-';
    if (negative) up.erase(0, 1);
    if (up.size() >= MAX_NUMERAL) return Value(ErrorKind::Value);
    auto digit = [](char32_t c) {
        switch (c) {
            case 'I':
                return 1;
            case 'V':
                return 5;
            case 'X':
                return 10;
            case 'L':
                return 50;
            case 'C':
                return 100;
            case 'D':
                return 500;
            case 'M':
                return 1000;
            default:
                return 0;
        }
    };
    double sum = 0;
    for (std::size_t i = 0; i < up.size(); ++i) {
        int d = digit(up[i]);
        if (d == 0) return Value(ErrorKind::Value);
        int next = i + 1 < up.size() ? digit(up[i + 1]) : 0;
        // A symbol is subtracted when the one right after it is larger, otherwise added. MCMXCIV
        // is 1000 - 100 + 1000 - 10 + 100 - 1 + 5 = 1994. The order of symbols isn't validated, so
        // the short forms of ROMAN, such as IM for 999, read back as well.
        sum += next > d ? -d : d;
    }
    // Zero is kept from turning into negative zero.
    return Value(negative && sum != 0 ? -sum : sum);
}

}  // namespace tavrinel_calc::functions::table
