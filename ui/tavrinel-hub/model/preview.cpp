/*
 * Weighs a preview for the cache, tells number-like cell texts from others and counts the grid
 * rows worth showing, all without changing the preview.
 */
#include "tavrinel-hub/model/preview.h"

namespace tavrinel_hub::preview {

std::size_t weight(const Preview& preview) {
    if (const auto* p = std::get_if<Page>(&preview)) return p->pixmap.data().size();
    if (const auto* g = std::get_if<Grid>(&preview)) {
        std::size_t n = g->sheet.size();
        for (const auto& row : g->cells)
            for (const auto& c : row) n += c.size();
        return n;
    }
    return std::get<Message>(preview).text.size();
}

bool looks_numeric(std::string_view text) {
    static constexpr std::string_view EXTRA[] = {" ", "\u00A0", ",", ".", "-", "%", "₽", "$", "€"};
    // Marks alone are not a number: "-" gets through the loop but returns false, as does an empty
    // text.
    bool digit = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] >= '0' && text[i] <= '9') {
            digit = true;
            ++i;
            continue;
        }
        bool known = false;
        for (std::string_view e : EXTRA)
            if (text.substr(i).starts_with(e)) {
                // A mark may take several bytes, so the step is its whole length: 3 for "€".
                i += e.size();
                known = true;
                break;
            }
        if (!known) return false;
    }
    return digit;
}

// Empty rows in between count: text in rows 0 and 3 only gives 4, an empty grid 0.
std::size_t shown_rows(const Grid& grid) {
    std::size_t n = 0;
    for (std::size_t r = 0; r < grid.cells.size(); ++r)
        for (const std::string& cell : grid.cells[r])
            if (!cell.empty()) n = r + 1;
    return n;
}

}  // namespace tavrinel_hub::preview
