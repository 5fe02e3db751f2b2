// Letter case: the per-character conversion of the five case modes and the
// command that applies one to the selection, run by run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrinel_edit::editor::letter_case {

enum class CaseKind : std::uint8_t { SentenceCase = 0, LowerCase = 1, UpperCase = 2, TitleCase = 3, ToggleCase = 4 };

// One character out for each character in: a character whose case mapping
// is several characters (ß upper-cased) stays as it is, so runs keep their
// lengths. `sentence_start` tells whether the text begins a sentence.
std::u32string change_case(std::u32string_view text, CaseKind kind, bool sentence_start);

// The Unicode Uppercase property.
bool is_uppercase(char32_t c);

}  // namespace tavrinel_edit::editor::letter_case
