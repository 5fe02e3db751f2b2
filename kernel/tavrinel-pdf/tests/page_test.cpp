/*
 * Checks the drawing operators a page writes and the objects it leaves behind when finished.
 * Callers give positions from the top left with y growing downwards, while PDF counts y from the
 * bottom, so the expected numbers are flipped by the page height. Most tests draw on a Page and
 * compare content() as text; a few then call finish() and read the page dictionary. Drawing also
 * records the fonts, glyphs and images used, and that record decides which resources the page
 * lists. The text tests need the DejaVu Sans font on the machine, since their glyph ids and
 * advances are taken from it.
 */
#include "tavrinel-pdf/page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;
using tavrinel_pdf::Affine;
using tavrinel_pdf::ClipRect;
using tavrinel_pdf::Crop;
using tavrinel_pdf::Page;
using tavrinel_pdf::Pdf;
using tavrinel_pdf::Stroke;
using tavrinel_pdf::TextGlyph;

constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Goes first in each test that calls dejavu(), which reads this file.
#define REQUIRE_DEJAVU() TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists(DEJAVU), "fonts-dejavu-core")

// DejaVu Sans: 2,048 units per em, 6,253 glyphs, 6,238 horizontal metrics.
constexpr std::uint16_t A = 68, B = 69, E = 71 + 1, X = 91, ACUTE = 690, PE = 948;
// Pen advances at size 10, as the page computes them from hmtx.
float advance10(std::uint16_t units) {
    // Two steps, as rounding comes in between: first to thousandths of an em with four decimals,
    // then to points. For 1255 units this is 612.79297, rounded to 612.793, then 6.12793. Skipping
    // the rounding would leave small differences from the page's pen position.
    return std::round(static_cast<float>(units) * 1000.0f / 2048.0f * 10000.0f) / 10000.0f * 10.0f / 1000.0f;
}

const tavrinel_font::Face& dejavu() {
    // Parsed at the first call and kept until the process ends, so the returned reference stays
    // valid for all tests.
    static const auto* face = [] {
        auto parsed = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(read_file(DEJAVU)), 0);
        return parsed ? new tavrinel_font::Face(*parsed) : nullptr;
    }();
    return *face;
}

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

TEST(Rgb, ComponentsOver255) {
    EXPECT_EQ(tavrinel_pdf::rgb(0xFFFFFF), "1 1 1");
    EXPECT_EQ(tavrinel_pdf::rgb(0x808080), "0.502 0.502 0.502");
    // The top byte is ignored: FF123456 gives 0x12 / 255 = 0.0706, 0x34 / 255 = 0.2039 and 0x56 /
    // 255 = 0.3373.
    EXPECT_EQ(tavrinel_pdf::rgb(0xFF123456), "0.0706 0.2039 0.3373");
}

TEST(PageContent, RectanglesAndEllipses) {
    Pdf pdf;
    Page page(pdf, 2, 2);
    // A PDF rectangle starts at its lower edge, so y becomes 2 - 0.25 - 0.5 = 1.25.
    page.rect(0.5f, 0.25f, 1, 0.5f, 0xFF8000);
    page.ellipse(0, 0, 2, 2, 0x000000, std::nullopt);
    page.ellipse(0, 0, 2, 2, std::nullopt, Stroke{0.5f, 0xFFFFFF});
    page.ellipse(0, 0, 2, 2, 0x000000, Stroke{0.5f, 0xFFFFFF});
    // With neither fill nor stroke nothing is written, so the expected text has three ellipses for
    // four calls.
    page.ellipse(0, 0, 2, 2, std::nullopt, std::nullopt);
    // Four Bézier curves from the rightmost point round and back. The control points lie 0.5523 of
    // the radius from the ends of each quarter, the usual approximation of a circle: 1 + 0.5523 =
    // 1.5523.
    const std::string path =
        "2 1 m 2 1.5523 1.5523 2 1 2 c 0.4477 2 0 1.5523 0 1 c 0 0.4477 0.4477 0 1 0 c 1.5523 0 2 0.4477 2 1 c h ";
    EXPECT_EQ(page.content(),
              "1 0.502 0 rg 0.5 1.25 1 0.5 re f\n"
              "0 0 0 rg " +
                  path +
                  "f\n"
                  "1 1 1 RG 0.5 w " +
                  path +
                  "S\n"
                  "0 0 0 rg 1 1 1 RG 0.5 w " +
                  path + "B\n");
}

