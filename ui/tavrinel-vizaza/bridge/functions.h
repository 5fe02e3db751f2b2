#pragma once
// The function catalogue and the argument hint for the call around the
// caret, over the kernel's function help; no workbook needed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::book {

struct FunctionInfo {
    std::string name;
    std::string syntax;
    std::string category;
    std::string description;
};

struct FormulaHint {
    std::optional<std::uint32_t> function;  // index in the same locale's catalogue
    std::string name;
    std::uint32_t arg = 0;  // the argument under the caret, from 0
    std::string text;
};

// In catalogue order; built once and shared by its users.
std::vector<FunctionInfo> function_catalog(std::string_view locale);
// The caret counts characters, as the cell editor keeps it.
std::optional<FormulaHint> formula_hint(std::string_view locale, std::string_view formula, std::size_t caret);

}  // namespace tavrinel_vizaza::book
