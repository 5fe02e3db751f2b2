#pragma once
// The affix file: affix rules and the spelling aids, read from its decoded
// text. Reading never fails; what the engine does not know is skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-spell/encoding.h"

namespace tavrinel_spell::aff {

using Flag = std::uint32_t;

enum class FlagMode : std::uint8_t { Char, Long, Num, Utf8 };

// Flags in the order written, duplicates kept.
std::vector<Flag> parse_flags(FlagMode mode, std::u32string_view text);
// The same, appended to `out`: the word-list loader reuses one buffer.
void append_flags(FlagMode mode, std::u32string_view text, std::vector<Flag>& out);

struct CondPart {
    enum class Kind : std::uint8_t { Any, Char, Set };
    Kind kind = Kind::Any;
    char32_t c = 0;            // Char
    std::u32string members{};  // Set
    bool negated = false;      // Set

    bool matches(char32_t ch) const {
        switch (kind) {
            case Kind::Any:
                return true;
            case Kind::Char:
                return ch == c;
            case Kind::Set:
                return (members.find(ch) != std::u32string::npos) != negated;
        }
        return false;
    }
    bool operator==(const CondPart&) const = default;
};

struct Condition {
    std::vector<CondPart> parts;

    static Condition parse(std::u32string_view text);
    // Parts cover the first characters of the root for a prefix, the last
    // ones for a suffix; a root shorter than the condition never matches.
    bool matches_prefix(std::u32string_view root) const;
    bool matches_suffix(std::u32string_view root) const;
    // The same for the root `head` followed by `tail`, without joining them.
    bool matches_suffix(std::u32string_view head, std::u32string_view tail) const;
    bool operator==(const Condition&) const = default;
};

struct AffixEntry {
    std::u32string strip;
    std::u32string add;
    std::vector<Flag> continuation;
    Condition condition;
    Flag flag = 0;
    bool cross_product = false;
};

struct U32Hash {
    using is_transparent = void;
    std::size_t operator()(std::u32string_view s) const noexcept;
};
struct U32Equal {
    using is_transparent = void;
    bool operator()(std::u32string_view a, std::u32string_view b) const noexcept { return a == b; }
};
using AffixIndex = std::unordered_map<std::u32string, std::vector<std::uint32_t>, U32Hash, U32Equal>;

struct Aff {
    std::string lang;
    std::u32string try_chars;
    std::vector<std::u32string> key_groups;
    std::vector<std::pair<std::string, std::string>> replacements;
    std::vector<AffixEntry> prefixes;
    std::vector<AffixEntry> suffixes;
    std::u32string ignore;
    std::u32string word_chars;
    std::optional<Flag> forbidden_flag;
    std::optional<Flag> need_affix_flag;
    std::optional<Flag> keep_case_flag;
    std::optional<Flag> no_suggest_flag;
    AffixIndex suffix_index;
    AffixIndex prefix_index;
    FlagMode flag_mode = FlagMode::Char;

    // Longest `add` among the prefixes and among the suffixes, in characters:
    // cut positions beyond them cannot find an entry.
    std::size_t longest_prefix_add = 0;
    std::size_t longest_suffix_add = 0;
    // Per `add` length, a 64-bit mask of the first (suffixes) or last
    // (prefixes) characters those texts have, folded to six bits: most cut
    // positions are refused here without hashing the text.
    std::vector<std::uint64_t> suffix_first_chars;
    std::vector<std::uint64_t> prefix_last_chars;
    bool may_be_suffix(std::u32string_view text) const {
        return text.empty() || (text.size() < suffix_first_chars.size() &&
                                (suffix_first_chars[text.size()] >> (text.front() & 63) & 1));
    }
    bool may_be_prefix(std::u32string_view text) const {
        return text.empty() ||
               (text.size() < prefix_last_chars.size() && (prefix_last_chars[text.size()] >> (text.back() & 63) & 1));
    }
    // Flags some suffix names as a continuation, sorted: a suffix whose flag
    // is not here never has a second suffix inside it.
    std::vector<Flag> continued_flags;

    static Aff parse(std::string_view text);
};

// The encoding named by the first SET line of the raw affix bytes.
encoding::Encoding detect_encoding(std::string_view bytes);

// A block header names at most this many entries; a larger count is a
// damaged or hostile file, not a dictionary.
inline constexpr std::size_t MAX_BLOCK_ENTRIES = 100000;

}  // namespace tavrinel_spell::aff
