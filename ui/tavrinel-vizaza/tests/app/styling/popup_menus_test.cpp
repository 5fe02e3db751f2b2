// The pop-ups' tables and geometry: sizes against their rows, placement near
// the window's edges, the outside-press rule, the colour grids' colours and
// the rows that show the current font size and face.
#include <gtest/gtest.h>

#include <string>

#include "tavrinel-vizaza/app/styling/popup_menus.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::app;
using format::Menu;
using format::MenuKind;
using format::PopupRect;

// Checks the pop-ups' geometry and tables by calling plain functions, with no window or frame
// involved. A menu and a few counts from the state give a size, and the size, the opener's box and
// the window area give a place. That place then decides which presses close the pop-up. The colour
// grid, the current-value rows and the border presets are compared with fixed numbers, so a change
// to a table or a spacing shows up here first.
constexpr PopupRect WINDOW{0, 0, 1920, 1080};

// Casts a raw number to `MenuKind`, so the cases below depend on the order of that enum: inserting
// a kind in the middle changes which menu a number means.
Menu of(std::uint8_t k, std::uint8_t sub = 0) {
    return Menu{static_cast<MenuKind>(k), sub, 0};
}

// Recent colours take one row however many there are: 1 and 10,000 both add 46 px to 264. Recent
// functions add 26 px each to a base of 76, with at least one row (26 + 76 = 102) and at most
// sixteen (26 × 16 + 76 = 492). Submenu 0 of kind 23 follows that count, while submenu 4 stays at
// 492.
TEST(PopupMenus, SizesThatDependOnState) {
    struct Case {
        const char* what;
        Menu menu;
        // Holds the parts of the state that a size can depend on. Fields left out of a case are at
        // their defaults, which the cases with `{}` rely on.
        format::SizeInputs in;
        float width, height;
    } cases[] = {
        {"text colour, no recent", of(0), {}, 232, 264},
        {"fill colour, recent", of(1), {.recent_colors = 1}, 232, 310},
        {"recent colours past the cap", of(0), {.recent_colors = 10'000}, 232, 310},
        {"recent functions, none", of(23, 0), {}, 320, 102},
        {"recent functions, three", of(23, 0), {.recent_functions = 3}, 320, 26 * 3 + 76},
        {"recent functions, past sixteen", of(23, 0), {.recent_functions = 10'000}, 320, 26 * 16 + 76},
        {"a category ignores the recent count", of(23, 4), {.recent_functions = 3}, 320, 492},
        {"conditional submenu", of(36, 1), {.cond_rows = 4}, 320, 28 * 4 + 16},
        {"autofilter from its filter state", of(8), {.filter_height = 444}, 260, 444},
        {"borders", of(2), {}, 250, 361},
        {"font sizes", of(3), {}, 72, 400},
        {"font names", of(30), {}, 200, 184},
        {"quick analysis", of(11), {}, 556, 132},
    };
    for (const Case& c : cases) {
        const auto size = format::popup_size(c.menu, c.in);
        EXPECT_EQ(size.width, c.width) << c.what;
        EXPECT_EQ(size.height, c.height) << c.what;
    }
}

// For a 260 × 128 pop-up the right limit is 1920 − 260 − 8 = 1652 and the bottom limit 1080 − 128
// − 8 = 944. The bottom limit is not held at the top: for the 310 px pop-up in a 300 px window it
// is 300 − 310 − 8 = −18.
TEST(PopupMenus, PlacementKeepsInsideTheWindow) {
    struct Case {
        const char* what;
        PopupRect anchor;
        float x, y;
    } cases[] = {
        {"below its opener", {300, 100, 60, 22}, 300, 124},
        {"near the right edge", {1850, 100, 60, 22}, 1920 - 260 - 8, 124},
        {"near the bottom edge", {300, 1000, 60, 22}, 300, 1080 - 128 - 8},
        {"near the left edge", {2, 100, 60, 22}, 8, 124},
        {"left of the window", {-40, 100, 60, 22}, 8, 124},
    };
    for (const Case& c : cases) {
        const auto r = format::place_popup(c.anchor, WINDOW, {260, 128});
        EXPECT_EQ(r.x, c.x) << c.what;
        EXPECT_EQ(r.y, c.y) << c.what;
        EXPECT_EQ(r.width, 260) << c.what;
    }
    // A pop-up taller than the window goes above the top; nothing holds it.
    EXPECT_LT(format::place_popup({300, 100, 60, 22}, {0, 0, 800, 300}, {232, 310}).y, 0);
    // An offset area keeps its own edges.
    const auto inner = format::place_popup({10, 50, 60, 22}, {100, 40, 600, 400}, {200, 100});
    // The 8 px margin is counted from the area's own left edge, 100 + 8 = 108, and not from zero.
    // The top is the usual 50 + 22 + 2 = 74.
    EXPECT_EQ(inner.x, 108);
    EXPECT_EQ(inner.y, 74);
}

TEST(PopupMenus, OnlyAPressOutsidePopupAndOpenerCloses) {
    const PopupRect anchor{300, 100, 60, 22};
    // The pop-up lands at (300, 124) and reaches x = 560. That edge is exclusive, so a press at
    // exactly 560 closes it. The opener ends at 122, which leaves y = 123 in the 2 px gap that
    // belongs to neither box.
    const PopupRect popup = format::place_popup(anchor, WINDOW, {260, 128});
    struct Case {
        const char* what;
        float x, y;
        bool closes;
    } cases[] = {
        {"inside the pop-up", 310, 130, false},       {"on its opener", 320, 110, false},
        {"the gap between them", 320, 123, true},     {"far away", 1000, 800, true},
        {"just past the right edge", 560, 130, true},
    };
    for (const Case& c : cases) EXPECT_EQ(format::press_closes(c.x, c.y, popup, anchor), c.closes) << c.what;
}

// A positive tint moves each channel towards white and a negative one scales it towards black. For
// 0x44 = 68 and 0.8 this is 68 + 187 × 0.8 = 217.6, rounded to 218 = 0xDA, and for −0.5 it is 34 =
// 0x22. Tints beyond ±1 end at pure white or black.
TEST(PopupMenus, ThemeTints) {
    struct Case {
        std::uint32_t base;
        double t;
        std::uint32_t expected;
    } cases[] = {
        {0xFFFFFF, -0.05, 0xF2F2F2}, {0x000000, 0.5, 0x808080}, {0x4472C4, 0.8, 0xDAE3F3},  {0x4472C4, 0, 0x4472C4},
        {0x4472C4, -0.5, 0x223962},  {0x000000, 1.5, 0xFFFFFF}, {0xFFFFFF, -1.5, 0x000000},
    };
    for (const Case& c : cases) EXPECT_EQ(format::tint(c.base, c.t), c.expected) << std::hex << c.base << " " << c.t;

    // The grid is stored row by row with ten colours to a row, so index 14 is the first shade
    // under base colour 4, and 59 is the last shade of the tenth column.
    const auto& grid = format::theme_colors();
    EXPECT_EQ(grid[0], 0xFFFFFFu);
    EXPECT_EQ(grid[10], 0xF2F2F2u);  // white darkens downwards
    EXPECT_EQ(grid[11], 0x808080u);  // black lightens
    EXPECT_EQ(grid[14], 0xDAE3F3u);
    EXPECT_EQ(grid[59], format::tint(0x70AD47, -0.5));
    EXPECT_EQ(grid[51], format::tint(0x000000, 0.05));
}

// Swatch indices come in blocks: theme colours from 0, standard ones from 100 and recent ones from
// 200. Columns are 22 px apart, so column 9 is at 108 + 9 × 22 = 306. The first shade row is 24 px
// below the base row and later ones follow every 20 px, which puts index 59 at 280 + 4 × 20 = 360.
TEST(PopupMenus, ColourGridRowsMoveWithRecentColours) {
    const PopupRect p{100, 200, 232, 264};
    EXPECT_EQ(format::more_colors_rect(p, false).y, 430);
    EXPECT_EQ(format::more_colors_rect(p, true).y, 476);
    // The swatches do not overlap each other nor the row below them.
    struct Case {
        std::size_t index;
        float x, y, height;
    } cases[] = {
        {0, 108, 256, 18},  {9, 306, 256, 18},   {10, 108, 280, 16},
        {59, 306, 360, 16}, {100, 108, 402, 18}, {209, 306, 448, 18},
    };
    for (const Case& c : cases) {
        const auto r = format::swatch_rect(p, c.index);
        EXPECT_EQ(r.x, c.x) << c.index;
        EXPECT_EQ(r.y, c.y) << c.index;
        EXPECT_EQ(r.width, 18) << c.index;
        EXPECT_EQ(r.height, c.height) << c.index;
    }
    EXPECT_LE(format::swatch_rect(p, 209).y + 18, format::more_colors_rect(p, true).y);
    EXPECT_LE(format::swatch_rect(p, 109).y + 18, format::more_colors_rect(p, false).y);
    EXPECT_EQ(std::string(format::hex_name(0x4472C4).data()), "#4472C4");
    EXPECT_EQ(std::string(format::hex_name(0x00000A).data()), "#00000A");
    EXPECT_EQ(format::standard_colors()[8].name, "Тёмно-синий");
    EXPECT_EQ(format::standard_colors()[8].rgb, 0x002060u);
}

// Sizes match in exact hundredths: 1100 finds row 3, while 1102 finds none instead of being
// rounded. Zero means no size is set and counts as 11. An empty face counts as Calibri, and names
// are matched with their case, so "calibri" finds no row.
TEST(PopupMenus, CurrentFontSizeAndFace) {
    struct Size {
        std::uint32_t hundredths;
        std::optional<std::size_t> row;
    } sizes[] = {
        {0, 3}, {1100, 3}, {1050, std::nullopt}, {800, 0}, {7200, 15}, {1102, std::nullopt}, {1000, 2},
    };
    for (const Size& c : sizes) EXPECT_EQ(format::current_font_size_row(c.hundredths), c.row) << c.hundredths;
    struct Face {
        std::string_view name;
        std::optional<std::size_t> row;
    } faces[] = {
        {"", 0}, {"Calibri", 0}, {"Courier New", 5}, {"calibri", std::nullopt}, {"Liberation Sans", std::nullopt},
    };
    for (const Face& c : faces) EXPECT_EQ(format::current_font_name_row(c.name), c.row) << c.name;
}

TEST(PopupMenus, BorderRowsInMenuOrder) {
    // Writes each row's preset as one digit, so the whole menu order can be compared as a single
    // string. This works while the codes stay below 10. The 4 at the end is the preset of row 8,
    // the double bottom border.
    std::string codes;
    for (const auto& row : format::border_rows()) codes += static_cast<char>('0' + row.preset);
    EXPECT_EQ(codes, "356780124");
    EXPECT_EQ(format::border_rows()[8].label, "Двойная нижняя граница");
    EXPECT_EQ(format::border_draw_rows()[2], "Стереть границу");
}

}  // namespace TAVRINEL_FILE_LOCAL
