#pragma once
// Which pop-up of the ribbon, the grid's filter buttons and the option
// buttons is open: one identity, compared by one rule, opened or closed by
// its opener.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrinel_vizaza::app::format {

enum class MenuKind : std::uint8_t {
    TextColor = 0,
    FillColor = 1,
    Borders = 2,
    FontSize = 3,
    InsertMenu = 4,
    DeleteMenu = 5,
    ClearMenu = 6,
    CellsFormatMenu = 7,
    AutoFilter = 8,
    ConditionalFormat = 9,
    TableStyles = 10,
    QuickAnalysis = 11,
    FindSelect = 12,
    FillMenu = 13,
    Margins = 14,
    Orientation = 15,
    PaperSize = 16,
    PrintArea = 17,
    PageBreaks = 18,
    Symbols = 19,
    WhatIf = 20,
    CellStyles = 21,
    NumberFormat = 22,
    FunctionLibrary = 23,
    PasteMenu = 24,
    PasteOptions = 25,
    FillOptions = 26,
    FillOptionsDates = 27,
    AutoSumMenu = 28,
    MergeMenu = 29,
    FontName = 30,
    FitWidth = 31,
    FitHeight = 32,
    PrintScale = 33,
    ColorScales = 34,
    DataBars = 35,
    CondSubmenu = 36,
    OutlineMenu = 37,
};
inline constexpr std::uint8_t MENU_KINDS = 38;

struct Menu {
    MenuKind kind = MenuKind::TextColor;
    std::uint8_t sub = 0;      // the function category, or which conditional submenu
    std::uint32_t column = 0;  // the autofiltered column
    friend bool operator==(const Menu& a, const Menu& b);
};

// The kind's name as the ribbon's table writes it ("FontName").
std::string_view menu_name(MenuKind kind);
// "FunctionLibrary 4" names the kind with its sub-argument; an unknown name
// or sub-argument is none.
std::optional<Menu> menu_named(std::string_view name);

// An opener closes its own pop-up when it is open, else opens it in place
// of any other.
void open_or_close(std::optional<Menu>& popup, const Menu& opener);

}  // namespace tavrinel_vizaza::app::format
