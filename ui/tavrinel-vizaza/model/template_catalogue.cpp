/*
 * Looks a template id up by linear scan; the index returned is a position in CATALOGUE.
 */
#include "tavrinel-vizaza/model/template_catalogue.h"

namespace tavrinel_vizaza::templates {

std::optional<std::size_t> find_template(std::string_view id) {
    for (std::size_t i = 0; i < CATALOGUE.size(); ++i)
        if (CATALOGUE[i].id == id) return i;
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::templates
