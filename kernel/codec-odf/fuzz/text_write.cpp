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
    auto parts = read_support::fuzz_parts(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parts) return 0;
    // A small budget keeps each input quick; the limits are part of what runs.
    auto read = read_support::drive_parts(*zip, parts->content, parts->styles ? &*parts->styles : nullptr, 20'000);
    if (!read) return 0;
    auto written = write_package::write(read->doc);
    if (!tavrinel_xml::parse_complete(written.content, codec_odf::read::prefix_mapper())) std::abort();
    if (!tavrinel_xml::parse_complete(written.styles, codec_odf::read::prefix_mapper())) std::abort();
    return 0;
}
