// DOCX core, app and custom parts read into property values, and the lookups
// the part updater shares with that reading.
#pragma once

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

inline constexpr std::string_view INVALID_PARTS = "Invalid, duplicate or colliding DOCX property part";
inline constexpr std::string_view PART_TOO_LARGE = "DOCX property part exceeds 32 MiB";
inline constexpr std::string_view INVALID_TOTAL_TIME = "Invalid app TotalTime integer";
inline constexpr std::string_view NEGATIVE_TOTAL_TIME = "Negative app TotalTime is not a duration";
inline constexpr std::string_view INVALID_PID = "Invalid custom-property PID";
inline constexpr std::string_view DUPLICATE_PID = "Duplicate custom-property PID";

// One readable custom property of a custom part.
struct CustomRow {
    std::string variant;
    std::string name;
    std::string value;
    std::string value_type;
    std::size_t element = 0;
    std::size_t variant_element = 0;
};

std::expected<PropertyValues, std::string> values(const std::vector<DocxPropertyPart>& parts);

// The text of the one child of the part's root with this name; none when
// there is no such child.
std::expected<std::optional<std::string>, std::string> scalar(
    const tavrinel_xml::source::SourceDocument& part, std::string_view ns, std::string_view local);

std::expected<std::vector<CustomRow>, std::string> custom_rows(const tavrinel_xml::source::SourceDocument& part);

// A pid attribute value: an unsigned 32-bit decimal with an optional "+".
std::optional<std::uint32_t> pid_value(std::string_view text);

}  // namespace tavrinel_text_model::properties::docx_parts
