// Complex numbers written as text ("3+4i", "2-j").
#include <cmath>
#include <optional>
#include <string>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/engineering/engineering.h"
#include "tavrinel-calc/functions/number_args.h"

namespace tavrinel_calc::functions::engineering {

namespace {

// Sign, digits with an optional point, optional exponent; or inf, infinity, nan.
std::optional<double> decimal(std::string_view s) {
    // strtod alone would also accept leading blanks, hexadecimal and trailing text, so the whole
    // of s is checked against a narrower grammar first and converted only at the end.
    std::string_view body = s;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    bool special = tavrinel_base::ascii::equal_fold(body, "inf") ||
                   tavrinel_base::ascii::equal_fold(body, "infinity") || tavrinel_base::ascii::equal_fold(body, "nan");
    if (!special) {
        std::size_t i = 0, digits = 0;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++digits;
        if (i < body.size() && body[i] == '.') {
            ++i;
            while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++digits;
        }
        // At least one digit is needed beside the point: "5." and ".5" pass, "." and a lone sign
        // do not.
        if (digits == 0) return std::nullopt;
        if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
            ++i;
            if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
            std::size_t start = i;
            while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i;
            // An exponent letter needs digits after it, so "1e" and "1e+" are refused.
            if (i == start) return std::nullopt;
        }
        if (i != body.size()) return std::nullopt;
    }
    // The copy supplies the terminating null that strtod needs and a string_view does not promise.
    // It is made from s, not body, so that the sign is converted too.
    return std::strtod(std::string(s).c_str(), nullptr);
}

// Finds the one suffix shared by a run of operands. Only terms with a non-zero imaginary part
// count, so "3" or "0j" goes with either letter, while "2i" followed by "2j" clears ok for good.
struct Mixed {
    char suffix = 0;  // none yet
    bool ok = true;
    void take(const Complex& z) {
        if (z.im == 0) return;
        if (suffix && suffix != z.suffix) ok = false;
        if (!suffix) suffix = z.suffix;
    }
};

// Multiplies by the conjugate of b and divides by its squared length. For (1+2i)/(3+4i), d is 25
// and the result is 0.44+0.08i. When d is 0 the returned parts are not finite, so callers must
// test zero before using them.
Complex div(Complex a, Complex b, bool& zero) {
    double d = b.re * b.re + b.im * b.im;
    zero = d == 0;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d, a.suffix};
}

// Uses sin(x+iy) = sin x cosh y + i cos x sinh y, which needs real functions only; the next three
// functions rest on the matching identities.
Complex sin_of(Complex z) {
    return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im), z.suffix};
}
Complex cos_of(Complex z) {
    return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im), z.suffix};
}
Complex sinh_of(Complex z) {
    return {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im), z.suffix};
}
Complex cosh_of(Complex z) {
    return {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im), z.suffix};
}

// The result takes the divisor's suffix. In im_unary both operands come from the same z, so their
// suffixes agree.
Value quotient(Complex a, Complex b) {
    bool zero = false;
    Complex q = div(a, b, zero);
    if (zero) return Value(ErrorKind::Num);
    return format_complex(q.re, q.im, b.suffix);
}

Value reciprocal(Complex b) {
    return quotient({1, 0, b.suffix}, b);
}

}  // namespace

