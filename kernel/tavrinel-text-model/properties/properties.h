// Document metadata with the stored property source it was read from. The
// source bytes and the parsed values are immutable and shared between copies.
#pragma once

#include "tavrinel-text-model/properties/property_error.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_text_model {
struct RawPart;
}

namespace tavrinel_text_model::properties::docx_parts {
struct DocxPropertyPart;
}

namespace tavrinel_text_model::properties {

struct PropertyUpdates;

enum class PropertySource : std::uint8_t { Odf, Kzx, Docx, DocxParts };

// The format named by a stored format word ("odf", "kzx", "docx", "docx-parts").
std::optional<PropertySource> parse_source(std::string_view word);
std::string_view word_of(PropertySource source);

struct DocumentTemplate {
    std::optional<std::string> href;
    std::optional<std::string> title;
    bool operator==(const DocumentTemplate&) const = default;
};

struct CustomProperty {
    std::string name;
    std::optional<std::string> value_type;
    std::string value;
    bool operator==(const CustomProperty&) const = default;
};

struct PropertyValues {
    std::optional<std::string> title;
    std::optional<std::string> subject;
    std::optional<std::string> description;
    std::optional<std::string> language;
    std::optional<std::string> identifier;
    std::optional<std::string> initial_creator;
    std::optional<std::string> creator;
    std::optional<std::string> creation_date;
    std::optional<std::string> modification_date;
    std::optional<std::string> print_date;
    std::optional<DocumentTemplate> template_;
    std::vector<std::string> keywords;
    std::vector<CustomProperty> custom;
    std::optional<std::string> editing_cycles;
    std::optional<std::string> editing_duration;
    bool operator==(const PropertyValues&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

struct DocumentProperties {
    std::optional<PropertySource> source_format;
    std::shared_ptr<const Bytes> source;
    std::shared_ptr<const PropertyValues> values;
    bool opaque = false;

    // The empty value: no source (one shared empty byte string), fresh empty values.
    DocumentProperties();

    // Shared values are equal by identity before their fields are compared.
    bool operator==(const DocumentProperties& other) const;

    // Readers of stored sources (property_read.cpp); errors are display texts.
    static std::expected<DocumentProperties, PropertyError> from_xml(PropertySource format, std::string_view bytes);
    static std::expected<DocumentProperties, PropertyError> from_docx_parts(
        const std::vector<docx_parts::DocxPropertyPart>& parts);
    static std::expected<DocumentProperties, PropertyError> from_docx_import_parts(
        const std::vector<docx_parts::DocxPropertyPart>& parts);
    static std::expected<DocumentProperties, PropertyError> from_docx_import_raw_parts(
        const std::map<std::string, RawPart, std::less<>>& raw_parts);

    // The parts of a DocxParts source; none for any other format, and none for
    // an envelope that no longer decodes or names a part the package owns.
    std::optional<std::vector<docx_parts::DocxPropertyPart>> docx_parts() const;

    // The ODF meta document: the stored ODF source as it is (direct
    // identifiers cut out), otherwise a fresh document from the values.
    std::string to_odf_xml() const;

    // The stored source patched in place, only where the edits land, and read back.
    std::expected<DocumentProperties, PropertyError> with_updates(const PropertyUpdates& updates) const;
};

}  // namespace tavrinel_text_model::properties
