#include "codec-odf/read/tables.h"

#include <algorithm>

#include "tavrinel-base/try.h"

namespace codec_odf::read::tables {

namespace {

constexpr std::string_view GROUPING[] = {
    "table:table-rows",        "table:table-columns",      "table:table-row-group",
    "table:table-header-rows", "table:table-column-group", "table:table-header-columns",
};

}  // namespace

std::expected<void, OdtError> children(const tavrinel_xml::Element& table, std::string_view wanted, std::size_t depth,
                                       bool header, std::vector<Item>& out) {
    if (depth > MAX_GROUPING_DEPTH) return std::unexpected(OdtError::structure("слишком глубокая таблица"));
    for (const tavrinel_xml::Element& child : table.elements()) {
        if (child.name == wanted) {
            out.emplace_back(&child, header);
        } else if (std::ranges::find(GROUPING, std::string_view(child.name)) != std::end(GROUPING)) {
            TAVRINEL_TRY(children(child, wanted, depth + 1, header || child.name == "table:table-header-rows", out));
        }
    }
    return {};
}

}  // namespace codec_odf::read::tables
