#pragma once
// The Go To dialog's state and the reading of what is typed into it: a
// cell or range, optionally after a sheet name and "!".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

struct GotoDialog {
    tavrinel_ui::textfield::LineEdit field;
    std::optional<std::string> error;
    std::optional<std::size_t> picked;  // a row of the recent list
};

inline constexpr std::size_t GOTO_RECENT_LIMIT = 10;
inline constexpr std::string_view NOT_A_CELL_TEXT = "» — не адрес ячейки";

struct GotoTarget {
    std::uint32_t sheet = 0;
    grid::Range range;
    bool operator==(const GotoTarget&) const = default;
};

// The sheet part is matched in any letter case with its apostrophes
// removed; without one the sheet is `active`. None when nothing matches.
std::optional<GotoTarget> parse_goto(std::string_view text, const std::vector<std::string>& sheet_names,
                                     std::uint32_t active);

}  // namespace tavrinel_vizaza::app
