// Bodies of the math functions.
#include "tavrinel-calc/functions/math/math.h"
#include "tavrinel-base/try.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <ctime>

#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/number_args.h"

namespace tavrinel_calc::functions::math {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::ErrorKind;

constexpr double PI = 3.141592653589793;
// Rounding digits beyond this only scale by an infinite power of ten.
constexpr double MAX_DIGITS = 308;
// GCD and LCM work on whole numbers a double holds exactly.
constexpr double TWO_53 = 9007199254740992.0;
// The largest n whose n! and n!! are finite.
constexpr double MAX_FACT = 170;
constexpr double MAX_FACT_DOUBLE = 300;
// SEQUENCE elements: the largest array a formula may build.
constexpr double MAX_SEQUENCE = 10'000'000;
// 1601-01-01 to 1970-01-01 in 100-ns ticks, and the seed of a clock set earlier.
constexpr std::uint64_t TICKS_1970 = 116'444'736'000'000'000ull;
constexpr std::uint64_t FALLBACK_SEED = 0x9E3779B97F4A7C15ull;

// The generator's shared state. Zero means not yet seeded, and the first call to random replaces
// it with a seeded step.
std::atomic<std::uint64_t> g_state{0};

Value err(ErrorKind e) {
    return Value(e);
}

// A one-argument row: f gets the number and gives a Value.
template <class F>
Value unary(Args a, F&& f) {
    TAVRINEL_LET(x, number_arg(a[0]));
    return f(x);
}

// A one-argument row with no domain limit of its own.
template <class F>
Value plain(Args a, F&& f) {
    return unary(a, [&](double x) { return number_result(f(x)); });
}

// Correct only for magnitudes: 2.5 gives 3, but -2.5 would give -2. Callers that can have a
// negative number pass its absolute value and put the sign back afterwards.
double half_away(double m) {
    return std::floor(m + 0.5);
}

std::uint64_t clock_ticks() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Signed arithmetic first: a clock before 1970 gives negative seconds.
    std::int64_t ticks = std::int64_t(ts.tv_sec) * 10'000'000 + ts.tv_nsec / 100 + std::int64_t(TICKS_1970);
    // Without the clamp a negative count would turn into a huge unsigned one and pass for a valid
    // time in seed_from_ticks.
    return ticks < 0 ? 0 : std::uint64_t(ticks);
}

}  // namespace

// Rounds to 15 significant digits by printing one digit before the point and 14 after it, then
// reading the text back. This removes binary noise before a floor or ceiling: 1.005 * 100 is
// 100.49999999999999 as a double and becomes 100.5, so rounding to two places gives 1.01 and not
// 1.
double to15(double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    char buf[40];
    auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    double y = x;
    std::from_chars(buf, written.ptr, y);
    return y;
}

// Turns ticks into nanoseconds since 1970, with unsigned wraparound. The added 1 makes the seed
// nonzero at exactly 1970, and the last test catches a sum that wraps to zero.
std::uint64_t seed_from_ticks(std::uint64_t ticks) {
    if (ticks < TICKS_1970) return FALLBACK_SEED;
    std::uint64_t seed = (ticks - TICKS_1970) * 100 + 1;
    return seed ? seed : FALLBACK_SEED;  // zero would stay zero under xorshift
}

