/*
 * Holds the geometry, colours and row tables of the pop-ups as plain functions of their arguments,
 * with no drawing and no app state. A caller asks popup_size for the extent, place_popup for the
 * box, and then the row and swatch functions for rectangles inside that box. Heights and offsets
 * are separate constants that have to add up, so moving a row means changing the size table as
 * well.
 */
#include "tavrinel-vizaza/app/styling/popup_menus.h"

#include <algorithm>
#include <cmath>

namespace tavrinel_vizaza::app::format {

namespace {

// Static menus are as high as their rows.
float menu_height(std::size_t rows) {
    // The 16 is 8 above the first row, where menu_row_rect starts, and 8 below the last.
    return MENU_ROW * static_cast<float>(rows) + 16;
}

// Each pop-up's width and, where fixed, its height.
constexpr std::array<PopupSize, MENU_KINDS> SIZES = {{
    {232, 264}, {232, 264}, {250, 361}, {72, 400},  {260, 128}, {260, 128}, {230, 156}, {250, 380},
    {260, 0},   {340, 464}, {320, 254}, {556, 132}, {260, 240}, {200, 212}, {200, 100}, {200, 72},
    {240, 100}, {240, 72},  {260, 100}, {304, 160}, {230, 72},  {506, 130}, {260, 352}, {320, 492},
    {240, 240}, {220, 184}, {240, 128}, {240, 240}, {220, 184}, {300, 128}, {200, 184}, {200, 128},
    {200, 128}, {160, 184}, {216, 164}, {164, 112}, {320, 0},   {300, 212},
}};

// Shown rows of the recent functions' list.
constexpr std::size_t RECENT_FUNCTION_ROWS = 16;

constexpr std::array<std::uint32_t, THEME_COLUMNS> THEME_BASES = {
    0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47,
};
// White cannot get lighter and scaling black leaves it black, so white has only darkening steps
// and black only lightening ones; the other bases get both. The first step is 0, the base itself.
constexpr std::array<double, THEME_ROWS> WHITE_TINTS = {0, -0.05, -0.15, -0.25, -0.35, -0.5};
constexpr std::array<double, THEME_ROWS> BLACK_TINTS = {0, 0.5, 0.35, 0.25, 0.15, 0.05};
constexpr std::array<double, THEME_ROWS> OTHER_TINTS = {0, 0.8, 0.6, 0.4, -0.25, -0.5};

}  // namespace

PopupSize popup_size(const Menu& menu, const SizeInputs& in) {
    const auto k = static_cast<std::size_t>(menu.kind);
    // A kind outside the table gets a zero size instead of reading past its end.
    if (k >= MENU_KINDS) return {};
    PopupSize size = SIZES[k];
    switch (menu.kind) {
        case MenuKind::TextColor:
        case MenuKind::FillColor:
            // The recent colours add 46 to the table's 264, the same distance by which
            // more_colors_rect lowers its row.
            if (in.recent_colors > 0) size.height = 310;
            break;
        case MenuKind::AutoFilter:
            size.height = in.filter_height;
            break;
        case MenuKind::FunctionLibrary:
            // Only category 0 lists recent functions; the rest keep the table's height. No entries
            // give 102, three give 26 * 3 + 76 = 154, and sixteen or more give 492, which equals
            // the fixed height.
            if (menu.sub == 0) {
                const std::size_t n = std::min(in.recent_functions, RECENT_FUNCTION_ROWS);
                size.height = n == 0 ? 102 : 26 * static_cast<float>(n) + 76;
            }
            break;
        case MenuKind::CondSubmenu:
            size.height = menu_height(in.cond_rows);
            break;
        default:
            break;
    }
    return size;
}

// Hangs the panel 2 below the anchor and pulls it back to stay 8 inside the right and bottom
// edges. In an area 1000 wide starting at 0, a panel of 320 anchored at 900 moves to 672. When it
// is too wide for the area, the left margin wins; the top has no such limit.
PopupRect place_popup(const PopupRect& anchor, const PopupRect& area, PopupSize size) {
    const float x = std::max(std::min(anchor.x, area.x + area.width - size.width - 8), area.x + 8);
    const float y = std::min(anchor.y + anchor.height + 2, area.y + area.height - size.height - 8);
    return {x, y, size.width, size.height};
}

bool press_closes(float px, float py, const PopupRect& popup, const PopupRect& anchor) {
    return !popup.contains(px, py) && !anchor.contains(px, py);
}

PopupRect menu_row_rect(const PopupRect& popup, std::size_t row) {
    return {popup.x + 4, popup.y + 8 + MENU_ROW * static_cast<float>(row), popup.width - 8, MENU_ROW};
}

// Works on each channel alone: a positive t moves it towards 255 by that share, a negative one
// scales it towards 0. 0x4472C4 at 0.8 becomes 0xDAE3F3, where the red goes from 68 to 217.6 and
// rounds to 218.
std::uint32_t tint(std::uint32_t rgb, double t) {
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double c = static_cast<double>((rgb >> shift) & 0xFF);
        const double v = t >= 0 ? c + (255 - c) * t : c * (1 + t);
        // std::round goes half away from zero: 127.5 is 128.
        const auto byte = static_cast<std::uint32_t>(std::clamp(std::round(v), 0.0, 255.0));
        out |= byte << shift;
    }
    return out;
}

