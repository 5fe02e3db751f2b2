#pragma once
// The context menus of the cells, the row and column headers and the sheet
// tabs, as tables of rows; the window enables or relabels them per place.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/cmd.h"

namespace tavrinel_vizaza::app {

inline constexpr std::uint8_t CTX_CELLS = 0;
inline constexpr std::uint8_t CTX_ROWS = 1;
inline constexpr std::uint8_t CTX_COLUMNS = 2;
inline constexpr std::uint8_t CTX_TAB = 3;

// One row of a menu table; an empty label is a separator.
struct CtxRow {
    std::string_view label;
    std::string_view shortcut;
    std::optional<Cmd> command;
};

// A row as the menu shows it.
struct CtxItem {
    bool separator = false;
    bool enabled = false;
    std::string label;
    std::string shortcut;
    bool operator==(const CtxItem&) const = default;
};

std::span<const CtxRow> ctx_table(std::uint8_t place);

struct App;
struct Pass;

// The context menu (opened from the keyboard here); the sort warning and
// the options dialog beside it are steps of the late dialogs.
void context_layer(App& app, Pass& pass);
void sort_warn_frame(App& app, Pass& pass);
void options_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
