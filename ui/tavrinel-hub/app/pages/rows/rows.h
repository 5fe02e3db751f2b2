#pragma once
// What the document rows share beyond the window state: the kinds' colours
// and the row menu's items.

#include <array>
#include <cstdint>
#include <vector>

#include "tavrinel-ui/color.h"
#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/menu.h"
#include "tavrinel-ui/widgets.h"

namespace tavrinel_hub::app {

inline constexpr float ROW_HEIGHT_CARD = 38, ROW_HEIGHT_LIST = 40;
// The row menu opened by keyboard with no row drawn in the previous frame.
inline constexpr float ROW_MENU_FALLBACK_X = 300, ROW_MENU_FALLBACK_Y = 204;
// A removed entry can be restored from the home page this long.
inline constexpr std::uint64_t REMOVED_UNDO_MS = 8000;

inline constexpr const char* TEXT_FILE_GONE = "файл перемещён или удалён";
// Before the text around a match in a document's content.
inline constexpr std::string_view TEXT_IN_TEXT = "В тексте: ";
inline constexpr const char* TEXT_PATH_COPIED = "Путь скопирован";
inline constexpr const char* TEXT_REVEALED = "Папка: ";

// Each kind's colour for the light theme and for the dark and high-contrast ones.
struct KindColours {
    tavrinel_ui::color::Color light, dark;
};
extern const std::array<KindColours, 11> KIND_PALETTES;
tavrinel_ui::color::Color kind_colour(std::uint8_t kind, bool light);

// A document kind's square with its application's letters, faded for a missing file.
void kind_badge(tavrinel_ui::widgets::Ui& ui, const tavrinel_ui::geom::Rect& r, float radius, std::uint8_t kind,
                float text_size, bool faded);

// 0 an unpinned entry, 1 a pinned one, 2 a folder-page entry.
std::vector<tavrinel_ui::menu::MenuItem> row_menu_items(std::uint8_t state);

}  // namespace tavrinel_hub::app
