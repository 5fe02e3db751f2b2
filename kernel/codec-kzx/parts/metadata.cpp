/*
 * Builds the "m:meta" element from a document's properties and reads it back. On writing, caller
 * options go both into the stored property source and into the plain elements; the source's bytes
 * then travel in a Base64 carrier, next to a hash that ties them to those plain elements. On
 * reading, the hash is computed again under the rules of the carrier's binding version: a match
 * yields the properties parsed from the carried bytes, a mismatch those of the plain elements plus
 * a warning. Both directions reach the hash through header_filtered, normalized and binding_hash,
 * so a change in any of these alters which stored parts still match.
 */
#include "codec-kzx/parts/metadata.h"

#include "codec-kzx/parts/comments.h"
#include "codec-kzx/parts/statistics.h"

#include "tavrinel-base/try.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-text-model/properties/property_updates.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

#include <algorithm>

namespace codec_kzx::metadata {

namespace {

using tavrinel_text_model::properties::PropertyUpdates;
using tavrinel_text_model::properties::PropertyValues;
using xml::Node;

constexpr std::string_view CARRIER_SOURCE = "document-properties";
constexpr std::string_view FAILURE_SOURCE = "invalid-document-properties";

// Lower case, high half first: the byte 0xAF gives "af". read() compares the result as text, so
// changing the case would make stored hashes stale.
std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The validity check comes first, so the loop decodes well-formed UTF-8. An empty string passes.
bool xml_text(std::string_view s) {
    if (!tavrinel_unicode::utf::valid_utf8(s)) return false;
    for (std::size_t pos = 0; pos < s.size();)
        if (!xml::xml_char(tavrinel_unicode::utf::next_utf8(s, pos))) return false;
    return true;
}

// Also true for an empty string, so an empty text node does not stop normalized from dropping the
// space around elements.
bool white_space_only(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(text, pos))) return false;
    return true;
}

bool first_source_is(const Element& e, std::string_view value) {
    auto source = e.attr("source");
    return e.name == "m:x" && source && *source == value;
}

// Decides whether an author list stays out of the hash. One attribute other than "name" or "id",
// on an author or on the list itself, or an element inside an author, makes the list ordinary
// content that the hash covers.
bool plain_authors(const Element& e) {
    if (e.name != "m:authors" || !e.attrs.empty()) return false;
    return std::ranges::all_of(e.children, [](const Node& n) {
        const Element* a = n.element();
        if (!a) return true;
        return a->name == "m:author" && std::ranges::empty(a->elements()) &&
               std::ranges::all_of(a->attrs,
                                   [](const auto& attr) { return attr.first == "name" || attr.first == "id"; });
    });
}

// Any subset of the four counts qualifies, even none; an unknown attribute or a child element
// brings the whole element under the hash.
bool plain_statistics(const Element& e) {
    static constexpr std::string_view counts[] = {"words", "characters", "paragraphs", "tables"};
    if (e.name != "m:statistics" || !std::ranges::empty(e.elements())) return false;
    return std::ranges::all_of(e.attrs, [](const auto& a) {
        return std::ranges::find(counts, std::string_view(a.first)) != std::end(counts);
    });
}

Element text_el(std::string_view name, const std::string& text) {
    Element e{std::string(name)};
    xml::push_text(e.children, text);
    return e;
}

Element at_el(std::string_view name, const std::string& at) {
    xml::Attrs a;
    a.set("at", at);
    return std::move(a).into_el(name);
}

// Maps a stored value type to the word written in "type"; an unknown type gives none, and the
// attribute is left out. A "date" is judged by its value: "2024-05-01" stays "date",
// "2024-05-01T10:00" becomes "datetime". The view may point into the type argument, so it must be
// copied while that string lives.
std::optional<std::string_view> written_type(const std::optional<std::string>& type, std::string_view value) {
    if (!type) return std::nullopt;
    const std::string& t = *type;
    if (t == "string" || t == "time") return "string";
    if (t == "bool" || t == "boolean") return "bool";
    if (t == "int" || t == "float" || t == "datetime" || t == "uuid" || t == "uri") return std::string_view(t);
    if (t == "date") return value.find('T') != std::string_view::npos ? "datetime" : "date";
    return std::nullopt;
}

