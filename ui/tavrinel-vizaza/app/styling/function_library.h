#pragma once
// The function library under the Formulas tab's eight category buttons: the
// recent functions or a category's, a scrolled list, the hovered function's
// signature and description, and the function a click inserts.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/styling/popup_menus.h"
#include "tavrinel-vizaza/bridge/functions.h"

namespace tavrinel_vizaza::app::format {

inline constexpr std::string_view NO_RECENT_TEXT = "Нет недавно использованных функций";

// One row: a function by its catalogue index, or a category's heading.
struct LibraryEntry {
    std::size_t index = 0;
    bool heading = false;
    std::string_view category;
    friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

// The Russian catalogue, loaded at the first opening and kept.
const std::vector<book::FunctionInfo>& library_catalog();

// Category 0: the recent names the catalogue holds, in their order; 1 to 7:
// the functions of the category's names in catalogue order, name by name,
// 7 ("Другие функции") with a heading before each name.
std::vector<LibraryEntry> library_entries(const std::vector<book::FunctionInfo>& catalog,
                                          const std::vector<std::string>& recent, std::uint8_t category);

// The rows a list of this pop-up height shows at once.
std::size_t library_visible_rows(float popup_height);

// The pop-up's contents; the command of the clicked function, if any.
std::optional<Cmd> function_library(App& app, Pass& pass, const Menu& menu, const PopupRect& box);

}  // namespace tavrinel_vizaza::app::format
