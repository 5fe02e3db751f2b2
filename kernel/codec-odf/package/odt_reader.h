// Opening an ODT or OTT package held in memory: recognising it, the limits
// over the whole package, the manifest, the side parts of our own, and the
// hand-over of the parsed parts to the content reader in a fixed order.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codec-odf/error.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-xml/element.h"

namespace codec_odf::read {

inline constexpr std::string_view TEXT_MIMETYPE = "application/vnd.oasis.opendocument.text";
inline constexpr std::string_view TEMPLATE_MIMETYPE = "application/vnd.oasis.opendocument.text-template";

// A ZIP directory can declare anything; a text document never needs more.
inline constexpr std::uint64_t MAX_ENTRY_BYTES = std::uint64_t{64} << 20;
inline constexpr std::uint64_t MAX_PACKAGE_BYTES = std::uint64_t{256} << 20;
// Room for either mimetype and more: anything longer is not one.
inline constexpr std::uint64_t MAX_MIMETYPE_BYTES = 256;

inline constexpr std::string_view DTD_SKIPPED =
    "Внешний DTD manifest не загружался; его значения по умолчанию и сущности не применялись.";
inline constexpr std::string_view SCRIPTS_SKIPPED = "Макросы и сценарии ODT не загружаются и не выполняются.";
inline constexpr std::string_view STALE_PROPERTIES =
    "Сохранённая часть свойств документа устарела и не использована; свойства взяты из meta.xml. / "
    "The kept document property part was out of date and was not used; the properties come from meta.xml.";

struct Reader;

struct OdtRead {
    tavrinel_text_model::Document document;
    // Each text once, in ascending byte order.
    std::vector<std::string> warnings;
    // The package is a template (OTT): it opens as a new document.
    bool template_ = false;
};

// Whether the bytes are a ZIP archive whose "mimetype" is one of ours
// exactly; never an error.
bool is_odt(std::span<const std::uint8_t> bytes);

std::expected<OdtRead, OdtError> read_odt(std::span<const std::uint8_t> bytes);

// The content reader's steps over the parsed parts, in the package's order:
// styles and changes of the styles part, the content part's styles,
// finishing, outline, the changes and ended annotations under office:text,
// then the body.
std::expected<void, OdtError> read_parts(Reader& reader, const tavrinel_xml::Element& content,
                                         const tavrinel_xml::Element* styles, const tavrinel_xml::Element& text);

// One part parsed with the canonical ODF prefixes; a failure names the part.
std::expected<tavrinel_xml::Element, OdtError> xml(std::string_view bytes, std::string_view part);

}  // namespace codec_odf::read
