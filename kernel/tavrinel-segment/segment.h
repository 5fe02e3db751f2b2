#pragma once
// Word starts inside runs of Thai, Lao, Khmer and Myanmar, written without
// spaces: a shortest-path search over a word list per script that leaves
// the fewest characters outside dictionary words.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tavrinel-segment/word_trie.h"

namespace tavrinel_segment {

enum class Script : std::uint8_t { Thai, Lao, Khmer, Myanmar };

// Looks words up by view, so a candidate is never copied.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Dict {
    std::unordered_set<std::string, TextHash, std::equal_to<>> words;  // as stored: no normalisation, no case folding
    std::size_t max_len = 1;                                           // characters of the longest word, at least 1

    WordTrie trie;  // the words again, as the search walks them

    void add(std::string_view word);
    // Call after the last add, before searching.
    void finish();
};

// Expanded lists are at most this large (the Khmer one is about 2 MB).
inline constexpr std::size_t MAX_EXPANDED = std::size_t{16} << 20;

std::optional<Script> script_of(char32_t c);

// A raw DEFLATE stream of sorted UTF-8 lines; anything unreadable gives an
// empty dictionary, so its script's runs are never broken.
Dict load(std::span<const std::uint8_t> stored);
// The script's list, expanded on first use and then kept; threads that ask
// meanwhile wait.
const Dict& dict(Script script);

// Positions inside one run (of its characters) at which words start.
std::vector<std::size_t> segment_run(std::u32string_view run, const Dict& dict);

// Byte offsets in the text at which a word starts inside a run of one of
// the four scripts; never a run's start or end.
std::vector<std::size_t> word_breaks(std::string_view text);

}  // namespace tavrinel_segment