TEST(PageContent, ShapesThroughTheTransform) {
    Pdf pdf;
    Page page(pdf, 200, 200);
    // Maps the unit square to x 10 to 110 and y 20 to 70. On a page 200 high the y values turn
    // into 180 and 130.
    const Affine t{100, 0, 0, 50, 10, 20};
    const ClipRect clip{0, 0, 300, 200};
    EXPECT_TRUE(page.shape_affine(t, false, 0x00FF00, std::nullopt, clip));
    // Unlike ellipse(), a shape with neither fill nor stroke still succeeds and writes its path,
    // ended with "n" so that nothing is painted.
    EXPECT_TRUE(page.shape_affine(t, false, std::nullopt, std::nullopt, clip));
    EXPECT_TRUE(page.shape_affine({100, 0, 0, 100, 0, 100}, true, std::nullopt, Stroke{0, 0}, {0, 0, 100, 100}));
    // The clip's lower edge is 200 - 2 - 4 = 194. A stroke of width 0 is valid and is still
    // written, and negative zero comes out as a plain 0.
    EXPECT_TRUE(page.shape_affine(t, false, 0xFFFFFF, Stroke{-0.0f, 0}, {1, 2, 3, 4}));
    EXPECT_EQ(page.content(),
              "q 0 0 300 200 re W n\n0 1 0 rg 10 180 m 110 180 l 110 130 l 10 130 l h f Q\n"
              "q 0 0 300 200 re W n\n10 180 m 110 180 l 110 130 l 10 130 l h n Q\n"
              "q 0 100 100 100 re W n\n0 0 0 RG 0 w 100 50 m 100 22.3858 77.6142 0 50 0 c 22.3858 0 0 22.3858 0 50 c "
              "0 77.6142 22.3858 100 50 100 c 77.6142 100 100 77.6142 100 50 c h S Q\n"
              "q 1 194 3 4 re W n\n1 1 1 rg 0 0 0 RG 0 w 10 180 m 110 180 l 110 130 l 10 130 l h B Q\n");
}

TEST(PageContent, InvalidGeometryWritesNothing) {
    const Affine good{100, 0, 0, 50, 10, 20};
    const ClipRect clip{0, 0, 300, 200};
    // Each row spoils one value and keeps the rest valid. The matrix 1 2 2 4 has the determinant 1
    // * 4 - 2 * 2 = 0, so it would flatten the shape to a line.
    const struct {
        const char* what;
        Affine t;
        ClipRect clip;
        std::optional<Stroke> stroke;
    } cases[] = {
        {"clip of height 0", good, {0, 0, 300, 0}, std::nullopt},
        {"clip of negative width", good, {0, 0, -1, 10}, std::nullopt},
        {"NaN clip width", good, {0, 0, NaN, 10}, std::nullopt},
        {"infinite clip height", good, {0, 0, 10, INF}, std::nullopt},
        {"infinite clip x", good, {INF, 0, 10, 10}, std::nullopt},
        {"NaN transform", {NaN, 0, 0, 50, 10, 20}, clip, std::nullopt},
        {"infinite offset", {100, 0, 0, 50, INF, 20}, clip, std::nullopt},
        {"zero determinant", {1, 2, 2, 4, 0, 0}, clip, std::nullopt},
        {"negative stroke", good, clip, Stroke{-1, 0}},
        {"NaN stroke", good, clip, Stroke{NaN, 0}},
        {"infinite stroke", good, clip, Stroke{INF, 0}},
    };
    for (const auto& c : cases) {
        Pdf pdf;
        // Image 0 has to exist, so that a refusal below comes from the geometry and not from a
        // missing image.
        pdf.images.push_back({5, false});
        Page page(pdf, 200, 200);
        EXPECT_FALSE(page.shape_affine(c.t, false, 0, c.stroke, c.clip)) << c.what;
        // Images take no stroke, so the rows with a bad stroke apply to shapes alone.
        if (!c.stroke) EXPECT_FALSE(page.image_affine(0, c.t, {}, c.clip)) << c.what;
        // Refusal must come before the first operator: a "q" without its "Q" would upset the
        // graphics state for what follows.
        EXPECT_EQ(page.content(), "") << c.what;
    }
}

