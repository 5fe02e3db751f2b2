#pragma once
// Function help and argument hints for the formula editor, in the user's
// formula language: one list of the help records per locale, sorted by the
// upper-cased local name, whose positions are the interface's indices.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/functions/help/help.h"
#include "tavrinel-ffi/runtime/render.h"

namespace tavrinel_ffi::formula_help {

using tavrinel_calc::functions::help::FunctionHelp;
using tavrinel_calc::locale::Locale;

inline constexpr char NULL_OUT_TEXT[] = "out NULL / null out";
using render::NULL_POINTER_TEXT;
inline constexpr char NOT_UTF8_TEXT[] = "текст не UTF-8 / text is not UTF-8";

// NULL and codes that begin with "ru" in any case (and end there or go on
// with another character) are Russian; everything else is English.
const Locale& locale(const char* code);
// Made once per process.
std::span<const FunctionHelp* const> sorted(const Locale& loc);
std::string_view category_name(std::uint8_t category, const Locale& loc);
// The longest prefix of at most `max_bytes` that ends on a character boundary.
std::string_view cut(std::string_view text, std::size_t max_bytes);

}  // namespace tavrinel_ffi::formula_help
