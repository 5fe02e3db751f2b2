/*
 * Fills a codec_kzx::XmlParts with callbacks that turn a Document into package parts and back. On
 * the way out, build wire-encodes slices of the document, wraps them as Base64 text in named
 * elements and serializes each tree through xml_part. On the way in, the read callbacks look up
 * the same element names with snapshot_of and decode them into the Document. The two sides agree
 * by element name alone: a name changed in build must change in its reader too, or that field
 * comes back default-constructed. The check callbacks are simple rules that let a test trigger a
 * rejection.
 */
#pragma once
// Stand-in XML parts for the package tests: each part carries its share of
// the document as a Base64 snapshot, so a package round-trips any document
// exactly while the container is what is under test.
#include <string>
#include <string_view>

#include "codec-kzx/package/manifest.h"
#include "codec-kzx/package/xml_parts.h"
#include "tavrinel-cipher/base64.h"
#include "tavrinel-text-model/snapshot.h"
#include "tavrinel-wire/wire.h"

namespace kzx_test {

using tavrinel_xml::Element;
using tavrinel_text_model::Document;

// Attribute values are written between double quotes, so a quote must be escaped there, while > is
// escaped only in text. Given a>"b, text mode replaces just the > and attribute mode just the
// quote.
inline std::string escaped(std::string_view text, bool attribute) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>' && !attribute) out += "&gt;";
        else if (c == '"' && attribute) out += "&quot;";
        else out += c;
    }
    return out;
}

inline void write_element(const Element& e, std::string& out, int depth) {
    out += '<' + e.name;
    for (const auto& [n, v] : e.attrs) out += ' ' + n + "=\"" + escaped(v, true) + '"';
    if (e.children.empty()) {
        out += "/>";
        return;
    }
    // Text goes out inline, but child elements and the closing tag start on a new line, indented
    // two spaces per level. An element at depth 1 holding only abc therefore has a newline and two
    // spaces between abc and its closing tag.
    out += '>';
    for (const auto& child : e.children) {
        if (const auto* text = child.text()) {
            out += escaped(*text, false);
        } else {
            out += '\n' + std::string(2 * (depth + 1), ' ');
            write_element(*child.element(), out, depth + 1);
        }
    }
    out += '\n' + std::string(2 * depth, ' ') + "</" + e.name + '>';
}

inline std::string document_text(const Element& root) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    write_element(root, out, 0);
    return out + '\n';
}

// The Base64 alphabet has no character that escaped would change, so binary wire data can sit in
// the element as ordinary text.
template <typename T>
Element snapshot_element(std::string name, const T& value) {
    Element e(std::move(name));
    e.children.emplace_back(tavrinel_cipher::base64::encode(tavrinel_wire::encode(value)));
    return e;
}

template <typename T>
T snapshot_of(const Element& root, std::string_view name) {
    const Element* e = root.child(name);
    // An absent child and a failed wire decode both end in T{}, so the caller sees a default value
    // in either case, not an error.
    if (!e) return T{};
    auto bytes = tavrinel_cipher::base64::decode(e->text());
    auto value = tavrinel_wire::decode<T>(*bytes);
    return value ? std::move(*value) : T{};
}

inline codec_kzx::Part xml_part(std::string name, Element root) {
    auto text = document_text(root);
    return {std::move(name), "application/xml", codec_kzx::Bytes(text.begin(), text.end())};
}

// Matches the whole URI and gives nullopt for one outside the table. The returned view points at a
// string literal, so it stays valid after the call.
inline std::optional<std::string_view> prefix_of(std::string_view uri) {
    static const std::pair<std::string_view, std::string_view> table[] = {
        {"urn:quobrix:core:1", "m"},   {"urn:quobrix:write:1", "w"},   {"urn:quobrix:text:1", "t"},
        {"urn:quobrix:table:1", "tb"}, {"urn:quobrix:graphic:1", "g"}, {"http://purl.org/dc/elements/1.1/", "dc"}};
    for (const auto& [u, p] : table)
        if (u == uri) return p;
    return std::nullopt;
}

