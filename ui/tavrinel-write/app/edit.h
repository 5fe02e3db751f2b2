#pragma once
// What the window keeps about editing between frames, and the two item
// lists of the editing module.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_write::app::edit {

struct HoveredLink {
    std::string address;
    float x = 0, y = 0;
};

// The canvas's drag and multi-click state; filled by the pointer input.
struct Gesture {
    bool dragging = false;
    std::uint32_t clicks = 0;
    std::uint64_t last_click = 0;
    bool has_last_click = false;
    float last_x = 0, last_y = 0;
};

// Where the hovered link was last looked up.
struct LinkKey {
    std::uint64_t serial = 0, revision = 0;
    std::int64_t x = 0, y = 0;
    std::uint32_t page = 0;
    friend bool operator==(const LinkKey&, const LinkKey&) = default;
};

struct EditState {
    std::uint64_t last_edit_time = 0;
    bool doc_focus = false;
    // The outcome of the last edit transaction: the kernel's refusal or none.
    std::optional<std::string> last_error;
    std::optional<HoveredLink> hovered_link;
    Gesture gesture;
    std::optional<LinkKey> link_key;
    std::optional<std::string> link_address;
};

struct FileType {
    std::string_view name;
    std::string_view extension;
};

struct SaveOptions {
    std::string_view title;
    std::string_view letter;
    std::string suggested;
    std::vector<FileType> types;
};

SaveOptions save_options(std::string_view suggested_name);

struct MenuEntry {
    std::string_view label;  // empty: a separator
    std::string_view shortcut;
};

// The commands on the caret's table, in tavrinel_doc_edit_table's order; the
// ribbon's table menu and the document's context menu list them.
inline constexpr std::array<std::string_view, 8> TABLE_COMMANDS = {
    "Вставить строку выше", "Вставить строку ниже", "Вставить столбец слева", "Вставить столбец справа",
    "Удалить строку",       "Удалить столбец",      "Удалить таблицу",        "Объединить ячейки"};
inline constexpr std::string_view SELECT_ALL = "Выделить всё", PARAGRAPH = "Абзац…", RESTART = "Начать заново с 1";

// The document context menu's editing items; the restart item only in a
// list, the table commands only in a table.
std::vector<MenuEntry> doc_menu_items(bool in_list, bool in_table = false);

}  // namespace tavrinel_write::app::edit