TEST(PageContent, ImagesPlainAndCropped) {
    Pdf pdf;
    pdf.images.push_back({5, false});
    pdf.images.push_back({6, false});
    Page page(pdf, 200, 200);
    // The first argument is the index in pdf.images, which also gives the name /Im1. The lower
    // edge is 200 - 20 - 40 = 140.
    page.image(1, 10, 20, 30, 40);
    // Crop values are hundred-thousandths of the picture, in the order left, top, right, bottom.
    // Here 10% off the left and 20% off the right of a width of 100 leave x 20 to 90, and half off
    // the bottom leaves y 180 to 155. The crop becomes a second clip path, while the picture keeps
    // its full matrix.
    EXPECT_TRUE(page.image_affine(0, {100, 0, 0, 50, 10, 20}, {10000, 0, 20000, 50000}, {0, 0, 300, 200}));
    // Turned a quarter: the unit square's u runs down the page.
    EXPECT_TRUE(page.image_affine(0, {0, 40, -30, 0, 50, 10}, {}, {0, 0, 300, 200}));
    // PDF puts an image's origin at its lower left corner, so the matrix starts where v is 1. For
    // the turned picture that is 50 - 30 = 20 across and 10 down, written as 20 190.
    EXPECT_EQ(page.content(),
              "q 30 0 0 40 10 140 cm /Im1 Do Q\n"
              "q 0 0 300 200 re W n\n20 180 m 90 180 l 90 155 l 20 155 l h W n\n"
              "100 0 0 50 10 130 cm /Im0 Do Q\n"
              "q 0 0 300 200 re W n\n50 190 m 50 150 l 20 150 l 20 190 l h W n\n"
              "0 -40 30 0 20 190 cm /Im0 Do Q\n");
}

TEST(PageContent, CropThatLeavesNothingFails) {
    // In each crop, opposite edges together take 100,000 or more, which leaves no width or no
    // height.
    const Crop crops[] = {{50000, 0, 50000, 0}, {0, 60000, 0, 40000}, {100000, 0, 0, 0}, {0, 0, 0, 120000}};
    for (const Crop& crop : crops) {
        Pdf pdf;
        pdf.images.push_back({5, false});
        Page page(pdf, 200, 200);
        EXPECT_FALSE(page.image_affine(0, {100, 0, 0, 50, 10, 20}, crop, {0, 0, 300, 200}));
        EXPECT_EQ(page.content(), "");
        // With no fonts added, finish() writes the content as object 2 and the page dictionary as
        // 3. The refused image must not be listed there as a resource.
        std::move(page).finish();
        EXPECT_EQ(stream_of(*pdf.objects.body(3)).dict.find("/XObject"), std::string::npos);
        EXPECT_EQ(pdf.objects.body(3)->find("/Im0"), std::string::npos);
    }
}

// One call of Page::text(). Each glyph gives the start and end of its cluster as byte offsets into
// the UTF-8 text, then x, the distance below the baseline, and the glyph id.
struct GlyphRun {
    std::vector<TextGlyph> glyphs;
    std::string text;
    float size = 10;
};