// Rows 1 to 14: the plain elements, with option texts taking the stored ones' place.
void put_plain(Element& root, const Document& doc, const PropertyValues& v, const MetaOptions& o) {
    auto put_text = [&](std::string_view name, const std::optional<std::string>& option,
                        const std::optional<std::string>& stored) {
        if (option)
            root.children.emplace_back(text_el(name, *option));
        else if (stored)
            root.children.emplace_back(text_el(name, *stored));
    };
    auto put_at = [&](std::string_view name, const std::optional<std::string>& option,
                      const std::optional<std::string>& stored) {
        if (option)
            root.children.emplace_back(at_el(name, *option));
        else if (stored)
            root.children.emplace_back(at_el(name, *stored));
    };
    put_text("dc:title", o.title, v.title);
    put_text("dc:language", o.language, v.language);
    put_text("dc:subject", std::nullopt, v.subject);
    put_text("dc:description", std::nullopt, v.description);
    put_text("dc:creator", std::nullopt, v.creator);
    std::optional<std::string> id;
    // Carries the same "urn:uuid:" prefix as the update in meta_el, so the plain identifier and
    // the stored source agree.
    if (o.document_id) id = "urn:uuid:" + *o.document_id;
    put_text("dc:identifier", id, v.identifier);
    put_at("m:created", o.created, v.creation_date);
    put_at("m:modified", o.modified, v.modification_date);
    put_at("m:printed", std::nullopt, v.print_date);
    if (!doc.comments.empty()) root.children.emplace_back(comments::authors_el(comments::authors(doc)));
    if (v.template_) {
        xml::Attrs a;
        if (v.template_->href) a.set("ref", *v.template_->href);
        if (v.template_->title) a.set("name", *v.template_->title);
        root.children.emplace_back(std::move(a).into_el("m:template"));
    }
    if (!v.keywords.empty()) {
        Element list{"m:keywords"};
        for (const std::string& k : v.keywords) list.children.emplace_back(text_el("m:keyword", k));
        root.children.emplace_back(std::move(list));
    }
    if (v.editing_cycles || v.editing_duration) {
        xml::Attrs a;
        if (v.editing_cycles) a.set("cycles", *v.editing_cycles);
        if (v.editing_duration) a.set("duration", *v.editing_duration);
        root.children.emplace_back(std::move(a).into_el("m:editing"));
    }
    if (!v.custom.empty()) {
        Element list{"m:custom"};
        for (const auto& p : v.custom) {
            xml::Attrs a;
            a.set("name", p.name);
            if (auto t = written_type(p.value_type, p.value)) a.set("type", std::string(*t));
            Element e = std::move(a).into_el("m:property");
            xml::push_text(e.children, p.value);
            list.children.emplace_back(std::move(e));
        }
        root.children.emplace_back(std::move(list));
    }
}

// Needs both source and source_format, which are dereferenced unchecked. The hash is taken over
// the root as it stands, so the plain elements must be in place first. The carrier itself and the
// statistics may follow, because header_filtered removes them again when the part is read.
Element carrier_el(const Element& root, const DocumentProperties& props) {
    bool otherwise_empty = std::ranges::empty(header_filtered(root).elements());
    // Version 3 also drops white space from an "m:meta" that has no elements left after filtering.
    // Under version 2, indentation around the removed carrier and statistics would stay in the
    // hashed text of an otherwise empty root and break the match.
    int version = otherwise_empty || props.opaque ? 3 : 2;
    std::span<const std::uint8_t> source = *props.source;
    xml::Attrs a;
    a.set("source", std::string(CARRIER_SOURCE));
    a.set("part", "meta.xml");
    a.set("mode", "part");
    a.set("hash", binding_hash(root, *props.source_format, source, version));
    Element carrier = std::move(a).into_el("m:x");
    xml::Attrs s;
    s.set("format", std::string(tavrinel_text_model::properties::word_of(*props.source_format)));
    s.set("encoding", "base64");
    s.set("binding-version", std::to_string(version));
    Element ps = std::move(s).into_el("m:property-source");
    xml::push_text(ps.children, tavrinel_cipher::base64::encode(source));
    carrier.children.emplace_back(std::move(ps));
    return carrier;
}

Element statistics_el(const Document& doc) {
    auto c = statistics::count(doc);
    xml::Attrs a;
    a.set("words", std::to_string(c.words));
    a.set("characters", std::to_string(c.characters));
    a.set("paragraphs", std::to_string(c.paragraphs));
    a.set("tables", std::to_string(c.tables));
    return std::move(a).into_el("m:statistics");
}

// Only the canonical vocabulary, so that the copy serialises as XML again.
Element canonical_copy(const Element& e) {
    Element out{e.name};
    // Names beginning with '{' are left out, for attributes here and for elements below; the
    // carrier is dropped too, so the copy holds just the plain values.
    for (const auto& a : e.attrs)
        if (!a.first.starts_with('{')) out.attrs.push_back(a);
    for (const Node& n : e.children) {
        if (const Element* c = n.element()) {
            if (c->name.starts_with('{') || first_source_is(*c, CARRIER_SOURCE)) continue;
            out.children.emplace_back(canonical_copy(*c));
        } else {
            out.children.push_back(n);
        }
    }
    return out;
}

