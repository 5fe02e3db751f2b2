// Damaged packages through recognition and the whole package reader; the
// same bytes as manifest text through the prolog scan.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "codec-odf/package/manifest.h"
#include "codec-odf/package/odt_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    (void)codec_odf::read::is_odt(bytes);
    (void)codec_odf::read::read_odt(bytes);
    (void)codec_odf::read::manifest::external_declaration(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
