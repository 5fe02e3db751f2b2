// The error of the ODF codec: the message the reader fails with, and its kind,
// so that a caller tells a damaged XML part from a value it refuses without
// reading the text.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "tavrinel-xml/element.h"

namespace codec_odf {

struct OdtError {
    enum class Kind : std::uint8_t {
        Xml,        // a part that does not parse; the parser's display text
        Value,      // an attribute value a strict parser refuses
        Structure,  // elements that nest too deep or refer to nothing usable
        Part,       // a side part of the system's own that is not as written
    };

    Kind kind = Kind::Value;
    std::string message;
    std::optional<tavrinel_xml::XmlError> xml_cause{};

    static OdtError xml(const tavrinel_xml::XmlError& e) { return {Kind::Xml, e.display(), e}; }
    static OdtError value(std::string message) { return {Kind::Value, std::move(message)}; }
    static OdtError structure(std::string message) { return {Kind::Structure, std::move(message)}; }
    static OdtError part(std::string message) { return {Kind::Part, std::move(message)}; }

    // What the user is shown when a document does not open.
    std::string display() const { return "ODT: " + message; }
    bool operator==(const OdtError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const OdtError& e) { return os << e.message; }
};

namespace read {

using codec_odf::OdtError;

// A reading failure with this message.
inline OdtError bad(std::string message) {
    return OdtError::structure(std::move(message));
}

// The same as an early return of an expected value.
inline std::unexpected<OdtError> fail(std::string_view message) {
    return std::unexpected(bad(std::string(message)));
}

}  // namespace read

}  // namespace codec_odf
