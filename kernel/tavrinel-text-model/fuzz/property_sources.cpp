// Reads arbitrary bytes as every stored property format. A DOCX envelope that
// reads must hand its parts out again, and those parts must read back to the
// same values through a freshly written envelope.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-text-model/properties/docx_envelope.h"
#include "tavrinel-text-model/properties/property_read.h"

using namespace tavrinel_text_model::properties;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto format : {PropertySource::Odf, PropertySource::Kzx, PropertySource::Docx})
        (void)DocumentProperties::from_xml(format, text);
    auto read = DocumentProperties::from_xml(PropertySource::DocxParts, text);
    if (!read) return 0;
    auto parts = read->docx_parts();
    if (!parts) std::abort();
    auto again =
        read->opaque ? DocumentProperties::from_docx_import_parts(*parts) : DocumentProperties::from_docx_parts(*parts);
    if (!again || again->opaque != read->opaque || !(*again->values == *read->values)) std::abort();
    return 0;
}
