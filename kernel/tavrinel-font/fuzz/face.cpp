// Damaged fonts through the face reader and both outline decoders: nothing
// may read out of bounds, loop without end or fail to return.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavrinel-font/cff.h"
#include "tavrinel-font/face.h"
#include "tavrinel-font/glyf.h"

namespace {

class NullPen : public tavrinel_font::glyf::Pen {
  public:
    void move_to(float, float) override { ++calls; }
    void line_to(float, float) override { ++calls; }
    void quad_to(float, float, float, float) override { ++calls; }
    void cubic_to(float, float, float, float, float, float) override { ++calls; }
    void close() override { ++calls; }
    std::size_t calls = 0;
};

// Glyphs drawn per input, so one run stays fast.
constexpr std::uint16_t MAX_GLYPHS = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace font = tavrinel_font;
    std::vector<std::uint8_t> bytes(data, data + size);
    NullPen pen;
    // The same bytes as a bare "CFF " table.
    font::cff::outline(font::read::Data(bytes), 1, pen);

    auto face = font::Face::parse(font::SharedBytes::adopt(std::move(bytes)), size > 0 ? data[0] % 2 : 0);
    if (!face) return 0;
    for (std::uint32_t code : {0x20u, 0x41u, 0x4E00u, 0x1F600u, 0xF041u, 0x10FFFFu}) {
        face->glyph_index_u32(code);
        face->glyph_variant(code, 0xFE0F);
    }
    static constexpr std::uint16_t ids[] = {16, 1};
    face->read_name(ids);
    std::uint16_t glyphs = face->num_glyphs < MAX_GLYPHS ? face->num_glyphs : MAX_GLYPHS;
    for (std::uint16_t g = 0; g <= glyphs; ++g) {
        face->advance(g);
        face->glyph_extents(g);
        face->kern(g, static_cast<std::uint16_t>(glyphs - g));
        face->outline(g, pen);
    }
    return 0;
}
