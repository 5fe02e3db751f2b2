// Picture bytes from a document into image objects, drawn on a page and
// finished: a refused picture writes no object, an accepted one leaves a file
// that still ends in its trailer.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "tavrinel-pdf/page.h"
#include "tavrinel-pdf/pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrinel_pdf::Pdf pdf;
    const auto image = pdf.add_image(std::span<const std::uint8_t>(data, size));
    if (!image && pdf.objects.size() != 1) std::abort();
    tavrinel_pdf::Page page(pdf, 100, 100);
    if (image) {
        page.image(*image, 0, 0, 50, 50);
        page.image_affine(*image, {40, 0, 0, 30, 5, 5}, {1000, 0, 2000, 0}, {0, 0, 100, 100});
    }
    std::move(page).finish();
    const auto file = std::move(pdf).finish({});
    const std::string_view tail(reinterpret_cast<const char*>(file.data()) + file.size() - 6, 6);
    if (tail != "%%EOF\n") std::abort();
    return 0;
}