// The text objects the runs write in one font, size 10, black, baseline 50
// on a page 100 high.
std::string text_of(Pdf& pdf, const std::vector<GlyphRun>& runs) {
    Page page(pdf, 200, 100);
    for (const GlyphRun& r : runs) page.text(0, r.size, 0, 50, r.glyphs, r.text);
    // The page is never finished, because text() has already recorded its glyphs in pdf.fonts.
    return page.content();
}

TEST(PageText, PositioningAndKerning) {
    REQUIRE_DEJAVU();
    const float a = advance10(1255), e = advance10(1260);
    // Numbers in a TJ array are thousandths of the font size and are subtracted from the pen
    // position. At size 10 one point is 100 units, so a glyph one point to the right needs -100
    // and half a point to the left needs 50. An offset of 0.00009 points is 0.009 units and is
    // dropped. Glyphs are written as four hex digits, so id 68 is <0044>.
    const struct {
        const char* what;
        GlyphRun run;
        std::string content;
    } cases[] = {
        {"one line at the font's advances", {{{0, 1, 72, 0, A}, {1, 2, 72 + a, 0, B}}, "ab"}, "[<0044> <0045>] TJ\n"},
        {"one point right of the pen at size 10",
         {{{0, 1, 72, 0, A}, {1, 2, 72 + a + 1, 0, B}}, "ab"},
         "[<0044> -100 <0045>] TJ\n"},
        {"half a point left", {{{0, 1, 72, 0, A}, {1, 2, 72 + a - 0.5f, 0, B}}, "ab"}, "[<0044> 50 <0045>] TJ\n"},
        {"kerning under 0.01 is left out",
         {{{0, 1, 72, 0, A}, {1, 2, 72 + a + 0.00009f, 0, B}}, "ab"},
         "[<0044> <0045>] TJ\n"},
        {"a glyph past numberOfHMetrics takes the last advance",
         {{{0, 1, 72, 0, 6240}, {1, 2, 72 + advance10(1508), 0, B}}, "ab"},
         "[<1860> <0045>] TJ\n"},
        {"glyph 0 and glyphs the face does not have are dropped",
         {{{0, 1, 72, 0, A}, {1, 2, 80, 0, 0}, {2, 3, 90, 0, 6253}, {3, 4, 72 + a, 0, B}}, "axyb"},
         "[<0044> <0045>] TJ\n"},
    };
    for (const auto& c : cases) {
        Pdf pdf;
        pdf.add_font(dejavu());
        EXPECT_EQ(text_of(pdf, {c.run}), "BT /F0 10 Tf 0 0 0 rg\n1 0 0 1 72 50 Tm\n" + c.content + "ET\n") << c.what;
        // A dropped glyph must not be recorded either, or the font would later refer to a glyph it
        // does not have.
        for (const auto& [glyph, text] : pdf.fonts[0].glyphs) EXPECT_LT(glyph, 6253) << c.what;
    }
    (void)e;
}

TEST(PageText, Lines) {
    REQUIRE_DEJAVU();
    const float a = advance10(1255);
    // In the second case the last glyph is 0.00006 below its neighbour but 0.00012 below the first
    // glyph, so it starts a new line. Measured from the neighbour, small steps could add up
    // without ever starting one. Each Tm sets an absolute position: 50 - 12 = 38 for the first
    // case.
    const struct {
        const char* what;
        GlyphRun run;
        std::string content;
    } cases[] = {
        {"two baselines",
         {{{0, 1, 72, 0, A}, {1, 2, 72, 12, B}}, "ab"},
         "1 0 0 1 72 50 Tm\n[<0044>] TJ\n1 0 0 1 72 38 Tm\n[<0045>] TJ\n"},
        {"moves under 0.0001 stay on the line, measured from its first glyph",
         {{{0, 1, 72, 0, A}, {1, 2, 72 + a, 0.00006f, B}, {2, 3, 72 + a, 0.00012f, A}}, "aba"},
         "1 0 0 1 72 50 Tm\n[<0044> <0045>] TJ\n1 0 0 1 78.1279 49.9999 Tm\n[<0044>] TJ\n"},
    };
    for (const auto& c : cases) {
        Pdf pdf;
        pdf.add_font(dejavu());
        EXPECT_EQ(text_of(pdf, {c.run}), "BT /F0 10 Tf 0 0 0 rg\n" + c.content + "ET\n") << c.what;
    }
}

