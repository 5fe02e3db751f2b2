#pragma once
// Plain-string search over the body's paragraphs: every match in document
// order, collected afresh on each call, so nothing is kept between calls
// but the editor's selection.

#include <cstdint>
#include <string_view>
#include <vector>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_ffi::edit {

inline constexpr std::int32_t MATCH_CASE = 1, WHOLE_WORDS = 2, BACKWARDS = 4;

struct Match {
    tavrinel_edit::path::ParaPath para;
    std::uint64_t start = 0, end = 0;  // units, end exclusive
    bool operator==(const Match&) const = default;
};

// "A"–"Z" to "a"–"z"; from U+00C0 on the first character of the full
// lower-case mapping; everything else as it is.
char32_t fold(char32_t c);
// ASCII letters and digits, "_", and what Unicode calls alphabetic or numeric.
bool is_word_char(char32_t c);

// Non-overlapping matches, each section's body in order, table cells
// entered; headers, footers, notes and comments are never searched.
std::vector<Match> find_all(const tavrinel_text_model::Document& doc, std::string_view pattern, std::int32_t flags);

}  // namespace tavrinel_ffi::edit
