// The one place where the tests turn worksheet text into the element tree the
// readers take: SpreadsheetML under the canonical prefix "x", relationships
// under "r". When the package layer's own parse with canonical prefixes is
// there, this is the call to swap.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tavrinel-xml/parser.h"

namespace sheet_test {

inline std::optional<std::string_view> canonical_prefix(std::string_view uri) {
    if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
        uri == "http://purl.oclc.org/ooxml/spreadsheetml/main")
        return "x";
    if (uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
        uri == "http://purl.oclc.org/ooxml/officeDocument/relationships")
        return "r";
    return std::nullopt;
}

inline tavrinel_xml::Element parse(std::string_view text) {
    auto e = tavrinel_xml::parse_complete(text, canonical_prefix);
    if (!e) throw std::runtime_error("fixture does not parse: " + e.error().display());
    return std::move(*e);
}

inline constexpr std::string_view MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A worksheet text around `inner`, with the main namespace as the default one.
inline std::string worksheet(std::string_view inner, std::string_view extra_ns = "") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") +
           std::string(MAIN_NS) + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"" +
           std::string(extra_ns) + ">" + std::string(inner) + "</worksheet>";
}

}  // namespace sheet_test
