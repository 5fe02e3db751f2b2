#pragma once
// The print view's state, the margin presets it shares with the ribbon, and
// the texts of the page setup, break and PDF operations.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-ui/menu.h"
#include "tavrinel-ui/scroll_column.h"

namespace tavrinel_vizaza::print {

struct MarginPreset {
    std::string_view label;
    std::array<float, 4> margins;  // top, bottom, left, right in millimetres
};

inline constexpr std::array<MarginPreset, 3> MARGINS = {{
    {"Обычные", {19.1f, 19.1f, 17.8f, 17.8f}},
    {"Широкие", {25.4f, 25.4f, 25.4f, 25.4f}},
    {"Узкие", {19.1f, 19.1f, 6.4f, 6.4f}},
}};
// Margins read from a file are rounded to hundredths of an inch and back.
inline constexpr float MARGIN_MATCH_MM = 0.15f;

inline constexpr std::string_view A1_BREAK_TEXT =
    "В ячейке A1 разрыв страницы не вставляется / No page break can be inserted at A1";
inline constexpr std::string_view PDF_FILTER = "PDF (.pdf)";
inline constexpr std::string_view PDF_BOOK_TITLE = "Экспорт книги в PDF";
inline constexpr std::string_view PDF_SHEET_TITLE = "Экспорт листа в PDF";
inline constexpr std::string_view PRINT_FILE_PREFIX = "vizaza-print-";
inline constexpr std::string_view PRINT_FILE_SUFFIX = ".pdf";
inline constexpr std::string_view OVER_BOOK_TEXT =
    "PDF нельзя записать поверх открытой книги / The PDF cannot replace the open workbook";

struct HfMenuState {
    std::uint8_t kind = 0;              // 0 header, 1 footer
    tavrinel_ui::menu::MenuState menu;  // anchored below the row
};

struct PrintViewState {
    std::uint64_t page = 0;
    // The settings column, taller than a small window.
    tavrinel_ui::scroll_column::ScrollColumn column;
    std::optional<HfMenuState> hf_menu;
};

// The preset whose four margins all lie within the match of these.
std::optional<std::size_t> margin_preset(const std::array<float, 4>& margins);

}  // namespace tavrinel_vizaza::print
