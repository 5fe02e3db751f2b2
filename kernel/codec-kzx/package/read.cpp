/*
 * Turns the bytes of a plain package into a document model. The media type is settled first, then
 * the manifest is loaded, because later parts are checked against its digests; XML parts, media,
 * preserved DOCX parts and the session follow. One archive with a shared unpacking budget serves
 * the whole read, and the first error ends it. Large buffers and trees are released as soon as
 * they have been used, to keep peak memory low.
 */
#include "codec-kzx/package/read.h"

#include <algorithm>

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/media.h"
#include "codec-kzx/parts/comments.h"
#include "codec-kzx/parts/settings.h"
#include "codec-kzx/parts/styles.h"
#include "codec-kzx/parts/vocabulary.h"
#include "codec-kzx/parts/xml_parts.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-core/trim.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/parser.h"

namespace codec_kzx {

namespace {

using tavrinel_archive::zip::ZipArchive;
using tavrinel_text_model::Document;
using tavrinel_xml::Element;

// The view copies nothing and is valid only while the bytes live.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string lossy_utf8(std::string_view raw) {
    std::string out;
    // The loop has no step of its own; next_utf8 moves pos forward.
    for (std::size_t pos = 0; pos < raw.size();)
        tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(raw, pos));
    return out;
}

std::unexpected<KzxError> zip_error(const tavrinel_archive::zip::ZipError& e) {
    return std::unexpected(KzxError::zip(e));
}

// A part by exact name, extracted whole with its CRC checked; nothing when
// the package has no such entry. The cap is checked against the declared
// size before inflating, and bounds the inflated output as well.
std::expected<std::optional<Bytes>, KzxError> fetch(const ZipArchive& archive, std::string_view name) {
    const auto* entry = archive.find(name);
    if (!entry) return std::nullopt;
    auto bytes = archive.extract(*entry, part_cap(name), true);
    if (!bytes) return zip_error(bytes.error());
    return std::move(*bytes);
}

std::expected<void, KzxError> check_digest(const Manifest& manifest, std::string_view name, const Bytes& bytes) {
    // Only a listed digest that differs is an error; a part the manifest gives no digest for
    // passes. Both sides are lower-case hexadecimal, so a plain comparison is enough.
    auto expected = manifest.digests.find(name);
    if (expected != manifest.digests.end() && expected->second != hex_sha(bytes))
        return std::unexpected(KzxError::hash(name));
    return {};
}

// Has three outcomes that callers must tell apart: an error, an empty optional for an absent
// entry, and the bytes. Whether absence matters is the caller's decision: content must exist,
// while styles may be missing.
std::expected<std::optional<Bytes>, KzxError> fetch_checked(const ZipArchive& archive, const Manifest& manifest,
                                                            std::string_view name) {
    auto bytes = fetch(archive, name);
    if (!bytes || !*bytes) return bytes;
    TAVRINEL_TRY(check_digest(manifest, name, **bytes));
    return bytes;
}

std::unexpected<KzxError> unsafe_name(std::string_view name) {
    return std::unexpected(KzxError::zip("недопустимое имя части / unsafe part name: " + std::string(name)));
}

// The tree of a part that may be absent. The part's bytes are gone before
// the caller turns the tree into the model, so the two are held together
// only while the parser runs.
std::expected<std::optional<Element>, KzxError> part_tree(const ZipArchive& archive, const Manifest& manifest,
                                                          std::string_view name) {
    TAVRINEL_LET(bytes, fetch_checked(archive, manifest, name));
    if (!bytes) return std::nullopt;
    auto root = parts::parse_part(as_text(*bytes));
    if (!root) return std::unexpected(KzxError::xml(root.error()));
    return std::move(*root);
}

std::expected<void, KzxError> read_media(const ZipArchive& archive, const Manifest& manifest, Document& document) {
    // Walks the archive's entries and not the manifest, so a picture the manifest does not list is
    // still loaded. The whole entry name, folder included, becomes the media key.
    for (const auto& entry : archive.entries()) {
        if (!entry.name.starts_with(MEDIA_FOLDER)) continue;
        // Checked before anything is extracted, since the name is about to become a key of the
        // document.
        if (!safe_part_name(entry.name)) return unsafe_name(entry.name);
        TAVRINEL_LET(bytes, fetch_checked(archive, manifest, entry.name));
        // The manifest's type wins; the extension decides only when the manifest gives none.
        auto type = manifest.types.find(entry.name);
        tavrinel_text_model::Media media{
            type != manifest.types.end() ? type->second : std::string(type_of_ext(extension_of(entry.name))),
            std::move(*bytes)};
        document.media.insert_or_assign(entry.name, std::move(media));
    }
    return {};
}

