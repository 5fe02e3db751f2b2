// The bytes are a picture inserted at the caret: the first byte picks its
// content type, the next two its size, the rest are its bytes. Whatever the
// bytes, the insert succeeds or fails with -3, and every page then draws.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static const char* const TYPES[] = {"image/png",     "image/jpeg", "image/gif",  "image/bmp",
                                        "image/svg+xml", "image/webp", "image/tiff", ""};
    TavrinelDoc* doc = nullptr;
    if (tavrinel_doc_new(&doc) != 0) return 0;  // no fonts
    tavrinel_doc_insert_text(doc, "x", 1);
    const std::int64_t w = (data[1] % 64) * 114300, h = (data[2] % 64) * 114300;
    const int status = tavrinel_doc_insert_picture(doc, data + 3, size - 3, TYPES[data[0] % 8], w, h, "fuzz");
    if (status != 0 && status != -3) std::abort();
    std::vector<std::uint8_t> pixels(60 * 80 * 4);
    for (std::uint32_t page = 0; page < tavrinel_doc_page_count(doc); ++page)
        if (tavrinel_doc_render_page(doc, page, 0.1f, pixels.data(), 60 * 4, 60, 80) != 0) std::abort();
    tavrinel_doc_free(doc);
    return 0;
}
