// Arbitrary bytes as a picture header and as the compatibility part, and as
// the texts the strict value parsers and the text writers take.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "codec-odf/package/compatibility.h"
#include "codec-odf/pictures/image_crop.h"
#include "codec-odf/read/values.h"
#include "codec-odf/write/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto s = codec_odf::image_crop::natural_size(bytes)) {
        if (!(s->width > 0) || !(s->height > 0) || !std::isfinite(s->width) || !std::isfinite(s->height)) std::abort();
    }
    if (auto c = codec_odf::compatibility::read(text)) {
        auto again = codec_odf::compatibility::read(*codec_odf::compatibility::write(*c));
        if (!again || *again != *c) std::abort();
    }
    if (auto l = codec_odf::read::styles::length(text)) {
        // What the writer makes of a length reads back as the same length.
        auto back = codec_odf::read::styles::length(codec_odf::write::pt(*l));
        if (!back || *back != *l) std::abort();
    }
    (void)codec_odf::read::styles::color(text);
    (void)codec_odf::read::styles::border(text);
    tavrinel_xml::Element::Attribute attrs[] = {{"table:number-columns-repeated", std::string(text)}};
    (void)codec_odf::read::count(attrs, "table:number-columns-repeated", 4096);
    (void)codec_odf::read::boolean(attrs, "table:number-columns-repeated");
    (void)codec_odf::write::ncname(text);
    (void)codec_odf::write::field_attr(text);
    (void)codec_odf::write::lang(text);
    return 0;
}