// What each glyph records for text extraction, and where an ActualText span
// gives the text back instead.
TEST(PageText, RecordedTextAndActualText) {
    REQUIRE_DEJAVU();
    const float b = advance10(1300), e = advance10(1260);
    using Map = std::map<std::uint16_t, std::optional<std::string>>;
    // In the last row, bytes 5 to 9 lie beyond the three bytes of the text, and byte 1 is the
    // second half of the two-byte "П". Both glyphs are still drawn. In the row before it the
    // cluster is 0 to 2, since one Cyrillic letter takes two bytes.
    const struct {
        const char* what;
        std::vector<GlyphRun> runs;
        std::string content;
        // The text recorded for each glyph id; nullopt marks a glyph that was drawn but has no
        // text of its own, such as a base and its mark that share one character.
        Map glyphs;
    } cases[] = {
        {"a ligature records both characters",
         {{{{0, 2, 72, 0, X}}, "fi"}},
         "1 0 0 1 72 50 Tm\n[<005B>] TJ\n",
         {{X, "fi"}}},
        {"the first text stays; a later cluster gets a span",
         {{{{0, 2, 72, 0, X}}, "fi"}, {{{0, 1, 72, 20, X}}, "x"}},
         "1 0 0 1 72 50 Tm\n[<005B>] TJ\nET\nBT /F0 10 Tf 0 0 0 rg\n/Span << /ActualText (x) >> BDC\n"
         "1 0 0 1 72 30 Tm\n[<005B>] TJ\nEMC\n",
         {{X, "fi"}}},
        // Drawn in reverse, each glyph still gets its own character; the span
        // gives the logical order back, since the glyphs read "ba".
        {"a cluster drawn in reverse",
         {{{{0, 2, 72, 0, B}, {0, 2, 72 + b, 0, A}}, "ab"}},
         "/Span << /ActualText (ab) >> BDC\n1 0 0 1 72 50 Tm\n[<0045> <0044>] TJ\nEMC\n",
         {{A, "a"}, {B, "b"}}},
        {"a cluster in order",
         {{{{0, 2, 72, 0, A}, {0, 2, 72 + advance10(1255), 0, B}}, "ab"}},
         "1 0 0 1 72 50 Tm\n[<0044> <0045>] TJ\n",
         {{A, "a"}, {B, "b"}}},
        {"a precomposed letter as base and mark",
         {{{{0, 2, 72, 0, E}, {0, 2, 72 + e, 0, ACUTE}}, "\xC3\xA9"}},
         "/Span << /ActualText <FEFF00E9> >> BDC\n1 0 0 1 72 50 Tm\n[<0048> <02B2>] TJ\nEMC\n",
         {{E, std::nullopt}, {ACUTE, std::nullopt}}},
        {"Cyrillic", {{{{0, 2, 72, 0, PE}}, "П"}}, "1 0 0 1 72 50 Tm\n[<03B4>] TJ\n", {{PE, "П"}}},
        {"a cluster outside the text, or inside a character, has no text",
         {{{{5, 9, 72, 0, A}, {1, 2, 72 + advance10(1255), 0, B}}, "Пa"}},
         "1 0 0 1 72 50 Tm\n[<0044> <0045>] TJ\n",
         {{A, std::nullopt}, {B, std::nullopt}}},
    };
    for (const auto& c : cases) {
        Pdf pdf;
        pdf.add_font(dejavu());
        const std::string content = text_of(pdf, c.runs);
        EXPECT_EQ(content, "BT /F0 10 Tf 0 0 0 rg\n" + c.content + "ET\n") << c.what;
        EXPECT_EQ(pdf.fonts[0].glyphs, c.glyphs) << c.what;
    }
}

