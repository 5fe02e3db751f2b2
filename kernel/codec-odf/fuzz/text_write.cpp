// Whatever the text reader makes of damaged content and styles parts (the
// bytes up to the first NUL are the content part, the rest the styles part),
// written back by the body writers; what they write must parse again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../tests/read_support.h"
#include "../tests/write_package_support.h"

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
    auto read = read_support::drive_parts(*zip, *root, styles ? &*styles : nullptr, 20'000);
    if (!read) return 0;
    auto parts = write_package::write(read->doc);
    if (!tavrinel_xml::parse_complete(parts.content, codec_odf::read::prefix_mapper())) std::abort();
    if (!tavrinel_xml::parse_complete(parts.styles, codec_odf::read::prefix_mapper())) std::abort();
    return 0;
}
