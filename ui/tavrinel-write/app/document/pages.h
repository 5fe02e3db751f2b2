#pragma once
// The page menus: the fixed choices of margins, orientation, paper, columns,
// headers, footers, page numbers, letter case, pictures, wrapping, review and
// breaks, and the entry each marks as the current value.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-write/bridge/doc.h"

namespace tavrinel_write::app::pages {

inline constexpr std::uint8_t MENU_COUNT = 15;
inline constexpr std::uint8_t MARGINS = 0, ORIENTATION = 1, PAPER = 2, COLUMNS = 3, HEADER = 4, FOOTER = 5,
                              PAGE_NUMBERS = 6, LETTER_CASE = 7, PICTURE = 8, WRAPPING = 9, ACCEPT = 10, REJECT = 11,
                              BREAKS = 12, TABLE_SIZE = 13, TABLE_EDIT = 14;

// Two lengths within this many EMU count as one.
inline constexpr std::int64_t NEAR = 3600;
inline constexpr std::uint64_t HEADER_FOOTER_TAB = 8, INSERT_TAB = 1;

struct Margins {
    std::string_view name, description;
    double top, right, bottom, left;  // cm
};
inline constexpr std::array<Margins, 4> MARGIN_PRESETS = {{
    {"Обычные (ГОСТ Р 7.0.97)", "верх 2 · низ 2 · левое 3 · правое 1,5 см", 2.0, 1.5, 2.0, 3.0},
    {"Узкие", "1,27 см со всех сторон", 1.27, 1.27, 1.27, 1.27},
    {"Средние", "верх и низ 2,54 · слева и справа 1,91 см", 2.54, 1.91, 2.54, 1.91},
    {"Широкие", "верх и низ 2,54 · слева и справа 5,08 см", 2.54, 5.08, 2.54, 5.08},
}};

struct Paper {
    std::string_view label;
    double width, height;  // cm, portrait
};
inline constexpr std::array<Paper, 3> PAPERS = {{
    {"A4 · 21 × 29,7 см", 21, 29.7},
    {"A5 · 14,8 × 21 см", 14.8, 21},
    {"Letter · 21,59 × 27,94 см", 21.59, 27.94},
}};

std::int64_t cm(double value);
// The labels of page menu `menu`; none past the last menu, none for the
// table size, which is a grid to pick from (table_picker.h).
std::vector<std::string> entries(std::uint8_t menu);
// The entry shown with a check mark for this section (and, for the
// wrapping menu, the selected picture's mode).
std::optional<std::size_t> marked(std::uint8_t menu, const kernel::SectionSetup& section,
                                  std::optional<std::uint32_t> picture_wrap);

// The section after a choice of margins, orientation, paper or columns;
// none for an index the menu does not have.
std::optional<kernel::SectionSetup> with_margins(kernel::SectionSetup s, std::size_t index);
kernel::SectionSetup with_orientation(kernel::SectionSetup s, std::size_t index);
std::optional<kernel::SectionSetup> with_paper(kernel::SectionSetup s, std::size_t index);
kernel::SectionSetup with_columns(kernel::SectionSetup s, std::size_t index);

}  // namespace tavrinel_write::app::pages
