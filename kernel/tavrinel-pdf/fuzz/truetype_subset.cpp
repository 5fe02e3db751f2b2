// Damaged fonts through the font programs made for embedding: nothing may
// read out of bounds, and each program made must parse as a face again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tavrinel-font/face.h"
#include "tavrinel-pdf/font/cff.h"
#include "tavrinel-pdf/font/truetype.h"

namespace {

void must_parse(std::vector<std::uint8_t> program) {
    auto again = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(std::move(program)), 0);
    if (!again) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace font = tavrinel_pdf::font;
    std::vector<std::uint8_t> bytes(data, data + size);
    auto face = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(std::move(bytes)), 0);
    if (!face) return 0;
    font::GlyphSet used;
    for (std::uint32_t g = 1; g < face->num_glyphs && used.size() < 64; g += 2)
        used.insert(static_cast<std::uint16_t>(g));
    used.insert(0xFFFF);
    must_parse(font::whole_font(*face));
    if (auto subset = font::subset_truetype(*face, used)) must_parse(std::move(*subset));
    used.erase(0xFFFF);
    if (auto subset = font::subset_cff(*face, used)) must_parse(std::move(*subset));
    return 0;
}
