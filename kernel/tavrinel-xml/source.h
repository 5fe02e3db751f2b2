// An index of an XML text by byte positions, so that a stored part can be
// changed in place: callers find elements, attributes and text runs by their
// spans and replace a few of them; every other byte (comments, whitespace,
// quoting, prefixes, the byte-order mark) comes back exactly as it was.
#pragma once

#include "tavrinel-xml/element.h"

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel_xml::source {

// The namespace name the "xml" prefix is always bound to.
inline constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";

inline constexpr std::string_view INVALID_REPLACEMENT =
    "неверная или перекрывающаяся замена в исходном тексте / invalid or overlapping source replacement";

// Byte offsets into `SourceDocument::text`, end exclusive.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

struct SourceAttribute {
    std::string name;      // as written
    std::string expanded;  // "{uri}local"; declarations keep their written name
    Span span;             // name to closing quote
    Span value_span;       // between the quotes
    char quote = '"';
};

using NamespaceDeclaration = std::pair<std::string, std::string>;  // prefix ("" = default), URI

struct SourceElement {
    std::string name;
    std::string expanded;
    std::vector<SourceAttribute> attributes;  // source order, declarations included
    std::vector<NamespaceDeclaration> namespaces;
    std::optional<std::size_t> parent;
    std::vector<std::size_t> children;
    // Own character data runs and CDATA sections (delimiters included).
    std::vector<Span> text_spans;
    Span span;
    Span start_tag;
    Span content;  // empty at the end of the start tag for an empty-element tag
    std::optional<Span> end_tag;
};

struct Replacement {
    Span span;  // an empty span inserts
    std::string text;
};

class SourceDocument {
  public:
    std::string text;                     // decoded UTF-8, line ends as stored
    std::vector<SourceElement> elements;  // in start-tag order; the root is 0
    bool utf16 = false;
    bool bom_flag = false;      // UTF-16: little-endian; UTF-8: began with EF BB BF
    bool other_markup = false;  // a comment, CDATA section or instruction other than the declaration

    // Validates with the complete parser (whose error is returned unchanged),
    // then indexes the text.
    static std::expected<SourceDocument, XmlError> parse(std::string_view bytes);

    std::optional<std::string> text_value(std::size_t element) const;
    // An attribute's decoded value: its raw value with line ends normalised,
    // then unescaped. Worked out on each call, as text values are: the index
    // keeps positions, so a long value is not held twice.
    std::string value(const SourceAttribute& attribute) const;
    std::optional<std::map<std::string, std::string>> namespace_bindings(std::size_t element) const;

    // The document with the spans replaced, encoded as the source was, and
    // checked to be well-formed; no bytes at all on failure.
    std::expected<std::string, XmlError> with_replacements(std::span<const Replacement> replacements) const;
};

// The expanded name of a qualified name under the in-scope bindings
// (innermost last).
std::string expanded(std::string_view qname, std::span<const NamespaceDeclaration> bindings, bool attribute);

}  // namespace tavrinel_xml::source
