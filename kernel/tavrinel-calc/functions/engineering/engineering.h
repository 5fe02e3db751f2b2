#pragma once
// The engineering functions: base conversion and bit operations, step tests,
// the error function and Bessel functions (engineering.cpp), complex numbers
// (complex.cpp) and unit conversion (convert.cpp).

#include <cstdint>
#include <expected>
#include <span>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::engineering {

extern const Def DEFS[54];

using value::ErrorKind;
using value::Value;
using Args = std::span<const Value>;
using Nodes = std::span<const ast::Expr>;

Value from_base(Args a, int base, bool to_text, int target);
Value dec_to(Args a, int base);
Value format_base(std::int64_t v, int base, bool places_given, double places);
enum class Bits { And, Or, Xor };
Value bitwise(Args a, Bits op);
Value shift(Args a, bool left);

Value delta(Args a);
Value gestep(Args a);
double erf(double x);
Value erf_fn(Args a);
Value erf_precise(Args a);
Value erfc_fn(Args a);
using Kernel = double (*)(double, std::uint32_t);
Value bessel(Args a, Kernel kernel, bool positive_x);

struct Complex {
    double re = 0, im = 0;
    char suffix = 'i';
};
std::expected<Complex, ErrorKind> complex_arg(const Value& v);
Value format_complex(double re, double im, char suffix);
Value complex_fn(Args a);
Value impower(Args a);
enum class Many { Sum, Product };
eval::Ev im_many(eval::Eval& ev, Nodes args, Many op);
// One-argument rows 28 to 47, by row number.
Value im_unary(Args a, int row);
Value imdiv(Args a);
Value imsub(Args a);

Value convert(Args a);

}  // namespace tavrinel_calc::functions::engineering