// Stricter than the other optional parts. No entry and no digest means no session; a digest
// without an entry is a missing part; an entry without a digest, or more than one entry of that
// name, is a hash error.
std::expected<std::optional<Bytes>, KzxError> read_session(const ZipArchive& archive, const Manifest& manifest) {
    auto count = std::ranges::count(archive.entries(), SESSION_ENTRY, &tavrinel_archive::zip::Entry::name);
    bool listed = manifest.digests.contains(SESSION_ENTRY);
    if (count == 0) {
        if (listed) return std::unexpected(KzxError::missing(SESSION_ENTRY));
        return std::nullopt;
    }
    if (count != 1 || !listed) return std::unexpected(KzxError::hash(SESSION_ENTRY));
    // Extracted directly and not through fetch, so that the smaller session cap applies in place
    // of part_cap.
    auto bytes = archive.extract(*archive.find(SESSION_ENTRY), MAX_SESSION_BYTES, true);
    if (!bytes) return zip_error(bytes.error());
    TAVRINEL_TRY(check_digest(manifest, SESSION_ENTRY, *bytes));
    return std::move(*bytes);
}

std::expected<Manifest, KzxError> manifest_of(const ZipArchive& archive) {
    TAVRINEL_LET(bytes, fetch(archive, "manifest.xml"));
    // A package without a manifest reads as one with empty lookups: no digest is compared and
    // media types come from extensions.
    if (!bytes) return Manifest{};
    TAVRINEL_LET(root, parse_part(*bytes));
    return read_manifest(root);
}

// Steps 7 to 11: styles, settings, content, metadata and comments.
std::expected<void, KzxError> read_parts(const ZipArchive& archive, const Manifest& manifest, Bytes&& content,
                                         ReadResult& result) {
    Document& document = result.document;
    auto styles_root = part_tree(archive, manifest, parts::STYLES);
    if (!styles_root) return std::unexpected(styles_root.error());
    if (*styles_root) styles::read_styles(**styles_root, document.styles, document.numbering);
    // Frees the styles tree before the settings are parsed, so the two trees are never held
    // together.
    styles_root->reset();
    auto settings_root = part_tree(archive, manifest, parts::SETTINGS);
    if (!settings_root) return std::unexpected(settings_root.error());
    if (*settings_root) document.settings = styles::read_settings(**settings_root);
    settings_root->reset();

    auto content_root = parts::parse_part(as_text(content));
    // Swapping with an empty vector gives the memory back at once, which clear() would not
    // promise. It has to come after parsing, and it is why the function takes content by rvalue.
    Bytes().swap(content);
    if (!content_root) return std::unexpected(KzxError::xml(content_root.error()));
    content::read_document(*content_root, document);
    // Drops the content tree, now that the model is built, before metadata and comments are
    // parsed.
    content_root = Element();

    TAVRINEL_LET(meta_bytes, fetch_checked(archive, manifest, parts::META));
    std::optional<Element> meta;
    if (meta_bytes) {
        auto read = parts::read_meta_part(as_text(*meta_bytes), document);
        if (!read) return std::unexpected(KzxError::xml(read.error()));
        if (read->warning) result.warnings.push_back(*read->warning);
        // Kept past this block because the comment authors are read from the metadata tree, so
        // metadata must be read before comments. Without metadata the author map is empty.
        meta = std::move(read->root);
    }
    TAVRINEL_LET(comments_root, part_tree(archive, manifest, parts::COMMENTS));
    if (comments_root)
        document.comments =
            comments::read_comments(*comments_root, meta ? comments::read_authors(*meta) : comments::AuthorMap{});
    return {};
}

}  // namespace

std::optional<std::string> mimetype(const ZipArchive& archive) {
    const auto* entry = archive.find("mimetype");
    if (!entry) return std::nullopt;
    auto bytes = archive.extract(*entry, MAX_MIMETYPE_BYTES, true);
    if (!bytes) return std::nullopt;
    auto text = lossy_utf8(as_text(*bytes));
    return std::string(tavrinel_core::trim::trim_white_space(text));
}

