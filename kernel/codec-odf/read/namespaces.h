// The canonical prefixes the ODF reader compares names in, whatever prefixes
// a document declares. A namespace outside the table comes out of the parser
// in the braced "{uri}local" form and so never matches a canonical name.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "tavrinel-xml/parser.h"

namespace codec_odf::read {

// Namespace URI and canonical prefix, in the order ODF lists its vocabularies.
inline constexpr std::pair<std::string_view, std::string_view> NAMESPACES[] = {
    {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
    {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
    {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
    {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
    {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "draw"},
    {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
    {"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", "svg"},
    {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", "manifest"},
    {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", "number"},
    {"urn:oasis:names:tc:opendocument:xmlns:meta:1.0", "meta"},
    {"http://www.w3.org/1999/xlink", "xlink"},
    {"http://purl.org/dc/elements/1.1/", "dc"},
    {"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0", "loext"},
};

// The canonical prefix of a namespace URI (exact bytes), or nothing.
std::optional<std::string_view> prefix(std::string_view uri);

// `prefix` as the parser's mapper, for every ODF part.
const tavrinel_xml::PrefixMapper& prefix_mapper();

}  // namespace codec_odf::read