// Each of the three steps can be undone, so different states stay different and a nonzero state
// never becomes zero. That keeps zero free to mean unseeded in g_state.
std::uint64_t xorshift(std::uint64_t s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The result
// runs from 0 up to 1 - 2^-53 and never reaches 1, which randbetween relies on.
double draw_of(std::uint64_t state) {
    return double(state >> 11) * 0x1.0p-53;
}

double random() {
    // A compare-and-swap step: two evaluations drawing at once never take the
    // same step, so they never draw the same number.
    std::uint64_t s = g_state.load(std::memory_order_relaxed);
    // A failed exchange, which the weak form may also report without a rival, loads the current
    // state into s, so the next round steps from there. The draw is returned only once its state
    // has been stored.
    for (;;) {
        std::uint64_t next = xorshift(s ? s : seed_from_ticks(clock_ticks()));
        if (g_state.compare_exchange_weak(s, next, std::memory_order_relaxed)) return draw_of(next);
    }
}

// --- Lazy aggregates -------------------------------------------------------

Ev sum(Eval& ev, Nodes args) {
    TAVRINEL_LET(xs, numbers(ev, args, false));
    // Negative zero is the true neutral start for addition: adding -0.0 to it keeps -0.0, where a
    // start of 0.0 would lose the sign.
    double s = -0.0;
    for (double x : xs) s += x;
    return Ev(number_result(s));
}

Ev product(Eval& ev, Nodes args) {
    TAVRINEL_LET(xs, numbers(ev, args, false));
    // With no numbers the result is 0, not the 1 that an empty product would leave.
    if (xs.empty()) return Ev(Value(0.0));
    double p = 1;
    for (double x : xs) p *= x;
    return Ev(number_result(p));
}

Ev sumsq(Eval& ev, Nodes args) {
    TAVRINEL_LET(xs, numbers(ev, args, false));
    double s = -0.0;
    for (double x : xs) s += x * x;
    return Ev(number_result(s));
}

// Evaluates every argument first, then compares shapes, then adds up the products position by
// position. An argument that is itself an error is therefore reported before a shape mismatch. At
// least one argument is required, since the first array sets the shape.
Ev sumproduct(Eval& ev, Nodes args) {
    std::vector<value::SharedArray> arrays;
    arrays.reserve(args.size());
    for (const Expr& a : args) {
        Value v = ev.deref(ev.eval(a));
        if (v.is_error()) return Ev(v);
        // Text standing alone (a one-cell range, a literal) is no array entry
        // to pass over: the saving program refuses it.
        if (v.is_text()) return Ev(ErrorKind::Value);
        // A single value becomes a 1×1 array, so it matches only other 1×1 arguments and is not
        // stretched over a larger one.
        arrays.push_back(v.is_array() ? v.shared_array()
                                      : std::make_shared<const value::Array>(value::Array({std::move(v)}, 1, 1)));
    }
    const value::Array& first = *arrays[0];
    for (const auto& a : arrays)
        if (a->rows != first.rows || a->cols != first.cols) return Ev(ErrorKind::Value);
    double s = -0.0;
    for (std::size_t i = 0; i < first.values.size(); ++i) {
        // Cancellation is polled once every 65,536 elements to keep its cost out of the inner
        // work.
        if ((i & 0xFFFF) == 0xFFFF && ev.cancelled()) return Ev(ErrorKind::Calc);
        double p = 1;
        // A non-number makes the whole product 0, but the scan goes on so that an error in a later
        // array at the same position is still returned.
        bool zero = false;
        for (const auto& a : arrays) {
            const Value& v = a->values[i];
            if (v.is_error()) return Ev(v.error());
            if (v.is_number())
                p *= v.number();
            else
                zero = true;
        }
        s += zero ? 0.0 : p;
    }
    return Ev(number_result(s));
}

namespace {

// The whole numbers of GCD and LCM: negative or past 2^53 is #NUM!, before truncation.
std::expected<std::vector<double>, ErrorKind> whole_numbers(Eval& ev, Nodes args) {
    TAVRINEL_LET(xs, numbers(ev, args, false));
    for (double& x : xs) {
        // Written as a negated range test so that NaN fails too. Because it runs before
        // truncation, -0.5 is refused although it would truncate to zero.
        if (!(x >= 0 && x < TWO_53)) return std::unexpected(ErrorKind::Num);
        x = std::trunc(x);
    }
    return xs;
}

// Euclid's algorithm on doubles; fmod is exact, so no rounding creeps in. For 12 and 18 the pairs
// are (18, 12), (12, 6), (6, 0), giving 6. A first argument of 0 returns the second, which is why
// gcd_fn starts from 0.
double gcd(double a, double b) {
    while (b != 0) {
        double r = std::fmod(a, b);
        a = b;
        b = r;
    }
    return a;
}

}  // namespace

Ev gcd_fn(Eval& ev, Nodes args) {
    TAVRINEL_LET(xs, whole_numbers(ev, args));
    double g = 0;
    for (double x : xs) g = gcd(g, x);
    return Ev(number_result(g));
}

Ev lcm_fn(Eval& ev, Nodes args) {
    TAVRINEL_LET(xs, whole_numbers(ev, args));
    // Zeros are looked for in a pass of their own, so a zero anywhere gives 0 even if the other
    // numbers would overflow. It also keeps gcd from returning 0 as a divisor below.
    for (double x : xs)
        if (x == 0) return Ev(Value(0.0));
    double l = 1;
    for (double x : xs) {
        // Dividing before multiplying keeps the intermediate small: for 4 and 6 this is 6 * (4 /
        // 2) = 12.
        l = x * (l / gcd(l, x));
        if (!std::isfinite(l)) return Ev(ErrorKind::Num);
    }
    return Ev(number_result(l));
}

Ev sequence(Eval& ev, Nodes args) {
    // The slots are rows, columns, start and step. A skipped argument keeps its default, so a
    // skipped row count stays 0 and ends in #CALC! below.
    double p[4] = {0, 1, 1, 1};
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].is<Expr::Missing>()) continue;
        TAVRINEL_LET(x, number_arg(ev.scalar(args[i])));
        p[i] = x;
    }
    double rows = std::trunc(p[0]), cols = std::trunc(p[1]);
    if (rows < 1 || cols < 1) return Ev(ErrorKind::Calc);
    // The size is checked as a double, before any conversion to an integer type that a huge
    // product could overflow.
    if (rows * cols > MAX_SEQUENCE) return Ev(ErrorKind::Num);
    if (!eval::array_fits(std::uint64_t(rows * cols))) return Ev(ErrorKind::Calc);
    value::Array out(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols));
    for (std::size_t k = 0; k < out.values.size(); ++k) {
        // Work is charged in batches of 4,096 elements, and a refused charge abandons the array.
        if ((k & 0xFFF) == 0xFFF && !eval::spend_polled(0x1000)) return Ev(ErrorKind::Calc);
        // Each element is computed from its index and not from the one before, so rounding errors
        // do not build up. Start 10 and step 5 give 20 at index 2.
        out.values[k] = number_result(double(k) * p[3] + p[2]);
    }
    return Ev(eval::array_result(std::move(out)));
}

