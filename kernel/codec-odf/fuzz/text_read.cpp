// Damaged content and styles parts through the text reader: the bytes up to
// the first NUL are the content part, the rest the styles part.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../tests/read_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const read_support::Package empty(read_support::content(""), std::nullopt);
    static const auto zip = tavrinel_archive::zip::ZipArchive::open(empty.data());
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t split = bytes.find('\0');
    auto root = tavrinel_xml::parse_complete(bytes.substr(0, split), codec_odf::read::prefix_mapper());
    if (!root) return 0;
    std::optional<tavrinel_xml::Element> styles;
    if (split != std::string_view::npos) {
        auto parsed = tavrinel_xml::parse_complete(bytes.substr(split + 1), codec_odf::read::prefix_mapper());
        if (parsed) styles = std::move(*parsed);
    }
    // A small budget keeps each input quick; the limits are part of what runs.
    (void)read_support::drive_parts(*zip, *root, styles ? &*styles : nullptr, 20'000);
    return 0;
}
