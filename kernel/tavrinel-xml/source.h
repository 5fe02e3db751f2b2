// An index of an XML text by byte positions, so that a stored part can be
// changed in place: callers find elements, attributes and text runs by their
// spans and replace a few of them; every other byte (comments, whitespace,
// quoting, prefixes, the byte-order mark) comes back exactly as it was.
#pragma once

#include "tavrinel-xml/element.h"
#include "tavrinel-xml/name.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// A Span as the index keeps it, in 32 bits: texts of 4 GiB or more are
// refused, so every element costs a few words.
struct SourceSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    operator Span() const { return {start, end}; }
    bool operator==(const SourceSpan&) const = default;
    friend bool operator==(const SourceSpan& a, const Span& b) { return a.start == b.start && a.end == b.end; }
};

inline constexpr std::string_view INDEX_TOO_LARGE =
    "текст больше 4 ГиБ не индексируется / text of 4 GiB or more cannot be indexed";

// A read-only run of records the document keeps in one array per kind, so
// that an element needs no heap block of its own.
template <class T>
class Run {
  public:
    using value_type = T;
    using const_iterator = const T*;
    using iterator = const T*;

    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    const T& front() const { return data_[0]; }
    const T& back() const { return data_[size_ - 1]; }

    template <class Range>
    friend bool operator==(const Run& a, const Range& b) {
        return std::equal(a.begin(), a.end(), std::begin(b), std::end(b));
    }

  private:
    friend class SourceDocument;
    friend class Indexer;
    const T* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t first_ = 0;  // index of the first record in its array
};

struct SourceAttribute {
    Name name;              // as written
    Name expanded;          // "{uri}local"; declarations keep their written name
    SourceSpan span;        // name to closing quote
    SourceSpan value_span;  // between the quotes
    char quote = '"';
};

using NamespaceDeclaration = std::pair<std::string, std::string>;  // prefix ("" = default), URI

struct SourceElement {
    Name name;
    Name expanded;
    Run<SourceAttribute> attributes;  // source order, declarations included
    Run<NamespaceDeclaration> namespaces;
    std::optional<std::uint32_t> parent;
    Run<std::size_t> children;
    // Own character data runs and CDATA sections (delimiters included).
    Run<SourceSpan> text_spans;
    SourceSpan span;
    SourceSpan start_tag;
    SourceSpan content;  // empty at the end of the start tag for an empty-element tag
    std::optional<SourceSpan> end_tag;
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

    SourceDocument() = default;
    SourceDocument(const SourceDocument& other);
    SourceDocument(SourceDocument&&) noexcept = default;
    SourceDocument& operator=(const SourceDocument& other);
    SourceDocument& operator=(SourceDocument&&) noexcept = default;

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

  private:
    friend class Indexer;
    // Points every element's runs into this document's own arrays.
    void attach_runs();

    std::vector<SourceAttribute> attribute_array_;
    std::vector<NamespaceDeclaration> namespace_array_;
    std::vector<std::size_t> child_array_;
    std::vector<SourceSpan> text_span_array_;
};

// The expanded name of a qualified name under the in-scope bindings
// (innermost last).
std::string expanded(std::string_view qname, std::span<const NamespaceDeclaration> bindings, bool attribute);

}  // namespace tavrinel_xml::source
