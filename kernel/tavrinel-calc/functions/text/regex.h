// The formula engine's own regular expressions: a pattern compiled to a tree,
// searched by backtracking in leftmost-first order over Unicode characters.
//
// The matcher keeps its continuations and choice points on heap stacks, not
// on the thread's stack, so a long subject costs memory, not stack depth; a
// step budget and a bound on live entries stop patterns that would run away.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_calc::regex {

// About a tenth of a second of matching: far beyond what any sensible
// pattern needs on a cell's text, yet it stops exponential backtracking
// ("(a*)*b" on thirty "a"s) before the user notices a freeze.
inline constexpr std::uint64_t MAX_STEPS = 10'000'000;
// Continuations, choice points and saved captures alive at once (about 32
// bytes each): a search may hold this much memory and no more.
inline constexpr std::size_t MAX_LIVE = 2'000'000;
// Groups inside groups: the pattern reader descends once per level, and a
// pattern read from a cell could otherwise nest deep enough to exhaust a
// thread's stack (a thousand levels already fill 8 MiB under the address
// sanitizer). Real patterns nest a handful of levels.
inline constexpr std::size_t MAX_NESTING = 250;

struct Span {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

struct Match {
    // Entry 0 the whole match, entry n group n; absent for a group that took
    // no part in the match.
    std::vector<std::optional<Span>> captures;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// Why a search gave up without an answer.
enum class Stop : std::uint8_t { Budget, Cancelled };

// What one search (or one series of searches) may spend.
struct Budget {
    std::uint64_t steps = MAX_STEPS;
    std::size_t live = MAX_LIVE;
    // Polled while matching; the recalculation's cancel flag.
    const std::atomic<bool>* cancel = nullptr;
};

enum class ItemKind : std::uint8_t { Range, Digit, Word, Space };

struct ClassItem {
    ItemKind kind = ItemKind::Range;
    // Range: lower and upper bound. Shorthands: `positive` false for \D, \W, \S.
    char32_t lo = 0;
    char32_t hi = 0;
    bool positive = true;
};

enum class NodeKind : std::uint8_t { Char, Any, Class, Start, End, WordBoundary, Group, Concat, Alt, Repeat, Backref };

inline constexpr std::uint64_t UNBOUNDED = UINT64_MAX;

struct Node {
    NodeKind kind = NodeKind::Concat;
    // Char: the character. Backref: the group number.
    char32_t ch = 0;
    // Class: negated. WordBoundary: \b. Repeat: greedy.
    bool flag = false;
    // Group: its number, 0 for a non-capturing group.
    std::uint32_t group = 0;
    std::uint64_t min = 0;
    std::uint64_t max = 0;
    // Group and Repeat: the one inner node; Concat and Alt: their members.
    std::vector<std::uint32_t> kids;
    std::vector<ClassItem> items;
};

class Regex {
  public:
    // Nothing when the pattern does not compile; there is no message.
    static std::optional<Regex> compile(std::u32string_view pattern, bool ignore_case);
    static std::optional<Regex> compile_utf8(std::string_view pattern, bool ignore_case);

    // The first match starting at or after `start`, or none.
    std::expected<std::optional<Match>, Stop> find_at(std::u32string_view subject, std::size_t start,
                                                      Budget& budget) const;
    // Every non-overlapping match from the beginning, in order.
    std::expected<std::vector<Match>, Stop> find_all(std::u32string_view subject, Budget& budget) const;

    // (name, group number) per named group, in the order of their opening parentheses.
    std::vector<std::pair<std::u32string, std::uint32_t>> names;
    std::uint32_t groups = 0;
    bool ignore_case = false;
    std::vector<Node> nodes;
    std::uint32_t root = 0;
};

std::u32string to_chars(std::string_view utf8);
std::string to_utf8(std::u32string_view chars);

}  // namespace tavrinel_calc::regex
