/*
 * Reads a text document package from memory into a document and its warnings. `read_odt` checks
 * the declared sizes before it unpacks a part, then goes through the mimetype, the manifest,
 * "content.xml" and "styles.xml"; a `Reader` is made only once these have passed. The `Reader`
 * then collects properties, settings, media types, warnings and body, and its document is moved
 * out at the end. The first failing step ends the read with its error. `is_odt` is a separate
 * quick test that skips the size limits and the other parts.
 */
#include "codec-odf/package/odt_reader.h"

#include <set>

#include "codec-odf/package/compatibility.h"
#include "codec-odf/package/manifest.h"
#include "codec-odf/package/metadata.h"
#include "codec-odf/package/reading.h"
#include "codec-odf/read/namespaces.h"
#include "codec-odf/read/reader.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-base/try.h"
#include "tavrinel-core/trim.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/parser.h"

namespace codec_odf::read {

namespace {

using tavrinel_archive::zip::ZipArchive;
using tavrinel_archive::zip::ZipError;
using tavrinel_xml::Element;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view MANIFEST = "META-INF/manifest.xml";
constexpr std::string_view DUPLICATE_ENTRY = "повторная часть пакета: ";
constexpr std::string_view OVER_LIMIT = "превышен предел распакованного пакета / unpacked package over the limit";
constexpr std::string_view NOT_TEXT = "пакет не является текстовым OpenDocument";
constexpr std::string_view BAD_UTF16 = "manifest.xml: повреждённая кодировка UTF-16";
constexpr std::string_view BAD_UTF8 = "manifest.xml: повреждённая кодировка UTF-8";
constexpr std::string_view MANIFEST_ROOT = "неверный корень manifest.xml";
constexpr std::string_view ENCRYPTED = "чтение зашифрованного ODT пока не поддерживается";
constexpr std::string_view CONTENT_ROOT = "неверный корень content.xml";
constexpr std::string_view STYLES_ROOT = "неверный корень styles.xml";
constexpr std::string_view CARRIER_WITHOUT_META = "Property source part requires meta.xml";

std::string_view text_of(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A duplicate name gets the same wording here as in `check_sizes`; any other archive error passes
// on its own text.
std::expected<ZipArchive, OdtError> open(std::span<const std::uint8_t> bytes) {
    auto zip = ZipArchive::open(bytes);
    if (!zip) {
        // The archive refuses two entries of one name itself; the message is
        // the package's.
        if (zip.error().kind == ZipError::Kind::DuplicateName)
            return fail(std::string(DUPLICATE_ENTRY) + zip.error().text);
        return fail(zip.error().display());
    }
    return ZipArchive::with_budget(std::move(*zip), MAX_PACKAGE_BYTES);
}

// Refused from the central directory alone, before anything is inflated.
std::expected<void, OdtError> check_sizes(const ZipArchive& zip) {
    std::set<std::string_view> names;
    std::uint64_t sum = 0;
    for (const auto& entry : zip.entries()) {
        if (!names.insert(entry.name).second) return fail(std::string(DUPLICATE_ENTRY) + entry.name);
        // The sum so far is at most 256 MiB, so only an entry that declares close to 2^64 bytes
        // can overflow it. Such an entry is reported as PACKAGE_TOO_LARGE, not as OVER_LIMIT.
        if (__builtin_add_overflow(sum, entry.size, &sum)) return fail(package::PACKAGE_TOO_LARGE);
        // Both limits are inclusive: four entries of exactly 64 MiB add up to 256 MiB and pass,
        // and one byte more in the package fails.
        if (entry.size > MAX_ENTRY_BYTES || sum > MAX_PACKAGE_BYTES) return fail(OVER_LIMIT);
    }
    return {};
}

// The comparison is byte for byte, so a "mimetype" with a trailing newline is refused.
std::expected<bool, OdtError> template_flag(const ZipArchive& zip) {
    TAVRINEL_LET(mimetype, package::extract_part(zip, "mimetype"));
    if (text_of(mimetype) == TEMPLATE_MIMETYPE) return true;
    if (text_of(mimetype) == TEXT_MIMETYPE) return false;
    return fail(NOT_TEXT);
}

// `dtd_skipped` carries the fact along because no `Reader` exists yet to take the warning;
// `read_odt` raises it later.
struct Manifest {
    Element root;
    bool dtd_skipped = false;
};

// UTF-16 is decoded for the scan; UTF-8 is scanned as stored, so that a
// parse error after a blanked declaration points at the stored byte.
std::expected<std::string, OdtError> manifest_text(const Bytes& bytes) {
    std::string_view stored = text_of(bytes);
    // Only a byte order mark selects UTF-16: FF FE for little-endian, FE FF for big-endian.
    // Everything else is taken as UTF-8 and has to be valid.
    if (stored.starts_with("\xFF\xFE") || stored.starts_with("\xFE\xFF")) {
        if (!tavrinel_xml::valid_encoding(stored)) return fail(BAD_UTF16);
        return tavrinel_xml::decode_characters(stored);
    }
    if (!tavrinel_unicode::utf::valid_utf8(stored)) return fail(BAD_UTF8);
    return std::string(stored);
}

std::expected<Manifest, OdtError> read_manifest(const ZipArchive& zip) {
    TAVRINEL_LET(bytes, package::extract_part(zip, MANIFEST));
    TAVRINEL_LET(text, manifest_text(bytes));
    TAVRINEL_LET(declaration, manifest::external_declaration(text));
    Manifest out;
    if (declaration) {
        // The declaration is overwritten with as many spaces as it had bytes, so nothing after it
        // moves. One at 40 to 120 becomes 80 spaces, and an error at 300 is still reported at 300.
        text.replace(declaration->begin, declaration->end - declaration->begin, declaration->end - declaration->begin,
                     ' ');
        TAVRINEL_TRY_SET(out.root, xml(text, MANIFEST));
        out.dtd_skipped = true;
    } else {
        // Without a declaration the stored bytes are parsed, not the decoded copy, so the parser
        // meets the encoding of the file itself.
        TAVRINEL_TRY_SET(out.root, xml(text_of(bytes), MANIFEST));
    }
    if (out.root.name != "manifest:manifest") return fail(MANIFEST_ROOT);
    // One hit refuses the whole package, before "content.xml" is unpacked.
    if (out.root.find("manifest:encryption-data")) return fail(ENCRYPTED);
    return out;
}

std::expected<Element, OdtError> read_root(const Bytes& bytes, std::string_view part, std::string_view root,
                                           std::string_view wrong_root) {
    // `xml` gives names with the canonical prefixes, which is why the expected root can be
    // compared as plain text.
    TAVRINEL_LET(element, xml(text_of(bytes), part));
    if (element.name != root) return fail(wrong_root);
    return element;
}

std::expected<void, OdtError> read_properties(const ZipArchive& zip, Reader& reader) {
    bool carrier = zip.find(metadata::PART_NAME) != nullptr;
    // The carrier means nothing without "meta.xml", since its binding is checked against that
    // part. With neither present the document keeps its default properties.
    if (!zip.find("meta.xml")) {
        if (carrier) return fail(CARRIER_WITHOUT_META);
        return {};
    }
    std::optional<Bytes> carried;
    if (carrier) TAVRINEL_TRY_SET(carried, package::extract_part(zip, metadata::PART_NAME));
    TAVRINEL_LET(meta, package::extract_part(zip, "meta.xml"));
    // Both arguments are views, so `meta` and `carried` have to stay alive and unchanged until the
    // call returns.
    auto got =
        metadata::read(text_of(meta), carried ? std::optional(text_of(*carried)) : std::optional<std::string_view>());
    if (!got) {
        OdtError e = std::move(got.error());
        // Only the message is reworded; the rest of the error goes on to the caller.
        e.message = package::metadata_failure(e.message);
        return std::unexpected(std::move(e));
    }
    reader.doc.properties = std::move(got->properties);
    if (got->stale_carrier) reader.warn(std::string(STALE_PROPERTIES));
    return {};
}

std::expected<void, OdtError> read_compatibility(const ZipArchive& zip, Reader& reader) {
    // Without the part the two settings below keep the values the document was created with.
    if (!zip.find(compatibility::PART_NAME)) return {};
    TAVRINEL_LET(bytes, package::extract_part(zip, compatibility::PART_NAME));
    auto settings = compatibility::read(text_of(bytes));
    if (!settings) {
        OdtError e = std::move(settings.error());
        e.message = package::compatibility_failure(e.message);
        return std::unexpected(std::move(e));
    }
    reader.doc.settings.suppress_spacing_before_after_page_break = settings->suppress_spacing_before_after_page_break;
    reader.doc.settings.split_page_break_and_paragraph_mark = settings->split_page_break_and_paragraph_mark;
    return {};
}

void media_types(const Element& manifest, Reader& reader) {
    for (const Element& entry : manifest.children_named("manifest:file-entry")) {
        auto path = entry.attr("manifest:full-path");
        auto type = entry.attr("manifest:media-type");
        // Entries lacking a path or a type are skipped. When a path is listed twice, the later
        // entry wins.
        if (path && type) reader.manifest.insert_or_assign(std::string(*path), std::string(*type));
    }
}

// Every document LibreOffice writes holds an empty office:scripts; only one
// with content has macros we leave out.
bool holds_scripts(const Element& content) {
    const Element* scripts = content.child("office:scripts");
    return scripts && !scripts->elements().empty();
}

void annotation_ends(const Element& text, Reader& reader) {
    // An explicit stack keeps deep nesting off the call stack. Elements are not visited in
    // document order, which does no harm because the names are only collected.
    std::vector<const Element*> stack = {&text};
    while (!stack.empty()) {
        const Element* at = stack.back();
        stack.pop_back();
        if (at->name == "office:annotation-end") {
            if (auto name = at->attr("office:name")) reader.annotation_ends.insert(std::string(*name));
        }
        for (const Element& child : at->elements()) stack.push_back(&child);
    }
}

}  // namespace

// True promises no more than the right mimetype: `read_odt` can still fail on the manifest, the
// content or the limits. The read is capped at MAX_MIMETYPE_BYTES, and any failure on the way
// gives false.
bool is_odt(std::span<const std::uint8_t> bytes) {
    auto zip = ZipArchive::open(bytes);
    if (!zip) return false;
    const auto* entry = zip->find("mimetype");
    if (!entry) return false;
    auto mimetype = zip->read(*entry, MAX_MIMETYPE_BYTES);
    return mimetype && (text_of(*mimetype) == TEXT_MIMETYPE || text_of(*mimetype) == TEMPLATE_MIMETYPE);
}

std::expected<void, OdtError> read_parts(Reader& reader, const Element& content, const Element* styles,
                                         const Element& text) {
    if (styles) {
        TAVRINEL_TRY(reader.load_styles(styles->children, styles::STYLES_PART));
        TAVRINEL_TRY(reader.load_changes(*styles));
    }
    // The content part's styles are added after those of "styles.xml", and `finish_styles` runs
    // only when both sets are in.
    TAVRINEL_TRY(reader.load_styles(content.children, styles::CONTENT_PART));
    TAVRINEL_TRY(reader.finish_styles());
    TAVRINEL_TRY(reader.init_outline());
    TAVRINEL_TRY(reader.load_changes(text));
    // The attribute's default is on: an element without it tracks.
    for (const Element& child : text.elements())
        if (child.name == "text:tracked-changes")
            reader.doc.settings.track_changes =
                tavrinel_core::trim::trim_white_space(child.attr("text:track-changes").value_or("true")) == "true";
    // The end of an annotation comes after its start in the text, so the names have to be gathered
    // before the body is read.
    annotation_ends(text, reader);
    return reader.read_body(text.children);
}

std::expected<tavrinel_xml::Element, OdtError> xml(std::string_view bytes, std::string_view part) {
    auto root = tavrinel_xml::parse_complete(bytes, prefix_mapper());
    if (!root) {
        OdtError e = OdtError::xml(root.error());
        // The part name is put in front of the message and the other fields stay as they are;
        // `parts_read_back` in the writer looks at `xml_cause`.
        e.message = std::string(part) + ": " + e.message;
        return std::unexpected(std::move(e));
    }
    return std::move(*root);
}

std::expected<OdtRead, OdtError> read_odt(std::span<const std::uint8_t> bytes) {
    TAVRINEL_LET(zip, open(bytes));
    TAVRINEL_TRY(check_sizes(zip));
    OdtRead out;
    TAVRINEL_TRY_SET(out.template_, template_flag(zip));
    TAVRINEL_LET(manifest, read_manifest(zip));
    TAVRINEL_LET(content_bytes, package::extract_part(zip, "content.xml"));
    TAVRINEL_LET(content, read_root(content_bytes, "content.xml", "office:document-content", CONTENT_ROOT));
    std::optional<Element> styles;
    // Counts the unpacked bytes of "content.xml" and, if present, "styles.xml"; the total sets the
    // element budget. With 2 MiB and 1 MiB the budget is worked out from 3 MiB.
    std::uint64_t unpacked = content_bytes.size();
    if (const auto* entry = zip.find("styles.xml")) {
        TAVRINEL_TRY_SET(styles, package::load_styles_part(zip));
        if (styles->name != "office:document-styles") return fail(STYLES_ROOT);
        // The read checked that the entry unpacks to its declared size.
        unpacked += entry->size;
    }
    const Element* body = content.child("office:body");
    // `text` points into `content`, so that tree must be neither moved nor changed until
    // `read_parts` is done.
    const Element* text = body ? body->child("office:text") : nullptr;
    if (!text) return fail(package::NO_BODY);
    // Dropping the bytes now keeps only the trees during the body read.
    content_bytes = {};

    Reader reader(zip, element_budget(unpacked));
    TAVRINEL_TRY(read_properties(zip, reader));
    if (manifest.dtd_skipped) reader.warn(std::string(DTD_SKIPPED));
    TAVRINEL_TRY(read_compatibility(zip, reader));
    media_types(manifest.root, reader);
    if (holds_scripts(content)) reader.warn(std::string(SCRIPTS_SKIPPED));
    reader.free_body_rows = true;
    TAVRINEL_TRY(read_parts(reader, content, styles ? &*styles : nullptr, *text));
    // A caller can count on at least one section, even for an empty body.
    if (reader.doc.sections.empty()) reader.doc.sections.emplace_back();

    // The document leaves the `Reader` here, so nothing may use `reader.doc` afterwards.
    out.document = std::move(reader.doc);
    out.warnings.assign(reader.warnings.begin(), reader.warnings.end());
    return out;
}

}  // namespace codec_odf::read
