#pragma once
// The pairs of neighbouring characters the words of a dictionary can hold,
// case folded: each pair inside a listed word or an affix text, and each
// pair where an affix meets a root that carries its flag. A candidate with a
// pair outside them derives from no root in any case form, so suggesting
// skips its lookups. A character the table cannot fold safely is never
// judged: the pairs it is in always pass.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-spell/aff.h"

namespace tavrinel_spell {

class LetterPairs {
  public:
    // Latin, Greek and Cyrillic: the scripts of the dictionaries people use
    // here. A character past them is never judged.
    static constexpr char32_t TABLE_END = 0x530;
    // A character never judged: past the table, or its lower and upper forms
    // are not single characters that fold alike.
    static constexpr std::uint8_t UNJUDGED = 255;
    // A character no word holds in any case.
    static constexpr std::uint8_t ABSENT = 254;
    // Classes 0 to 253 are the folded characters the words hold; a
    // dictionary with more builds no table and every pair passes.
    static constexpr std::size_t MAX_CLASSES = ABSENT;

    std::uint8_t class_of(char32_t c) const { return active_ && c < TABLE_END ? classes_[c] : UNJUDGED; }
    // Whether a word may hold the two judged classes side by side.
    bool allowed(std::uint8_t first, std::uint8_t second) const {
        return bits_[first * WORDS + (second >> 6)] >> (second & 63) & 1;
    }
    // Without a table every character is unjudged.
    bool active() const { return active_; }
    // False when some two judged neighbours of `word` never meet in a word:
    // then no case form of it derives from any root.
    bool may_hold(std::u32string_view word) const {
        if (!active_) return true;
        std::uint8_t previous = UNJUDGED;
        for (char32_t c : word) {
            const std::uint8_t now = class_of(c);
            if (previous != UNJUDGED && now != UNJUDGED && !allowed(previous, now)) return false;
            previous = now;
        }
        return true;
    }

    class Builder;

  private:
    static constexpr std::size_t WORDS = 4;  // 256 bits a row

    std::vector<std::uint8_t> classes_;
    std::vector<std::uint64_t> bits_;
    bool active_ = false;
};

class LetterPairs::Builder {
  public:
    explicit Builder(const aff::Aff& aff);
    // One line of the word list: the normalised word and its sorted flags.
    void add_root(std::u32string_view key, std::span<const aff::Flag> flags);
    LetterPairs finish();

  private:
    using Set = std::array<std::uint64_t, WORDS>;
    static constexpr char32_t WILD = 0xFFFFFFFF;
    static constexpr std::uint8_t UNSEEN = 255;

    // Per affix flag: the strip lengths its entries with an add have, and
    // the classes the roots with the flag have that far from their end
    // (suffixes) or start (prefixes).
    struct FlagSets {
        std::vector<std::size_t> suffix_strips, prefix_strips;
        std::vector<Set> ends, starts;
    };

    std::uint8_t class_for(char32_t c);
    void allow(std::uint8_t first, std::uint8_t second);
    void allow_inside(std::u32string_view text);
    static std::size_t at_length(const std::vector<std::size_t>& lengths, std::size_t length);

    const aff::Aff& aff_;
    std::vector<char32_t> fold_;
    std::vector<bool> judged_;
    std::vector<std::uint8_t> class_of_fold_;
    std::size_t classes_ = 0;
    bool overflow_ = false;
    std::vector<std::uint64_t> bits_;
    std::unordered_map<aff::Flag, std::size_t> flag_index_;
    // The same for the flags below DENSE_FLAGS, looked up per root without
    // hashing: every mode but the UTF-8 one names no flag above it.
    static constexpr aff::Flag DENSE_FLAGS = 65536;
    static constexpr std::uint32_t NO_FLAG = 0xFFFFFFFF;
    std::vector<std::uint32_t> dense_index_;
    std::vector<FlagSets> flags_;
    // Classes of the characters at each position of the cross-product
    // suffixes' adds: a short root's suffix can meet a prefix there.
    std::vector<Set> cross_heads_;
};

}  // namespace tavrinel_spell