// Empty cells and blank text read as zero, numbers as real values, and booleans are refused with
// Value. Other text is split by its last character: without i or j it must be a plain number, with
// one of them the rest is parsed as an optional real part and a coefficient. Malformed text gives
// Num.
std::expected<Complex, ErrorKind> complex_arg(const Value& v) {
    if (v.is_empty()) return Complex{};
    if (v.is_number()) return Complex{v.number(), 0, 'i'};
    if (v.is_bool()) return std::unexpected(ErrorKind::Value);
    TAVRINEL_LET(text, coerce::to_text(v));
    std::string_view t = date::trim_space(text.view());
    if (t.empty()) return Complex{};
    char last = t.back();
    if (last != 'i' && last != 'j') {
        if (t.find(',') != std::string_view::npos) return std::unexpected(ErrorKind::Num);
        auto x = coerce::to_number_in(Value::text(t), date::DateSystem::Date1900);
        if (!x) return std::unexpected(ErrorKind::Num);
        return Complex{*x, 0, 'i'};
    }
    std::string_view body = t.substr(0, t.size() - 1);
    Complex z{0, 0, last};
    // A bare "i" or "j" has an implied coefficient of 1.
    if (body.empty()) {
        z.im = 1;
        return z;
    }
    // A single character is either a lone sign, as in "-i" for -1, or one digit, as in "5i".
    // Handling it here means the scan below starts with at least two characters.
    if (body.size() == 1) {
        if (body[0] == '+' || body[0] == '-') {
            z.im = body[0] == '+' ? 1 : -1;
            return z;
        }
        auto d = decimal(body);
        if (!d) return std::unexpected(ErrorKind::Num);
        z.im = *d;
        return z;
    }
    std::size_t split = 0;
    // Looks from the right for the sign that starts the imaginary part, skipping signs that belong
    // to an exponent. In "1e+3-2e-4i" the split falls before "-2e-4". Stopping at index 1 keeps a
    // leading sign out of the search and the unsigned index from wrapping.
    for (std::size_t i = body.size() - 1; i >= 1; --i)
        if ((body[i] == '+' || body[i] == '-') && body[i - 1] != 'e' && body[i - 1] != 'E') {
            split = i;
            break;
        }
    // No inner sign means a purely imaginary number, such as "-4i".
    if (split == 0) {
        auto d = decimal(body);
        if (!d) return std::unexpected(ErrorKind::Num);
        z.im = *d;
        return z;
    }
    auto re = decimal(body.substr(0, split));
    std::string_view coef = body.substr(split);
    // The coefficient keeps its sign, so a bare "+" or "-" stands for 1 or -1, as in "3+i".
    std::optional<double> im = coef == "+" ? 1.0 : coef == "-" ? -1.0 : decimal(coef);
    if (!re || !im) return std::unexpected(ErrorKind::Num);
    z.re = *re;
    z.im = *im;
    return z;
}

Value format_complex(double re, double im, char suffix) {
    // Overflow or an undefined result in any caller ends up here as infinity or NaN and becomes
    // Num instead of text.
    if (!std::isfinite(re) || !std::isfinite(im)) return Value(ErrorKind::Num);
    if (re == 0) re = 0;  // no "-0"
    // A zero imaginary part is left out together with the suffix, so (3, 0) gives "3".
    if (im == 0) return eval::text_result(coerce::general_text(re));
    // A coefficient of 1 or -1 is written without its digit. Other negative values bring their own
    // minus sign, which is why only a positive one gets a "+" below: (3, -1) gives "3-i" and (0,
    // 2) gives "2i".
    std::string coef = im == 1 ? "" : im == -1 ? "-" : coerce::general_text(im);
    std::string s;
    if (re != 0) s = coerce::general_text(re) + (im > 0 ? "+" : "");
    return eval::text_result(s + coef + suffix);
}

Value complex_fn(Args a) {
    TAVRINEL_LET(v, number_args<2>(a));
    char suffix = 'i';
    // The suffix must be exactly "i" or "j" in lower case; empty text keeps "i". It is checked
    // even when the imaginary part is zero and the suffix will not be written.
    if (given(a, 2)) {
        TAVRINEL_LET(t, coerce::to_text(a[2]));
        if (t.view() == "j")
            suffix = 'j';
        else if (!t.view().empty() && t.view() != "i")
            return Value(ErrorKind::Value);
    }
    return format_complex(v[0], v[1], suffix);
}

Value impower(Args a) {
    TAVRINEL_LET(z, complex_arg(a[0]));
    TAVRINEL_LET(p, number_arg(a[1]));
    // Zero has no usable angle, so it is settled before the polar form: a positive power gives 0,
    // while power zero or a negative power gives Num.
    if (z.re == 0 && z.im == 0) return p > 0 ? format_complex(0, 0, z.suffix) : Value(ErrorKind::Num);
    // Raises the length to p and multiplies the angle by p. For (1+i) squared the length is 2 and
    // the angle a quarter turn, which is 2i up to rounding.
    double r = std::pow(std::hypot(z.re, z.im), p), t = std::atan2(z.im, z.re) * p;
    return format_complex(r * std::cos(t), r * std::sin(t), z.suffix);
}

