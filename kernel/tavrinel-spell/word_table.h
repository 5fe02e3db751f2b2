#pragma once
// The words of a word list: each normalised word with one flag set per line
// that listed it, in list order. Open addressing over flat arrays, so a
// dictionary of a few hundred thousand words is a handful of allocations.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-spell/aff.h"

namespace tavrinel_spell {

using Flag = aff::Flag;

class WordTable {
  public:
    // The flag sets of one key, each sorted ascending without duplicates.
    class Homonyms {
      public:
        std::size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        std::span<const Flag> operator[](std::size_t i) const;

      private:
        friend class WordTable;
        const WordTable* table_ = nullptr;
        std::uint32_t first_ = 0;
        std::uint32_t count_ = 0;
    };

    // Empty when `key` is not in the table.
    Homonyms find(std::u32string_view key) const;
    std::size_t size() const { return entries_.size(); }

    // Loading: `flags` sorted and without duplicates. Call `seal` once after
    // the last `add`.
    void add(std::u32string_view key, std::span<const Flag> flags);
    void seal();

  private:
    struct Entry {
        std::uint32_t key_offset, key_size;
        std::uint64_t hash;
        std::uint32_t first_set, set_count;  // after seal: a run in sets_
        std::uint32_t last_set;              // while loading: list tail
    };
    struct Set {
        std::uint32_t offset, size;
        std::uint32_t next;  // while loading
    };
    static constexpr std::uint32_t NONE = 0xFFFFFFFF;

    std::uint32_t slot_of(std::u32string_view key, std::uint64_t hash) const;
    void grow();

    std::vector<char32_t> keys_;
    std::vector<Entry> entries_;
    std::vector<Set> sets_;
    std::vector<Flag> flags_;
    std::vector<std::uint32_t> slots_;  // entry index or NONE
};

}  // namespace tavrinel_spell
