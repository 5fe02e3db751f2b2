/*
 * Packs DOCX property parts into one XML text with Base64 bodies, reads such a text back, and
 * applies the naming rules for parts. envelope takes its size limit from envelope_bound before it
 * builds anything; decode parses the text and passes the children of the root to decode_part,
 * stopping at the first error. decode returns paths as written. The path rules live in valid_path,
 * which distinct_valid_paths and validate_recovery_parts call for whole sets of parts.
 */
#include "tavrinel-text-model/properties/docx_envelope.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/properties/property_patch.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/source.h"

#include <algorithm>
#include <array>
#include <set>

namespace tavrinel_text_model::properties::docx_parts {

namespace {

using tavrinel_xml::source::SourceDocument;
using tavrinel_xml::source::SourceElement;

// Names of the document's own parts: a property part must never replace one.
constexpr std::array<std::string_view, 10> RESERVED_PARTS = {
    "_rels/.rels",        "[content_types].xml", "word/document.xml", "word/styles.xml",   "word/settings.xml",
    "word/numbering.xml", "word/footnotes.xml",  "word/endnotes.xml", "word/comments.xml", "word/theme/theme1.xml"};

// Refuses the C0 controls, DEL and the C1 controls along with five punctuation marks. Without '%'
// a name cannot hide a separator as %2F, and without '\\' there is no second separator beside the
// '/' that segments_ok splits on.
bool forbidden_character(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '#' || c == '%' || c == ':' || c == '?' || c == '\\';
}

// "word/header12.xml", "word/footer3.xml": the numbered story parts.
bool story_part(std::string_view lower) {
    for (std::string_view stem : {"word/header", "word/footer"}) {
        if (!lower.starts_with(stem) || !lower.ends_with(".xml")) continue;
        // The 4 is the length of ".xml". For "word/header12.xml" that is 17 - 11 - 4 = 2
        // characters, "12"; "word/header.xml" leaves no digits and so is not a story part.
        auto digits = lower.substr(stem.size(), lower.size() - stem.size() - 4);
        if (lower.size() >= stem.size() + 4 && !digits.empty() &&
            std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

// Walks the path one '/' at a time. In "a//b" the second slash is found right where the segment
// starts, so the segment is empty and the path is refused. Refusing "." and ".." keeps a name from
// having a second spelling or climbing out of its folder.
bool segments_ok(std::string_view path) {
    std::size_t start = 0;
    while (true) {
        auto slash = path.find('/', start);
        auto segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// Compares the namespace and local name together, so the prefix used in the stored text does not
// matter.
bool envelope_element(const SourceElement& e, std::string_view local) {
    return e.expanded == "{" + std::string(ENVELOPE_NAMESPACE) + "}" + std::string(local);
}

// An attribute that is present but empty gives an empty string; only a missing one gives nullopt.
std::optional<std::string> attribute(const SourceDocument& doc, const SourceElement& e, std::string_view name) {
    for (const auto& a : e.attributes)
        if (a.expanded == name) return doc.value(a);
    return std::nullopt;
}

bool base64_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::expected<Bytes, PropertyError> part_bytes(const SourceDocument& doc, std::size_t element) {
    // No form feed can reach the codec: XML text cannot hold one.
    auto text = doc.text_value(element).value_or("");
    auto bytes = tavrinel_cipher::base64::decode(text);
    if (!bytes) return fail(INVALID_BASE64);
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!base64_space(c)) compact += c;
    // Encoding the decoded bytes again must give the same characters once whitespace is dropped,
    // so a body has one accepted spelling. If the codec let "QR==" through as the byte 'A', it
    // would encode back as "QQ==" and be refused here.
    if (tavrinel_cipher::base64::encode(*bytes) != compact) return fail(NONCANONICAL_BASE64);
    return std::move(*bytes);
}

// Checks the shape first, then the role, then the path, and decodes the body last, so a malformed
// element costs no Base64 work. Child elements are refused because the body must be text alone.
std::expected<DocxPropertyPart, PropertyError> decode_part(const SourceDocument& doc, std::size_t index) {
    const auto& e = doc.elements[index];
    auto encoding = attribute(doc, e, "encoding");
    if (!envelope_element(e, "part") || !e.children.empty() || !encoding || *encoding != "base64")
        return fail(INVALID_CHILD);
    auto role_word = attribute(doc, e, "role");
    auto role = role_word ? DocxPropertyRole::from_word(*role_word) : std::nullopt;
    if (!role) return fail(UNKNOWN_ROLE);
    auto path = attribute(doc, e, "path");
    if (!path) return fail(MISSING_PATH);
    TAVRINEL_LET(bytes, part_bytes(doc, index));
    return DocxPropertyPart{*role, *path, std::move(bytes)};
}

}  // namespace

// The map key becomes the path, and parts whose relationship gives no role are skipped. Two parts
// with the same role are both returned.
std::vector<DocxPropertyPart> raw_docx_parts(const std::map<std::string, RawPart, std::less<>>& raw_parts) {
    std::vector<DocxPropertyPart> out;
    for (const auto& [name, part] : raw_parts)
        if (auto role = DocxPropertyRole::from_raw_part(part)) out.push_back({*role, name, part.data});
    return out;
}

bool valid_path(std::string_view path) {
    if (path.empty() || path.size() > MAX_PATH_BYTES || path.front() == '/' || path.back() == '/') return false;
    // This must come before the loop below, which steps through the path by code point and relies
    // on well-formed UTF-8.
    if (!tavrinel_unicode::utf::valid_utf8(path)) return false;
    for (std::size_t pos = 0; pos < path.size();)
        if (forbidden_character(tavrinel_unicode::utf::next_utf8(path, pos))) return false;
    if (!segments_ok(path)) return false;
    // RESERVED_PARTS is written in lower case, so the path is lowered before the lookup and
    // "Word/Document.XML" is refused as well. New entries in the table must be lower case too.
    auto lower = tavrinel_base::ascii::to_lower(path);
    if (std::ranges::find(RESERVED_PARTS, lower) != RESERVED_PARTS.end()) return false;
    return !story_part(lower) && !lower.ends_with(".rels");
}

bool distinct_valid_paths(const std::vector<DocxPropertyPart>& parts) {
    std::set<std::string, std::less<>> seen;
    for (const auto& part : parts)
        if (!valid_path(part.path) || !seen.insert(tavrinel_base::ascii::to_lower(part.path)).second) return false;
    return true;
}

// Adds up the worst case per part: 128 for the markup, six characters for each path byte in case
// it is escaped, and four for each started group of three bytes. One part at "docProps/core.xml"
// with 100 bytes gives 128 + 128 + 17 * 6 + 34 * 4 = 494.
std::expected<std::size_t, PropertyError> envelope_bound(const std::vector<DocxPropertyPart>& parts) {
    std::size_t estimate = 128;
    for (const auto& part : parts) {
        std::size_t path_cost = 0;
        std::size_t body = 0;
        // Rounds up by testing the remainder; adding 2 before the division could wrap for a huge
        // size.
        std::size_t groups = part.bytes.size() / 3 + (part.bytes.size() % 3 != 0);
        if (__builtin_mul_overflow(part.path.size(), std::size_t{6}, &path_cost) ||
            __builtin_mul_overflow(groups, std::size_t{4}, &body) ||
            __builtin_add_overflow(estimate, std::size_t{128}, &estimate) ||
            __builtin_add_overflow(estimate, path_cost, &estimate) || __builtin_add_overflow(estimate, body, &estimate))
            return fail(ENVELOPE_OVERFLOW);
    }
    // As path bytes are counted at their escaped worst case, a set close to the limit can be
    // refused although its real text would fit.
    if (estimate > MAX_PART_BYTES) return fail(ENVELOPE_TOO_LARGE);
    return estimate;
}

// An empty list still gives a well-formed root element, but decode refuses that text with
// EMPTY_ENVELOPE.
std::expected<std::string, PropertyError> envelope(const std::vector<DocxPropertyPart>& parts, bool opaque) {
    TAVRINEL_LET(estimate, envelope_bound(parts));
    std::string out;
    out.reserve(estimate);
    out += "<p:parts xmlns:p='";
    out += ENVELOPE_NAMESPACE;
    out += opaque ? "' version='2' mode='opaque'>" : "' version='1'>";
    for (const auto& part : parts) {
        out += "<p:part role='";
        out += part.role.word();
        out += "' path='";
        // The attribute is delimited by single quotes, so that quote must be escaped in the path.
        // Role words come from a fixed set and need no escaping.
        out += edit::escaped(part.path, '\'');
        out += "' encoding='base64'>";
        out += tavrinel_cipher::base64::encode(part.bytes);
        out += "</p:part>";
    }
    out += "</p:parts>";
    if (out.size() > MAX_PART_BYTES) return fail(ENVELOPE_TOO_LARGE);
    return out;
}

std::expected<DecodedEnvelope, PropertyError> decode(std::string_view text) {
    auto doc = SourceDocument::parse(text);
    if (!doc) return fail(PropertyError::Kind::Xml, doc.error().display());
    const auto& root = doc->elements[0];
    auto version = attribute(*doc, root, "version");
    auto mode = attribute(*doc, root, "mode");
    DecodedEnvelope out;
    if (!envelope_element(root, "parts") || !version) return fail(UNSUPPORTED_ENVELOPE);
    // Version 2 is accepted only together with mode "opaque". For version 1 the mode attribute is
    // not considered, and opaque stays false.
    if (*version == "2" && mode && *mode == "opaque")
        out.opaque = true;
    else if (*version != "1")
        return fail(UNSUPPORTED_ENVELOPE);
    for (auto child : root.children) {
        TAVRINEL_LET(part, decode_part(*doc, child));
        out.parts.push_back(std::move(part));
    }
    if (out.parts.empty()) return fail(EMPTY_ENVELOPE);
    return out;
}

std::expected<void, PropertyError> validate_recovery_parts(const std::vector<DocxPropertyPart>& parts) {
    std::set<std::string, std::less<>> seen;
    std::size_t total = 0;
    for (const auto& part : parts) {
        if (!valid_path(part.path) || !seen.insert(tavrinel_base::ascii::to_lower(part.path)).second)
            return fail(COLLIDING_OPAQUE_PATH);
        total += part.bytes.size();
        // The running total is checked before the part is parsed, so no XML work is spent on a set
        // that is already too large.
        if (total > MAX_PART_BYTES) return fail(OPAQUE_TOO_LARGE);
        auto doc = SourceDocument::parse(as_text(part.bytes));
        if (!doc) return fail(PropertyError::Kind::Xml, doc.error().display());
        // The root must agree with the declared role: an app part labelled "core" is well-formed
        // XML but fails here.
        if (doc->elements[0].expanded != part.role.root())
            return fail(PropertyError::Kind::Malformed, "неверное пространство имён или корень части свойств " +
                                                            std::string(part.role.word()) + " / Wrong " +
                                                            std::string(part.role.word()) + " property namespace/root");
    }
    return {};
}

}  // namespace tavrinel_text_model::properties::docx_parts
