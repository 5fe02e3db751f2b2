#pragma once
// The wildcard patterns of SEARCH, the criteria and the exact-match lookups:
// "*" any run of characters, "?" any one character, "~" quoting the next
// character ("~" at the very end stands for itself). Characters compare
// exactly; callers lower-case both sides first.
//
// A pattern is cut at its runs of "*" into pieces of fixed length. The first
// piece is anchored at the start and the last at the end; each piece between
// takes its leftmost place after the one before, which is the greedy match
// with one back-up point. A piece of plain characters is found by
// Knuth-Morris-Pratt, so such a pattern costs time linear in the text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_calc::functions::wildcard {

// The first place of `needle` in `hay` at `from` or later, in time linear in
// both; `fail` as made by `failure_table(needle)`.
template <class C>
std::vector<std::uint32_t> failure_table(std::basic_string_view<C> needle) {
    std::vector<std::uint32_t> fail(needle.size() + 1, 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k]) k = fail[k];
        if (needle[i] == needle[k]) ++k;
        fail[i + 1] = std::uint32_t(k);
    }
    return fail;
}

template <class C>
std::optional<std::size_t> find_plain(std::basic_string_view<C> hay, std::basic_string_view<C> needle,
                                      const std::vector<std::uint32_t>& fail, std::size_t from) {
    if (needle.empty()) return from <= hay.size() ? std::optional(from) : std::nullopt;
    for (std::size_t i = from, k = 0; i < hay.size(); ++i) {
        while (k > 0 && hay[i] != needle[k]) k = fail[k];
        if (hay[i] == needle[k] && ++k == needle.size()) return i + 1 - k;
    }
    return std::nullopt;
}

template <class C>
std::optional<std::size_t> find_plain(std::basic_string_view<C> hay, std::basic_string_view<C> needle,
                                      std::size_t from = 0) {
    return find_plain(hay, needle, failure_table(needle), from);
}

class Matcher {
  public:
    explicit Matcher(std::u32string_view pattern);

    // Whether the pattern matches the whole of `text`.
    bool matches(std::u32string_view text) const;
    // The first place from which the pattern matches the start of what
    // follows (the pattern with a run of any characters after it), found in
    // one pass: the answer of SEARCH.
    std::optional<std::size_t> find(std::u32string_view text) const;

    // Whether the first character the pattern asks for may be `c` (the
    // pattern's first piece is not empty).
    bool first_accepts(char32_t c) const;
    // Whether the pattern begins with "*".
    bool leads_with_run() const { return pieces_.front().items.empty(); }
    // Whether the pattern, its first character taken as matched already,
    // matches the start of text[at..] as `find` does.
    bool matches_after_first(std::u32string_view text, std::size_t at) const;

  private:
    struct Item {
        char32_t c = 0;
        bool any = false;  // "?"
    };
    struct Piece {
        std::vector<Item> items;
        std::u32string plain;  // the characters, when no item is "?"
        std::vector<std::uint32_t> fail;
        bool has_any = false;
    };

    bool piece_at(const Piece& p, std::u32string_view text, std::size_t at, std::size_t skip = 0) const;
    std::optional<std::size_t> piece_find(const Piece& p, std::u32string_view text, std::size_t from,
                                          std::size_t end) const;
    // Places pieces [first, last) in order from `from`, none ending past `end`.
    bool place(std::size_t first, std::size_t last, std::u32string_view text, std::size_t from, std::size_t end) const;

    std::vector<Piece> pieces_;  // one more than the runs of "*"
};

}  // namespace tavrinel_calc::functions::wildcard
