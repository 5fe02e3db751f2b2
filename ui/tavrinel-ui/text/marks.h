#pragma once
// Symbols that interface texts carry and no bundled face draws (the
// dropdown mark, submenu and disclosure arrows, the edit and remove marks).
// The text keeps the character as written, for accessible names, tests and
// copying; shaping gives it an advance of its own and the painter draws an
// icon of the toolkit's set in it, instead of the missing-glyph box.
#include <array>
#include <string_view>

namespace tavrinel_ui::text {

struct Mark {
    char32_t code;
    std::string_view icon;  // a name the icon cache knows
    float advance;          // in ems of the text's size
    float size;             // the icon's side, in ems
};

// Sorted by code point.
inline constexpr std::array<Mark, 5> MARKS = {{
    {0x2304, "chevron-down", 0.75f, 1.0f},        // ⌄ down arrowhead: the dropdown mark
    {0x25B8, "mark-triangle-right", 0.6f, 1.0f},  // ▸ a submenu
    {0x25BE, "mark-triangle-down", 0.6f, 1.0f},   // ▾ opened, or a list below
    {0x270E, "mark-pencil", 0.9f, 1.0f},          // ✎ edit
    {0x2715, "close", 0.8f, 0.9f},                // ✕ remove
}};

// Where a mark's middle sits above the baseline, in ems: between the
// middles of the lower-case and the capital letters.
inline constexpr float mark_middle = 0.32f;

// The mark drawn for a character no face covers, if it has one.
const Mark* mark_for(char32_t code);

}  // namespace tavrinel_ui::text
