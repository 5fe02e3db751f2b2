/*
 * Builds the rows of the header and footer menu and turns a chosen row number back into its
 * meaning, so both functions must keep the same order.
 */
#include "tavrinel-vizaza/app/print/hf_menu.h"

#include <string>

#include "tavrinel-vizaza/model/header_footer.h"

namespace tavrinel_vizaza::print {

std::vector<tavrinel_ui::menu::MenuItem> hf_menu_items() {
    std::vector<tavrinel_ui::menu::MenuItem> items;
    for (const HfPreset& p : HF_PRESETS) items.push_back({std::string(p.label), {}});
    items.push_back(tavrinel_ui::menu::MenuItem::line());
    items.push_back({std::string(HF_EDITOR_LABEL), {}});
    return items;
}

std::optional<HfMenuChoice> hf_menu_choice(std::size_t row) {
    if (row < HF_PRESETS.size()) return HfMenuChoice{HF_PRESETS[row].text};
    // The row just after the presets is the line: with three presets, rows 0 to 2 are texts, 3
    // gives nothing and 4 opens the editor.
    if (row == HF_PRESETS.size() + 1) return HfMenuChoice{OpenHfEditor{}};
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::print
