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
// No part of a document comes near this; it bounds what a damaged or
// hostile package can make the reader allocate for one entry.
static constexpr std::uint64_t MAX_PART_BYTES = 1073741824;
// An editor session is a few paths and digests.
static constexpr std::uint64_t MAX_SESSION_BYTES = 1048576;

inline constexpr std::string_view FOREIGN_FOLDER = "foreign/ooxml/";
inline constexpr std::string_view FOREIGN_INDEX = "foreign/ooxml/index.xml";
inline constexpr std::string_view MEDIA_FOLDER = "media/";
inline constexpr std::string_view SESSION_ENTRY = "session.bin";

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