// --- Rounding ----------------------------------------------------------------

Value round_fn(Args args, Rounding::Mode mode) {
    TAVRINEL_LET(r, number_args<2>(args));
    double x = r[0];
    // The digit count is truncated, and a missing one counts as 0. The clamp keeps the power of
    // ten below finite.
    double d = std::clamp(std::trunc(given(args, 1) ? r[1] : 0), -MAX_DIGITS, MAX_DIGITS);
    double s = std::pow(10.0, std::fabs(d));
    // Negative digits divide by a whole power of ten, since a factor such as 0.01 has no exact
    // double. For 1234 with -2 digits, y is 12.34, m becomes 12 and the result is 12 * 100 = 1200.
    double y = d >= 0 ? to15(x * s) : to15(x / s);
    double m = std::fabs(y);
    // The mode is tested by number, so the values of Rounding::Mode must keep matching 0 for half
    // away and 1 for up; any other value rounds down. Working on the magnitude makes up mean away
    // from zero and down mean toward it.
    m = mode == 0 ? half_away(m) : mode == 1 ? std::ceil(m) : std::floor(m);
    if (y < 0) m = -m;
    return number_result(d >= 0 ? m / s : m * s);
}

Value round(Args a) {
    return round_fn(a, Rounding::HalfAway);
}
Value roundup(Args a) {
    return round_fn(a, Rounding::Up);
}
Value rounddown(Args a) {
    return round_fn(a, Rounding::Down);
}
Value trunc_fn(Args a) {
    return round_fn(a, Rounding::Down);
}

// Rounds toward negative infinity, so -2.5 gives -3 where trunc_fn gives -2.
Value int_fn(Args a) {
    return plain(a, [](double x) { return std::floor(x); });
}

Value even(Args a) {
    // Rounds the magnitude up to a multiple of 2, hence away from zero: 3 gives 4 and -1 gives -2.
    return plain(a, [](double x) { return std::copysign(2 * std::ceil(std::fabs(x) / 2), x); });
}

Value odd(Args a) {
    // Finds the next odd magnitude: 1.5 gives 2 * 2 - 1 = 3 and -2 gives -3. Zero gives 1, as the
    // ceiling of one half is 1.
    return plain(a, [](double x) { return std::copysign(2 * std::ceil((std::fabs(x) + 1) / 2) - 1, x); });
}

