#pragma once
// Liang's hyphenation over TeX pattern texts: the parsed patterns and
// exceptions of one language, and the break positions of one word.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-base/char_trie.h"

namespace tavrinel_hyph::engine {

struct Patterns {
    // Letter string ("." marks a word edge) to the level of each gap: one
    // more entry than the string has characters.
    std::unordered_map<std::string, std::vector<std::uint8_t>> patterns;
    // Lower-cased word to its breaks, each the number of characters before it.
    std::unordered_map<std::string, std::vector<std::size_t>> exceptions;
    std::size_t max_len = 0;  // characters of the longest letter string

    // The letter strings again as a trie, so a word's substrings are looked
    // up a character at a time and only as far as some pattern goes.
    tavrinel_base::CharTrie::Compact trie;
    std::vector<std::uint32_t> node_levels;  // per trie node: offset into level_pool, or NONE
    std::vector<std::uint8_t> level_pool;

    // Never fails: stray tokens are read as what they look like and a body
    // without its "}" runs to the end of the text.
    static Patterns parse(std::string_view text);

    // Break positions (characters before each) of a word, within the minima.
    std::vector<std::size_t> breaks(std::string_view word, std::size_t left_min, std::size_t right_min) const;
};

// One character at a time: A–Z, and from U+00C0 up whatever lower-cases to
// a single character; everything else stays.
char32_t fold(char32_t c);

}  // namespace tavrinel_hyph::engine
