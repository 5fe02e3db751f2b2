#pragma once
// Function help for the formula editor (category, Russian argument list and
// one-line description of every built-in function) and the hint it shows
// while a formula is typed: the call around the caret, the argument the
// caret is in, and the partial name being typed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-calc/format/locale.h"

namespace tavrinel_calc::functions::help {

// Category codes in the order of their numbers.
inline constexpr std::string_view CATEGORIES[] = {"math",   "stat", "logic", "text", "info",
                                                  "lookup", "date", "fin",   "eng",  "db"};

// One entry; the texts are slices of the compiled help text.
struct FunctionHelp {
    std::string_view name;  // canonical English name
    std::uint8_t category = 0;
    std::string_view args;  // "число1; [число2]; …"
    std::string_view description;

    std::string_view local_name(const locale::Locale& loc) const;
    // "SUM(число1, [число2], …)" in English, "СУММ(число1; [число2]; …)" in Russian.
    std::string signature(const locale::Locale& loc) const;
};

struct FormulaHint {
    std::string prefix;                   // the partial name at the caret, or empty
    std::optional<std::string> function;  // canonical name of the innermost call around the caret
    std::uint32_t argument = 0;           // 0-based argument of that call the caret is in
};

// The compiled help text.
std::string_view text();
// Every entry in the order of the help text; parsed on first use.
std::span<const FunctionHelp> all();
// `caret` is a byte offset into `formula`; only the text before it is read.
FormulaHint formula_hint(std::string_view formula, std::size_t caret, const locale::Locale& loc);

}  // namespace tavrinel_calc::functions::help
