// Reading stored property sources: ODF meta, the native meta part, a DOCX
// core part and the DOCX property-parts envelope. The readers themselves are
// `DocumentProperties::from_xml` and its DOCX siblings (properties.h).
#pragma once

#include "tavrinel-text-model/properties/property_error.h"

#include "tavrinel-text-model/properties/properties.h"

#include <cstddef>
#include <string_view>

namespace tavrinel_text_model::properties {

// Every stored source, part and envelope is bounded before it is parsed, so a
// hostile package cannot make the readers index more than this.
inline constexpr std::size_t MAX_PROPERTY_SOURCE = 33'554'432;

inline constexpr PropertyMessage SOURCE_TOO_LARGE{
    PropertyError::Kind::TooLarge, "свойства документа больше 32 МиБ / Document properties exceed 32 MiB"};
inline constexpr PropertyMessage EXPECTED_ODF_ROOT{PropertyError::Kind::Malformed,
                                                   "ожидался office:document-meta / Expected office:document-meta"};
inline constexpr PropertyMessage EXPECTED_ONE_META{PropertyError::Kind::Malformed,
                                                   "ожидался один office:meta / Expected one office:meta"};
inline constexpr PropertyMessage EXPECTED_NATIVE_ROOT{PropertyError::Kind::Malformed,
                                                      "ожидался m:meta / Expected m:meta"};
inline constexpr PropertyMessage EXPECTED_CORE_ROOT{PropertyError::Kind::Malformed,
                                                    "ожидался cp:coreProperties / Expected cp:coreProperties"};
inline constexpr PropertyMessage OPAQUE_READABLE{PropertyError::Kind::Malformed,
                                                 "непрозрачный конверт DOCX допустим, только если свойства нельзя "
                                                 "прочитать / Opaque DOCX envelope must require semantic recovery"};

}  // namespace tavrinel_text_model::properties
