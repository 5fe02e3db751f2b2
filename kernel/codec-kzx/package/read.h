#pragma once
// Reading a native package: the media type, the part digests of the
// manifest, each XML part handed to its reader, media, preserved DOCX parts
// and the editor session.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec-kzx/package/error.h"
#include "codec-kzx/package/manifest.h"
#include "codec-kzx/package/part.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-xml/element.h"

namespace codec_kzx {

// Where the bytes come from. The editor session names the file the next
// save writes to, so only a recovery copy this program wrote into its own
// store may hand one over; any other package's session is checked like every
// part but not returned.
enum class Source { Opened, OwnRecoveryCopy };

struct ReadResult {
    tavrinel_text_model::Document document;
    std::optional<Bytes> session;
    // What the part readers recovered from rather than refused (stale
    // metadata read from its plain elements, say).
    std::vector<std::string> warnings;
};

std::expected<ReadResult, KzxError> read_kzx_session(std::span<const std::uint8_t> bytes, Source source);

// The trimmed "mimetype" text, or nothing when it is missing, over 256 bytes
// or unreadable.
std::optional<std::string> mimetype(const tavrinel_archive::zip::ZipArchive& archive);

// The root of an XML part with canonical prefixes, after the checks of
// preserved field metadata and picture crops.
std::expected<tavrinel_xml::Element, KzxError> parse_part(std::span<const std::uint8_t> bytes);

using RawParts = std::map<std::string, tavrinel_text_model::RawPart, std::less<>>;

std::expected<RawParts, KzxError> read_foreign(std::span<const std::uint8_t> index,
                                               const tavrinel_archive::zip::ZipArchive& archive,
                                               const Manifest& manifest);

}  // namespace codec_kzx
