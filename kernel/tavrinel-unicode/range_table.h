#pragma once

#include <cstddef>
#include <cstdint>

// Record shapes of the generated Unicode tables and their lookups. Tables are
// sorted by code point; a range lookup finds the first record whose last code
// point is at or above the character.
namespace tavrinel_unicode {

struct Range {
    char32_t first;
    char32_t last;
    std::uint8_t value;
};

struct Span {
    char32_t first;
    char32_t last;
};

struct Pair {
    char32_t key;
    char32_t value;
};

struct Decomposition {
    char32_t key;
    char32_t first;
    char32_t second;  // 0 for a singleton
};

struct Composition {
    char32_t first;
    char32_t second;
    char32_t composite;
};

// Simple case mappings as runs: every stride-th character from first to last
// maps to itself plus delta.
struct CaseRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t stride;
};

struct Bracket {
    char32_t code;
    char32_t pair;
    std::uint8_t opening;
};

struct CaseSpecial {
    char32_t key;
    std::uint8_t length;
    char32_t mapped[3];
};

// Index of the first record whose `last` is >= c, or `count` if none. The
// loop runs a fixed number of halvings for a given count, with no early exit.
template <typename Record>
constexpr std::size_t lower_bound_last(const Record* records, std::size_t count, char32_t c) {
    std::size_t base = 0;
    std::size_t n = count;
    while (n > 1) {
        std::size_t half = n / 2;
        base = records[base + half - 1].last < c ? base + half : base;
        n -= half;
    }
    if (count != 0 && records[base].last < c) {
        ++base;
    }
    return base;
}

template <typename Record>
constexpr const Record* find_range(const Record* records, std::size_t count, char32_t c) {
    std::size_t i = lower_bound_last(records, count, c);
    return i < count && records[i].first <= c ? &records[i] : nullptr;
}

template <typename Record, typename Key, typename KeyOf>
constexpr const Record* find_key(const Record* records, std::size_t count, Key key, KeyOf key_of) {
    std::size_t lo = 0;
    std::size_t hi = count;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (key_of(records[mid]) < key) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo < count && key_of(records[lo]) == key ? &records[lo] : nullptr;
}

}  // namespace tavrinel_unicode