Value mround(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    auto [x, m] = r;
    if (m == 0) return Value(0.0);
    // The number and the multiple must share a sign, except that zero goes with either.
    if (x != 0 && (x < 0) != (m < 0)) return err(ErrorKind::Num);
    double q = to15(x / m);
    // The quotient's magnitude is rounded and its sign restored, then m brings back the scale. For
    // -10 and -3, q is 3.33…, which rounds to 3 and gives -9.
    return number_result(std::copysign(half_away(std::fabs(q)), q) * m);
}

Value ceiling(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    auto [x, s] = r;
    if (s == 0) return Value(0.0);
    if (x > 0 && s < 0) return err(ErrorKind::Num);
    // The sign of s sets the direction for negative numbers: -2.5 with 2 gives -1 * 2 = -2, toward
    // zero, while -2.5 with -2 gives 2 * -2 = -4, away from it.
    return number_result(std::ceil(to15(x / s)) * s);
}

Value floor_fn(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    auto [x, s] = r;
    // Unlike ceiling, a zero significance is a division by zero here unless the number is zero as
    // well.
    if (s == 0) return x != 0 ? err(ErrorKind::Div0) : Value(0.0);
    if (x > 0 && s < 0) return err(ErrorKind::Num);
    return number_result(std::floor(to15(x / s)) * s);
}

Value math_round(Args args, bool ceiling) {
    TAVRINEL_LET(r, number_args<3>(args));
    double x = r[0];
    double sig = given(args, 1) ? r[1] : 1;
    double mode = given(args, 2) ? r[2] : 0;
    if (sig == 0) return Value(0.0);
    double s = std::fabs(sig);
    double y = to15(x / s);
    // A nonzero mode flips the direction for negative numbers only. With -5.5 and significance 2,
    // y is -2.75: the ceiling gives -4 in mode 0 and -6 in any other mode.
    bool up = ceiling != (x < 0 && mode != 0);
    return number_result((up ? std::ceil(y) : std::floor(y)) * s);
}

// Like math_round without a mode: the sign of the significance is ignored, and negative numbers
// follow the same direction as positive ones.
Value precise(Args args, bool ceiling) {
    TAVRINEL_LET(r, number_args<2>(args));
    double x = r[0];
    double sig = given(args, 1) ? r[1] : 1;
    if (sig == 0) return Value(0.0);
    double s = std::fabs(sig);
    double y = to15(x / s);
    return number_result((ceiling ? std::ceil(y) : std::floor(y)) * s);
}

Value ceiling_math(Args a) {
    return math_round(a, true);
}
Value floor_math(Args a) {
    return math_round(a, false);
}
Value ceiling_precise(Args a) {
    return precise(a, true);
}
Value floor_precise(Args a) {
    return precise(a, false);
}

// --- Arithmetic, powers, logarithms -------------------------------------------

Value abs_fn(Args a) {
    return plain(a, [](double x) { return std::fabs(x); });
}

Value sqrt_fn(Args a) {
    return unary(a, [](double x) { return x < 0 ? err(ErrorKind::Num) : number_result(std::sqrt(x)); });
}

Value sqrtpi(Args a) {
    return unary(a, [](double x) { return x < 0 ? err(ErrorKind::Num) : number_result(std::sqrt(x * PI)); });
}

Value sign(Args a) {
    return plain(a, [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; });
}

Value mod(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    auto [n, d] = r;
    if (d == 0) return err(ErrorKind::Div0);
    // Flooring the quotient gives the result the divisor's sign, unlike fmod: -3 and 2 give -3 + 4
    // = 1, and 3 and -2 give 3 - 4 = -1.
    return number_result(n - std::floor(n / d) * d);
}

Value quotient(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    auto [n, d] = r;
    if (d == 0) return err(ErrorKind::Div0);
    // Truncation goes toward zero, so -7 and 2 give -3, where the floor used in mod would give -4.
    return number_result(std::trunc(n / d));
}

Value power(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    auto [b, e] = r;
    // These cases are settled before std::pow, which would return 1 for 0^0, infinity for zero to
    // a negative power and NaN for a negative base with a fractional exponent.
    if (b == 0 && e == 0) return err(ErrorKind::Num);
    if (b == 0 && e < 0) return err(ErrorKind::Div0);
    if (b < 0 && e != std::trunc(e)) return err(ErrorKind::Num);
    return number_result(std::pow(b, e));
}

Value exp_fn(Args a) {
    return plain(a, [](double x) { return std::exp(x); });
}

