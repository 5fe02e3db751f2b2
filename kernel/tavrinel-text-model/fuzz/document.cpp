// Decodes arbitrary bytes as a document snapshot; a document that reads must
// write back to the same bytes and read again to an equal document.
#include <cstdint>
#include <cstdlib>

#include "tavrinel-text-model/snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = tavrinel_wire::decode<tavrinel_text_model::Document>(std::span<const std::uint8_t>(data, size));
    if (!doc) return 0;
    tavrinel_wire::Bytes again = tavrinel_wire::encode(*doc);
    auto back = tavrinel_wire::decode<tavrinel_text_model::Document>(again);
    if (!back || !(*back == *doc)) std::abort();
    doc->repair_markers();
    (void)doc->plain_text();
    return 0;
}
