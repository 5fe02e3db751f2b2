#pragma once
// The text functions' rows of the function table, the bodies that measure,
// cut, case and convert single texts, and the routines the search and
// joining families share. Lengths and positions count UTF-16 code units.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::text {

extern const Def DEFS[43];

using value::ErrorKind;
using value::Value;

// The UTF-16 code units of a text.
std::u16string utf16(std::string_view s);
// Units back to text; an unpaired surrogate becomes U+FFFD.
std::string from_units(std::u16string_view units);

// An optional argument counts as given when present and not empty.
inline bool given(std::span<const Value> args, std::size_t i) {
    return i < args.size() && !args[i].is_empty();
}
// A numeric argument, read in the 1900 date system.
std::expected<double, ErrorKind> number_arg(const Value& v);
// Toward zero into the signed 64-bit range, saturating; NaN gives 0.
std::int64_t trunc64(double x);
// Toward zero into an unsigned count, saturating; below 0 and NaN give 0.
std::uint64_t count_of(double x);
// A text result: #VALUE! beyond the longest text a cell holds.
Value text_value(std::string&& s);
// Whether a text being built is already past that length: a UTF-16 unit
// takes at most three UTF-8 bytes. Builders stop there rather than grow on.
inline bool past_cap(const std::string& s) {
    return s.size() > 3 * eval::MAX_TEXT_UNITS;
}

// Unicode default case conversions: full mappings, and the final-sigma rule
// when lower-casing.
std::string upper(std::string_view s);
std::string lower(std::string_view s);
std::string proper(std::string_view s);

Value map_text(std::span<const Value> args, std::string (*convert)(std::string_view));
Value side(std::span<const Value> args, bool left);

Value len(std::span<const Value> args);
Value left(std::span<const Value> args);
Value right(std::span<const Value> args);
Value mid(std::span<const Value> args);
Value rept(std::span<const Value> args);
Value upper_fn(std::span<const Value> args);
Value lower_fn(std::span<const Value> args);
Value proper_fn(std::span<const Value> args);
Value trim(std::span<const Value> args);
Value clean(std::span<const Value> args);
Value asc(std::span<const Value> args);
Value exact(std::span<const Value> args);
Value t_fn(std::span<const Value> args);
Value char_fn(std::span<const Value> args);
Value code(std::span<const Value> args);
Value unichar(std::span<const Value> args);
Value unicode(std::span<const Value> args);
Value encodeurl(std::span<const Value> args);
eval::Ev hyperlink(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::text
