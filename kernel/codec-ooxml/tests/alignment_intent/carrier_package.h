/*
 * Assembles small DOCX packages out of plain strings and hands them to the reader. The helpers
 * nest: a token names a bookmark, which is placed in the body and listed in a catalogue row; the
 * rows go into a catalogue, the catalogue escaped into a custom property, and the finished part
 * into a Package. Package then adds the relationships its filled fields need, zips the parts and
 * reads them. The helpers keep no state and do not check that body, catalogue and styles agree, so
 * a test has to pass matching names to each of them.
 */
#pragma once
// Packages carrying the alignment intent as our writer stores it, written
// here from the stored format: the custom-properties part with the marker and
// catalogue properties, token bookmarks in the body, and the styles,
// numbering and settings parts they refer to.

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/properties/properties.h"
#include "tavrinel-text-model/properties/docx_envelope.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace carrier_package {

using Parts = std::vector<std::pair<std::string, std::string>>;
using codec_ooxml::alignment_intent::esc;

// These are std::string and not string_view, so that a literal can be joined to them with + on
// either side.
inline const std::string CUSTOM_NS = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
inline const std::string VT_NS = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
inline const std::string W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline const std::string FMTID = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

enum class Transport { Utf8, Utf8Bom, Utf16Le, Utf16Be };

// ASCII text in a transport, with the declaration it would carry.
inline std::string encode(const std::string& text, Transport t) {
    // A byte order mark has to be the very first bytes of a part, so text must already begin with
    // its declaration when it comes here.
    switch (t) {
        case Transport::Utf8:
            return text;
        case Transport::Utf8Bom:
            return "\xEF\xBB\xBF" + text;
        case Transport::Utf16Le:
        case Transport::Utf16Be: {
            const bool le = t == Transport::Utf16Le;
            // The letter A becomes FF FE 41 00 in little endian and FE FF 00 41 in big endian.
            // Each char is widened to one unit with a zero high byte, which holds for ASCII only:
            // the bytes of a longer UTF-8 sequence would turn into separate wrong characters.
            std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
            for (char c : text) {
                // Appended as a char, because the literal "\0" would count as an empty string and
                // add nothing.
                if (!le) out += '\0';
                out += c;
                if (le) out += '\0';
            }
            return out;
        }
    }
    // Each of the four transports returns inside the switch; this covers a value outside them,
    // where running off the end would be undefined.
    return text;
}

// Both wide transports declare plain UTF-16 and leave the byte order to the mark. The result is
// still one byte per character and must go through encode together with the text after it.
inline std::string declaration(Transport t) {
    const bool wide = t == Transport::Utf16Le || t == Transport::Utf16Be;
    return std::string("<?xml version=\"1.0\" encoding=\"") + (wide ? "UTF-16" : "UTF-8") +
           "\" standalone=\"yes\"?>\r\n";
}

// Name and value go in as raw XML, so the caller escapes them, as in "A &amp; B". The vt prefix is
// not declared here and must come from the root element.
inline std::string user_property(int pid, const std::string& name, const std::string& value) {
    return "<property fmtid=\"" + FMTID + "\" pid=\"" + std::to_string(pid) + "\" name=\"" + name + "\"><vt:lpwstr>" +
           value + "</vt:lpwstr></property>";
}

// A property as the carrier writes it: declaring its own prefixes.
inline std::string carrier_property(int pid, std::string_view name, const std::string& value) {
    // The value is escaped because a catalogue is itself XML kept as text: its opening "<" is
    // stored as "&lt;". With both prefixes declared here, the property also resolves under a root
    // that declares neither, as in created_part.
    return "<op:property xmlns:op=\"" + CUSTOM_NS + "\" xmlns:vt=\"" + VT_NS + "\" fmtid=\"" + FMTID + "\" pid=\"" +
           std::to_string(pid) + "\" name=\"" + std::string(name) + "\"><vt:lpwstr>" + esc(value) +
           "</vt:lpwstr></op:property>";
}

