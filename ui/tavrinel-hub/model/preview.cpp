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

}  // namespace tavrinel_hub::preview
