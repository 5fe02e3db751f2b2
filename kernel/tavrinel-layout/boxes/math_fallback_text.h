#pragma once
// Equations kept as Office Math markup are not typeset: layout shows the
// text of their m:t elements instead, matrix cells apart by tabs and rows by
// line separators.
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-xml/element.h"

namespace tavrinel_layout::document::math_fallback_text {

inline constexpr std::string_view MATH_TRANSITIONAL = "http://schemas.openxmlformats.org/officeDocument/2006/math";
inline constexpr std::string_view MATH_STRICT = "http://purl.oclc.org/ooxml/officeDocument/math";

// Both math namespaces bind to "m", whatever prefix the fragment used.
std::optional<std::string_view> math_prefix(std::string_view uri);

void append(const tavrinel_xml::Element& element, std::string& out);

// The fallback text of a stored fragment; empty when it does not parse.
std::string of_fragment(std::string_view xml);

}  // namespace tavrinel_layout::document::math_fallback_text