Value im_unary(Args a, int row) {
    TAVRINEL_LET(p, complex_arg(a[0]));
    Complex z = p;
    double r = std::hypot(z.re, z.im), t = std::atan2(z.im, z.re);
    char s = z.suffix;
    // The logarithm of z is ln r + i t; a factor k of 1 / ln b turns it into base b. Zero has no
    // logarithm and gives Num.
    auto log_scaled = [&](double k) {
        if (r == 0) return Value(ErrorKind::Num);
        return format_complex(std::log(r) * k, t * k, s);
    };
    switch (row) {
        case 28:
            return number_result(z.re);
        case 29:
            return number_result(z.im);
        case 30:
            return number_result(r);
        case 31:
            // The angle of zero is undefined, hence Div0 here and not the Num used for the other
            // failures.
            return r == 0 ? Value(ErrorKind::Div0) : number_result(t);
        case 32:
            return format_complex(z.re, -z.im, s);
        case 33:
            // Halving the angle picks the principal root: t lies between -π and π, so the real
            // part is not negative beyond rounding.
            return format_complex(std::sqrt(r) * std::cos(t / 2), std::sqrt(r) * std::sin(t / 2), s);
        case 34:
            return format_complex(std::exp(z.re) * std::cos(z.im), std::exp(z.re) * std::sin(z.im), s);
        case 35:
            return log_scaled(1);
        case 36:
            return log_scaled(0.43429448190325176);
        case 37:
            return log_scaled(1.4426950408889634);
        case 38:
            return format_complex(sin_of(z).re, sin_of(z).im, s);
        case 39:
            return format_complex(cos_of(z).re, cos_of(z).im, s);
        case 40:
            return quotient(sin_of(z), cos_of(z));
        case 41:
            return quotient(cos_of(z), sin_of(z));
        case 42:
            return reciprocal(cos_of(z));
        case 43:
            return reciprocal(sin_of(z));
        case 44:
            return format_complex(sinh_of(z).re, sinh_of(z).im, s);
        case 45:
            return format_complex(cosh_of(z).re, cosh_of(z).im, s);
        case 46:
            return reciprocal(cosh_of(z));
        // Row 47 lands here, and so would any number outside 28 to 46.
        default:
            return reciprocal(sinh_of(z));
    }
}

namespace {

// Reads two operands and settles the suffix of the result. They clash only when both have an
// imaginary part, so "2j" and 3 combine and give j.
std::expected<std::pair<Complex, Complex>, ErrorKind> two(Args a, char& suffix) {
    TAVRINEL_LET(x, complex_arg(a[0]));
    TAVRINEL_LET(y, complex_arg(a[1]));
    if (x.im != 0 && y.im != 0 && x.suffix != y.suffix) return std::unexpected(ErrorKind::Value);
    suffix = x.im != 0 ? x.suffix : y.suffix;
    return std::pair{x, y};
}

}  // namespace

Value imdiv(Args a) {
    char suffix = 'i';
    TAVRINEL_LET(p, two(a, suffix));
    bool zero = false;
    // Calls div directly because quotient would write the divisor's suffix: "4j" divided by 2 has
    // to stay "2j".
    Complex q = div(p.first, p.second, zero);
    if (zero) return Value(ErrorKind::Num);
    return format_complex(q.re, q.im, suffix);
}

Value imsub(Args a) {
    char suffix = 'i';
    TAVRINEL_LET(p, two(a, suffix));
    return format_complex(p.first.re - p.second.re, p.first.im - p.second.im, suffix);
}

eval::Ev im_many(eval::Eval& ev, Nodes args, Many op) {
    // Starts from the neutral element, so input with nothing but empty cells gives 0 for a sum and
    // 1 for a product.
    Complex acc{op == Many::Sum ? 0.0 : 1.0, 0, 'i'};
    Mixed mixed;
    for (const Value& v : values(ev, args)) {
        if (v.is_empty()) continue;
        TAVRINEL_LET(z, complex_arg(v));
        mixed.take(z);
        if (!mixed.ok) return ErrorKind::Value;
        if (op == Many::Sum) {
            acc.re += z.re;
            acc.im += z.im;
        } else {
            // The braces compute both parts from the old acc before assigning. Updating re first
            // would spoil im. The suffix set here is not used, since mixed holds the one for the
            // result.
            acc = {acc.re * z.re - acc.im * z.im, acc.re * z.im + acc.im * z.re, 'i'};
        }
    }
    return format_complex(acc.re, acc.im, mixed.suffix ? mixed.suffix : 'i');
}

}  // namespace tavrinel_calc::functions::engineering
