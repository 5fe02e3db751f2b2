#pragma once
// One loaded affix-file and word-list pair. Immutable once `from_bytes`
// returns: checking and suggesting only read it, so one dictionary serves
// any number of threads without locks.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-spell/aff.h"
#include "tavrinel-spell/function_ref.h"
#include "tavrinel-spell/letter_pairs.h"
#include "tavrinel-spell/word_table.h"

namespace tavrinel_spell {

enum class LoadError : std::uint8_t { TooLarge, NoWords };

std::string_view describe(LoadError e);
inline std::ostream& operator<<(std::ostream& os, LoadError e) {
    return os << describe(e);
}

enum class CaseKind : std::uint8_t { Lower, Title, Upper, Mixed };

CaseKind case_of(std::u32string_view text);
CaseKind case_of(std::string_view text);
std::string title(std::string_view text);

// Accepts or refuses a candidate root by its sorted flag set.
using FlagTest = FunctionRef<bool(std::span<const Flag>)>;
using SuffixTest = FunctionRef<bool(const aff::AffixEntry&, std::u32string_view)>;

struct AcceptAll {
    bool operator()(std::span<const Flag>) const { return true; }
};

// Refuses the roots that carry NOSUGGEST.
struct Suggestible {
    std::optional<Flag> no_suggest;
    bool operator()(std::span<const Flag> set) const;
};

class Dictionary {
  public:
    // Either input above this is refused before anything is decoded: the
    // largest real word lists are a few megabytes.
    static constexpr std::size_t INPUT_LIMIT = 67108864;

    static std::expected<Dictionary, LoadError> from_bytes(std::string_view aff_bytes, std::string_view dic_bytes);

    bool check(std::string_view word) const;
    bool check_with(std::string_view word, FlagTest test) const;
    Suggestible suggestible() const { return {aff_.no_suggest_flag}; }

    // At most ten corrections, most likely first; empty for a correct word.
    std::vector<std::string> suggest(std::string_view word) const;

    const aff::Aff& aff() const { return aff_; }
    const WordTable& word_table() const { return word_table_; }
    const LetterPairs& pairs() const { return pairs_; }
    std::size_t max_word_chars() const { return max_word_chars_; }
    std::size_t max_affix_growth() const { return max_affix_growth_; }
    bool russian() const { return russian_; }
    // max_word_chars + max_affix_growth, saturating: no root plus affixes is longer.
    std::size_t length_bound() const;

    // The steps of checking, in the order they call each other.
    std::u32string norm(std::u32string_view word) const;
    void norm_into(std::u32string_view word, std::u32string& out) const;
    bool check_chars(std::u32string_view word, FlagTest test) const;
    bool check_cased(std::u32string_view w, FlagTest test) const;
    bool derives(std::u32string_view w, FlagTest test) const;
    bool each_suffix(std::u32string_view word, SuffixTest test) const;
    bool root_has(std::u32string_view root, std::span<const Flag> required, FlagTest test) const;

  private:
    Dictionary() = default;

    aff::Aff aff_;
    WordTable word_table_;
    LetterPairs pairs_;
    std::size_t max_word_chars_ = 0;
    std::size_t max_affix_growth_ = 0;
    bool russian_ = false;
};

}  // namespace tavrinel_spell
