// Pictures that cannot be drawn: a frame of their size at their place with
// their name, on the page and in the PDF; a metafile's own bitmap is drawn.
#include "tavrinel-render/placeholder.h"

#include <gtest/gtest.h>

#include "tavrinel-render/pdf.h"
#include "tavrinel-render/raster.h"
#include "testing/font_bundle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_render;
namespace doc = tavrinel_layout::document;
using doc::Length;
using tavrinel_raster::pixmap::Pixmap;
using Bytes = std::vector<std::uint8_t>;

Length P(double points) {
    return Length{static_cast<std::int64_t>(std::llround(points * 12700))};
}

// Least significant byte first: 0x464D4520 comes out as 20 45 4D 46, the " EMF" signature the
// header needs.
void le32(Bytes& b, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// An EMF holding one 1 × 1 bitmap of `rgb` when `bitmap`, else a line only.
Bytes emf(bool bitmap, std::uint32_t rgb = 0xFF0000) {
    Bytes out;
    // Each record opens with its type and its size in bytes. The header is 88 bytes long with the
    // signature at offset 40; the resizes fill the fields between with zeros, so they must come in
    // this order.
    le32(out, 1);
    le32(out, 88);
    out.resize(40, 0);
    le32(out, 0x464D4520);
    out.resize(88, 0);
    if (bitmap) {
        Bytes header;
        for (const std::uint32_t v : {40u, 1u, 1u}) le32(header, v);
        // Completes the 40-byte bitmap header with one plane and 24 bits per pixel, both 16-bit
        // values, low byte first.
        header.push_back(1), header.push_back(0), header.push_back(24), header.push_back(0);
        header.resize(40, 0);
        // Blue comes first in a 24-bit bitmap, which is the low byte of `rgb`, and the fourth byte
        // pads the row to a multiple of four.
        const Bytes bits = {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                            static_cast<std::uint8_t>(rgb >> 16), 0};
        le32(out, 81);
        // The fixed part is 8 + 40 + 32 = 80 bytes, so the bitmap header starts at 80 and the
        // pixels at 120. With 4 bytes of pixels the record is 124 long; offsets and size must
        // change together.
        le32(out, static_cast<std::uint32_t>(80 + header.size() + bits.size()));
        out.resize(out.size() + 40, 0);
        for (const std::uint32_t v : {80u, 40u, 120u, 4u, 0u, 0x00CC0020u, 1u, 1u}) le32(out, v);
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), bits.begin(), bits.end());
    } else {
        le32(out, 54), le32(out, 16), le32(out, 1), le32(out, 1);
    }
    // The closing record, 20 bytes long, which repeats its size at the end.
    le32(out, 14), le32(out, 20), le32(out, 0), le32(out, 0), le32(out, 20);
    return out;
}

