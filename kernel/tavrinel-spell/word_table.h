#pragma once
// The words of a word list: each normalised word with one flag set per line
// that listed it, in list order. Open addressing over flat arrays, so a
// dictionary of a few hundred thousand words is a handful of allocations.

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    std::size_t size() const { return count_; }

    // Loading: `flags` sorted and without duplicates. Call `seal` once after
    // the last `add`. `reserve` takes the expected number of lines.
    void reserve(std::size_t lines, std::size_t chars);
    void add(std::u32string_view key, std::span<const Flag> flags);
    void seal();

  private:
    // An entry in `arena_`: its header, then its key's characters, so one
    // lookup touches one slot and one stretch of memory.
    struct Header {
        std::uint32_t key_size, first_set, set_count, last_set;
    };
    static constexpr std::size_t HEADER = sizeof(Header) / sizeof(char32_t);
    struct Set {
        std::uint32_t offset, size;
        std::uint32_t next;  // while loading
    };
    static constexpr std::uint32_t NONE = 0xFFFFFFFF;

    std::size_t slot_of(std::u32string_view key, std::uint64_t hash) const;
    void grow(std::size_t size);
    Header header(std::uint32_t at) const {
        Header h;
        std::memcpy(&h, arena_.data() + at, sizeof h);
        return h;
    }
    void set_header(std::uint32_t at, const Header& h) { std::memcpy(arena_.data() + at, &h, sizeof h); }
    std::u32string_view key_at(std::uint32_t at) const {
        std::uint32_t size;
        std::memcpy(&size, arena_.data() + at, sizeof size);
        return {arena_.data() + at + HEADER, size};
    }

    std::vector<char32_t> arena_;
    std::vector<std::uint32_t> entries_;  // arena offsets, in first-seen order
    std::vector<Set> sets_;
    std::vector<Flag> flags_;
    std::size_t count_ = 0;
    // No key longer than this was added: a longer one is never hashed.
    std::size_t longest_ = 0;
    // High half: the key's hash bits above the mask's, so most probes never
    // touch an entry; low half: the arena offset, or NONE.
    std::vector<std::uint64_t> slots_;
    // One bit per slot, set from other hash bits: a small bitmap that stays
    // in cache answers most failed lookups before the slot table is touched.
    std::vector<std::uint64_t> filter_;
    std::size_t filter_mask_ = 0;
};

}  // namespace tavrinel_spell