std::expected<Element, KzxError> parse_part(std::span<const std::uint8_t> bytes) {
    auto root = parts::parse_part(as_text(bytes));
    if (!root) return std::unexpected(KzxError::xml(root.error()));
    return std::move(*root);
}

// Collects the preserved DOCX parts named by the index. Entries in the folder that the index does
// not list are not picked up, and a listed part without an entry is an error.
std::expected<RawParts, KzxError> read_foreign(std::span<const std::uint8_t> index, const ZipArchive& archive,
                                               const Manifest& manifest) {
    TAVRINEL_LET(root, parse_part(index));
    RawParts out;
    for (const Element& e : root.children_named("m:part")) {
        auto path = e.attr("path");
        if (!path) continue;
        // Tested before the path is joined to the folder or used as a key.
        if (!safe_part_name(*path)) return unsafe_name(*path);
        std::string entry_name = std::string(FOREIGN_FOLDER) + std::string(*path);
        TAVRINEL_LET(bytes, fetch_checked(archive, manifest, entry_name));
        if (!bytes) return std::unexpected(KzxError::missing(FOREIGN_FOLDER.substr(0, FOREIGN_FOLDER.size() - 1)));
        // A second check on top of the manifest's: the index may carry its own digest, and a
        // mismatch with either one refuses the package.
        if (auto digest = e.attr("sha256")) {
            if (tavrinel_base::ascii::to_lower(*digest) != hex_sha(*bytes))
                return std::unexpected(KzxError::hash(entry_name));
        }
        // Absent attributes become empty strings, so they are not errors here.
        auto text = [&](std::string_view name) { return std::string(e.attr(name).value_or("")); };
        out.insert_or_assign(std::string(*path), tavrinel_text_model::RawPart{text("type"), std::move(*bytes),
                                                                              text("rel-from"), text("rel-kind")});
    }
    return out;
}

// Reads a plain package from its bytes. The order matters: media type, manifest, content, the
// remaining XML parts, media, preserved DOCX parts, session, and last the document properties,
// which may depend on the preserved parts.
std::expected<ReadResult, KzxError> read_kzx_session(std::span<const std::uint8_t> bytes, Source source) {
    xml::set_style_ids({});
    auto opened = ZipArchive::open(bytes);
    if (!opened) return zip_error(opened.error());
    // The cap on one entry does not bound their sum, so the budget limits what all extractions
    // from this archive may unpack together. Reading through another archive object would escape
    // that count.
    const ZipArchive archive = ZipArchive::with_budget(std::move(*opened), MAX_UNPACKED_BYTES);
    auto type = mimetype(archive);
    if (!type) return std::unexpected(KzxError::missing("mimetype"));
    // A sealed package gets its own error kind, distinct from a file of some other type.
    if (*type == ENCRYPTED_MIME) return std::unexpected(KzxError{KzxError::Kind::Encrypted, {}});
    if (*type != WRITE_MIME && *type != TEMPLATE_MIME)
        return std::unexpected(KzxError{KzxError::Kind::NotWrite, *type});

    TAVRINEL_LET(manifest, manifest_of(archive));
    // Fetched ahead of the other parts, so a package without content fails before any of them is
    // parsed.
    TAVRINEL_LET(content, fetch_checked(archive, manifest, parts::CONTENT));
    if (!content) return std::unexpected(KzxError::missing(parts::CONTENT));

    ReadResult result;
    Document& document = result.document;
    TAVRINEL_TRY(read_parts(archive, manifest, std::move(*content), result));
    TAVRINEL_TRY(read_media(archive, manifest, document));
    TAVRINEL_LET(index, fetch_checked(archive, manifest, FOREIGN_INDEX));
    if (index) {
        TAVRINEL_LET(raw, read_foreign(*index, archive, manifest));
        document.raw_parts = std::move(raw);
    }
    // Runs whatever the source is, so a damaged session refuses an opened file too.
    auto session = read_session(archive, manifest);
    if (!session) return std::unexpected(session.error());
    if (source == Source::OwnRecoveryCopy) result.session = std::move(*session);

    // When no source format has been set by now, the whole set of properties is rebuilt from the
    // preserved DOCX parts. This has to follow the assignment of raw_parts above.
    if (!document.properties.source_format) {
        auto properties =
            tavrinel_text_model::properties::DocumentProperties::from_docx_import_raw_parts(document.raw_parts);
        if (!properties) return std::unexpected(KzxError::xml(properties.error().display()));
        document.properties = std::move(*properties);
    }
    return result;
}

}  // namespace codec_kzx
