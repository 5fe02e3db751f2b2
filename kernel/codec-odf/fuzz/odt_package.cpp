// Damaged packages through recognition and the whole package reader; the
// same bytes as manifest text through the prolog scan. A package that opens
// is saved and opened again, to the same texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "block_texts.h"
#include "codec-odf/package/manifest.h"
#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    (void)codec_odf::read::is_odt(bytes);
    if (auto read = codec_odf::read::read_odt(bytes)) {
        auto again = codec_odf::read::read_odt(codec_odf::write::write_odt(read->document));
        if (!again) std::abort();
        if (fuzz_support::block_texts(again->document) != fuzz_support::block_texts(read->document)) std::abort();
    }
    (void)codec_odf::read::manifest::external_declaration(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
