/*
 * Asks the kernel for the functions of a locale and for the hint at a caret in a formula, copying
 * its fixed-size text fields into strings. A locale that c_string rejects gives an empty catalog
 * or no hint.
 */
#include "tavrinel-vizaza/bridge/functions.h"

#include <cstring>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/bridge/kernel.h"

namespace tavrinel_vizaza::book {

std::vector<FunctionInfo> function_catalog(std::string_view locale) {
    std::vector<FunctionInfo> out;
    auto l = c_string(locale);
    if (!l) return out;
    const int count = kernel().function_count(l->c_str());
    for (int i = 0; i < count; ++i) {
        TavrinelFunctionInfo r{};
        // An entry that cannot be read is left out and the rest still go in; a count of 0 or less
        // gives an empty catalog.
        if (kernel().function_info(l->c_str(), i, &r) != 0) continue;
        out.push_back({field_text(r.name, sizeof r.name), field_text(r.signature, sizeof r.signature),
                       field_text(r.category, sizeof r.category), field_text(r.description, sizeof r.description)});
    }
    return out;
}

std::optional<FormulaHint> formula_hint(std::string_view locale, std::string_view formula, std::size_t caret) {
    auto l = c_string(locale);
    if (!l) return std::nullopt;
    // Characters to bytes; past the end is the end.
    std::size_t bytes = 0;
    // The kernel takes a byte offset. In "=É(" a caret of 2 passes one byte and then two, giving
    // 3.
    for (std::size_t i = 0; i < caret && bytes < formula.size(); ++i) tavrinel_unicode::utf::next_utf8(formula, bytes);
    TavrinelFormulaHint r{};
    // Set before the call because 0 would pass for a real index; -1 leaves hint.function unset.
    r.function_index = -1;
    if (kernel().formula_hint(l->c_str(), formula.data(), formula.size(), bytes, &r) != 0) return std::nullopt;
    FormulaHint hint;
    if (r.function_index != -1) hint.function = static_cast<std::uint32_t>(r.function_index);
    hint.name = field_text(r.function, sizeof r.function);
    hint.arg = static_cast<std::uint32_t>(r.argument_index);
    hint.text = field_text(r.prefix, sizeof r.prefix);
    return hint;
}

}  // namespace tavrinel_vizaza::book
