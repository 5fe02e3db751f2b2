#pragma once
// The document context menu's items: the editing commands, and above them
// the suggestions and spelling commands when a marked word was right-clicked.
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/menu.h"

namespace tavrinel_write::app::spell {

using tavrinel_ui::menu::MenuItem;

// Cut and copy are enabled only with a selection.
std::vector<MenuItem> doc_items(bool in_list, bool selection, bool in_table = false);
// The labels, a line, "Пропустить все", "Добавить в словарь", a line,
// "Орфография…", a line, then the document items.
std::vector<MenuItem> spell_menu_items(const std::vector<std::string>& labels, bool enabled, bool in_list,
                                       bool selection, bool in_table = false);
// Whether the selected text is the word followed by nothing but white space.
bool begins_with_word(std::string_view selected, std::string_view word);

}  // namespace tavrinel_write::app::spell