raster::MediaTable media() {
    Bytes pict(512, 0);
    for (const std::uint8_t b : {0, 0, 0, 0, 0, 0, 0, 64, 0, 96, 0, 0x11, 2, 0xFF, 0, 0xFF}) pict.push_back(b);
    raster::MediaTable m;
    m["word/media/vector.emf"] = {"image/x-emf", emf(false)};
    m["word/media/bitmap.emf"] = {"image/x-emf", emf(true, 0x00C000)};
    m["word/media/drawing.pict"] = {"image/x-pict", pict};
    // The PNG signature is whole here, but the data stops inside the first chunk's length, so the
    // file is recognisable as PNG and still cannot be decoded.
    m["word/media/cut.png"] = {"image/png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}};
    return m;
}

doc::Page page_of(std::vector<doc::PageItem> items) {
    doc::Page page;
    page.items = std::move(items);
    page.width = P(140);
    page.height = P(80);
    return page;
}

// At 72 dpi a point is one pixel, so the 140 × 80 point page fills the target exactly and the
// tests can use the same numbers for points and pixels.
Pixmap render(const doc::Page& page) {
    raster::GlyphCache cache;
    Pixmap target = *Pixmap::create(140, 80);
    raster::draw_page(layout_test::store(), media(), 0, page, 72.0f, cache, target.as_mut());
    return target;
}

// Looks at the red channel over a half-open range. The frame's 0x8C counts as dark and the box's
// 0xF3 does not, so a range meant to find text has to stay inside the frame.
bool dark(const Pixmap& p, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            if ((*p.pixel(x, y))[0] < 0x90) return true;
    return false;
}

TEST(Placeholder, StandsInForWhatCannotBeDrawn) {
    REQUIRE_BUNDLE();
    struct Case {
        const char* what;
        std::string media;
    } cases[] = {
        {"a metafile without a bitmap", "word/media/vector.emf"},
        {"a PICT drawing", "word/media/drawing.pict"},
        {"a cut PNG", "word/media/cut.png"},
        {"a name with no bytes", "word/media/absent.wmf"},
    };
    for (const auto& c : cases) {
        // The box covers pixels 10 to 109 across and 10 to 59 down, so columns 10 and 109 and row
        // 59 are its outermost and belong to the frame.
        const Pixmap out = render(page_of({doc::Image{c.media, P(10), P(10), P(100), P(50)}}));
        EXPECT_EQ((*out.pixel(5, 5))[0], 255) << c.what << ": outside stays white";
        EXPECT_EQ((*out.pixel(10, 30))[0], 0x8C) << c.what << ": the left frame";
        EXPECT_EQ((*out.pixel(109, 30))[0], 0x8C) << c.what << ": the right frame";
        EXPECT_EQ((*out.pixel(60, 59))[0], 0x8C) << c.what << ": the bottom frame";
        EXPECT_EQ((*out.pixel(60, 50))[0], 0xF3) << c.what << ": the box";
        EXPECT_TRUE(dark(out, 12, 12, 108, 26)) << c.what << ": the name";
        EXPECT_FALSE(dark(out, 12, 30, 108, 58)) << c.what << ": one line of name";
    }
    const Pixmap drawn = render(page_of({doc::Image{"word/media/bitmap.emf", P(10), P(10), P(100), P(50)}}));
    const auto px = *drawn.pixel(60, 30);
    // The single pixel, 0x00C000, is stretched over the box. A low red value rules out the
    // placeholder, whose box has 0xF3 in that channel.
    EXPECT_GT(px[1], 0xA0) << "the metafile's green bitmap";
    EXPECT_LT(px[0], 0x40);
}

TEST(Placeholder, NameCutToTheBoxAndLeftOutWhenLow) {
    REQUIRE_BUNDLE();
    const auto& store = layout_test::store();
    // Returns the text of the first glyph run among the items, or "(none)" when the placeholder
    // has a box without a name.
    auto name_of = [&](const doc::Image& image) -> std::string {
        for (const auto& item : placeholder::items(store, image))
            if (const auto* g = std::get_if<doc::Glyphs>(&item)) return *g->text;
        return "(none)";
    };
    // The box for this name is 2000 points wide, yet 120 letters and no ellipsis are expected: the
    // length limit applies apart from the cut to the width, which does end in an ellipsis.
    const std::string long_name = "word/media/" + std::string(400, 'w') + ".wmf";
    struct Case {
        const char* what;
        doc::Image image;
        std::string expected;
    } cases[] = {
        {"fits", {"word/media/image5.pict", P(0), P(0), P(200), P(40)}, "image5.pict"},
        {"no folder", {"image5.pict", P(0), P(0), P(200), P(40)}, "image5.pict"},
        {"cut", {"word/media/image5.pict", P(0), P(0), P(30), P(40)}, "ima\u2026"},
        {"too low for a line", {"word/media/image5.pict", P(0), P(0), P(200), P(10)}, "(none)"},
        {"too narrow for one letter", {"word/media/image5.pict", P(0), P(0), P(8), P(40)}, "(none)"},
        {"mirrored", {"word/media/image5.pict", P(200), P(40), P(-200), P(-40)}, "image5.pict"},
        {"a long name is cut", {long_name, P(0), P(0), P(2000), P(40)}, std::string(120, 'w')},
    };
    for (const auto& c : cases) EXPECT_EQ(name_of(c.image), c.expected) << c.what;
    EXPECT_TRUE(placeholder::items(store, {"x.wmf", P(0), P(0), P(0), P(10)}).empty()) << "no box of no size";
    // Negative sizes extend left and up from the given point: 200 - 200 = 0 and 40 - 40 = 0, so
    // the box must come out with its corner at the origin.
    const auto mirrored = placeholder::items(store, {"x.wmf", P(200), P(40), P(-200), P(-40)});
    const auto& box = std::get<doc::Rect>(mirrored.front());
    EXPECT_EQ(box.x.emu, 0);
    EXPECT_EQ(box.y.emu, 0);
}

// A box at the ends of the coordinate range: its frame's far edges stay at
// the range's ends instead of wrapping around.
TEST(Placeholder, FrameAtTheCoordinateEndsSaturates) {
    // Without faces no name can be set, which leaves exactly five items: the box and its four
    // frame rules.
    const tavrinel_layout::font::FontStore no_fonts;
    constexpr std::int64_t MAX = INT64_MAX, MIN = INT64_MIN;
    const auto LINE = static_cast<std::int64_t>(placeholder::FRAME_POINTS * 12700);
    struct Case {
        const char* what;
        std::int64_t x, y, w, h;
        // The far edges follow from the length less the line, added to the start with saturation.
        // In the first case MAX - 10 plus MAX - LINE ends at MAX, not MAX - LINE. In the second
        // the length of MIN saturates to MAX, and MIN + MAX - LINE is -1 - LINE.
        std::int64_t left, top, width, height, bottom_edge, right_edge;
    } cases[] = {
        {"far right and down", MAX - 10, MAX - 10, MAX, MAX, MAX - 10, MAX - 10, MAX, MAX, MAX, MAX},
        {"mirrored from the low end", MIN, MIN, MIN, MIN, MIN, MIN, MAX, MAX, -1 - LINE, -1 - LINE},
        {"mirrored past the low end", MIN + 5, 0, -100000, 100000, MIN, 0, 100000, 100000, 100000 - LINE,
         MIN + 100000 - LINE},
    };
    for (const auto& c : cases) {
        const auto out = placeholder::items(no_fonts, {"x.wmf", Length{c.x}, Length{c.y}, Length{c.w}, Length{c.h}});
        // Items are read by position below, up to out[4], so a wrong count has to end the test
        // first. Index 2 is the bottom rule and 4 the right one.
        ASSERT_EQ(out.size(), 5u) << c.what;
        const auto& box = std::get<doc::Rect>(out[0]);
        EXPECT_EQ(box.x.emu, c.left) << c.what;
        EXPECT_EQ(box.y.emu, c.top) << c.what;
        EXPECT_EQ(box.width.emu, c.width) << c.what;
        EXPECT_EQ(box.height.emu, c.height) << c.what;
        EXPECT_EQ(std::get<doc::Rect>(out[2]).y.emu, c.bottom_edge) << c.what;
        EXPECT_EQ(std::get<doc::Rect>(out[4]).x.emu, c.right_edge) << c.what;
    }
}

// The page holds no text of its own, so an embedded font can only come from the placeholder's
// name. The metafile with a bitmap is written as an image and is not listed as left out.
TEST(Placeholder, ThePdfShowsTheFrameAndNamesWhatIsLeftOut) {
    REQUIRE_BUNDLE();
    const std::vector<doc::Page> pages = {page_of({doc::Image{"word/media/vector.emf", P(10), P(10), P(100), P(50)},
                                                   doc::Image{"word/media/bitmap.emf", P(10), P(10), P(20), P(20)}})};
    const auto out = pdf::export_pdf(layout_test::store(), media(), pages, {});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->left_out, std::vector<std::string>{"word/media/vector.emf"});
    const std::string text(out->bytes.begin(), out->bytes.end());
    EXPECT_NE(text.find("/Subtype /Image"), std::string::npos) << "the bitmap of the other";
    EXPECT_NE(text.find("/FontFile2"), std::string::npos) << "the name's face";
}

}  // namespace TAVRINEL_FILE_LOCAL
