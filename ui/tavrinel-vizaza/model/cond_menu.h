#pragma once
// The conditional-format menu's vocabulary: its actions, the three looks a
// new rule takes, the icon sets and date periods it offers, and the
// new-rule dialog's record and the rule its texts give.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/cond_rule.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::cond {

// Menu actions (tag, payload).
inline constexpr std::uint8_t TAG_OPEN_DIALOG = 0;
inline constexpr std::uint8_t TAG_DUPLICATES = 1;
inline constexpr std::uint8_t TAG_UNIQUE = 2;
inline constexpr std::uint8_t TAG_COLOR_SCALE = 3;
inline constexpr std::uint8_t TAG_DATA_BAR = 4;
inline constexpr std::uint8_t TAG_CLEAR_SELECTION = 5;
inline constexpr std::uint8_t TAG_CLEAR_SHEET = 6;
inline constexpr std::uint8_t TAG_MANAGER = 7;
inline constexpr std::uint8_t TAG_SUBMENU = 8;
inline constexpr std::uint8_t TAG_TOP_PERCENT = 9;
inline constexpr std::uint8_t TAG_AVERAGE = 10;
inline constexpr std::uint8_t TAG_ICON_SET = 11;
inline constexpr std::uint8_t TAG_DATE_PERIOD = 12;

struct CondMenu {
    std::uint8_t tag = TAG_OPEN_DIALOG;
    std::uint8_t payload = 0;
    bool operator==(const CondMenu&) const = default;
};

// The menu's rows that open a gallery in its place.
inline constexpr std::uint8_t GALLERY_BARS = 9;
inline constexpr std::uint8_t GALLERY_SCALES = 10;

struct Look {
    std::uint32_t fill;
    std::uint32_t font;
    std::string_view label;
};
inline constexpr std::array<Look, 3> LOOKS{{
    {0xFFC7CE, 0x9C0006, "Светло-красная заливка и тёмно-красный текст"},
    {0xFFEB9C, 0x9C5700, "Жёлтая заливка и тёмно-жёлтый текст"},
    {0xC6EFCE, 0x006100, "Зелёная заливка и тёмно-зелёный текст"},
}};

inline constexpr std::uint32_t DEFAULT_BAR_COLOR = 0x638EC6;

struct IconRow {
    std::string_view name;
    std::string_view label;
};
inline constexpr std::array<IconRow, 8> ICON_ROWS{{
    {"3Arrows", "3 стрелки (цветные)"},
    {"3TrafficLights1", "3 светофора"},
    {"3Symbols", "3 знака в кругах"},
    {"3Flags", "3 флажка"},
    {"4Arrows", "4 стрелки"},
    {"4Rating", "4 оценки"},
    {"5Arrows", "5 стрелок"},
    {"5Rating", "5 оценок"},
}};

inline constexpr std::array<std::string_view, 10> PERIOD_LABELS{"Сегодня",
                                                                "Вчера",
                                                                "Завтра",
                                                                "За последние 7 дней",
                                                                "На этой неделе",
                                                                "На прошлой неделе",
                                                                "На следующей неделе",
                                                                "В этом месяце",
                                                                "В прошлом месяце",
                                                                "В следующем месяце"};

// The top-level menu: 16 rows; a row's action, or a submenu or gallery.
struct MenuRow {
    std::string_view label;
    CondMenu action;
};
const std::vector<MenuRow>& menu_rows();
// Submenus 0 (top and bottom), 1 (icon sets), 2 (dates).
std::vector<std::pair<std::string, CondMenu>> cond_sub_items(std::uint8_t submenu);

// The lowest-to-highest green, yellow, red scale of the menu's row.
ColorScale default_scale();

// Sub-kinds of the new-rule dialog.
inline constexpr std::uint8_t SUB_GREATER = 0;
inline constexpr std::uint8_t SUB_LESS = 1;
inline constexpr std::uint8_t SUB_BETWEEN = 2;
inline constexpr std::uint8_t SUB_EQUAL = 3;
inline constexpr std::uint8_t SUB_CONTAINS = 4;
inline constexpr std::uint8_t SUB_FIRST = 5;
inline constexpr std::uint8_t SUB_LAST = 6;
inline constexpr std::uint8_t SUB_FORMULA = 7;

// A first-N or last-N rule ranks at least one item and at most this many.
inline constexpr double MAX_RANK = 1000;

struct CondDialog {
    tavrinel_ui::textfield::LineEdit first;
    tavrinel_ui::textfield::LineEdit second;
    std::uint8_t focus = 0;
    std::uint8_t look = 0;
    std::uint8_t sub_kind = 0;
};

std::string_view dialog_title(std::uint8_t sub_kind);
// The dialog as a menu row opens it.
CondDialog open_dialog(std::uint8_t sub_kind);
// The rule kind the dialog's texts give, or the notice that keeps it open.
std::expected<CondKind, std::string> rule_from_texts(std::uint8_t sub_kind, std::string_view first,
                                                     std::string_view second);

}  // namespace tavrinel_vizaza::cond

namespace tavrinel_vizaza::cond_gallery {

// The galleries' commands and the one that stands for no click.
inline constexpr std::uint8_t CMD_SCALE = 151;
inline constexpr std::uint8_t CMD_BAR = 152;
inline constexpr std::uint8_t CMD_NONE = 0xFF;

// Colours from the lowest point to the highest; no middle for two colours.
struct ScaleRow {
    std::string_view label;
    std::uint32_t lowest;
    std::optional<std::uint32_t> middle;
    std::uint32_t highest;
};
inline constexpr std::array<ScaleRow, 12> SCALES{{
    {"Зелёный — жёлтый — красный", 0xF8696B, 0xFFEB84, 0x63BE7B},
    {"Красный — жёлтый — зелёный", 0x63BE7B, 0xFFEB84, 0xF8696B},
    {"Зелёный — белый — красный", 0xF8696B, 0xFCFCFF, 0x63BE7B},
    {"Красный — белый — зелёный", 0x63BE7B, 0xFCFCFF, 0xF8696B},
    {"Синий — белый — красный", 0xF8696B, 0xFCFCFF, 0x5A8AC6},
    {"Красный — белый — синий", 0x5A8AC6, 0xFCFCFF, 0xF8696B},
    {"Белый — красный", 0xF8696B, std::nullopt, 0xFCFCFF},
    {"Красный — белый", 0xFCFCFF, std::nullopt, 0xF8696B},
    {"Зелёный — белый", 0xFCFCFF, std::nullopt, 0x63BE7B},
    {"Белый — зелёный", 0x63BE7B, std::nullopt, 0xFCFCFF},
    {"Зелёный — жёлтый", 0xFFEF9C, std::nullopt, 0x63BE7B},
    {"Жёлтый — зелёный", 0x63BE7B, std::nullopt, 0xFFEF9C},
}};

struct BarRow {
    std::string_view label;
    std::uint32_t color;
};
inline constexpr std::array<BarRow, 6> BARS{{
    {"синяя", 0x638EC6},
    {"зелёная", 0x63C384},
    {"красная", 0xFF555A},
    {"оранжевая", 0xFFB628},
    {"голубая", 0x008AEF},
    {"фиолетовая", 0xD6007B},
}};

// The row's scale, the row capped at the last one.
cond::ColorScale scale_kind(std::uint32_t row);
// A data bar of the row's colour, the row capped at the last one.
cond::DataBar bar_kind(std::uint32_t row);
// The middle stripe of a tile: the middle colour, or the channel mean.
std::uint32_t middle_stripe(const ScaleRow& row);

}  // namespace tavrinel_vizaza::cond_gallery
