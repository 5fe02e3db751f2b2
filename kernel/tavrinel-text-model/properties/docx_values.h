// DOCX core, app and custom parts read into property values, and the lookups
// the part updater shares with that reading.
#pragma once

#include "tavrinel-text-model/properties/property_error.h"

#include "tavrinel-text-model/properties/docx_envelope.h"
#include "tavrinel-text-model/properties/properties.h"
#include "tavrinel-xml/source.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_text_model::properties::docx_parts {

inline constexpr PropertyMessage INVALID_PARTS{
    PropertyError::Kind::Malformed,
    "неверная, повторная или совпадающая часть свойств DOCX / Invalid, duplicate or colliding DOCX property part"};
inline constexpr PropertyMessage PART_TOO_LARGE{PropertyError::Kind::TooLarge,
                                                "часть свойств DOCX больше 32 МиБ / DOCX property part exceeds 32 MiB"};
inline constexpr PropertyMessage INVALID_TOTAL_TIME{
    PropertyError::Kind::Malformed, "неверное целое TotalTime в свойствах приложения / Invalid app TotalTime integer"};
inline constexpr PropertyMessage NEGATIVE_TOTAL_TIME{
    PropertyError::Kind::Malformed,
    "отрицательное TotalTime не может быть длительностью / Negative app TotalTime is not a duration"};
inline constexpr PropertyMessage INVALID_PID{PropertyError::Kind::Malformed,
                                             "неверный PID пользовательского свойства / Invalid custom-property PID"};
inline constexpr PropertyMessage DUPLICATE_PID{
    PropertyError::Kind::Malformed, "повторный PID пользовательского свойства / Duplicate custom-property PID"};

// One readable custom property of a custom part.
struct CustomRow {
    std::string variant;
    std::string name;
    std::string value;
    std::string value_type;
    std::size_t element = 0;
    std::size_t variant_element = 0;
};

std::expected<PropertyValues, PropertyError> values(const std::vector<DocxPropertyPart>& parts);
// Whether `values` reads the parts, with its error when it does not; the
// custom properties are not decoded. When they read, `indexes` (if given)
// receives each part's index in the order of the parts, so that a caller
// needs not parse them again.
std::expected<void, PropertyError> check_values(const std::vector<DocxPropertyPart>& parts,
                                                std::vector<tavrinel_xml::source::SourceDocument>* indexes = nullptr);
// Whether `DocumentProperties::from_docx_import_parts` reads the parts, with
// its error when it does not; parts that read plainly are checked without
// building the envelope or decoding the values, and only then are their
// indexes given to `indexes`.
std::expected<void, PropertyError> check_import_parts(
    const std::vector<DocxPropertyPart>& parts, std::vector<tavrinel_xml::source::SourceDocument>* indexes = nullptr);

// The text of the one child of the part's root with this name; none when
// there is no such child.
std::expected<std::optional<std::string>, PropertyError> scalar(const tavrinel_xml::source::SourceDocument& part,
                                                                std::string_view ns, std::string_view local);

std::expected<std::vector<CustomRow>, PropertyError> custom_rows(const tavrinel_xml::source::SourceDocument& part);

// A pid attribute value: an unsigned 32-bit decimal with an optional "+".
std::optional<std::uint32_t> pid_value(std::string_view text);

}  // namespace tavrinel_text_model::properties::docx_parts
