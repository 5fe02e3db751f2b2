// Which of a DOCX package's preserved parts hold its document properties.
#pragma once

#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrinel_text_model::properties::docx_parts {

inline constexpr std::string_view CORE_NAMESPACE =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr std::string_view APP_NAMESPACE =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr std::string_view CUSTOM_NAMESPACE =
    "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
inline constexpr std::string_view VARIANT_NAMESPACE =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

inline constexpr std::string_view CORE_RELATIONSHIP =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view APP_RELATIONSHIP =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr std::string_view CUSTOM_RELATIONSHIP =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";

class DocxPropertyRole {
  public:
    enum Value : std::uint8_t { Core = 0, App = 1, Custom = 2 };

    constexpr DocxPropertyRole(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // Only parts related from the package root count; short kinds are accepted
    // for app and custom, which is how older imports recorded them.
    static std::optional<DocxPropertyRole> from_raw_part(std::string_view rel_from, std::string_view rel_kind);
    static std::optional<DocxPropertyRole> from_raw_part(const RawPart& part) {
        return from_raw_part(part.rel_from, part.rel_kind);
    }
    static std::optional<DocxPropertyRole> from_relationship(std::string_view relationship_type);
    static std::optional<DocxPropertyRole> from_word(std::string_view word);

    std::string_view word() const;
    // "{namespace}local" of the part's root element.
    std::string_view root() const;

  private:
    Value value_;
};

}  // namespace tavrinel_text_model::properties::docx_parts
