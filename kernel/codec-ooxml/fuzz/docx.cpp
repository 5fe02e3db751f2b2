// Damaged DOCX files: the reader must return a document or an error, never
// crash or run past its caps; a document read once reads the same again, and
// written and read again keeps its texts.
#include "codec-ooxml/docx/docx.h"
#include "round_trip.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    auto first = codec_ooxml::docx::read_docx_with_notices(file);
    auto second = codec_ooxml::docx::read_docx(file);
    if (first.has_value() != second.has_value()) std::abort();
    if (first && !(first->document == *second)) std::abort();
    if (first) fuzz::round_trip(first->document);
    return 0;
}
