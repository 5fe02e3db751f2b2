/*
 * Answers per-character property questions from static tables of ranges, spans and keyed records,
 * with a default for characters the tables leave out. Hangul composition and decomposition are
 * worked out by arithmetic before any table is consulted. A few frequent queries keep a direct
 * table for characters below U+0800, built on the first call and only read afterwards.
 */
#include "tavrinel-unicode/props.h"

#include <array>

#include "tavrinel-unicode/props_tables.h"

namespace tavrinel_unicode::props {
namespace tables = props_tables;

namespace {

// Hangul syllables are computed, never tabled.
constexpr char32_t S_BASE = 0xAC00;
constexpr char32_t L_BASE = 0x1100;
constexpr char32_t V_BASE = 0x1161;
// One below the first trailing consonant, U+11A8, so that offset 0 can mean "no trailing
// consonant".
constexpr char32_t T_BASE = 0x11A7;
constexpr char32_t L_COUNT = 19;
constexpr char32_t V_COUNT = 21;
constexpr char32_t T_COUNT = 28;
constexpr char32_t N_COUNT = V_COUNT * T_COUNT;
constexpr char32_t S_COUNT = L_COUNT * N_COUNT;

template <std::size_t N>
std::uint8_t range_value(const Range (&table)[N], char32_t c, std::uint8_t fallback) {
    const Range* r = find_range(table, N, c);
    return r != nullptr ? r->value : fallback;
}

template <std::size_t N>
bool in_spans(const Span (&table)[N], char32_t c) {
    return find_range(table, N, c) != nullptr;
}

// Latin, Greek and Cyrillic letters are asked about per character by
// checking and trimming; below this they are answered from bits made once
// from the same spans instead of a search.
constexpr char32_t SMALL_END = 0x800;

// One bit per character: U+00E9 is bit 41 of word 3. There is no bounds check, so callers must
// test c < SMALL_END first.
struct SmallBits {
    std::array<std::uint64_t, SMALL_END / 64> bits{};
    bool has(char32_t c) const { return bits[c >> 6] >> (c & 63) & 1; }
};

template <std::size_t N>
SmallBits small_bits(const Span (&table)[N]) {
    SmallBits out;
    for (char32_t c = 0; c < SMALL_END; ++c)
        if (in_spans(table, c)) out.bits[c >> 6] |= std::uint64_t{1} << (c & 63);
    return out;
}

// Finds the position of the code "Zzzz", the fallback script() uses for a character in no range.
// The scan runs once, and index 0 stands in if the code is not listed.
std::uint8_t zzzz_index() {
    static const std::uint8_t index = [] {
        for (std::size_t i = 0; i < tables::SCRIPT_CODES_COUNT; ++i) {
            const char* code = tables::SCRIPT_CODES[i];
            if (code[0] == 'Z' && code[1] == 'z' && code[2] == 'z' && code[3] == 'z') {
                return static_cast<std::uint8_t>(i);
            }
        }
        return std::uint8_t{0};
    }();
    return index;
}

}  // namespace

GeneralCategory general_category(char32_t c) {
    // Most text is below U+0800 and layout asks for every character, so that
    // block is looked up directly rather than searched.
    constexpr char32_t LOW = 0x800;
    static const auto low = [] {
        std::array<std::uint8_t, LOW> t;
        // Gaps between ranges are never written below, so every entry needs the unassigned value
        // first.
        t.fill(static_cast<std::uint8_t>(GeneralCategory::Cn));
        for (const Range& r : tables::GENERAL_CATEGORY) {
            // Stopping here relies on the ranges being sorted by first character; one that
            // straddles U+0800 is clipped by the inner loop.
            if (r.first >= LOW) break;
            for (char32_t x = r.first; x <= r.last && x < LOW; ++x) t[x] = r.value;
        }
        return t;
    }();
    if (c < LOW) return static_cast<GeneralCategory>(low[c]);
    return static_cast<GeneralCategory>(
        range_value(tables::GENERAL_CATEGORY, c, static_cast<std::uint8_t>(GeneralCategory::Cn)));
}

std::array<char, 4> script(char32_t c) {
    const char* code = tables::SCRIPT_CODES[range_value(tables::SCRIPT, c, zzzz_index())];
    return {code[0], code[1], code[2], code[3]};
}

std::uint8_t combining_class(char32_t c) {
    if (c < 0x300) {
        return 0;  // nothing below the combining diacritics block has a class
    }
    return range_value(tables::COMBINING_CLASS, c, 0);
}

// The name returned points into the static table, so the caller has nothing to free.
std::optional<const char*> joining_group(char32_t c) {
    const Pair* p =
        find_key(tables::JOINING_GROUP, tables::JOINING_GROUP_COUNT, c, [](const Pair& r) { return r.key; });
    if (p == nullptr) {
        return std::nullopt;
    }
    return tables::JOINING_GROUP_NAMES[p->value];
}

GraphemeBreak grapheme_break(char32_t c) {
    return static_cast<GraphemeBreak>(
        range_value(tables::GRAPHEME_BREAK, c, static_cast<std::uint8_t>(GraphemeBreak::Other)));
}

WordBreak word_break(char32_t c) {
    return static_cast<WordBreak>(range_value(tables::WORD_BREAK, c, static_cast<std::uint8_t>(WordBreak::Other)));
}

IndicConjunctBreak indic_conjunct_break(char32_t c) {
    return static_cast<IndicConjunctBreak>(
        range_value(tables::INDIC_CONJUNCT_BREAK, c, static_cast<std::uint8_t>(IndicConjunctBreak::None)));
}

JoiningType joining_type(char32_t c) {
    return static_cast<JoiningType>(range_value(tables::JOINING_TYPE, c, static_cast<std::uint8_t>(JoiningType::U)));
}

std::optional<char32_t> mirroring(char32_t c) {
    const Pair* p = find_key(tables::MIRRORING, tables::MIRRORING_COUNT, c, [](const Pair& r) { return r.key; });
    if (p == nullptr) {
        return std::nullopt;
    }
    return p->value;
}

// Joins one pair only, so a three-part syllable takes two calls: U+1112 with U+1161 gives U+AC00 +
// 18 * 21 * 28 = U+D558, and that with U+11AB gives U+D558 + 4 = U+D55C.
std::optional<char32_t> compose(char32_t first, char32_t second) {
    if (first >= L_BASE && first < L_BASE + L_COUNT && second >= V_BASE && second < V_BASE + V_COUNT) {
        return S_BASE + ((first - L_BASE) * V_COUNT + (second - V_BASE)) * T_COUNT;
    }
    // Only a syllable without a trailing consonant, whose offset is a multiple of 28, can take
    // one. The strict comparison with T_BASE keeps U+11A7 from composing into the syllable itself.
    if (first >= S_BASE && first < S_BASE + S_COUNT && (first - S_BASE) % T_COUNT == 0 && second > T_BASE &&
        second < T_BASE + T_COUNT) {
        return first + (second - T_BASE);
    }
    // Packing both characters into one number makes records compare by first, then second; the key
    // built from each record must use the same layout.
    std::uint64_t key = (std::uint64_t{first} << 32) | second;
    const Composition* p = find_key(tables::COMPOSITION, tables::COMPOSITION_COUNT, key,
                                    [](const Composition& r) { return (std::uint64_t{r.first} << 32) | r.second; });
    if (p == nullptr) {
        return std::nullopt;
    }
    return p->composite;
}

// Undoes a single step, and the first part may decompose again: U+D55C has offset 10588, remainder
// 4 modulo 28, so it gives U+D558 and U+11AB. Callers wanting the full form repeat the call, as
// decompose_full does.
std::optional<Decomposed> decompose(char32_t c) {
    if (c >= S_BASE && c < S_BASE + S_COUNT) {
        char32_t s = c - S_BASE;
        if (s % T_COUNT == 0) {
            return Decomposed{L_BASE + s / N_COUNT, V_BASE + (s % N_COUNT) / T_COUNT};
        }
        return Decomposed{c - s % T_COUNT, T_BASE + s % T_COUNT};
    }
    const Decomposition* p =
        find_key(tables::DECOMPOSITION, tables::DECOMPOSITION_COUNT, c, [](const Decomposition& r) { return r.key; });
    if (p == nullptr) {
        return std::nullopt;
    }
    // A zero second character in a record marks a mapping to a single character, reported as an
    // empty second part so that no U+0000 is appended.
    if (p->second == 0) {
        return Decomposed{p->first, std::nullopt};
    }
    return Decomposed{p->first, p->second};
}

bool is_alphabetic_slow(char32_t c) {
    static const SmallBits small = small_bits(tables::ALPHABETIC);
    return c < SMALL_END ? small.has(c) : in_spans(tables::ALPHABETIC, c);
}

bool is_white_space_slow(char32_t c) {
    return in_spans(tables::WHITE_SPACE, c);
}

bool is_cased(char32_t c) {
    return in_spans(tables::CASED, c);
}

bool is_case_ignorable(char32_t c) {
    return in_spans(tables::CASE_IGNORABLE, c);
}

// The bits are filled from the same spans that are searched from U+0800 up, so both branches
// follow one table.
bool is_uppercase(char32_t c) {
    static const SmallBits small = small_bits(tables::UPPERCASE);
    return c < SMALL_END ? small.has(c) : in_spans(tables::UPPERCASE, c);
}

}  // namespace tavrinel_unicode::props