// The properties of the plain elements, for a carrier whose digest no longer matches.
std::expected<DocumentProperties, std::string> plain_properties(const Element& root) {
    static constexpr std::string_view prefixes[] = {"m", "dc"};
    std::string text = xml::document(xml::with_ns(canonical_copy(root), prefixes));
    auto props = DocumentProperties::from_xml(PropertySource::Kzx, text);
    if (!props) return std::unexpected(props.error().text);
    return std::move(*props);
}

struct Carried {
    PropertySource format;
    std::vector<std::uint8_t> bytes;
    int version;
};

// Unpacks the carrier, checking structure, format, version, size and encoding in that order, with
// a separate message for each failure.
std::expected<Carried, std::string> carried(const Element& carrier) {
    auto elements = carrier.elements();
    auto count = std::ranges::distance(elements);
    if (count == 0) return std::unexpected(std::string(MISSING_SOURCE));
    // Safe to dereference because a count of zero has already returned.
    const Element& ps = *elements.begin();
    if (count > 1 || ps.name != "m:property-source" || ps.attr("encoding") != "base64" ||
        !std::ranges::empty(ps.elements()))
        return std::unexpected(std::string(INVALID_SOURCE));
    auto format_word = ps.attr("format");
    auto format = format_word ? tavrinel_text_model::properties::parse_source(*format_word) : std::nullopt;
    if (!format) return std::unexpected(std::string(UNKNOWN_FORMAT));
    // A source without "binding-version" is checked under the rules of version 1.
    int version = 1;
    if (auto v = ps.attr("binding-version")) {
        if (*v != "1" && *v != "2" && *v != "3") return std::unexpected(std::string(UNKNOWN_VERSION));
        version = (*v)[0] - '0';
    }
    std::string text = ps.text();
    // Tested before decoding, so an oversized text costs no decoded buffer. The cap is 33,554,432
    // bytes in groups of three, rounded up to 11,184,811, times four characters. White space in
    // the text counts towards it.
    if (text.size() > MAX_SOURCE_BASE64) return std::unexpected(std::string(SOURCE_TOO_LARGE));
    auto bytes = tavrinel_cipher::base64::decode(text);
    if (!bytes) return std::unexpected(std::string(INVALID_ENCODING));
    return Carried{*format, std::move(*bytes), version};
}

}  // namespace

Element meta_el(const Document& doc, const MetaOptions& o) {
    std::optional<std::string> failure;
    // A copy, so the updates below leave the document unchanged.
    DocumentProperties props = doc.properties;
    for (const auto* option : {&o.document_id, &o.created, &o.modified, &o.title, &o.language})
        if (*option && !xml_text(**option)) failure = std::string(INVALID_OPTION_CHARACTER);
    // One unusable option cancels all updates to the stored source.
    if (!failure && props.source_format) {
        PropertyUpdates u;
        using tavrinel_text_model::properties::set_to;
        if (o.title) u.title = set_to(*o.title);
        if (o.language) u.language = set_to(*o.language);
        if (o.document_id) u.identifier = set_to("urn:uuid:" + *o.document_id);
        if (o.created) u.creation_date = set_to(*o.created);
        if (o.modified) u.modification_date = set_to(*o.modified);
        // Without options the source is left alone and its bytes go out as they were stored.
        if (!u.empty()) {
            auto updated = props.with_updates(u);
            if (updated)
                props = std::move(*updated);
            else
                failure = updated.error().text;
        }
    }
    Element root{"m:meta"};
    // Must come before carrier_el, which hashes what the root holds at that point.
    put_plain(root, doc, *props.values, o);
    if (props.source_format) root.children.emplace_back(carrier_el(root, props));
    // read() refuses a part with this marker before it looks at any carrier, so a failed update is
    // not taken for a finished one.
    if (failure) {
        xml::Attrs a;
        a.set("source", std::string(FAILURE_SOURCE));
        Element marker = std::move(a).into_el("m:x");
        xml::push_text(marker.children, *failure);
        root.children.emplace_back(std::move(marker));
    }
    root.children.emplace_back(statistics_el(doc));
    return root;
}