inline codec_kzx::XmlParts stub_parts() {
    codec_kzx::XmlParts xml;
    xml.build = [](const Document& d, const codec_kzx::WriteOptions&, const codec_kzx::MediaRenames& renames) {
        std::vector<codec_kzx::Part> out;
        Element meta("m:meta");
        meta.children.emplace_back(snapshot_element("m:properties", d.properties));
        out.push_back(xml_part("meta.xml", codec_kzx::with_ns(meta, {"m", "dc"})));
        Element settings("m:settings");
        settings.children.emplace_back(snapshot_element("m:snapshot", d.settings));
        out.push_back(xml_part("settings.xml", codec_kzx::with_ns(settings, {"m"})));
        Element styles("m:styles");
        styles.children.emplace_back(snapshot_element("m:styles", d.styles));
        styles.children.emplace_back(snapshot_element("m:numbering", d.numbering));
        out.push_back(xml_part("styles.xml", codec_kzx::with_ns(styles, {"m", "t", "tb"})));
        Element content("w:document");
        content.children.emplace_back(snapshot_element("m:sections", d.sections));
        content.children.emplace_back(snapshot_element("m:footnotes", d.footnotes));
        content.children.emplace_back(snapshot_element("m:endnotes", d.endnotes));
        // Where media are referred to, the package names stand.
        for (const auto& [key, name] : renames) {
            Element ref("g:image");
            ref.attrs = {{"key", name}};
            content.children.emplace_back(std::move(ref));
        }
        out.push_back(xml_part("content.xml", codec_kzx::with_ns(content, {"m", "w", "t", "tb", "g"})));
        // comments.xml exists only when the document has comments, so the list holds four parts or
        // five.
        if (!d.comments.empty()) {
            Element comments("m:comments");
            comments.children.emplace_back(snapshot_element("m:snapshot", d.comments));
            out.push_back(xml_part("comments.xml", codec_kzx::with_ns(comments, {"m", "w", "t", "tb", "g"})));
        }
        return out;
    };
    // Nothing is parsed here: a single 0x01 byte anywhere rejects the part, and empty input
    // passes. A returned string is the error message, nullopt means accepted.
    xml.check_meta = [](std::span<const std::uint8_t> bytes) -> std::optional<std::string> {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (text.find("\x01") != std::string_view::npos) return "Invalid document property update";
        return std::nullopt;
    };
    xml.document = document_text;
    xml.prefix_of = prefix_of;
    xml.check_odf_field = [](const Element& e) -> std::optional<std::string> {
        if (e.attr("kind") == std::optional<std::string_view>("bogus")) return "unknown ODF field kind";
        return std::nullopt;
    };
    // Accepts exactly four words of digits, each with at most one leading minus, so "10 -5 0 0"
    // passes. A leading or doubled space yields an empty word and fails, as does a lone minus; one
    // trailing space is accepted because pos then equals the size and the loop ends. Empty input
    // leaves n at 0 and fails. Magnitude is not limited.
    xml.crop_parses = [](std::string_view crop) {
        int n = 0;
        for (std::size_t pos = 0; pos < crop.size();) {
            auto end = std::min(crop.find(' ', pos), crop.size());
            auto word = crop.substr(pos, end - pos);
            if (word.starts_with('-')) word.remove_prefix(1);
            if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos) return false;
            ++n;
            pos = end + 1;
        }
        return n == 4;
    };
    xml.reset_style_ids = [] {};
    // The lookup is among the children of root, so "m:styles" here means the inner snapshot
    // element, not the part's root of the same name.
    xml.read_styles = [](const Element& root, Document& d) {
        d.styles = snapshot_of<tavrinel_text_model::styles::StyleSheet>(root, "m:styles");
        d.numbering = snapshot_of<tavrinel_text_model::numbering::NumberingDefs>(root, "m:numbering");
    };
    xml.read_settings = [](const Element& root, Document& d) {
        d.settings = snapshot_of<tavrinel_text_model::DocSettings>(root, "m:snapshot");
    };
    xml.read_content = [](const Element& root, Document& d) {
        d.sections = snapshot_of<std::vector<tavrinel_text_model::Section>>(root, "m:sections");
        d.footnotes = snapshot_of<decltype(d.footnotes)>(root, "m:footnotes");
        d.endnotes = snapshot_of<decltype(d.endnotes)>(root, "m:endnotes");
    };
    // Unlike the other readers, this one gets raw bytes and parses them itself. Both error returns
    // come before d is touched.
    xml.read_meta = [](std::span<const std::uint8_t> bytes,
                       Document& d) -> std::expected<Element, std::string> {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        auto root = tavrinel_xml::parse(text, prefix_of);
        if (!root) return std::unexpected("Invalid metadata XML");
        if (root->name != "m:meta") return std::unexpected("Missing m:meta root");
        d.properties = snapshot_of<tavrinel_text_model::properties::DocumentProperties>(*root, "m:properties");
        // Moving the root out must come last, since snapshot_of still reads from it.
        return std::move(*root);
    };
    xml.read_comments = [](const Element& root, const Element*, Document& d) {
        d.comments = snapshot_of<decltype(d.comments)>(root, "m:snapshot");
    };
    return xml;
}

}  // namespace kzx_test
