// Damaged XML parts: every reader takes the same bytes as each part kind.
// Whatever a reader makes of them must write out as parts that parse and
// pass the package's own checks again.
#include "codec-kzx/parts/comments.h"
#include "codec-kzx/parts/settings.h"
#include "codec-kzx/parts/styles.h"
#include "codec-kzx/parts/xml_parts.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace codec_kzx;
    tavrinel_text_model::Document doc;
    codec_kzx::xml::set_style_ids({});
    auto meta = metadata::read(bytes);
    if (meta) doc.properties = meta->properties;
    if (auto root = parts::parse_part(bytes)) {
        styles::read_styles(*root, doc.styles, doc.numbering);
        doc.settings = styles::read_settings(*root);
        content::read_document(*root, doc);
        doc.comments = comments::read_comments(*root, comments::read_authors(*root));
    }
    for (const auto& part : parts::write_xml_parts(doc, {})) {
        if (part.name == parts::META) {
            if (!metadata::read(part.bytes)) std::abort();
        } else if (!parts::parse_part(part.bytes)) {
            std::abort();
        }
    }
    return 0;
}
