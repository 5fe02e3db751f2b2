// The parts a DOCX save writes for the document's metadata, beside the other
// kept raw parts it writes back.
#pragma once

#include "tavrinel-text-model/document.h"

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace codec_ooxml::properties {

// Every kept raw part that goes back into the package, the property parts
// for the properties' source and the carrier of that source, by name.
std::expected<std::map<std::string, tavrinel_text_model::RawPart, std::less<>>, std::string> export_parts(
    const tavrinel_text_model::Document& document);

// The "vt:" type a custom property declared `declared` is written as: one
// its value is valid for, else "string".
std::string written_type(const std::optional<std::string>& declared, std::string_view value);
// An xsd:dateTime.
bool is_date_time(std::string_view value);
// Decimal notation within the 64-bit range, or exactly "INF", "-INF" or "NaN".
bool is_decimal_float(std::string_view value);

}  // namespace codec_ooxml::properties
