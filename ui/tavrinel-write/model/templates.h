#pragma once
// The word processor's built-in document templates: complete DOCX packages
// in the program's read-only data, named by the ids the start centre's
// gallery uses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tavrinel-broker/builtin_templates.h"

namespace tavrinel_write::templates {

inline constexpr std::size_t TEMPLATE_COUNT = tavrinel_broker::builtin_templates::COUNT;

using CatalogueRow = tavrinel_broker::builtin_templates::Entry;

// The 30 rows in the gallery's order.
std::span<const CatalogueRow> catalogue();

// The catalogue row of an id or an older name of one, exact bytes compared.
std::optional<CatalogueRow> row(std::string_view id);
// The package of an id, exact bytes compared, or none. "meeting-notes" is
// accepted for "meeting-minutes", "technical-spec-a4" for
// "terms-of-reference-a4". The bytes live for the whole run.
std::optional<std::span<const std::uint8_t>> bytes(std::string_view id);

}  // namespace tavrinel_write::templates
