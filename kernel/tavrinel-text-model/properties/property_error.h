// The error of the document-property readers and editors: a kind callers
// branch on and the bilingual text the user sees.
#pragma once

#include <cstdint>
#include <expected>
#include <ostream>
#include <string>
#include <string_view>

namespace tavrinel_text_model::properties {

struct PropertyError {
    enum class Kind : std::uint8_t {
        Xml,             // the stored XML is not well-formed
        TooLarge,        // over a size cap
        Malformed,       // stored properties that do not read as their format says
        Opaque,          // content the model keeps but cannot edit in place
        Unsupported,     // an edit the stored form cannot hold
        InvalidRequest,  // an edit that does not fit the current values
        Internal,        // a patch that went wrong; the input is left alone
    };

    Kind kind = Kind::Malformed;
    std::string text;  // "русский / English"

    const std::string& display() const { return text; }
    bool operator==(const PropertyError&) const = default;
    // Callers that only show the text may compare it directly.
    bool operator==(std::string_view other) const { return text == other; }
    friend std::ostream& operator<<(std::ostream& os, const PropertyError& e) { return os << e.text; }
};

// A fixed message with its kind; reads as its text where text is wanted.
struct PropertyMessage {
    PropertyError::Kind kind;
    std::string_view text;
    constexpr operator std::string_view() const { return text; }
};

inline std::unexpected<PropertyError> fail(const PropertyMessage& m) {
    return std::unexpected(PropertyError{m.kind, std::string(m.text)});
}
inline std::unexpected<PropertyError> fail(PropertyError::Kind kind, std::string text) {
    return std::unexpected(PropertyError{kind, std::move(text)});
}

}  // namespace tavrinel_text_model::properties
