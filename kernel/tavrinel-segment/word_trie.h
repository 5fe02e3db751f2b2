#pragma once
// A word list as a double-array trie over a small alphabet: a step from a
// node is one read of the cell its base plus the character's code points
// at, and that cell holds the next base too, so a walk touches one cache
// line per character where a list of edges per node touched three.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel_segment {

class WordTrie {
  public:
    static constexpr std::uint32_t ROOT = 0;
    static constexpr std::uint32_t NONE = 0xFFFFFFFF;
    // Characters the words do not hold have code 0.
    static constexpr std::uint32_t ABSENT = 0;

    // The four scripts' blocks, where the codes of a run's characters are
    // looked up in a table; the few characters elsewhere in the lists
    // (joiners, the small Myanmar extensions) are searched.
    static constexpr char32_t TABLE_FIRST = 0x0E00, TABLE_END = 0x1A00;

    // The words, UTF-8, each non-empty and valid; in any order, repeats
    // allowed.
    static WordTrie build(const std::vector<std::string_view>& words);

    std::uint32_t code(char32_t c) const {
        if (c >= TABLE_FIRST && c < TABLE_END) return table_.empty() ? ABSENT : table_[c - TABLE_FIRST];
        return code_elsewhere(c);
    }

    // The node after the character of `code` from `node`, or NONE.
    std::uint32_t child(std::uint32_t node, std::uint32_t code) const {
        const std::size_t at = std::size_t{cells_[node].base} + code;
        return at < cells_.size() && cells_[at].parent == node + 1 ? static_cast<std::uint32_t>(at) : NONE;
    }

    bool is_word(std::uint32_t node) const { return cells_[node].word != 0; }

  private:
    struct Cell {
        std::uint32_t base : 31 = 0;
        std::uint32_t word : 1 = 0;
        std::uint32_t parent = 0;  // the parent's index plus one; 0 for a free cell and the root
    };

    std::uint32_t code_elsewhere(char32_t c) const;

    std::vector<Cell> cells_ = std::vector<Cell>(1);
    std::vector<std::uint32_t> table_;                        // per character of the table's range
    std::vector<std::pair<char32_t, std::uint32_t>> others_;  // sorted by character
};

}  // namespace tavrinel_segment