// The rows are finished XML and are not escaped here. The self_closing flag only writes the
// attribute; custom_part has a flag of its own that shapes the root, and a test wanting both must
// set both.
inline std::string catalogue(const std::string& rows, const std::string& carried = "1", const std::string& graph = "2",
                             bool self_closing = false) {
    return "<zq:alignmentCatalog xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\" carried=\"" + carried +
           "\" graph=\"" + graph + "\"" + (self_closing ? " self-closing=\"1\"" : "") + ">" + rows +
           "</zq:alignmentCatalog>";
}

// A token of kind and code with a counter.
inline std::string token(char kind, char code, int n) {
    // The number is padded with zeros to 24 digits, so 7 becomes 23 zeros and a 7, and the whole
    // name is 10 + 2 + 1 + 24 = 37 bytes. An int has at most 11 characters in decimal, so the
    // subtraction cannot wrap. Decimal digits are also valid hex digits.
    std::string digits = std::to_string(n);
    return std::string("_zqalign1_") + kind + code + "_" + std::string(24 - digits.size(), '0') + digits;
}

// The attributes left at their defaults are still written, but empty, and value says "none".
// Nothing is escaped.
inline std::string bookmark_row(const std::string& name, const std::string& style = "", const std::string& table = "",
                                const std::string& num = "", const std::string& level = "",
                                const std::string& value = "none") {
    return "<zq:bookmark name=\"" + name + "\" style=\"" + style + "\" table=\"" + table + "\" num=\"" + num +
           "\" level=\"" + level + "\" value=\"" + value + "\"/>";
}

// The empty bookmark of a token, as the writer places it.
inline std::string token_mark(const std::string& name, int id) {
    // Start and end are paired by the id, not the name, so each mark in a body needs its own id.
    return "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + name + "\"/><w:bookmarkEnd w:id=\"" +
           std::to_string(id) + "\"/>";
}

// The properties come before the marks because w:pPr has to be the first child of w:p. All three
// arguments are raw XML.
inline std::string para(const std::string& text, const std::string& ppr = "", const std::string& marks = "") {
    return "<w:p>" + (ppr.empty() ? "" : "<w:pPr>" + ppr + "</w:pPr>") + marks + "<w:r><w:t>" + text +
           "</w:t></w:r></w:p>";
}

// The custom-properties part with the two carrier properties added, and the
// same part as it was before the writer added them.
struct Custom {
    std::string stored;
    // Byte for byte what must be left once both carrier properties are cut out, in the same
    // encoding as stored.
    std::string without;
};

inline Custom custom_part(const std::string& catalogue_text, const std::string& existing, bool self_closing,
                          Transport t,
                          const std::string& marker = std::string(codec_ooxml::alignment_intent::NAMESPACE)) {
    // The start tag is left open so that either ">" or "/>" can finish it below.
    const std::string open = declaration(t) + "<Properties xmlns=\"" + CUSTOM_NS + "\" xmlns:vt=\"" + VT_NS + "\"";
    // Pids 10 and 11 leave the low ones to the properties in existing, which must not use these
    // two. Another marker value can be passed to build a part whose marker is not the known
    // namespace.
    const std::string carried = carrier_property(10, codec_ooxml::alignment_intent::MARKER_PROPERTY, marker) +
                                carrier_property(11, codec_ooxml::alignment_intent::CATALOGUE_PROPERTY, catalogue_text);
    // A self-closing root has no children, so existing is ignored here. The stored form needs a
    // full end tag to hold the carrier, while the earlier form goes back to "/>".
    if (self_closing) return {encode(open + ">" + carried + "</Properties>", t), encode(open + "/>", t)};
    return {encode(open + ">" + existing + carried + "</Properties>", t),
            encode(open + ">" + existing + "</Properties>", t)};
}

// The part a writer creates when the document had none.
inline Custom created_part(const std::string& catalogue_text) {
    // The root declares no vt prefix and, stripped, stays a pair of tags rather than becoming
    // self-closing.
    const std::string open = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Properties xmlns=\"" + CUSTOM_NS + "\">";
    // Custom property pids start at 2, so a fresh part uses 2 and 3.
    const std::string carried = carrier_property(2, codec_ooxml::alignment_intent::MARKER_PROPERTY,
                                                 std::string(codec_ooxml::alignment_intent::NAMESPACE)) +
                                carrier_property(3, codec_ooxml::alignment_intent::CATALOGUE_PROPERTY, catalogue_text);
    return {open + carried + "</Properties>", open + "</Properties>"};
}

