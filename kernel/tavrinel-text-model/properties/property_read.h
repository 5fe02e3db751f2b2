// Reading stored property sources: ODF meta, the native meta part, a DOCX
// core part and the DOCX property-parts envelope. The readers themselves are
// `DocumentProperties::from_xml` and its DOCX siblings (properties.h).
#pragma once

#include "tavrinel-text-model/properties/properties.h"

#include <cstddef>
#include <string_view>

namespace tavrinel_text_model::properties {

// Every stored source, part and envelope is bounded before it is parsed, so a
// hostile package cannot make the readers index more than this.
inline constexpr std::size_t MAX_PROPERTY_SOURCE = 33'554'432;

inline constexpr std::string_view SOURCE_TOO_LARGE = "Document properties exceed 32 MiB";
inline constexpr std::string_view EXPECTED_ODF_ROOT = "Expected office:document-meta";
inline constexpr std::string_view EXPECTED_ONE_META = "Expected one office:meta";
inline constexpr std::string_view EXPECTED_NATIVE_ROOT = "Expected m:meta";
inline constexpr std::string_view EXPECTED_CORE_ROOT = "Expected cp:coreProperties";
inline constexpr std::string_view OPAQUE_READABLE = "Opaque DOCX envelope must require semantic recovery";

}  // namespace tavrinel_text_model::properties
