// Arabic behaviour the references cannot check: the stretching limit, and
// the shadda ligatures of the presentation-form fallback, which hb-shape 6.0
// takes one row off (and harfbuzzjs is built without).
#include <gtest/gtest.h>

#include "support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace shape_test;
namespace ts = tavrinel_shape;

std::vector<ts::GlyphPosition> shape_arabic(const fs::path& font, const std::string& text) {
    const ShapeFace* f = face(font);
    if (!f) return {};
    auto plan = ts::plan::Plan::build(*f, ts::tag("Arab"), true, "ar", {});
    return ts::shape(*f, plan, text);
}

TEST(ArabicStretch, GrowthStopsAtTheBufferLimit) {
    // k is cut into three parts whose middle repeats over the digits before
    // it; the middle is one unit wide, so each digit asks for ~760 copies.
    fs::path font = fs::path(TAVRINEL_TEST_DATA) / "stretch.ttf";
    struct Case {
        std::size_t digits;
        std::size_t glyphs;
        const char* shows;
    } cases[] = {
        {3, 3 + 2 + 20, "stretched: twenty middles fill what the ends leave of three digits"},
        {100, 100 + 3, "the copies would pass the buffer's limit: left unstretched"},
    };
    for (const auto& c : cases) {
        auto out = shape_arabic(font, "k" + std::string(c.digits, '1'));
        EXPECT_EQ(out.size(), c.glyphs) << c.shows;
        if (c.digits == 100)
            for (const auto& g : out) EXPECT_NE(g.x_advance, 0) << "unstretched glyphs keep their advances";
    }
}

TEST(ArabicFallback, ShaddaLigatures) {
    fs::path font = fs::path(TAVRINEL_TEST_DATA) / "scripts" / "arabic-forms.ttf";
    const ShapeFace* f = face(font);
    ASSERT_TRUE(f);
    auto glyph = [&](std::uint32_t u) { return f->nominal_glyph(u).value_or(0); };
    struct Case {
        const char* text;
        std::uint32_t mark;  // the character whose glyph stands for the marks
        const char* shows;
    } cases[] = {
        {"\u0628\u064E\u0651", 0xFC60, "shadda with fatha"},
        {"\u0628\u0651\u064F", 0xFC61, "shadda with damma, written shadda first"},
        {"\u0628\u0651", 0x0651, "a shadda alone stays"},
    };
    for (const auto& c : cases) {
        auto out = shape_arabic(font, c.text);
        ASSERT_EQ(out.size(), 2u) << c.shows;
        EXPECT_EQ(out[0].glyph, glyph(c.mark)) << c.shows;
        EXPECT_EQ(out[1].glyph, glyph(0xFE91 - 2)) << c.shows << ": a lone beh is isolated";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
