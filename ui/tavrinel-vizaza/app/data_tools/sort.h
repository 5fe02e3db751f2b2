#pragma once
// Sort levels, the key each row or column of a sort gets, and the order of
// two keys; pure, so the order can be checked without a window.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::app {

inline constexpr std::uint8_t SORT_BY_FILL = 0;
inline constexpr std::uint8_t SORT_BY_FONT_COLOUR = 1;
inline constexpr std::uint8_t SORT_BY_VALUE = 2;

struct SortLevel {
    std::optional<std::uint32_t> list;  // 0 to 3 the built-in lists, 4 on the window's own
    std::uint8_t by = SORT_BY_VALUE;
    std::uint32_t colour = 0;  // 0xRRGGBB
    std::uint32_t key = 0;     // the key column of a row sort, the key row of a column sort
    bool ascending = true;
};

// Kinds order the classes: 0 number, 1 text, 2 logical, 3 error, 4 empty.
inline constexpr std::uint8_t KEY_NUMBER = 0;
inline constexpr std::uint8_t KEY_TEXT = 1;
inline constexpr std::uint8_t KEY_LOGICAL = 2;
inline constexpr std::uint8_t KEY_ERROR = 3;
inline constexpr std::uint8_t KEY_EMPTY = 4;

struct SortKey {
    std::uint8_t kind = KEY_EMPTY;
    double number = 0;
    std::string text;
    bool operator==(const SortKey&) const = default;
};

struct SortRow {
    std::uint32_t source = 0;
    std::vector<SortKey> keys;  // one per level, in level order
};

// Whether `a` goes strictly before `b`. Empties go last in either direction;
// with `lists`, a level's listed values go before the rest in either
// direction (column sorts have no lists).
bool sorts_before(std::span<const SortKey> a, std::span<const SortKey> b, std::span<const SortLevel> levels,
                  bool lists);

// The sources in their new order; equal rows keep theirs.
std::vector<std::uint32_t> sorted_sources(std::vector<SortRow> rows, std::span<const SortLevel> levels, bool lists);

// A case-sensitive text key: the lower-cased text, NUL, the text with its
// letters' case swapped, so a lower-case letter goes before its capital.
std::string case_key(std::string_view lowered, std::string_view text);

// The fill series' four lists.
extern const std::array<std::vector<std::string_view>, 4> BUILTIN_LISTS;

// The place of the text in the list, trimmed of white space and trailing
// full stops on both sides and compared without case.
std::optional<std::uint32_t> list_place(std::span<const std::string> list, std::string_view text);
std::optional<std::uint32_t> list_place(std::span<const std::string_view> list, std::string_view text);

}  // namespace tavrinel_vizaza::app
