// The metadata part: document properties as plain elements, the comment
// authors, statistics, and the stored property source carried byte for byte
// and bound to the plain elements by a digest.
#pragma once

#include "codec-kzx/parts/vocabulary.h"
#include "tavrinel-text-model/document.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace codec_kzx::metadata {

using tavrinel_text_model::Document;
using tavrinel_text_model::properties::DocumentProperties;
using tavrinel_text_model::properties::PropertySource;
using xml::Element;

// Texts a caller may put in place of the stored ones (all absent in this system).
struct MetaOptions {
    std::optional<std::string> document_id;
    std::optional<std::string> created;
    std::optional<std::string> modified;
    std::optional<std::string> title;
    std::optional<std::string> language;
};

// The Base64 length of 32 MiB, the cap of a stored property source.
inline constexpr std::size_t MAX_SOURCE_BASE64 = 44'739'244;

inline constexpr std::string_view INVALID_OPTION_CHARACTER = "Invalid XML character in property update";
inline constexpr std::string_view EXPECTED_META = "Expected m:meta";
inline constexpr std::string_view INVALID_UPDATE = "Invalid document property update";
inline constexpr std::string_view DUPLICATE_SOURCE = "Duplicate document property source";
inline constexpr std::string_view MISSING_SOURCE = "Missing document property source";
inline constexpr std::string_view INVALID_SOURCE = "Invalid document property source";
inline constexpr std::string_view UNKNOWN_FORMAT = "Unknown property source format";
inline constexpr std::string_view UNKNOWN_VERSION = "Unknown property source binding version";
inline constexpr std::string_view SOURCE_TOO_LARGE = "Document property source exceeds32MiB";
inline constexpr std::string_view INVALID_ENCODING = "Invalid property source encoding";
// A file edited outside the system still opens, from its plain elements.
inline constexpr std::string_view STALE_WARNING =
    "источник свойств документа устарел, свойства прочитаны из meta.xml / "
    "Stale document property source: the properties were read from the plain elements of meta.xml";

// The root "m:meta" (without namespace declarations).
Element meta_el(const Document& doc, const MetaOptions& options);

// The root with the carrier, a plain author list and plain statistics removed.
Element header_filtered(const Element& root);
Element normalized(Element element, int version);
std::string header_hash(const Element& root, int version);
std::string binding_hash(const Element& root, PropertySource format, std::span<const std::uint8_t> source, int version);

struct MetaRead {
    DocumentProperties properties;
    Element root;
    std::optional<std::string> warning;
};

std::expected<MetaRead, std::string> read(std::string_view bytes);

}  // namespace codec_kzx::metadata
