// Whatever the package reader makes of damaged content and styles parts (the
// bytes up to the first NUL are the content part, the rest the styles part),
// saved again; what is saved must parse and open again, to the same texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "../tests/read_support.h"
#include "../tests/write_package_support.h"
#include "block_texts.h"
#include "codec-odf/package/odt_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto package = read_support::fuzz_package(std::string_view(reinterpret_cast<const char*>(data), size));
    auto read = codec_odf::read::read_odt(package.data());
    if (!read) return 0;
    auto written = write_package::write(read->document);
    if (!tavrinel_xml::parse_complete(written.content, codec_odf::read::prefix_mapper())) std::abort();
    if (!tavrinel_xml::parse_complete(written.styles, codec_odf::read::prefix_mapper())) std::abort();
    auto again = codec_odf::read::read_odt(written.package);
    if (!again) std::abort();
    if (fuzz_support::block_texts(again->document) != fuzz_support::block_texts(read->document)) std::abort();
    return 0;
}
