// Document properties through DOCX: the standard core, extended and custom
// parts, and beside them a carrier our own writer adds that keeps the
// property source the document had before, bound by digests to the parts
// written with it. The carrier wins only while the parts are untouched.
#pragma once

#include "codec-ooxml/package/opc.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/properties/docx_envelope.h"
#include "tavrinel-xml/element.h"
#include "tavrinel-xml/source.h"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::properties {

using tavrinel_text_model::properties::docx_parts::DocxPropertyPart;

inline constexpr std::string_view CORE_CONTENT_TYPE = "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr std::string_view APP_CONTENT_TYPE =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
inline constexpr std::string_view CUSTOM_CONTENT_TYPE =
    "application/vnd.openxmlformats-officedocument.custom-properties+xml";
inline constexpr std::string_view CARRIER_RELATIONSHIP = "urn:quobrix:relationships:document-properties-source:1";
inline constexpr std::string_view CARRIER_CONTENT_TYPE = "application/vnd.quobrix.document-properties-source+xml";
inline constexpr std::string_view CARRIER_NAMESPACE = "urn:quobrix:docx-document-properties-source:1";

inline constexpr uint64_t RELS_CAP = 1'048'576;
inline constexpr uint64_t CONTENT_TYPES_CAP = 2'097'152;
inline constexpr uint64_t CARRIER_CAP = 44'743'340;
inline constexpr uint64_t AGGREGATE_CAP = 33'554'432;

struct Import {
    std::vector<DocxPropertyPart> parts;  // in the order of their relationships
    // Each part's index when the check made them (parts that read plainly),
    // else none.
    std::vector<tavrinel_xml::source::SourceDocument> indexes;
    std::optional<std::vector<uint8_t>> carrier;

    static std::expected<Import, std::string> read(const opc::Package& package);
    // Enters the parts in the document's raw-part map.
    void install(tavrinel_text_model::Document& document) const;
    // Replaces the document's properties. When the parts read but the carrier
    // does not, the document keeps the parts' properties and the carrier's
    // error is still returned, so the caller can tell the user.
    std::expected<void, std::string> attach(tavrinel_text_model::Document& document) const;
};

// SHA-256 as 64 lower-case hex digits.
std::string hash(std::span<const uint8_t> bytes);
// The digest binding a carrier to the property parts written with it.
std::string binding(const std::vector<DocxPropertyPart>& parts);
// "{http://schemas.openxmlformats.org/package/2006/content-types}Default".
std::string expanded();
// The content type "[Content_Types].xml" (its parsed root) gives a part.
std::expected<std::string, std::string> content_type(const tavrinel_xml::Element& types, std::string_view name);

// The content type and full relationship type of a property role.
std::string_view role_content_type(tavrinel_text_model::properties::docx_parts::DocxPropertyRole role);
std::string_view role_relationship(tavrinel_text_model::properties::docx_parts::DocxPropertyRole role);

}  // namespace codec_ooxml::properties
