/*
 * Translates the three property roles from relationship types and envelope words, and back to the
 * word and root element name of each. Matching is exact and case-sensitive, and an unknown input
 * gives nullopt. word and from_word must stay inverses, or an envelope written with one could not
 * be read with the other.
 */
#include "tavrinel-text-model/properties/docx_property_roles.h"

namespace tavrinel_text_model::properties::docx_parts {

std::optional<DocxPropertyRole> DocxPropertyRole::from_relationship(std::string_view type) {
    if (type == CORE_RELATIONSHIP) return Core;
    if (type == APP_RELATIONSHIP) return App;
    if (type == CUSTOM_RELATIONSHIP) return Custom;
    return std::nullopt;
}

std::optional<DocxPropertyRole> DocxPropertyRole::from_raw_part(std::string_view rel_from, std::string_view rel_kind) {
    if (!rel_from.empty()) return std::nullopt;
    if (rel_kind == "extended-properties") return App;
    if (rel_kind == "custom-properties") return Custom;
    // Core has no short form: "core-properties" matches nothing here and gives nullopt, while the
    // full relationship type is recognised.
    return from_relationship(rel_kind);
}

std::optional<DocxPropertyRole> DocxPropertyRole::from_word(std::string_view word) {
    if (word == "core") return Core;
    if (word == "app") return App;
    if (word == "custom") return Custom;
    return std::nullopt;
}

std::string_view DocxPropertyRole::word() const {
    switch (value_) {
        case Core:
            return "core";
        case App:
            return "app";
        case Custom:
            return "custom";
    }
    return "core";
}

// The result is compared whole with a parsed root's expanded name, so these strings must stay
// equal to the namespace constants in the header plus the local name.
std::string_view DocxPropertyRole::root() const {
    switch (value_) {
        case Core:
            return "{http://schemas.openxmlformats.org/package/2006/metadata/core-properties}coreProperties";
        case App:
            return "{http://schemas.openxmlformats.org/officeDocument/2006/extended-properties}Properties";
        case Custom:
            return "{http://schemas.openxmlformats.org/officeDocument/2006/custom-properties}Properties";
    }
    return {};
}

}  // namespace tavrinel_text_model::properties::docx_parts