Value ln(Args a) {
    return unary(a, [](double x) { return x <= 0 ? err(ErrorKind::Num) : number_result(std::log(x)); });
}

Value log10_fn(Args a) {
    return unary(a, [](double x) { return x <= 0 ? err(ErrorKind::Num) : number_result(std::log10(x)); });
}

Value log_fn(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    double x = r[0];
    double base = given(args, 1) ? r[1] : 10;
    if (x <= 0 || base <= 0) return err(ErrorKind::Num);
    // The logarithm of 1 is 0, so base 1 would divide by zero. The domain test comes first, so a
    // number of 0 or less gives #NUM! even with base 1.
    if (base == 1) return err(ErrorKind::Div0);
    return number_result(std::log(x) / std::log(base));
}

Value pi(Args) {
    return Value(PI);
}

// --- Trigonometry ----------------------------------------------------------------

Value sin_fn(Args a) {
    return plain(a, [](double x) { return std::sin(x); });
}
Value cos_fn(Args a) {
    return plain(a, [](double x) { return std::cos(x); });
}
Value tan_fn(Args a) {
    return plain(a, [](double x) { return std::tan(x); });
}
Value atan_fn(Args a) {
    return plain(a, [](double x) { return std::atan(x); });
}
Value sinh_fn(Args a) {
    return plain(a, [](double x) { return std::sinh(x); });
}
Value cosh_fn(Args a) {
    return plain(a, [](double x) { return std::cosh(x); });
}
Value tanh_fn(Args a) {
    return plain(a, [](double x) { return std::tanh(x); });
}
Value asinh_fn(Args a) {
    return plain(a, [](double x) { return std::asinh(x); });
}
Value sec(Args a) {
    return plain(a, [](double x) { return 1 / std::cos(x); });
}
Value sech(Args a) {
    return plain(a, [](double x) { return 1 / std::cosh(x); });
}
Value acot(Args a) {
    // Subtracting from π/2 keeps the result between 0 and π without a jump at zero: -1 gives 3π/4,
    // where atan(1/x) would give -π/4.
    return plain(a, [](double x) { return PI / 2 - std::atan(x); });
}
Value degrees(Args a) {
    return plain(a, [](double x) { return x * 57.29577951308232; });
}
Value radians(Args a) {
    return plain(a, [](double x) { return x * 0.017453292519943295; });
}

Value asin_fn(Args a) {
    return unary(a, [](double x) { return std::fabs(x) > 1 ? err(ErrorKind::Num) : number_result(std::asin(x)); });
}

Value acos_fn(Args a) {
    return unary(a, [](double x) { return std::fabs(x) > 1 ? err(ErrorKind::Num) : number_result(std::acos(x)); });
}

Value acosh_fn(Args a) {
    return unary(a, [](double x) { return x < 1 ? err(ErrorKind::Num) : number_result(std::acosh(x)); });
}

Value atanh_fn(Args a) {
    return unary(a, [](double x) {
        // Equal to half the logarithm of (1 + x) / (1 - x), but log1p keeps the digits of a small
        // x that 1 + x would round away. The domain test rules out x = 1, where the divisor is
        // zero.
        return std::fabs(x) >= 1 ? err(ErrorKind::Num) : number_result(0.5 * std::log1p(2 * x / (1 - x)));
    });
}

Value acoth(Args a) {
    return unary(a, [](double x) {
        return std::fabs(x) <= 1 ? err(ErrorKind::Num) : number_result(0.5 * std::log((1 + x) / (x - 1)));
    });
}

namespace {

// 1/f(x) for the reciprocal functions that are undefined at 0.
template <class F>
Value reciprocal(Args a, F&& f) {
    return unary(a, [&](double x) { return x == 0 ? err(ErrorKind::Div0) : number_result(1 / f(x)); });
}

}  // namespace

Value cot(Args a) {
    return reciprocal(a, [](double x) { return std::tan(x); });
}
Value csc(Args a) {
    return reciprocal(a, [](double x) { return std::sin(x); });
}
Value coth(Args a) {
    return reciprocal(a, [](double x) { return std::tanh(x); });
}
Value csch(Args a) {
    return reciprocal(a, [](double x) { return std::sinh(x); });
}

Value atan2_fn(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    // The arguments arrive as x then y, the reverse of std::atan2. The origin is refused below
    // because std::atan2 would return an angle for it.
    auto [x, y] = r;
    if (x == 0 && y == 0) return err(ErrorKind::Div0);
    return number_result(std::atan2(y, x));
}

