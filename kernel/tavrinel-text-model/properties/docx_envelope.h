// The DOCX property parts of a package carried verbatim in one XML text, the
// stored source of properties read from DOCX. Parts travel as Base64 so that
// their bytes (encoding, comments, prefixes) survive untouched.
#pragma once

#include "tavrinel-text-model/properties/property_error.h"

#include "tavrinel-text-model/properties/docx_property_roles.h"
#include "tavrinel-text-model/properties/properties.h"

#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_text_model::properties::docx_parts {

inline constexpr std::string_view ENVELOPE_NAMESPACE = "urn:quobrix:document-property-parts:1";

// Long enough for any real part name; bounds the path work of a hostile envelope.
inline constexpr std::size_t MAX_PATH_BYTES = 4'096;
// Parts, envelopes and opaque part sets share the property source bound.
inline constexpr std::size_t MAX_PART_BYTES = 33'554'432;

inline constexpr PropertyMessage ENVELOPE_OVERFLOW{
    PropertyError::Kind::TooLarge, "переполнение длины конверта свойств / Property envelope length overflow"};
inline constexpr PropertyMessage ENVELOPE_TOO_LARGE{
    PropertyError::Kind::TooLarge, "конверт свойств DOCX больше 32 МиБ / DOCX property envelope exceeds 32 MiB"};
inline constexpr PropertyMessage UNSUPPORTED_ENVELOPE{
    PropertyError::Kind::Malformed, "неподдерживаемый конверт свойств DOCX / Unsupported DOCX property envelope"};
inline constexpr PropertyMessage INVALID_CHILD{
    PropertyError::Kind::Malformed,
    "недопустимый элемент в конверте свойств DOCX / Invalid DOCX property envelope child"};
inline constexpr PropertyMessage UNKNOWN_ROLE{PropertyError::Kind::Malformed,
                                              "неизвестная роль части свойств DOCX / Unknown DOCX property role"};
inline constexpr PropertyMessage MISSING_PATH{PropertyError::Kind::Malformed,
                                              "не указан путь части свойств DOCX / Missing DOCX property path"};
inline constexpr PropertyMessage INVALID_BASE64{PropertyError::Kind::Malformed,
                                                "неверный base64 в части свойств / Invalid property part base64"};
inline constexpr PropertyMessage NONCANONICAL_BASE64{
    PropertyError::Kind::Malformed, "неканонический base64 в части свойств / Noncanonical property part base64"};
inline constexpr PropertyMessage EMPTY_ENVELOPE{PropertyError::Kind::Malformed,
                                                "пустой конверт свойств DOCX / Empty DOCX property envelope"};
inline constexpr PropertyMessage COLLIDING_OPAQUE_PATH{
    PropertyError::Kind::Malformed,
    "неверный или совпадающий путь непрозрачной части свойств DOCX / Invalid or colliding opaque DOCX property path"};
inline constexpr PropertyMessage OPAQUE_TOO_LARGE{
    PropertyError::Kind::TooLarge, "непрозрачные свойства DOCX больше 32 МиБ / Opaque DOCX properties exceed 32 MiB"};

struct DocxPropertyPart {
    DocxPropertyRole role;
    std::string path;  // part name inside the package, no leading "/"
    Bytes bytes;
    bool operator==(const DocxPropertyPart& other) const {
        return role == other.role && path == other.path && bytes == other.bytes;
    }
};

struct DecodedEnvelope {
    std::vector<DocxPropertyPart> parts;
    bool opaque = false;
};

// The property parts among a document's preserved raw parts, in map order.
std::vector<DocxPropertyPart> raw_docx_parts(const std::map<std::string, RawPart, std::less<>>& raw_parts);

bool valid_path(std::string_view path);
// Every path valid and no two equal ignoring ASCII case.
bool distinct_valid_paths(const std::vector<DocxPropertyPart>& parts);

std::expected<std::string, PropertyError> envelope(const std::vector<DocxPropertyPart>& parts, bool opaque);
// The bound `envelope` reserves and checks; the envelope is never longer.
std::expected<std::size_t, PropertyError> envelope_bound(const std::vector<DocxPropertyPart>& parts);
std::expected<DecodedEnvelope, PropertyError> decode(std::string_view text);

// Parts kept verbatim because their values cannot be read: only their names,
// total size, well-formedness and root element are checked.
std::expected<void, PropertyError> validate_recovery_parts(const std::vector<DocxPropertyPart>& parts);

// The part bytes as text, for the XML index and the parser.
inline std::string_view as_text(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tavrinel_text_model::properties::docx_parts
