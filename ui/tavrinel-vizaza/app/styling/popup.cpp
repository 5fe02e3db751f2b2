/*
 * Turns pop-up identities into names and back, compares them, and decides whether an opener opens
 * or closes. menu_name and menu_named share one table indexed by the kind's number, but menu_name
 * leaves out the sub-argument that menu_named demands for two kinds. Equality looks only at the
 * field that matters to the kind, and open_or_close relies on it to tell an opener's own pop-up
 * from another.
 */
#include "tavrinel-vizaza/app/styling/popup.h"

#include <array>
#include <charconv>

namespace tavrinel_vizaza::app::format {

namespace {

// The order must follow MenuKind, because the position is the enumerator's value: "FontSize" at
// index 3 is MenuKind::FontSize.
constexpr std::array<std::string_view, MENU_KINDS> NAMES = {
    "TextColor",   "FillColor",       "Borders",     "FontSize",          "InsertMenu",   "DeleteMenu",
    "ClearMenu",   "CellsFormatMenu", "AutoFilter",  "ConditionalFormat", "TableStyles",  "QuickAnalysis",
    "FindSelect",  "FillMenu",        "Margins",     "Orientation",       "PaperSize",    "PrintArea",
    "PageBreaks",  "Symbols",         "WhatIf",      "CellStyles",        "NumberFormat", "FunctionLibrary",
    "PasteMenu",   "PasteOptions",    "FillOptions", "FillOptionsDates",  "AutoSumMenu",  "MergeMenu",
    "FontName",    "FitWidth",        "FitHeight",   "PrintScale",        "ColorScales",  "DataBars",
    "CondSubmenu", "OutlineMenu",
};

// The categories of the function library and the conditional submenus.
constexpr std::uint8_t FUNCTION_CATEGORIES = 8;
constexpr std::uint8_t COND_SUBMENUS = 3;

}  // namespace

bool operator==(const Menu& a, const Menu& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case MenuKind::AutoFilter:
            return a.column == b.column;
        case MenuKind::FunctionLibrary:
        case MenuKind::CondSubmenu:
            return a.sub == b.sub;
        default:
            return true;
    }
}

std::string_view menu_name(MenuKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < NAMES.size() ? NAMES[i] : std::string_view();
}

std::optional<Menu> menu_named(std::string_view name) {
    const std::size_t space = name.find(' ');
    const std::string_view head = name.substr(0, space);
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        if (NAMES[i] != head) continue;
        Menu m{static_cast<MenuKind>(i)};
        const bool with_sub = m.kind == MenuKind::FunctionLibrary || m.kind == MenuKind::CondSubmenu;
        // A bare name suits only kinds without a sub-argument: "FontName" parses, "CondSubmenu"
        // and "FontName 1" do not.
        if (space == std::string_view::npos) return with_sub ? std::nullopt : std::optional(m);
        if (!with_sub) return std::nullopt;
        const std::string_view rest = name.substr(space + 1);
        unsigned sub = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), sub);
        const std::uint8_t limit = m.kind == MenuKind::FunctionLibrary ? FUNCTION_CATEGORIES : COND_SUBMENUS;
        // Empty, signed or trailing text fails here, and the limit is tested before the cast to
        // eight bits, so "FunctionLibrary 300" is refused rather than wrapping to 44.
        if (ec != std::errc() || end != rest.data() + rest.size() || sub >= limit) return std::nullopt;
        m.sub = static_cast<std::uint8_t>(sub);
        return m;
    }
    return std::nullopt;
}

void open_or_close(std::optional<Menu>& popup, const Menu& opener) {
    if (popup && *popup == opener)
        popup.reset();
    else
        popup = opener;
}

}  // namespace tavrinel_vizaza::app::format
