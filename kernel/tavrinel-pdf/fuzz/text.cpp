// A font from outside drawn as a glyph run and finished: its tables (the
// character map, hmtx, the glyph count) steer what the page records and
// writes, and every glyph the content names stays below the face's count.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-pdf/page.h"
#include "tavrinel-pdf/pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto face = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt({data, data + size}), 0);
    if (!face) return 0;
    tavrinel_pdf::Pdf pdf;
    const tavrinel_pdf::FontRef font = pdf.add_font(*face);
    const std::string text = "fi ab\xC3\xA9 \xD0\x9F";
    std::vector<tavrinel_pdf::TextGlyph> glyphs;
    for (std::uint16_t g = 0; g < 24; ++g) {
        const std::size_t start = (g * 3) % text.size(), end = start + g % 3;
        glyphs.push_back({start, end, 10.0f * g, static_cast<float>(g % 2), static_cast<std::uint16_t>(g * 7)});
    }
    tavrinel_pdf::Page page(pdf, 300, 100);
    page.text(font, 12, 0x336699, 50, glyphs, text);
    for (const auto& [glyph, recorded] : pdf.fonts[font].glyphs)
        if (glyph == 0 || glyph >= face->num_glyphs) std::abort();
    std::move(page).finish();
    (void)std::move(pdf).finish({});
    return 0;
}
