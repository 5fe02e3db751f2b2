/*
 * Converts between numbers and digit texts in a given base, combines and shifts whole numbers bit
 * by bit, and evaluates step tests, the error function and Bessel functions. Base conversion runs
 * from digit_text through from_base to a signed 64-bit value, which is returned as a number or
 * written out by format_base, where dec_to ends as well. Both directions rely on width_bits for
 * the same ten-digit two's complement range. Bit operations take their operands through one check
 * that makes the casts to integers exact. Nothing is kept between calls.
 */
#include "tavrinel-calc/functions/engineering/engineering.h"
#include "tavrinel-base/try.h"

#include <cmath>
#include <string>

#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/special_functions.h"
#include "tavrinel-calc/functions/truncate.h"

namespace tavrinel_calc::functions::engineering {

namespace {

// Digit texts hold at most ten digits; negatives are ten-digit two's complement.
static constexpr std::size_t MAX_DIGITS = 10;
// Bit operands are below 2^48.
static constexpr double BIT_LIMIT = 281474976710656.0;
// Limits shifts in both directions. Staying below 64 also keeps the integer shift to the right
// defined.
static constexpr int MAX_SHIFT = 53;

// The bits held by ten digits: one per binary digit, three per octal digit and four per
// hexadecimal digit.
int width_bits(int base) {
    return base == 2 ? 10 : base == 8 ? 30 : 40;
}

// The 99 for other characters is above bases 2, 8 and 16, so the single test k >= base in
// from_base refuses both stray characters and digits too large for the base.
int digit_of(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// A number is taken by its decimal digits, so 101 becomes "101" and is then read in the source
// base.
std::expected<std::string, ErrorKind> digit_text(const Value& v) {
    if (v.is_empty()) return std::string("0");
    if (v.is_number()) {
        double x = v.number();
        // The negated comparison refuses NaN along with negative numbers.
        if (!(x >= 0) || x != std::floor(x) || !std::isfinite(x)) return std::unexpected(ErrorKind::Num);
        // The largest double prints as 309 digits, which fits.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", x);
        return std::string(buf);
    }
    if (v.is_bool()) return std::unexpected(ErrorKind::Value);
    TAVRINEL_LET(t, coerce::to_text(v));
    return std::string(t.view());
}

std::expected<double, ErrorKind> operand(const Value& v) {
    TAVRINEL_LET(x, number_arg(v));
    if (!(x >= 0 && x < BIT_LIMIT) || x != std::floor(x)) return std::unexpected(ErrorKind::Num);
    return x;
}

}  // namespace

Value format_base(std::int64_t v, int base, bool places_given, double places) {
    // Half of the span is negative: base 2 has a span of 1024 and accepts -512 to 511.
    std::int64_t span = std::int64_t(1) << width_bits(base);
    if (v < -span / 2 || v >= span / 2) return Value(ErrorKind::Num);
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    // Negative values move to the upper half of the span: -1 in base 2 becomes 1023, written
    // "1111111111".
    auto u = std::uint64_t(v < 0 ? v + span : v);
    std::string s;
    // The test comes last so that zero still yields one digit.
    do {
        s.insert(s.begin(), DIGITS[u % std::uint64_t(base)]);
        u /= std::uint64_t(base);
    } while (u);
    // Negative results already fill all ten digits, so places is not even checked for them.
    if (v < 0 || !places_given) return Value::text(std::move(s));
    double p = std::trunc(places);
    // Without this lower bound the unsigned subtraction below would wrap.
    if (!(p >= double(s.size()) && p <= double(MAX_DIGITS))) return Value(ErrorKind::Num);
    s.insert(0, std::size_t(p) - s.size(), '0');
    return Value::text(std::move(s));
}

Value from_base(Args a, int base, bool to_text, int target) {
    TAVRINEL_LET(raw, digit_text(a[0]));
    std::string_view t = date::trim_space(raw);
    // The length includes a sign. The limit also bounds v below 2^40 in base 16, so the loop
    // cannot overflow.
    if (t.size() > MAX_DIGITS) return Value(ErrorKind::Num);
    std::int64_t v = 0;
    if (!t.empty()) {
        bool negative = t[0] == '-';
        std::string_view d = (t[0] == '-' || t[0] == '+') ? t.substr(1) : t;
        if (d.empty()) return Value(ErrorKind::Num);
        for (char c : d) {
            int k = digit_of(c);
            if (k >= base) return Value(ErrorKind::Num);
            v = v * base + k;
        }
        if (negative) v = -v;
        int bits = width_bits(base);
        // Ten digits with the top bit set are negative: "1111111111" in base 2 is 1023 - 1024 =
        // -1. A sign leaves room for nine digits, which stay below the threshold.
        if (t.size() == MAX_DIGITS && v >= (std::int64_t(1) << (bits - 1))) v -= std::int64_t(1) << bits;
    }
    if (!to_text) return Value(double(v));
    double places = 0;
    bool given_places = given(a, 1);
    if (given_places) {
        TAVRINEL_LET(p, number_arg(a[1]));
        places = p;
    }
    return format_base(v, target, given_places, places);
}

Value dec_to(Args a, int base) {
    TAVRINEL_LET(x, number_arg(a[0]));
    double places = 0;
    bool given_places = given(a, 1);
    if (given_places) {
        TAVRINEL_LET(p, number_arg(a[1]));
        places = p;
    }
    return format_base(num::trunc_i64(x), base, given_places, places);
}

Value bitwise(Args a, Bits op) {
    TAVRINEL_LET(x, operand(a[0]));
    TAVRINEL_LET(y, operand(a[1]));
    auto p = std::uint64_t(x), q = std::uint64_t(y);
    return Value(double(op == Bits::And ? (p & q) : op == Bits::Or ? (p | q) : (p ^ q)));
}

Value shift(Args a, bool left) {
    TAVRINEL_LET(x, operand(a[0]));
    TAVRINEL_LET(s, number_arg(a[1]));
    double by = std::trunc(s);
    if (!(std::fabs(by) <= MAX_SHIFT)) return Value(ErrorKind::Num);
    if (!left) by = -by;
    // A left shift can pass 64 bits, so it multiplies by a power of two, which is exact in a
    // double. A right shift uses integers to drop the low bits: 5 shifted by 1 gives 2.
    double r = by >= 0 ? x * std::ldexp(1.0, int(by)) : double(std::uint64_t(x) >> int(-by));
    if (r >= BIT_LIMIT) return Value(ErrorKind::Num);
    return Value(r);
}

// --- step tests, error function, Bessel functions ---

Value delta(Args a) {
    TAVRINEL_LET(v, number_args<2>(a));
    return Value(v[0] == v[1] ? 1.0 : 0.0);
}

Value gestep(Args a) {
    TAVRINEL_LET(v, number_args<2>(a));
    return Value(v[0] >= v[1] ? 1.0 : 0.0);
}

// The series and continued fraction behind special::erfc, for erf itself:
// 1 - erfc(x) would lose the small values' digits.
double erf(double x) {
    // Written as a negation so that NaN enters the series, skips the loop and comes back as NaN.
    if (!(std::fabs(x) >= 3)) {
        double s = x, term = x, two_x2 = 2 * x * x;
        int n = 0;
        while (std::fabs(term) > 1e-17 * std::fabs(s)) {
            ++n;
            term = term * two_x2 / (2 * n + 1);
            s += term;
            if (n > 500) break;
        }
        return 1.1283791670955126 * std::exp(-x * x) * s;
    }
    // The function is odd, so negative x reuses the positive tail with the sign turned: -4 gives
    // -1 + erfc(4).
    double sign = x < 0 ? -1 : 1;
    // special::erfc(|x|) is exp(-x²) / √π / F(|x|) for |x| >= 3.
    return sign - sign * special::erfc(std::fabs(x));
}

Value erf_fn(Args a) {
    TAVRINEL_LET(lo, number_arg(a[0]));
    if (!given(a, 1)) return number_result(erf(lo));
    TAVRINEL_LET(hi, number_arg(a[1]));
    return number_result(erf(hi) - erf(lo));
}

Value erf_precise(Args a) {
    TAVRINEL_LET(x, number_arg(a[0]));
    return number_result(erf(x));
}

Value erfc_fn(Args a) {
    TAVRINEL_LET(x, number_arg(a[0]));
    // Taking 1 - erf(x) instead would round the tiny results for large x to zero.
    return number_result(special::erfc(x));
}

Value bessel(Args a, Kernel kernel, bool positive_x) {
    TAVRINEL_LET(v, number_args<2>(a));
    double x = v[0], n = std::trunc(v[1]);
    if (!(n >= 0) || (positive_x && !(x > 0))) return Value(ErrorKind::Num);
    // Capped first, because casting a double beyond the 32-bit range is undefined.
    auto order = std::uint32_t(std::min(n, 4294967295.0));
    return number_result(kernel(x, order));
}

}  // namespace tavrinel_calc::functions::engineering
