#pragma once
// The native package as a container: its media types, which entries are
// stored or deflated, the digest written per part, the size caps, and the
// names a package may give its parts.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "codec-kzx/package/error.h"
#include "tavrinel-archive/zip.h"

namespace codec_kzx {

inline constexpr std::string_view WRITE_MIME = "application/vnd.quobrix.write";
inline constexpr std::string_view TEMPLATE_MIME = "application/vnd.quobrix.write-template";
inline constexpr std::string_view ENCRYPTED_MIME = "application/vnd.quobrix.encrypted";

// A media type is a short text; anything longer is not one.
static constexpr std::uint64_t MAX_MIMETYPE_BYTES = 256;
// No XML part of a document comes near this; it bounds what a damaged or
// hostile package can make the reader allocate for one entry, before the
// entry is inflated and again while it is: the parser's tree of a part is a
// few times its size, so a part at the cap still opens in bounded memory.
static constexpr std::uint64_t MAX_PART_BYTES = std::uint64_t{64} << 20;
// A picture or a kept DOCX part, which may be large but is never parsed here.
static constexpr std::uint64_t MAX_MEDIA_BYTES = std::uint64_t{256} << 20;
// The parts of one package together, unpacked: the DOCX reader's bound on
// its media. The reader's budget adds what the fixed entries may hold.
static constexpr std::uint64_t MAX_PACKAGE_BYTES = std::uint64_t{512} << 20;
// The sealed package's encrypted payload, a stored entry: bounded by the
// file's own size as well.
static constexpr std::uint64_t MAX_SEALED_BYTES = std::uint64_t{1} << 30;
// An editor session is a few paths and digests.
static constexpr std::uint64_t MAX_SESSION_BYTES = 1048576;
// What a reader may unpack from one package: its parts, the manifest (an XML
// part), the session and the media type.
static constexpr std::uint64_t MAX_UNPACKED_BYTES =
    MAX_PACKAGE_BYTES + MAX_PART_BYTES + MAX_SESSION_BYTES + MAX_MIMETYPE_BYTES;

inline constexpr std::string_view FOREIGN_FOLDER = "foreign/ooxml/";
inline constexpr std::string_view FOREIGN_INDEX = "foreign/ooxml/index.xml";
inline constexpr std::string_view MEDIA_FOLDER = "media/";
inline constexpr std::string_view SESSION_ENTRY = "session.bin";

// The cap of the entry named so: MAX_MEDIA_BYTES for pictures and kept DOCX
// parts, MAX_PART_BYTES for the rest, the foreign index among them.
std::uint64_t part_cap(std::string_view entry_name);

inline constexpr std::string_view TOO_LARGE_TO_READ =
    " больше, чем пакет может хранить / is larger than a package may hold";

// True to deflate, false to store: formats that are compressed already are
// stored (by exact, case-sensitive extension).
bool method_for(std::string_view entry_name);

// The text after the last "." of the whole name; empty without one.
std::string_view extension_of(std::string_view name);

// SHA-256 as 64 lower-case hexadecimal digits.
std::string hex_sha(std::span<const std::uint8_t> bytes);

// Whether a name read from a package may become a key of the document's
// media or preserved DOCX parts: those keys become part names when the
// document is saved as DOCX, so no absolute path, no "." or ".." segment, no
// backslash or colon, no control character, and none of the part names the
// DOCX writer always generates itself.
bool safe_part_name(std::string_view name);

// Adds one entry; only a name the ZIP format cannot hold fails.
std::expected<void, KzxError> add_entry(tavrinel_archive::zip::ZipWriter& zip, std::string_view name,
                                        std::span<const std::uint8_t> bytes, bool deflate);

}  // namespace codec_kzx
