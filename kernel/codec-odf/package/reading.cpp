/*
 * Gets single parts out of an opened ZIP package and builds the texts its failures are reported
 * with. The styles loader goes through the part extractor, so a missing, oversized or damaged
 * entry ends it before parsing starts. The remaining functions are small stateless helpers.
 */
#include "codec-odf/package/reading.h"

#include "codec-odf/package/odt_reader.h"
#include "tavrinel-base/try.h"
#include "tavrinel-xml/parser.h"

namespace codec_odf::package {

using read::bad;

std::expected<std::vector<std::uint8_t>, OdtError> extract_part(const tavrinel_archive::zip::ZipArchive& zip,
                                                                std::string_view name) {
    // A missing entry and a failed extraction both come back as an OdtError through bad; the size
    // limit goes into the extraction itself.
    const auto* entry = zip.find(name);
    if (!entry) return std::unexpected(bad("нет части " + std::string(name)));
    auto bytes = zip.extract(*entry, MAX_PART_BYTES, true);
    if (!bytes) return std::unexpected(bad(bytes.error().display()));
    return std::move(*bytes);
}

std::expected<tavrinel_xml::Element, OdtError> load_styles_part(const tavrinel_archive::zip::ZipArchive& zip) {
    TAVRINEL_LET(bytes, extract_part(zip, "styles.xml"));
    return read::xml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "styles.xml");
}

std::string metadata_failure(std::string_view text) {
    return "meta.xml: " + std::string(text);
}

std::string compatibility_failure(std::string_view text) {
    return "VididadoDedude/compatibility.xml: " + std::string(text);
}

// An empty text passes. Space, CR and LF are allowed, but a tab, a double quote or any non-ASCII
// byte fails.
bool public_id(std::string_view text) {
    static constexpr std::string_view OTHERS = " \r\n-'()+,./:=?;!*#@$_%";
    for (char c : text) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && OTHERS.find(c) == std::string_view::npos) return false;
    }
    return true;
}

std::optional<std::string_view> metadata_prefix(std::string_view) {
    return std::nullopt;
}

}  // namespace codec_odf::package
