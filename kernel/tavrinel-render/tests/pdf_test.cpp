// The export driver: items to page operations in points, fonts and pictures
// registered once in the order of first use, the errors that stop an export,
// and the pictures left out named beside the file.
#include "tavrinel-render/pdf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pdf_file.h"
#include "testing/font_bundle.h"

namespace TAVRINEL_FILE_LOCAL {

namespace doc = tavrinel_layout::document;
using doc::Length;
using pdf_test::PdfFile;
using tavrinel_render::pdf::export_pdf;
using tavrinel_render::pdf::ExportError;
using tavrinel_render::pdf::PdfOptions;
using tavrinel_render::raster::MediaTable;

// A point is 12700 EMU, the whole-number unit the layout keeps lengths in, so pt(0.1) is 1270.
// Rounding rather than truncating keeps products that land just under a whole number from losing a
// unit. Negative values pass through, which the error cases need.
Length pt(double points) {
    return Length{static_cast<std::int64_t>(std::llround(points * 12700))};
}

// Reads the file to its end as raw bytes. A file that cannot be opened gives an empty vector and
// no failure here, so a wrong path only shows later, as a picture that does not decode.
std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(TAVRINEL_SOURCE_DIR) + "/kernel/tavrinel-pdf/tests/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The function-local static outlives each caller, so the returned reference stays valid. With no
// faces in the store, pages exported through it carry no text from a placeholder.
const tavrinel_layout::font::FontStore& no_fonts() {
    static tavrinel_layout::font::FontStore empty;
    return empty;
}

// The default height of 100 points enters most expected numbers below: layout measures y downward
// and PDF upward, so a box at y with height h has its lower edge at 100 - y - h.
doc::Page page_of(std::vector<doc::PageItem> items, double w = 200, double h = 100) {
    doc::Page p;
    p.items = std::move(items);
    p.width = pt(w);
    p.height = pt(h);
    return p;
}

// Tests also use names that have no entry here, to stand for pictures without bytes. "broken.png"
// differs: it has an entry, but its bytes leave the PNG signature after the fourth one, so
// decoding fails.
MediaTable media() {
    MediaTable m;
    m["grey.jpg"] = {"image/jpeg", fixture("grey.jpg")};
    m["alpha.png"] = {"image/png", fixture("alpha.png")};
    m["broken.png"] = {"image/png", {0x89, 'P', 'N', 'G', 1, 2, 3}};
    return m;
}

// The transform carries the unit square to a box 100 wide and 50 high at (10, 20), and the clip
// covers the whole default page. In PDF coordinates the box therefore spans y 30 to 80, with
// nothing cut off.
doc::Drawing drawing_of(doc::Picture picture) {
    return doc::Drawing{std::move(picture), doc::Affine{pt(100), pt(0), pt(0), pt(50), pt(10), pt(20)},
                        doc::Clip{pt(0), pt(0), pt(200), pt(100)}};
}

// Glyph i is tied to byte i of the six-letter text, so a run should have at most six ids or its
// ranges leave the text. Glyphs stand 6 points apart from x = 10 whatever the size.
doc::Glyphs run_of(tavrinel_layout::font::FontId font, std::vector<std::uint16_t> ids, double size = 10) {
    doc::Glyphs run;
    run.text = std::make_shared<const std::string>("abcdef");
    run.size = pt(size);
    run.baseline = pt(50);
    run.font = font;
    double x = 10;
    for (std::size_t i = 0; i < ids.size(); ++i, x += 6) run.glyphs.push_back({{i, i + 1}, pt(x), pt(0), ids[i]});
    return run;
}

// Even without pages four objects are written: the page tree is number 1, the metadata number 2
// and the object holding the language number 4. With no date in the options the metadata still
// gets a fixed one, so the clock has no part in the output.
TEST(ExportPdf, NoPagesGiveAnEmptyPageTree) {
    const auto out = export_pdf(no_fonts(), {}, {}, {});
    ASSERT_TRUE(out);
    const PdfFile f(out->bytes);
    EXPECT_EQ(f.bodies.size(), 4u);
    EXPECT_EQ(f.body(1), "<< /Type /Pages /Kids [] /Count 0 >>");
    EXPECT_NE(f.body(2).find("<xmp:CreateDate>2026-01-01</xmp:CreateDate>"), std::string::npos);
    EXPECT_TRUE(out->left_out.empty());
}

TEST(ExportPdf, OptionsGiveTheMetadata) {
    PdfOptions options{"Отчёт", "ru-RU", tavrinel_render::pdf::Date{2027, 11, 5}};
    const auto out = export_pdf(no_fonts(), {}, {}, options);
    ASSERT_TRUE(out);
    const PdfFile f(out->bytes);
    EXPECT_NE(f.body(2).find("<rdf:li xml:lang=\"x-default\">Отчёт</rdf:li>"), std::string::npos);
    EXPECT_NE(f.body(2).find("<xmp:ModifyDate>2027-11-05</xmp:ModifyDate>"), std::string::npos);
    EXPECT_NE(f.body(4).find(" /Lang (ru-RU)"), std::string::npos);
}

TEST(ExportPdf, ErrorsStopTheExport) {
    // Put before the page of height 0, this valid page checks that an error on a later page fails
    // the whole export instead of returning the pages done so far.
    const doc::Page good = page_of({doc::Rect{pt(0), pt(0), pt(10), pt(10), 0}});
    // Fill and transform are the same for each shape, a 10 point square at the origin, so the clip
    // or the outline passed in is the only thing that can cause the error.
    auto shape = [](doc::Clip clip, std::optional<doc::Outline> outline = std::nullopt) {
        return doc::Drawing{doc::Shape{outline, 0xFF0000, false},
                            doc::Affine{pt(10), pt(0), pt(0), pt(10), pt(0), pt(0)}, clip};
    };
    // The last field marks the picture as required. With it set, a name without bytes is an error;
    // the same kind of drawing with false is merely left out, as the next test shows.
    doc::Picture missing{"missing.png", {}, true};
    // The crop is in 1/100000 of the picture's size: 60000 from the left and 40000 from the right
    // leave a width of zero. The bytes themselves are present, so the geometry is what gets
    // reported.
    doc::Picture cropped_away{"grey.jpg", {60000, 0, 40000, 0}, false};
    const struct {
        const char* what;
        std::vector<doc::Page> pages;
        ExportError::Kind kind;
        const char* text;
    } cases[] = {
        {"a page of height 0 after a good one",
         {good, page_of({}, 200, 0)},
         ExportError::Kind::PageSize,
         "размер страницы / page size"},
        {"a page of negative width",
         {page_of({}, -1, 100)},
         ExportError::Kind::PageSize,
         "размер страницы / page size"},
        {"a shape clipped to nothing",
         {page_of({shape({pt(0), pt(0), pt(0), pt(10)})})},
         ExportError::Kind::ShapeGeometry,
         "invalid drawing shape geometry"},
        {"a shape with a negative outline",
         {page_of({shape({pt(0), pt(0), pt(9), pt(9)}, doc::Outline{pt(-1), 0})})},
         ExportError::Kind::ShapeGeometry,
         "invalid drawing shape geometry"},
        {"a crop that leaves nothing",
         {page_of({drawing_of(cropped_away)})},
         ExportError::Kind::ImageGeometry,
         "invalid drawing image geometry"},
        {"a required image that is missing",
         {page_of({drawing_of(missing)})},
         ExportError::Kind::ImageUnavailable,
         "drawing image cannot be decoded"},
    };
    for (const auto& c : cases) {
        const auto out = export_pdf(no_fonts(), media(), c.pages, {});
        // An assertion rather than an expectation, because error() below may only be read when the
        // export failed.
        ASSERT_FALSE(out) << c.what;
        EXPECT_EQ(out.error().kind, c.kind) << c.what;
        EXPECT_EQ(out.error().display(), c.text) << c.what;
    }
}

// Each name is tried once: written once when it decodes, left out everywhere
// (its place framed) and named once when it does not.
TEST(ExportPdf, PicturesOnceAndWhatIsLeftOutNamed) {
    const doc::PageItem jpeg = doc::Image{"grey.jpg", pt(0), pt(0), pt(20), pt(20)};
    const doc::PageItem broken = doc::Image{"broken.png", pt(0), pt(0), pt(20), pt(20)};
    const doc::PageItem absent = doc::Image{"absent.gif", pt(0), pt(0), pt(20), pt(20)};
    const doc::PageItem unflagged = drawing_of(doc::Picture{"absent.gif", {}, false});
    const doc::PageItem broken_drawing = drawing_of(doc::Picture{"broken.png", {}, false});
    // The same three names recur across pages and as both images and drawings, so the counts below
    // tell registration per document from registration per page or per kind of item.
    const std::vector<doc::Page> pages = {page_of({broken, jpeg}), page_of({jpeg, absent, unflagged}),
                                          page_of({broken_drawing, jpeg})};
    const auto out = export_pdf(no_fonts(), media(), pages, {});
    ASSERT_TRUE(out);
    // The order is that of the first failure: "broken.png" on the first page, then "absent.gif" on
    // the second. The second use of each name adds nothing.
    EXPECT_EQ(out->left_out, (std::vector<std::string>{"broken.png", "absent.gif"}));
    const PdfFile f(out->bytes);
    EXPECT_EQ(f.count("/Subtype /Image"), 1u);
    // Each picture left out keeps its place as a box and four frame rules.
    auto count = [](const std::string& text, std::string_view what) {
        std::size_t n = 0;
        // The search resumes one character past each hit, and npos ends it.
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // The middle page has two pictures missing, the image and the drawing of "absent.gif", so it
    // expects 5 * 2 = 10 filled rectangles; the others expect 5.
    const std::size_t left_out_on[] = {1, 2, 1};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(count(f.content(p), "q 20 0 0 20 0 80 cm /Im0 Do Q\n"), 1u) << p;
        EXPECT_EQ(count(f.content(p), " re f\n"), 5 * left_out_on[p]) << p;
    }
}

// The page picture's tiles are drawn after the paper's colour and before the
// items, all from one image; one that does not decode is named, not framed.
TEST(ExportPdf, PagePictureTilesUnderTheItems) {
    doc::Page page = page_of({doc::Rect{pt(10), pt(10), pt(5), pt(5), 0}});
    page.background = 0xFFFFCC;
    // Eight tiles of 60 points on a 200 × 100 page, so the last column and the lower row run over
    // the edge. The tile at (180, 60) has its lower edge at 100 - 60 - 60 = -20, the negative
    // offset looked for below.
    for (double y : {0.0, 60.0})
        for (double x : {0.0, 60.0, 120.0, 180.0})
            page.backdrop.push_back(doc::Image{"grey.jpg", pt(x), pt(y), pt(60), pt(60)});
    // This page has no background colour and no items, so a single filled rectangle in its content
    // could only be a frame for the undecodable tile.
    doc::Page broken = page_of({});
    broken.backdrop = {doc::Image{"broken.png", pt(0), pt(0), pt(60), pt(60)}};
    const auto out = export_pdf(no_fonts(), media(), std::vector<doc::Page>{page, broken}, {});
    ASSERT_TRUE(out);
    const PdfFile f(out->bytes);
    EXPECT_EQ(f.count("/Subtype /Image"), 1u);
    const std::string content = f.content(0);
    const std::size_t paper = content.find(" rg 0 0 200 100 re f\n");
    const std::size_t first = content.find("q 60 0 0 60 0 40 cm /Im0 Do Q\n");
    const std::size_t last = content.find("q 60 0 0 60 180 -20 cm /Im0 Do Q\n");
    const std::size_t item = content.find("10 85 5 5 re f\n");
    // npos is the largest size_t, so a missing item would satisfy the "less than" checks below;
    // each position has to be found before the order means anything.
    ASSERT_NE(paper, std::string::npos) << content;
    ASSERT_NE(first, std::string::npos) << content;
    ASSERT_NE(last, std::string::npos) << content;
    ASSERT_NE(item, std::string::npos) << content;
    EXPECT_LT(paper, first);
    EXPECT_LT(last, item);
    EXPECT_EQ(f.content(1).find(" re f\n"), std::string::npos) << f.content(1);
    EXPECT_EQ(out->left_out, (std::vector<std::string>{"broken.png"}));
}

// Numbers run through the document, not the page: the second page's only picture is /Im1. Only the
// page showing the picture with alpha gets a transparency group.
TEST(ExportPdf, ImagesNumberedByFirstUseAndAlphaGroups) {
    const std::vector<doc::Page> pages = {
        page_of({doc::Image{"alpha.png", pt(0), pt(0), pt(20), pt(20)}}),
        page_of({drawing_of(doc::Picture{"grey.jpg", {0, 0, 0, 0}, true})}),
    };
    const auto out = export_pdf(no_fonts(), media(), pages, {});
    ASSERT_TRUE(out);
    const PdfFile f(out->bytes);
    const auto numbers = f.pages();
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_NE(f.body(numbers[0]).find("/XObject << /Im0 "), std::string::npos);
    EXPECT_NE(f.body(numbers[0]).find("/Group << /Type /Group /S /Transparency /CS /DeviceRGB >>"), std::string::npos);
    EXPECT_NE(f.body(numbers[1]).find("/XObject << /Im1 "), std::string::npos);
    EXPECT_EQ(f.body(numbers[1]).find("/Group"), std::string::npos);
    // Traced from drawing_of: the top edge is 100 - 20 = 80 and the bottom 100 - 70 = 30. The clip
    // rectangle comes first, then the visible polygon, and last the matrix that scales the unit
    // image to 100 × 50 at (10, 30).
    EXPECT_EQ(f.content(1),
              "q 0 0 200 100 re W n\n10 80 m 110 80 l 110 30 l 10 30 l h W n\n"
              "100 0 0 50 10 30 cm /Im1 Do Q\n");
}

// Rules and ellipses never thinner than 0.1 point; a drawing's outline as given.
TEST(ExportPdf, ThinnestRulesAndOutlines) {
    const std::vector<doc::Page> pages = {page_of({
        doc::Rect{pt(10), pt(20), pt(30), pt(0), 0x000000},
        doc::Ellipse{doc::Outline{pt(0), 0xFFFFFF}, std::nullopt, pt(0), pt(0), pt(0), pt(0)},
        doc::Drawing{doc::Shape{doc::Outline{pt(0), 0}, std::nullopt, false},
                     doc::Affine{pt(10), pt(0), pt(0), pt(10), pt(0), pt(0)}, doc::Clip{pt(0), pt(0), pt(50), pt(50)}},
    })};
    const auto out = export_pdf(no_fonts(), {}, pages, {});
    ASSERT_TRUE(out);
    const std::string content = PdfFile(out->bytes).content(0);
    // The rule of height 0 becomes 0.1 high and hangs down from y = 20, so its lower edge is 100 -
    // 20 - 0.1 = 79.9.
    EXPECT_EQ(content.substr(0, content.find('\n') + 1), "0 0 0 rg 10 79.9 30 0.1 re f\n");
    // The ellipse of no size is widened to 0.1 both ways, and its path starts at the middle of the
    // right side: x = 0.1, y = 100 - 0.05 = 99.95. The drawing after it keeps its width of 0.
    EXPECT_NE(content.find("1 1 1 RG 0.1 w 0.1 99.95 m "), std::string::npos) << content;
    EXPECT_NE(content.find("0 0 0 RG 0 w 0 100 m 10 100 l 10 90 l 0 90 l h S Q\n"), std::string::npos) << content;
}

// Names follow drawing order, not the store's: the first run has only glyph 0 and is passed over,
// the next makes face 1 /F0, and face 0 follows as /F1. Face 1 coming back in the fourth run adds
// no entry.
TEST(ExportPdf, FontsRegisteredOncePerFaceByFirstUse) {
    REQUIRE_BUNDLE();
    const auto& store = layout_test::store();
    // Faces 0 to 2 of the bundle; runs of only glyph 0 register nothing.
    const std::vector<doc::Page> pages = {
        page_of({run_of(1, {0, 0}), run_of(1, {36, 37}), run_of(0, {40}), run_of(1, {38})}),
        page_of({run_of(2, {41}, 0)}),
    };
    const auto out = export_pdf(store, {}, pages, {});
    ASSERT_TRUE(out);
    const PdfFile f(out->bytes);
    // The run of size 0 registers its face too.
    EXPECT_EQ(f.count("/Subtype /Type0"), 3u);
    const auto numbers = f.pages();
    const std::string& first = f.body(numbers[0]);
    // Font 1 of the store was drawn first: it is /F0.
    EXPECT_NE(first.find("/Font << /F0 "), std::string::npos) << first;
    EXPECT_NE(first.find(" /F1 "), std::string::npos) << first;
    const std::string content = f.content(0);
    EXPECT_NE(content.find("BT /F0 10 Tf 0 0 0 rg\n1 0 0 1 10 50 Tm\n"), std::string::npos) << content;
    EXPECT_NE(content.find("BT /F1 10 Tf"), std::string::npos);
    // Size 0 draws nothing and lists no font on its page.
    EXPECT_EQ(f.body(numbers[1]).find("/Font"), std::string::npos);
    EXPECT_EQ(f.content(1), "");
}

// Both exports get a freshly built media table and no date, so a byte that depended on the time,
// an address or state kept from the first call would show as a difference.
TEST(ExportPdf, SameInputSameBytes) {
    REQUIRE_BUNDLE();
    const std::vector<doc::Page> pages = {
        page_of({run_of(0, {36, 37, 38}), doc::Image{"alpha.png", pt(0), pt(0), pt(20), pt(20)}})};
    const auto one = export_pdf(layout_test::store(), media(), pages, {"t", "en", std::nullopt});
    const auto two = export_pdf(layout_test::store(), media(), pages, {"t", "en", std::nullopt});
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->bytes, two->bytes);
}

}  // namespace TAVRINEL_FILE_LOCAL
