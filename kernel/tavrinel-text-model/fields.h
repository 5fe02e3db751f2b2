// ODF text fields the model has no native form for, kept so that an ODF
// writer can write them back as they were read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-xml/element.h"

namespace tavrinel_text_model::fields {

enum class OdfFieldKind : std::uint8_t {
    Date,
    FileName,
    Chapter,
    Title,
    Subject,
    InitialCreator,
    SenderCompany,
    TemplateName,
    TextInput,
};

// The kind named by an element name ("text:date" or "date"), if any.
std::optional<OdfFieldKind> parse_kind(std::string_view name);

struct OdfField {
    OdfFieldKind kind = OdfFieldKind::Date;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::vector<tavrinel_xml::Element> children;  // the number: data styles the field uses

    std::optional<std::string_view> attr(std::string_view name) const;
    // Whether the field may be stored, written or kept; bounded in size, depth
    // and names so that a hostile document cannot smuggle arbitrary markup.
    bool valid() const;
    bool operator==(const OdfField&) const = default;
};

// A qualified name of the whitelisted ODF prefixes with an ASCII local name.
bool field_qname(std::string_view name);

}  // namespace tavrinel_text_model::fields
