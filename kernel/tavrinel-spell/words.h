#pragma once
// Cutting a text into the words a caller checks.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel_spell {

// [start, end) byte offsets into the UTF-8 text: in text order, never
// overlapping, never empty.
using WordRange = std::pair<std::size_t, std::size_t>;

// Words are runs of letters, digits, combining marks and `extra`
// characters; an apostrophe, hyphen or U+2019 joins two such runs.
std::vector<WordRange> words(std::string_view text, std::u32string_view extra = {});

}  // namespace tavrinel_spell
