#pragma once
// The built-in workbook templates: the one table the gallery, the start-up
// check of path arguments and the template application read. Its order is
// the gallery's.
#include <optional>
#include <string_view>

#include "tavrinel-broker/builtin_templates.h"

namespace tavrinel_vizaza::templates {

using CatalogueEntry = tavrinel_broker::builtin_templates::Entry;

inline constexpr std::size_t TEMPLATE_COUNT = tavrinel_broker::builtin_templates::COUNT;

inline constexpr const auto& CATALOGUE = tavrinel_broker::builtin_templates::SHEETS;

// The entry's place in the table; ids are exact (no case folding, no trimming).
std::optional<std::size_t> find_template(std::string_view id);

}  // namespace tavrinel_vizaza::templates