// Looks at the root's direct children and copies the rest, text nodes included, in their order.
// Whatever is dropped here can change without making the carrier stale.
Element header_filtered(const Element& root) {
    Element out{root.name};
    out.attrs = root.attrs;
    for (const Node& n : root.children) {
        if (const Element* e = n.element())
            if (first_source_is(*e, CARRIER_SOURCE) || plain_authors(*e) || plain_statistics(*e)) continue;
        out.children.push_back(n);
    }
    return out;
}

// Brings equivalent trees to one form before hashing, level by level. The steps depend on the
// version, and a carrier is checked with the version it names, so altering the rules of an
// existing version would turn its stored carriers stale.
Element normalized(Element e, int version) {
    if (version >= 2) std::erase_if(e.children, [](const Node& n) { return n.text() && n.text()->empty(); });
    // Namespace declarations do not count, since meta_el builds its root without them while a
    // parsed root may have them.
    std::erase_if(e.attrs, [](const auto& a) { return a.first == "xmlns" || a.first.starts_with("xmlns:"); });
    // Attribute order does not count either: b="1" a="2" and a="2" b="1" hash alike.
    std::ranges::stable_sort(e.attrs, [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    bool has_element = std::ranges::any_of(e.children, &Node::is_element);
    // White space between elements is treated as indentation and removed, but a leaf keeps its
    // own: a keyword of a single space still has that space. If any text here is more than white
    // space, all the text stays.
    if (has_element || (version == 3 && e.name == "m:meta")) {
        bool all_space =
            std::ranges::all_of(e.children, [](const Node& n) { return !n.text() || white_space_only(*n.text()); });
        if (all_space) std::erase_if(e.children, [](const Node& n) { return n.text() != nullptr; });
    }
    for (Node& n : e.children)
        if (Element* c = n.element()) *c = normalized(std::move(*c), version);
    return e;
}

std::string header_hash(const Element& root, int version) {
    std::string text;
    xml::ser(normalized(header_filtered(root), version), text, true, 0);
    return hex(tavrinel_cipher::sha256::sha256(bytes_of(text)));
}

// Hashes the 64 hex characters of the header hash, the format word and the 32 raw digest bytes of
// the source, joined in that order; a three-letter word makes 99 bytes. The version takes effect
// through normalized alone.
std::string binding_hash(const Element& root, PropertySource format, std::span<const std::uint8_t> source,
                         int version) {
    std::string input = header_hash(root, version);
    input += tavrinel_text_model::properties::word_of(format);
    auto digest = tavrinel_cipher::sha256::sha256(source);
    input.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    return hex(tavrinel_cipher::sha256::sha256(bytes_of(input)));
}

std::expected<MetaRead, std::string> read(std::string_view bytes) {
    auto parsed = tavrinel_xml::parse_complete(bytes, xml::prefix_mapper());
    if (!parsed) return std::unexpected(parsed.error().display());
    Element root = std::move(*parsed);
    if (root.name != "m:meta") return std::unexpected(std::string(EXPECTED_META));
    // These point into root's children, so root must not be moved or changed until the hash
    // comparison is done.
    std::vector<const Element*> carriers;
    for (const Element& e : root.children_named("m:x")) {
        if (first_source_is(e, FAILURE_SOURCE)) return std::unexpected(std::string(INVALID_UPDATE));
        if (first_source_is(e, CARRIER_SOURCE)) carriers.push_back(&e);
    }
    if (carriers.size() > 1) return std::unexpected(std::string(DUPLICATE_SOURCE));
    if (carriers.empty()) {
        // With no carrier, the part itself is the property source and is parsed as it came in.
        auto props = DocumentProperties::from_xml(PropertySource::Kzx, bytes);
        if (!props) return std::unexpected(props.error().text);
        return MetaRead{std::move(*props), std::move(root), std::nullopt};
    }
    TAVRINEL_LET(source, carried(*carriers[0]));
    // A missing "hash" compares unequal and so takes the same path as a wrong one: the plain
    // elements supply the properties, and the reader gets a warning instead of an error.
    if (carriers[0]->attr("hash") != binding_hash(root, source.format, source.bytes, source.version)) {
        TAVRINEL_LET(props, plain_properties(root));
        return MetaRead{std::move(props), std::move(root), std::string(STALE_WARNING)};
    }
    std::string_view text(reinterpret_cast<const char*>(source.bytes.data()), source.bytes.size());
    // The carried bytes are parsed in their own format, not as this part's vocabulary. A parse
    // failure here is an error and does not fall back to the plain elements.
    auto props = DocumentProperties::from_xml(source.format, text);
    if (!props) return std::unexpected(props.error().text);
    return MetaRead{std::move(*props), std::move(root), std::nullopt};
}

}  // namespace codec_kzx::metadata