struct Package {
    std::string body;
    std::string styles;     // children of w:styles; none when empty
    std::string numbering;  // children of w:numbering; none when empty
    std::optional<int> compat_mode;
    std::optional<std::string> custom;  // the custom-properties part
    // Every one of these points at the same part, so 2 gives a duplicate relationship and 0 leaves
    // the part in the package with nothing referring to it. Ignored while custom is unset.
    int custom_relationships = 1;

    Parts parts() const {
        using tavrinel_text_model::properties::docx_parts::CUSTOM_RELATIONSHIP;
        const std::string office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        std::string rels =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" +
            office + "officeDocument\" Target=\"word/document.xml\"/>";
        for (int i = 0; custom && i < custom_relationships; ++i)
            rels += "<Relationship Id=\"rC" + std::to_string(i) + "\" Type=\"" + std::string(CUSTOM_RELATIONSHIP) +
                    "\" Target=\"docProps/custom.xml\"/>";
        rels += "</Relationships>";
        std::string doc_rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        // Each optional part is tested twice, here for its relationship and below for its content.
        // The two conditions must stay the same, or a relationship would point at a part that is
        // not there.
        if (!styles.empty())
            doc_rels += "<Relationship Id=\"rS\" Type=\"" + office + "styles\" Target=\"styles.xml\"/>";
        if (!numbering.empty())
            doc_rels += "<Relationship Id=\"rN\" Type=\"" + office + "numbering\" Target=\"numbering.xml\"/>";
        if (compat_mode)
            doc_rels += "<Relationship Id=\"rT\" Type=\"" + office + "settings\" Target=\"settings.xml\"/>";
        doc_rels += "</Relationships>";
        // Only the custom part has a content type of its own; the other XML parts fall back to the
        // default for the extension. The document root declares zq, so a body may use that prefix
        // without declaring it.
        Parts parts = {
            {"[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/docProps/custom.xml\" ContentType=\"" +
                 std::string(codec_ooxml::properties::CUSTOM_CONTENT_TYPE) + "\"/></Types>"},
            {"_rels/.rels", rels},
            {"word/_rels/document.xml.rels", doc_rels},
            {"word/document.xml", "<w:document xmlns:w=\"" + W_NS +
                                      "\" xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\"><w:body>" + body +
                                      "</w:body></w:document>"},
        };
        if (custom) parts.emplace_back("docProps/custom.xml", *custom);
        if (!styles.empty())
            parts.emplace_back("word/styles.xml", "<w:styles xmlns:w=\"" + W_NS + "\">" + styles + "</w:styles>");
        if (!numbering.empty())
            parts.emplace_back("word/numbering.xml",
                               "<w:numbering xmlns:w=\"" + W_NS + "\">" + numbering + "</w:numbering>");
        if (compat_mode)
            parts.emplace_back("word/settings.xml", "<w:settings xmlns:w=\"" + W_NS +
                                                        "\"><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                                                        "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"" +
                                                        std::to_string(*compat_mode) + "\"/></w:compat></w:settings>");
        return parts;
    }

    codec_ooxml::docx::DocxRead read() const {
        auto read = codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(parts()));
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. A failed read therefore yields an empty result and the test runs on.
        EXPECT_TRUE(read) << (read ? "" : read.error().display());
        if (!read) return {};
        // The streamed text is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(read->notices.empty()) << read->notices.front().text();
        return std::move(*read);
    }
};

// Names of the bookmarks left anywhere in the document's stories.
inline std::vector<std::string> bookmarks(const tavrinel_text_model::Document& d) {
    // Names come in the order visit walks the stories, with duplicates kept. Only start marks
    // count, so a stray end mark goes unnoticed here.
    std::vector<std::string> names;
    codec_ooxml::alignment_intent::visit(d, [&](const tavrinel_text_model::Paragraph& p) {
        for (const auto& in : p.inlines)
            if (const auto* b = in.as<tavrinel_text_model::Inline::BookmarkStart>()) names.push_back(b->name);
    });
    return names;
}

}  // namespace carrier_package
