// "Quobrix/document-properties.xml": the property part a document was first
// stored with in another format, carried byte for byte beside "meta.xml" so
// that a later save can patch it. A binding between the values in
// "meta.xml" and those of the carried part tells when another program
// changed the metadata without knowing about the carrier.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codec-odf/error.h"
#include "tavrinel-text-model/properties/properties.h"

namespace codec_odf::metadata {

using tavrinel_text_model::properties::DocumentProperties;
using tavrinel_text_model::properties::PropertyValues;

inline constexpr std::string_view PART_NAME = "Quobrix/document-properties.xml";
inline constexpr std::string_view NAMESPACE = "urn:quobrix:document-properties:1";
// The Base64 length of 32 MiB: the carrier never makes us decode more.
inline constexpr std::size_t MAX_BASE64_BYTES = 44'739'244;

inline constexpr std::string_view INVALID_PART = "Invalid document property source part";
inline constexpr std::string_view UNKNOWN_FORMAT = "Unknown document property source format";
inline constexpr std::string_view TOO_LARGE = "Document property source exceeds32MiB";
inline constexpr std::string_view INVALID_ENCODING = "Invalid document property source encoding";
inline constexpr std::string_view CHECKSUM_MISMATCH = "Document property source checksum mismatch";
inline constexpr std::string_view STALE = "Stale document property source";

// SHA-256 as 64 lower-case hexadecimal digits.
std::string hash(std::span<const std::uint8_t> bytes);
std::string hash(std::string_view bytes);

// The canonical text the binding is the hash of, one "name=len:value" or
// "name=-" line per item.
std::string binding_text(const PropertyValues& values);
std::string binding_values(const PropertyValues& values);

// The binding of an ODF meta part's values.
std::expected<std::string, OdtError> binding(std::string_view meta_xml);

// The binding the carried properties give once written as ODF meta and read
// back; version '1' carriers bind the identifier as it was before that trip.
std::expected<std::string, OdtError> source_binding(const DocumentProperties& properties, char version);

struct Read {
    DocumentProperties properties;
    // The carrier no longer matched "meta.xml" and was left unused.
    bool stale_carrier = false;
};

// The properties of "meta.xml", or of the carrier when it is present and
// still bound to it. A carrier that is damaged fails; one that is merely
// out of date gives way to "meta.xml".
std::expected<Read, OdtError> read(std::string_view meta_xml, std::optional<std::string_view> carrier);

}  // namespace codec_odf::metadata
