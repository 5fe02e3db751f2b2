#pragma once
// The names of undo steps: a command's label in the ribbon, else its name
// from a short table, else "Изменение"; the autofilter setters name their
// own steps when no command runs.
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/cmd.h"

namespace tavrinel_vizaza::app {

namespace filter_names {
inline constexpr std::string_view REAPPLY = "Повторить фильтр";
inline constexpr std::string_view SET_COND = "Условие фильтра";
inline constexpr std::string_view SET_MANY = "Фильтр по значениям";
inline constexpr std::string_view TOGGLE = "Фильтр";
inline constexpr std::string_view BY_CELL = "Фильтр по ячейке";
inline constexpr std::string_view CLEAR_CONDITIONS = "Очистить фильтр";
}  // namespace filter_names

// A ribbon label as a step name: trailing "…" and " ▾" removed.
std::string label_name(std::string_view label);
// The label of the first ribbon item, stack entry or menu entry carrying
// the command; none while the window has no ribbon tables.
std::optional<std::string> ribbon_label(const Cmd& command);
// The names of the commands the ribbon does not label.
std::string fallback_name(const Cmd& command);

}  // namespace tavrinel_vizaza::app
