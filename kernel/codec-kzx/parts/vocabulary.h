// The toolkit every XML part of a native package is written and read with:
// namespaces, the attribute builder with its "m:x-attrs" extension entries,
// the reading view, value syntaxes, identifier encodings and the serialiser.
#pragma once

#include "tavrinel-core/units.h"
#include "tavrinel-xml/element.h"
#include "tavrinel-xml/parser.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codec_kzx::xml {

using tavrinel_core::units::Length;
using tavrinel_xml::Element;
using tavrinel_xml::Node;

struct Namespace {
    std::string_view prefix;
    std::string_view uri;
};

// Declaration order of every part's root.
inline constexpr Namespace NAMESPACES[] = {
    {"m", "urn:quobrix:core:1"},   {"w", "urn:quobrix:write:1"},   {"t", "urn:quobrix:text:1"},
    {"tb", "urn:quobrix:table:1"}, {"g", "urn:quobrix:graphic:1"}, {"dc", "http://purl.org/dc/elements/1.1/"},
};

inline constexpr std::string_view X_ATTRS = "m:x-attrs";

// The canonical prefix of a namespace URI (exact match), for the parser.
std::optional<std::string_view> prefix_of(std::string_view uri);
const tavrinel_xml::PrefixMapper& prefix_mapper();

// The element with "xmlns:" declarations for the listed prefixes ahead of its
// other attributes, in table order; unknown prefixes are ignored.
Element with_ns(Element element, std::span<const std::string_view> prefixes);

// Attributes of one element being written: plain ones in the order added,
// then one "m:x-attrs" holding the extension entries.
class Attrs {
  public:
    void set(std::string_view name, std::string value);
    void x(std::string_view name, std::string value);
    // A free text (a name, a target, an author): where it holds a character
    // XML cannot carry, the plain attribute gets U+FFFD in its place and the
    // exact text travels as the extension entry "raw:" + name.
    void text(std::string_view name, std::string_view value);
    bool empty() const { return plain_.empty() && ext_.empty(); }

    std::vector<Element::Attribute> finish() &&;
    Element into_el(std::string_view name) &&;

  private:
    std::vector<Element::Attribute> plain_;
    std::vector<Element::Attribute> ext_;
};

// The reading view of one element, with its extension entries decoded.
class Reader {
  public:
    explicit Reader(const Element& element);

    const Element& element() const { return *element_; }
    std::optional<std::string_view> attr(std::string_view name) const { return element_->attr(name); }
    // Extension entry by exact name; a repeated name keeps the later value.
    std::optional<std::string_view> x(std::string_view name) const;
    // A free text written by Attrs::text: the exact entry, else the plain attribute.
    std::optional<std::string> text(std::string_view name) const;
    std::optional<std::uint8_t> u8(std::string_view name) const;
    std::optional<std::uint16_t> u16(std::string_view name) const;
    std::optional<std::uint32_t> u32(std::string_view name) const;

  private:
    const Element* element_;
    std::vector<std::pair<std::string, std::string>> ext_;
};

// "m:x-attrs" value codec.
std::string encode_entries(std::span<const Element::Attribute> entries);
std::vector<std::pair<std::string, std::string>> decode_entries(std::string_view value);

void push_text(std::vector<Node>& children, std::string text);

// Value syntaxes; a value that does not parse is absent.
std::string_view trimmed(std::string_view text);
std::optional<bool> parse_bool(std::string_view text);
std::optional<std::uint64_t> parse_uint(std::string_view text, std::uint64_t max);
template <class T>
std::optional<T> parse_int(std::string_view text) {
    auto v = parse_uint(text, std::numeric_limits<T>::max());
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}
std::optional<Length> parse_len(std::string_view text);
std::optional<std::uint32_t> parse_color(std::string_view text);
bool is_language(std::string_view text);

std::string bool_out(bool value);
std::string len_out(Length value);
std::string color_out(std::uint32_t rgb);

// Identifier encodings.
std::string style_id_out(std::string_view id);
std::string local_id_out(std::string_view id);
std::string style_id_in(std::string_view text);

using StyleIds = std::map<std::string, std::string, std::less<>>;
// Replaces the calling thread's map of hashed style ids.
void set_style_ids(StyleIds ids);

// Whether XML 1.0 can carry the character, and every character of a text.
bool xml_char(char32_t c);
bool fits_xml(std::string_view text);

void ser(const Element& element, std::string& out, bool pretty, std::size_t depth);
// A whole part: declaration, line feed, the root written pretty, line feed.
std::string document(const Element& root);

}  // namespace codec_kzx::xml
