/*
 * Builds a package from a document in three stages: the parts are generated, checked against the
 * limits and parsers that reading applies, and then packed into a ZIP behind a media type and a
 * manifest. The stages must run in that order, because the manifest is computed from the final
 * list of parts. A session is appended between checking and packing, and a password sends the
 * finished package on to be sealed.
 */
#include "codec-kzx/package/write.h"

#include <optional>

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/manifest.h"
#include "codec-kzx/package/media.h"
#include "codec-kzx/package/read.h"
#include "codec-kzx/package/sealed.h"
#include "codec-kzx/parts/metadata.h"
#include "codec-kzx/parts/vocabulary.h"
#include "codec-kzx/parts/xml_parts.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-base/try.h"

namespace codec_kzx {

namespace {

Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

void add_media(const tavrinel_text_model::Document& document, const MediaRenames& renames, std::vector<Part>& out) {
    // Names view the renames, which outlive this loop.
    std::optional<std::string_view> last;
    for (const auto& item : sorted_media(document, renames)) {
        // Equal bytes, kind and extension give one name, stored once: the
        // item with the smallest key supplies it.
        if (item.name == last) continue;
        // Media without a type take one from the package name's extension: a name ending in ".png"
        // is listed as image/png, one ending in ".bin" as application/octet-stream.
        std::string type = item.media->content_type.empty() ? std::string(type_of_ext(extension_of(item.name)))
                                                            : item.media->content_type;
        out.push_back({std::string(item.name), std::move(type), item.media->data});
        last = item.name;
    }
}

void add_foreign(const tavrinel_text_model::Document& document, std::vector<Part>& out) {
    // Without preserved parts no index is written either, and the reader takes a missing index to
    // mean there are none.
    if (document.raw_parts.empty()) return;
    out.push_back({std::string(FOREIGN_INDEX), std::string(parts::XML_TYPE),
                   bytes_of(xml::document(foreign_index_element(document.raw_parts)))});
    // Folder plus key is the same name that read_foreign rebuilds from the index path.
    for (const auto& [key, part] : document.raw_parts)
        out.push_back({std::string(FOREIGN_FOLDER) + key,
                       part.content_type.empty() ? "application/octet-stream" : part.content_type, part.data});
}

}  // namespace

std::vector<Part> document_parts(const tavrinel_text_model::Document& document, const WriteOptions& options) {
    MediaRenames renames;
    // All names are fixed before any part is written, because the XML parts refer to media by the
    // names under which add_media stores them.
    for (const auto& [key, media] : document.media) renames.emplace(key, media_name(key, media));
    parts::MetaOptions meta{options.document_id, options.created, options.modified, options.title, options.language};
    std::vector<Part> out;
    for (auto& part : parts::write_xml_parts(document, renames, meta))
        out.push_back({std::string(part.name), std::string(parts::XML_TYPE), bytes_of(part.bytes)});
    add_media(document, renames, out);
    add_foreign(document, out);
    return out;
}

std::expected<std::vector<Part>, KzxError> checked_parts(const tavrinel_text_model::Document& document,
                                                         const WriteOptions& options) {
    auto out = document_parts(document, options);
    // What the reader would refuse is not written: a save that cannot be
    // opened again fails here instead.
    std::uint64_t total = 0;
    // Two limits apply, one for each part and one for the running total. Three pictures of 200 MiB
    // each pass the 256 MiB cap, but the third brings the total to 600 MiB, over the 512 MiB
    // allowed for a package.
    for (const auto& part : out) {
        total += part.bytes.size();
        if (part.bytes.size() > part_cap(part.name) || total > MAX_PACKAGE_BYTES)
            return std::unexpected(KzxError::zip(part.name + std::string(TOO_LARGE_TO_READ)));
    }
    // Metadata, content and comments are read back from their serialized bytes, so the check
    // covers the text that will be stored and not the model it came from. The errors name the part
    // that failed.
    for (const auto& part : out) {
        if (part.name == parts::META) {
            std::string_view text(reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size());
            if (auto read = metadata::read(text); !read)
                return std::unexpected(KzxError::xml("meta.xml: " + read.error()));
        } else if (part.name == parts::CONTENT || part.name == parts::COMMENTS) {
            if (auto root = parse_part(part.bytes); !root)
                return std::unexpected(KzxError::xml(part.name + ": " + root.error().display()));
        }
    }
    return out;
}

std::expected<Bytes, KzxError> package(std::vector<Part> parts, const WriteOptions& options) {
    tavrinel_archive::zip::ZipWriter zip;
    // Made from the parts alone, so it lists neither itself nor "mimetype". Its digests describe
    // the bytes before compression, which is what the reader hashes after extracting.
    auto manifest = xml::document(manifest_element(parts, options));
    // At most every part stored whole, with a header and a directory entry
    // each: media, most of a large package, are copied once.
    std::size_t most = manifest.size() + 256;
    // The name counts twice because ZIP repeats it in the local header and in the central
    // directory; 128 bytes cover the fixed fields of both, 30 and 46 bytes.
    for (const auto& part : parts) most += part.bytes.size() + 2 * part.name.size() + 128;
    zip.reserve(most);
    auto add = [&](std::string_view name, std::span<const std::uint8_t> bytes, bool deflate) {
        return add_entry(zip, name, bytes, deflate);
    };
    // Written first and stored, so the media type stands uncompressed at the start of the file.
    TAVRINEL_TRY(add("mimetype", bytes_of(WRITE_MIME), false));
    TAVRINEL_TRY(add("manifest.xml", bytes_of(manifest), true));
    for (const auto& part : parts) TAVRINEL_TRY(add(part.name, part.bytes, method_for(part.name)));
    return std::move(zip).finish();
}

std::expected<Bytes, KzxError> write_kzx_checked(const tavrinel_text_model::Document& document) {
    TAVRINEL_LET(out, checked_parts(document, {}));
    return package(std::move(out), {});
}

std::expected<Bytes, KzxError> write_kzx_session(const tavrinel_text_model::Document& document,
                                                 std::span<const std::uint8_t> session, std::string_view password,
                                                 tavrinel_crypto::rng::RandomSource* random) {
    // The same cap read_session extracts with, so a larger session could not be read again.
    // Exactly 1048576 bytes still pass.
    if (session.size() > MAX_SESSION_BYTES)
        return std::unexpected(KzxError::zip("сведения о сеансе больше 1 МиБ / session metadata exceeds 1 MiB"));
    TAVRINEL_LET(out, checked_parts(document, {}));
    // Added after checked_parts, so it does not count towards the package total; the reader's
    // budget allows for it separately. It must be in the list before package() runs, because
    // read_session demands a digest in the manifest.
    out.push_back({std::string(SESSION_ENTRY), "application/octet-stream", Bytes(session.begin(), session.end())});
    auto bytes = package(std::move(out), {});
    // An empty password means the plain package is the result.
    if (!bytes || password.empty()) return bytes;
    return seal_package(*bytes, password, std::nullopt, random);
}

}  // namespace codec_kzx
