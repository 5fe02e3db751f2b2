// Byte-span edits of stored property XML. Nothing is re-serialised: each
// primitive reads the source index and appends replacements, which the caller
// applies together, so every byte outside the edited spans stays as stored.
#pragma once

#include "tavrinel-text-model/properties/property_error.h"

#include "tavrinel-xml/source.h"

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_text_model::properties::edit {

using tavrinel_xml::source::Replacement;
using tavrinel_xml::source::SourceDocument;
using Replacements = std::vector<Replacement>;
using Prefixes = std::set<std::string, std::less<>>;

inline constexpr std::string_view XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view DCTERMS_NAMESPACE = "http://purl.org/dc/terms/";

inline constexpr PropertyMessage MISSING_SCOPE{
    PropertyError::Kind::Internal, "нет области пространств имён для свойства / Missing property namespace scope"};
inline constexpr PropertyMessage OVERLAPPING_REPLACEMENTS{
    PropertyError::Kind::Internal, "замены в свойствах перекрываются / Overlapping property entry replacements"};
inline constexpr PropertyMessage MISSING_DATE_SCOPE{
    PropertyError::Kind::Internal, "нет области пространств имён для даты DOCX / Missing DOCX date scope"};
inline constexpr PropertyMessage UNSUPPORTED_DATE_TYPE{
    PropertyError::Kind::Unsupported, "неподдерживаемый xsi:type даты DOCX / Unsupported DOCX date xsi:type"};

// "{namespace}local", as the source index spells element names.
std::string expanded_name(std::string_view ns, std::string_view local);

// The quote that delimits an attribute value; none for element content.
std::string escaped(std::string_view text, std::optional<char> quote = std::nullopt);

std::expected<std::optional<std::size_t>, PropertyError> unique(const SourceDocument& doc, std::size_t parent,
                                                                std::string_view ns, std::string_view local);

// Prefixes that appear as "prefix:" inside attribute values or text (such as
// dcterms:W3CDTF): binding them anew would change what those values mean.
Prefixes opaque_prefixes(const SourceDocument& doc);
void prefixes(std::string_view text, Prefixes& out);

class Names {
  public:
    Names(std::map<std::string, std::string> bindings, const Prefixes& reserved)
        : reserved_prefixes(reserved), bindings(std::move(bindings)) {}

    std::string name(std::string_view ns, std::string_view local, bool attribute);
    std::string prefix(std::string_view ns);

    std::string declarations;
    const Prefixes& reserved_prefixes;
    std::map<std::string, std::string> bindings;
};

struct AttributeEdit {
    std::string ns;
    std::string local;
    std::optional<std::string> value;  // none removes
};

std::expected<void, PropertyError> text_patch(const SourceDocument& doc, std::size_t element, std::string_view text,
                                              Replacements& out);

std::expected<void, PropertyError> attrs_patch(const SourceDocument& doc, std::size_t element,
                                               const std::vector<AttributeEdit>& edits, const Prefixes& reserved,
                                               Replacements& out);

std::expected<std::string, PropertyError> new_element(const SourceDocument& doc, std::size_t parent,
                                                      std::string_view ns, std::string_view local,
                                                      const std::vector<AttributeEdit>& attributes,
                                                      const std::optional<std::string>& text, const Prefixes& reserved,
                                                      bool docx_date);

void append(const SourceDocument& doc, std::size_t element, std::string_view markup, Replacements& out);

std::expected<std::string, PropertyError> fragment(const SourceDocument& doc, std::size_t element,
                                                   const Replacements& replacements);

std::expected<void, PropertyError> date_type(const SourceDocument& doc, std::size_t element, const Prefixes& reserved,
                                             Replacements& out);

}  // namespace tavrinel_text_model::properties::edit