// --- Combinatorics -------------------------------------------------------------

Value fact(Args a) {
    return unary(a, [](double x) {
        // The sign is tested before truncation, so -0.5 is an error and not 0!. A value like 5.9
        // counts as 5 and gives 120.
        if (x < 0) return err(ErrorKind::Num);
        double n = std::trunc(x);
        if (n > MAX_FACT) return err(ErrorKind::Num);
        double p = 1;
        for (double i = 2; i <= n; ++i) p *= i;
        return number_result(p);
    });
}

Value factdouble(Args a) {
    return unary(a, [](double x) {
        // Values from -1 up to but not including 2 all give 1. From there every second factor is
        // taken, so 7 gives 7 * 5 * 3 = 105.
        if (x < -1) return err(ErrorKind::Num);
        double n = std::trunc(x);
        if (n < 2) return Value(1.0);
        if (n > MAX_FACT_DOUBLE) return err(ErrorKind::Num);
        double p = 1;
        for (double i = n; i >= 2; i -= 2) p *= i;
        return number_result(p);
    });
}

namespace {

// The running product r = r * (top - i) / (i + 1) over j factors, rounded;
// it stops at the first infinite value, so huge arguments end early.
Value choose(double top, double j) {
    double r = 1;
    for (double i = 0; i < j; ++i) {
        // After each pass r stands for top choose i + 1: for top 5 and j 2 it goes 5, then 5 * 4 /
        // 2 = 10. Multiplying before dividing keeps small cases whole, and the final rounding
        // absorbs any error left by the division.
        r = r * (top - i) / (i + 1);
        if (!std::isfinite(r)) return err(ErrorKind::Num);
    }
    return number_result(half_away(r));
}

}  // namespace

Value combin(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    double n = std::trunc(r[0]), k = std::trunc(r[1]);
    if (n < k || n < 0 || k < 0) return err(ErrorKind::Num);
    // Choosing k items is the same as leaving out n - k, so the shorter loop is taken: 98 out of
    // 100 needs two factors.
    return choose(n, std::min(k, n - k));
}

Value combina(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    double n = std::trunc(r[0]), k = std::trunc(r[1]);
    if (n < 0 || k < 0 || (n == 0 && k > 0)) return err(ErrorKind::Num);
    if (k == 0) return Value(1.0);
    // With repetition the count is n + k - 1 choose k, or equally choose n - 1. For n 4 and k 3
    // that is 6 choose 3 = 20. The tests above leave n at 1 or more here, so the factor count
    // cannot be negative.
    return choose(n + k - 1, std::min(k, n - 1));
}

Value permut(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    double n = std::trunc(r[0]), k = std::trunc(r[1]);
    if (n < k || n < 0 || k < 0) return err(ErrorKind::Num);
    double p = 1;
    for (double i = 0; i < k; ++i) {
        p *= n - i;
        // Every factor is at least 1 because k is at most n, so an infinite product cannot recover
        // and the loop can stop.
        if (!std::isfinite(p)) return err(ErrorKind::Num);
    }
    return number_result(p);
}

Value permutationa(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    auto [n, k] = r;
    if (n < 0 || k < 0) return err(ErrorKind::Num);
    // Signs were tested before truncation, so -0.5 is refused. Zero items taken zero times gives 1
    // here, while power refuses 0^0.
    return number_result(std::pow(std::trunc(n), std::trunc(k)));
}

// --- Random numbers ------------------------------------------------------------

Value rand(Args) {
    return Value(random());
}

Value randbetween(Args args) {
    TAVRINEL_LET(r, number_args<2>(args));
    // The bounds move inward to whole numbers: 1.2 and 3.8 allow 2 and 3. If no whole number lies
    // between them, as with 1.2 and 1.8, lo exceeds hi and the result is #NUM!.
    double lo = std::ceil(r[0]), hi = std::floor(r[1]);
    if (lo > hi) return err(ErrorKind::Num);
    // The added 1 makes hi reachable, since random stays below 1. With bounds 2 and 3, a draw of
    // 0.5 gives floor(1.0) + 2 = 3.
    return number_result(std::floor((hi - lo + 1) * random()) + lo);
}

}  // namespace tavrinel_calc::functions::math
