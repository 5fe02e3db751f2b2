/*
 * Maps property formats to their stored words and back, and gives DocumentProperties its empty
 * state and its comparison, which looks into shared data only when the pointers differ.
 */
#include "tavrinel-text-model/properties/properties.h"

#include <algorithm>

namespace tavrinel_text_model::properties {

namespace {

// The order must follow the PropertySource enumerators, since both conversions use the position as
// the enum value: "docx" at index 2 is Docx.
constexpr std::string_view WORDS[] = {"odf", "kzx", "docx", "docx-parts"};

const std::shared_ptr<const Bytes>& empty_source() {
    static const std::shared_ptr<const Bytes> empty = std::make_shared<const Bytes>();
    return empty;
}

}  // namespace

std::optional<PropertySource> parse_source(std::string_view word) {
    for (std::size_t i = 0; i < std::size(WORDS); ++i)
        if (WORDS[i] == word) return static_cast<PropertySource>(i);
    return std::nullopt;
}

std::string_view word_of(PropertySource source) {
    return WORDS[static_cast<std::size_t>(source)];
}

DocumentProperties::DocumentProperties() : source(empty_source()), values(std::make_shared<const PropertyValues>()) {}

bool DocumentProperties::operator==(const DocumentProperties& other) const {
    if (opaque != other.opaque || source_format != other.source_format) return false;
    if (source != other.source && *source != *other.source) return false;
    return values == other.values || *values == *other.values;
}

}  // namespace tavrinel_text_model::properties