// Built once, on first use, row by row, so index r * THEME_COLUMNS + i is the same one swatch_rect
// turns back into a position.
const std::array<std::uint32_t, THEME_COLUMNS * THEME_ROWS>& theme_colors() {
    static const auto grid = [] {
        std::array<std::uint32_t, THEME_COLUMNS * THEME_ROWS> out{};
        for (std::size_t i = 0; i < THEME_COLUMNS; ++i) {
            const auto& tints = i == 0 ? WHITE_TINTS : i == 1 ? BLACK_TINTS : OTHER_TINTS;
            for (std::size_t r = 0; r < THEME_ROWS; ++r) out[r * THEME_COLUMNS + i] = tint(THEME_BASES[i], tints[r]);
        }
        return out;
    }();
    return grid;
}

const std::array<NamedColor, STANDARD_COLORS>& standard_colors() {
    static constexpr std::array<NamedColor, STANDARD_COLORS> COLORS = {{
        {"Тёмно-красный", 0xC00000},
        {"Красный", 0xFF0000},
        {"Оранжевый", 0xFFC000},
        {"Жёлтый", 0xFFFF00},
        {"Светло-зелёный", 0x92D050},
        {"Зелёный", 0x00B050},
        {"Голубой", 0x00B0F0},
        {"Синий", 0x0070C0},
        {"Тёмно-синий", 0x002060},
        {"Фиолетовый", 0x7030A0},
    }};
    return COLORS;
}

// The hundreds select the group. Below 100 the index is a theme cell: 23 is row 2, column 3, at x
// + 74, y + 100. The base row is 18 high and stands apart; the tint rows are 16 high.
PopupRect swatch_rect(const PopupRect& popup, std::size_t index) {
    const auto column = [&](std::size_t i) { return popup.x + 8 + 22 * static_cast<float>(i); };
    if (index >= 200) return {column(index - 200), popup.y + 248, 18, 18};
    if (index >= 100) return {column(index - 100), popup.y + 202, 18, 18};
    const std::size_t r = index / THEME_COLUMNS;
    if (r == 0) return {column(index), popup.y + 56, 18, 18};
    return {column(index % THEME_COLUMNS), popup.y + 60 + 20 * static_cast<float>(r), 18, 16};
}

PopupRect more_colors_rect(const PopupRect& popup, bool has_recent) {
    return {popup.x + 6, popup.y + (has_recent ? 276.0f : 230.0f), popup.width - 12, 26};
}

// Leading zeros are kept, so 0x0070C0 gives "#0070C0". The closing zero lets callers pass data()
// as a string, valid only as long as the returned array lives.
std::array<char, 8> hex_name(std::uint32_t rgb) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::array<char, 8> out{'#'};
    for (int i = 0; i < 6; ++i) out[1 + i] = DIGITS[(rgb >> (20 - 4 * i)) & 0xF];
    out[7] = '\0';
    return out;
}

const std::array<BorderRow, 9>& border_rows() {
    static constexpr std::array<BorderRow, 9> ROWS = {{
        {"Нижняя граница", 3},
        {"Верхняя граница", 5},
        {"Левая граница", 6},
        {"Правая граница", 7},
        {"Нет границы", 8},
        {"Все границы", 0},
        {"Внешние границы", 1},
        {"Толстая внешняя граница", 2},
        {"Двойная нижняя граница", 4},
    }};
    return ROWS;
}

const std::array<std::string_view, 3>& border_draw_rows() {
    static constexpr std::array<std::string_view, 3> ROWS = {"Нарисовать границу", "Нарисовать сетку границы",
                                                             "Стереть границу"};
    return ROWS;
}

const std::array<std::uint8_t, 16>& font_sizes() {
    static constexpr std::array<std::uint8_t, 16> SIZES_PT = {8,  9,  10, 11, 12, 14, 16, 18,
                                                              20, 22, 24, 26, 28, 36, 48, 72};
    return SIZES_PT;
}

std::optional<std::size_t> current_font_size_row(std::uint32_t hundredths) {
    // Zero means no size is set and counts as 11, which is row 3. A size of 1050 is 10.5 and
    // matches no row.
    const double current = hundredths == 0 ? 11.0 : hundredths / 100.0;
    const auto& sizes = font_sizes();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (std::abs(sizes[i] - current) < 0.01) return i;
    return std::nullopt;
}

const std::array<std::string_view, 6>& font_names() {
    static constexpr std::array<std::string_view, 6> NAMES = {"Calibri", "Arial",    "Times New Roman",
                                                              "Cambria", "Consolas", "Courier New"};
    return NAMES;
}

std::optional<std::size_t> current_font_name_row(std::string_view name) {
    // An empty name counts as the first row. Otherwise the match is exact, including case, and an
    // unlisted font marks no row.
    if (name.empty()) name = "Calibri";
    const auto& names = font_names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app::format
