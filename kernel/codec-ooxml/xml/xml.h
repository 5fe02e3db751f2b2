// Parsing OOXML parts into trees with canonical names, and writing a tree (or
// a piece of one) back as standalone XML that declares exactly the prefixes
// its names use.
#pragma once

#include "tavrinel-xml/element.h"
#include "tavrinel-xml/parser.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace codec_ooxml::xml {

// The foundation's prefix function over the canonical table.
const tavrinel_xml::PrefixMapper& canonical_mapper();

// Plain mode: a prefix the file never declares stays in the name as written;
// the error displays as "XML: <message> (байт / byte <offset>)".
tavrinel_xml::ParseResult parse(std::string_view bytes);
tavrinel_xml::ParseResult parse(std::span<const uint8_t> bytes);

// A prefix outside the table that input which was not namespace-well-formed
// left in a name is declared with this URI followed by the prefix, so the
// text written is always namespace-well-formed.
inline constexpr std::string_view UNDECLARED_PREFIX_URI = "urn:quobrix:undeclared-prefix:";

// Nothing when a name under the element is not one the parser could have
// read ("{uri}local", "prefix:local" or "local" of name characters, valid
// UTF-8): written, it would make the whole part unreadable.
std::optional<std::string> to_xml(const tavrinel_xml::Element& element);

}  // namespace codec_ooxml::xml