TEST(PageText, NothingDrawnNoFontInResources) {
    REQUIRE_DEJAVU();
    // Glyphs that cannot be shown and sizes that are not above zero, NaN included, all have to
    // leave the page as if text() had not been called.
    const struct {
        const char* what;
        GlyphRun run;
    } cases[] = {
        {"only glyph 0", {{{0, 1, 72, 0, 0}}, "a"}},
        {"only glyphs past numGlyphs", {{{0, 1, 72, 0, 6253}, {0, 1, 72, 0, 65535}}, "a"}},
        {"size 0", {{{0, 1, 72, 0, A}}, "a", 0}},
        {"negative size", {{{0, 1, 72, 0, A}}, "a", -1}},
        {"NaN size", {{{0, 1, 72, 0, A}}, "a", NaN}},
    };
    for (const auto& c : cases) {
        Pdf pdf;
        pdf.add_font(dejavu());
        Page page(pdf, 200, 100);
        page.text(0, c.run.size, 0, 50, c.run.glyphs, c.run.text);
        EXPECT_EQ(page.content(), "") << c.what;
        EXPECT_TRUE(pdf.fonts[0].glyphs.empty()) << c.what;
        std::move(page).finish();
        // The font is object 2, the content 3 and this dictionary 4. The font was added to the
        // document but not used here, so the resources stay empty.
        EXPECT_EQ(*pdf.objects.body(4),
                  "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 200 100] /Resources << >> "
                  "/Contents 3 0 R >>")
            << c.what;
    }
}

TEST(PageFinish, ContentStreamThenPageDictionary) {
    REQUIRE_DEJAVU();
    Pdf pdf;
    pdf.add_font(dejavu());  // 2
    pdf.add_font(dejavu());  // 3
    // These object numbers are made up; no image is written, and the numbers serve to show which
    // reference ends up in the page dictionary.
    pdf.images.push_back({7, true});
    pdf.images.push_back({9, false});
    Page page(pdf, 595.28f, 841.89f);
    page.text(1, 10, 0, 50, std::vector<TextGlyph>{{0, 1, 72, 0, A}}, "a");
    // Drawn as 1, 0, 0, yet the dictionary below lists each image once and in index order. Of the
    // two fonts, only the one used is listed.
    page.image(1, 0, 0, 10, 10);
    page.image(0, 0, 0, 10, 10);
    page.image(0, 0, 0, 20, 20);
    // Copied beforehand, since finish() consumes the page.
    const std::string content = page.content();
    std::move(page).finish();
    ASSERT_EQ(pdf.pages, (std::vector<std::uint64_t>{5}));
    EXPECT_EQ(inflated_text(stream_of(*pdf.objects.body(4)).data), content);
    // The leading space remains because the content stream has no dictionary entries of its own
    // before the filter.
    EXPECT_EQ(stream_of(*pdf.objects.body(4)).dict.substr(0, 22), " /Filter /FlateDecode ");
    EXPECT_EQ(*pdf.objects.body(5),
              "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 595.28 841.89] /Resources << /Font << /F1 3 0 R >> "
              "/XObject << /Im0 7 0 R /Im1 9 0 R >> >> /Contents 4 0 R /Group << /Type /Group /S /Transparency "
              "/CS /DeviceRGB >> >>");

    // A second page in the same document gets the next two numbers, 6 and 7. It draws only the
    // image without alpha, so it has no transparency group, and nothing used on the first page
    // carries over.
    Page plain(pdf, 100, 100);
    plain.image(1, 0, 0, 10, 10);
    std::move(plain).finish();
    EXPECT_EQ(*pdf.objects.body(7),
              "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 100 100] /Resources << /XObject "
              "<< /Im1 9 0 R >> >> /Contents 6 0 R >>");
}

}  // namespace TAVRINEL_FILE_LOCAL
