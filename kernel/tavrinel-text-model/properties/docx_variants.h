// The variant types of DOCX custom properties that the system reads and
// writes, with the value-type word each one maps to.
#pragma once

#include "tavrinel-text-model/properties/property_error.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_text_model::properties::docx_parts {

inline constexpr PropertyMessage UNSUPPORTED_TYPE{PropertyError::Kind::Unsupported,
                                                  "пользовательскому свойству DOCX нужен явный поддерживаемый тип / "
                                                  "DOCX custom property requires a supported explicit type"};
inline constexpr PropertyMessage VALUE_DOES_NOT_FIT{
    PropertyError::Kind::Unsupported,
    "значение не помещается в прежний тип свойства DOCX / Custom value does not fit its existing DOCX variant"};

// The type word of a supported variant ("i4" gives "int"); none for vectors,
// blobs and the other variants, whose properties are kept but not read.
std::optional<std::string_view> type_word(std::string_view variant);

// The variant a new value of this type word is written as.
std::expected<std::string_view, PropertyError> variant(const std::optional<std::string>& type_word);

std::expected<void, PropertyError> validate_variant(std::string_view variant, std::string_view value);

}  // namespace tavrinel_text_model::properties::docx_parts
