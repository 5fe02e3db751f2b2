// The small operations of opening an ODT or OTT package: parts by name, the
// styles part, the package reader's fixed texts, and the checks and
// namespace functions of its side parts.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec-odf/error.h"
#include "codec-odf/read/styles.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-xml/element.h"

namespace codec_odf::package {

using read::styles::StyleKey;

// No part of a text document we open is larger; a bigger one is refused
// before it is inflated.
inline constexpr std::uint64_t MAX_PART_BYTES = std::uint64_t{64} << 20;

inline constexpr std::string_view NO_BODY = "нет office:body/office:text";
inline constexpr std::string_view PACKAGE_TOO_LARGE = "превышен размер пакета";
inline constexpr std::string_view BAD_PUBLIC_ID = "manifest.xml: неверный публичный идентификатор DTD";

// The bytes of the entry named exactly `name`, its CRC checked.
std::expected<std::vector<std::uint8_t>, OdtError> extract_part(const tavrinel_archive::zip::ZipArchive& zip,
                                                                std::string_view name);
// "styles.xml" parsed with the canonical prefixes.
std::expected<tavrinel_xml::Element, OdtError> load_styles_part(const tavrinel_archive::zip::ZipArchive& zip);

std::string metadata_failure(std::string_view text);
std::string compatibility_failure(std::string_view text);

// Whether every character is one XML allows in a public identifier.
bool public_id(std::string_view text);

// The metadata part is read by local names: no URI has a prefix.
std::optional<std::string_view> metadata_prefix(std::string_view uri);

// The style registry's walk, still offered where the package reader offered it.
using read::styles::MissingParents;

}  // namespace codec_odf::package
