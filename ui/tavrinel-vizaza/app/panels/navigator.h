#pragma once
// The navigator's state and its lines: the sheets and, under a sheet that
// shows them, its tables, merged areas and notes.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app::nav {

struct Navigator {
    std::set<std::uint32_t> expanded;   // opened by the user
    std::set<std::uint32_t> collapsed;  // closed by the user
    std::size_t scroll = 0;             // the first line shown
};

inline constexpr std::uint8_t SHEET_LINE = 0;
inline constexpr std::uint8_t TABLE_LINE = 1;
inline constexpr std::uint8_t MERGE_LINE = 2;
inline constexpr std::uint8_t NOTE_LINE = 3;

struct NavItem {
    std::string label;
    std::optional<grid::Range> range;  // none for a sheet line
    std::uint32_t sheet = 0;
    std::uint8_t kind = SHEET_LINE;
    bool operator==(const NavItem&) const = default;
};

// A sheet lists at most this many of each kind: a sheet of thousands of
// merges must not bury the other sheets.
inline constexpr std::size_t KIND_LINES = 50;
// A note's line shows this many characters of its text.
inline constexpr std::size_t NOTE_CHARS = 30;

inline constexpr std::string_view HIDDEN_SUFFIX = " (скрыт)";
inline constexpr std::string_view HIDDEN_SHEET_TEXT = "Лист скрыт — покажите его командой «Показать лист»";

// The first `chars` characters of a UTF-8 text, and "…" when there were more.
std::string note_excerpt(std::string_view text, std::size_t chars = NOTE_CHARS);

}  // namespace tavrinel_vizaza::app::nav
