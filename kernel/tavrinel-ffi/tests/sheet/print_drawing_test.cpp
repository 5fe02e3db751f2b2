// A sheet's drawing as printed: pictures and simple shapes placed, the rest as labelled placeholders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "book_support.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_drawing.h"
#include "tavrinel-ffi/sheet/sheet_print/used_area.h"
#include "tavrinel-xml/parser.h"

namespace TAVRINEL_FILE_LOCAL {

namespace sd = tavrinel_ffi::sheet_drawing;
using tavrinel_calc_xlsx::drawing::Drawing;
using tavrinel_calc_xlsx::drawing::Part;

// Builds small OOXML drawings as strings, lays them out with sd::Graphics::make and checks which
// objects print as items, which become labelled placeholders and which fail the whole sheet. The
// string helpers nest: a shape or picture body goes into an anchor, the anchors go into drawing(),
// and the resulting Drawing goes to make() or into a book's layout. The used-area tests at the end
// feed the same drawings through a book to see how far the printed cells reach. Lengths are in
// EMU, and this constant is one point.
constexpr std::int64_t EMU = 12'700;

// Data of the media part. It has to be accepted as a picture, because tests that use it unchanged
// expect a printed item and a media entry.
const std::vector<std::uint8_t> PNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10, 0x0a, 0x00, 0x1f, 0xee, 0x03, 0xfd,
    0x8b, 0x5f, 0x14, 0xd4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Goes on the root element only. The fragments built below use these prefixes without declaring
// them, so they parse only once drawing() or a chart root has wrapped them.
constexpr char NS[] =
    "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"";

// Copies the text into the part's bytes, so the view only has to live until the call returns.
Part part(std::string name, std::string_view text, std::string type) {
    return Part{std::move(name), std::vector<std::uint8_t>(text.begin(), text.end()), std::move(type)};
}

// Columns and rows count from 0 and all offsets are 0, so both corners sit exactly on cell edges
// and the "to" cell itself stays uncovered: (1, 1) to (3, 5) spans columns 1 and 2 and rows 1 to
// 4.
std::string two_cell(int c1, int r1, int c2, int r2, const std::string& body) {
    auto m = [](const char* tag, int c, int r) {
        return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(c) + "</xdr:col><xdr:colOff>0</xdr:colOff>" +
               "<xdr:row>" + std::to_string(r) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + tag + ">";
    };
    return "<xdr:twoCellAnchor>" + m("from", c1, r1) + m("to", c2, r2) + body + "<xdr:clientData/></xdr:twoCellAnchor>";
}

// sp_attrs is pasted straight after the tag name and needs its own leading space, as in " macro".
// extra lands after the shape properties, where a text body belongs. The default name reappears in
// the expected labels.
std::string rect_shape(const std::string& sp_attrs, const std::string& props, const std::string& extra = "",
                       const std::string& name = "Прямоугольник 1") {
    return "<xdr:sp" + sp_attrs + "><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"" + name +
           "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + props + "</xdr:spPr>" + extra + "</xdr:sp>";
}

// src goes between the blip and the stretch, and xfrm before the geometry, so a crop or a
// transform sits where the schema puts it. rid is looked up in the relationships that drawing()
// writes: rId1 is the image, and an id not listed there makes the sheet fail.
std::string picture(const std::string& rid, const std::string& src = "", const std::string& xfrm = "") {
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"3\" name=\"Рисунок 2\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
           "<xdr:blipFill><a:blip r:embed=\"" +
           rid + "\"/>" + src + "<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>" + xfrm +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
}

// A shape that prints: red fill and a green outline of 25400 EMU, which is 2 points. One colour is
// in capitals and the other in small letters, so both spellings are read.
constexpr char SOLID[] =
    "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
    "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"00ff00\"/></a:solidFill></a:ln>";

// Wraps the anchors in a complete drawing with its relationships. The order of the parts is relied
// on: tests damage parts[0] as the drawing XML and parts[2] as the image.
Drawing drawing(const std::vector<std::string>& anchors, std::string chart = "") {
    std::string xml = std::string("<xdr:wsDr ") + NS + ">";
    for (const auto& a : anchors) xml += a;
    xml += "</xdr:wsDr>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"../media/image1.png\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" "
        "Target=\"../charts/chart1.xml\"/></Relationships>";
    Drawing d;
    d.name = "xl/drawings/drawing1.xml";
    d.parts.push_back(part(d.name, xml, "application/vnd.openxmlformats-officedocument.drawing+xml"));
    d.parts.push_back(
        part("xl/drawings/_rels/drawing1.xml.rels", rels, "application/vnd.openxmlformats-package.relationships+xml"));
    d.parts.push_back(Part{"xl/media/image1.png", PNG, "image/png"});
    // Without chart text rId2 stays in the relationships but its target part does not exist. The
    // chart test uses this to check the fallback label.
    if (!chart.empty())
        d.parts.push_back(
            part("xl/charts/chart1.xml", chart, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"));
    return d;
}

// Lays the drawing out as sheet 0. Several callers pass a temporary Drawing and read the result in
// later statements, so the Graphics must not depend on the drawing staying alive.
sd::Result<sd::Graphics> make(const Drawing& d, const sd::SheetLayout& layout = {}) {
    return sd::Graphics::make(0, layout, {}, &d);
}

// Keeps the order of the placeholders. Comparing the whole vector checks their number and their
// text at once.
std::vector<std::string> labels(const sd::Graphics& g) {
    std::vector<std::string> out;
    for (const auto& p : g.placeholders) out.push_back(p.label);
    return out;
}

TEST(SheetDrawing, ASimpleShapePrintsAsItsTransformAndBounds) {
    const Drawing d = drawing({two_cell(1, 1, 3, 5, rect_shape("", SOLID))});
    auto g = make(d);
    ASSERT_TRUE(g) << g.error();
    ASSERT_EQ(g->items.size(), 1u);
    EXPECT_TRUE(g->placeholders.empty());
    const auto& s = std::get<sd::ShapeKind>(g->items[0].kind);
    EXPECT_EQ(s.fill, 0xFF0000u);
    ASSERT_TRUE(s.outline);
    EXPECT_EQ(s.outline->width, 25'400);
    EXPECT_EQ(s.outline->color, 0x00FF00u);
    EXPECT_FALSE(s.ellipse);
    // B2:D6 of 48-point columns and 15-point rows.
    const sd::Transform want{96 * EMU, 0, 0, 60 * EMU, 48 * EMU, 15 * EMU};
    // The matrix maps the unit square onto the anchor: two columns of 48 give a width of 96, four
    // rows of 15 give a height of 60, and the origin is one column and one row in, at (48, 15).
    EXPECT_EQ(g->items[0].transform, want);
    // The bounds grow by the full outline width on every side, not by half of it. With 2 points
    // the left edge moves from 48 to 46 and the right edge from 144 to 146.
    const sd::Bounds bounds{48 * EMU - 25'400, 15 * EMU - 25'400, 144 * EMU + 25'400, 75 * EMU + 25'400};
    EXPECT_EQ(g->items[0].bounds, bounds);
}

TEST(SheetDrawing, ShapesOutsideTheSubsetBecomePlaceholders) {
    // Plain geometry that prints by itself, so each case below adds just the feature under test.
    const std::string geom = "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
    // An unsupported feature turns the object into a placeholder and does not fail the sheet. The
    // label starts with a word for the kind of object, where txBox="1" makes a shape a text box,
    // and then quotes the description, or the name when the description is blank. For outlines a
    // missing width or a plus sign is accepted, while width 0, a unit or a missing colour is not.
    const struct {
        const char* what;
        std::string anchor;
        const char* label;  // nullptr: printed as a shape
    } cases[] = {
        {"a macro attribute", rect_shape(" macro=\"\"", SOLID), "Фигура «Прямоугольник 1»"},
        {"a text body", rect_shape("", SOLID, "<xdr:txBody/>"), "Фигура «Прямоугольник 1»"},
        {"a text box",
         "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Надпись 3\"/><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr>"
         "<xdr:spPr>" +
             std::string(SOLID) + "</xdr:spPr><xdr:txBody/></xdr:sp>",
         "Надпись «Надпись 3»"},
        {"a rounded rectangle", rect_shape("", "<a:prstGeom prst=\"roundRect\"><a:avLst/></a:prstGeom>"),
         "Фигура «Прямоугольник 1»"},
        {"a scheme colour", rect_shape("", geom + "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"),
         "Фигура «Прямоугольник 1»"},
        {"an alpha transform",
         rect_shape("", geom + "<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr>"
                               "</a:solidFill>"),
         "Фигура «Прямоугольник 1»"},
        {"a dashed outline",
         rect_shape("", geom + "<a:ln><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
                               "<a:prstDash val=\"dash\"/></a:ln>"),
         "Фигура «Прямоугольник 1»"},
        {"an outline without a colour", rect_shape("", geom + "<a:ln w=\"12700\"/>"), "Фигура «Прямоугольник 1»"},
        {"an outline of width 0",
         rect_shape("", geom + "<a:ln w=\"0\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"),
         "Фигура «Прямоугольник 1»"},
        {"a width with a unit",
         rect_shape("", geom + "<a:ln w=\"2pt\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"),
         "Фигура «Прямоугольник 1»"},
        {"five hexadecimal digits", rect_shape("", geom + "<a:solidFill><a:srgbClr val=\"FF000\"/></a:solidFill>"),
         "Фигура «Прямоугольник 1»"},
        {"a plus sign on the width",
         rect_shape("", geom + "<a:ln w=\"+9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"),
         nullptr},
        {"an outline without a width",
         rect_shape("", geom + "<a:ln><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"), nullptr},
        {"an ellipse", rect_shape("", "<a:prstGeom prst=\"ellipse\"/><a:noFill/>"), nullptr},
        {"a blank description",
         "<xdr:cxnSp><xdr:nvCxnSpPr><xdr:cNvPr id=\"5\" name=\"Линия 7\" descr=\"  \"/></xdr:nvCxnSpPr></xdr:cxnSp>",
         "Линия «Линия 7»"},
        {"a described group",
         "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"5\" name=\"Группа 7\" descr=\"Схема\"/></xdr:nvGrpSpPr>"
         "</xdr:grpSp>",
         "Группа «Схема»"},
    };
    for (const auto& c : cases) {
        const Drawing d = drawing({two_cell(0, 0, 2, 2, c.anchor)});
        auto g = make(d);
        ASSERT_TRUE(g) << c.what << ": " << g.error();
        // An object ends up in exactly one of the two lists, so both are checked: a leftover item
        // beside a placeholder would draw the object twice.
        if (c.label) {
            EXPECT_TRUE(g->items.empty()) << c.what;
            EXPECT_EQ(labels(*g), std::vector<std::string>{c.label}) << c.what;
        } else {
            EXPECT_EQ(g->items.size(), 1u) << c.what;
            EXPECT_TRUE(g->placeholders.empty()) << c.what;
        }
    }
}

TEST(SheetDrawing, OutlineWidthsAndColoursReadAsWritten) {
    const std::string geom = "<a:prstGeom prst=\"rect\"/>";
    // Returns the outline of a single shape. at(), std::get and value() throw, so a shape that
    // came out as a placeholder or without an outline fails the test instead of giving a default.
    auto outline = [&](const std::string& ln) {
        const Drawing d = drawing({two_cell(0, 0, 1, 1, rect_shape("", geom + ln))});
        auto g = make(d);
        EXPECT_TRUE(g) << g.error();
        return std::get<sd::ShapeKind>(g->items.at(0).kind).outline.value();
    };
    // A missing width reads as 12700 EMU, one point, and small hexadecimal letters give the same
    // number as capitals.
    EXPECT_EQ(outline("<a:ln><a:solidFill><a:srgbClr val=\"abcdef\"/></a:solidFill></a:ln>"),
              (sd::Outline{12'700, 0xABCDEF}));
    // The explicit width replaces that default, plus sign included: 9525 EMU is three quarters of
    // a point.
    EXPECT_EQ(outline("<a:ln w=\"+9525\"><a:solidFill><a:srgbClr val=\"ABCDEF\"/></a:solidFill></a:ln>"),
              (sd::Outline{9'525, 0xABCDEF}));
}

// Both anchors name rId1, so two items must share one media entry instead of storing the image
// twice.
TEST(SheetDrawing, PicturesShareMediaPerPartAndSheet) {
    const Drawing d = drawing({two_cell(0, 0, 1, 1, picture("rId1")), two_cell(2, 2, 4, 4, picture("rId1"))});
    auto g = make(d);
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(g->items.size(), 2u);
    ASSERT_EQ(g->media.size(), 1u);
    EXPECT_EQ(g->media.begin()->first, "sheet/0/xl/media/image1.png");
    // The sheet index is part of the media key, so parts with the same name on different sheets of
    // one job do not collide.
    auto other = sd::Graphics::make(3, {}, {}, &d);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->media.begin()->first, "sheet/3/xl/media/image1.png");
}

// The unit square's corner (u, v) in sheet space.
std::pair<double, double> at(const sd::Transform& t, double u, double v) {
    // x = a*u + c*v + e and y = b*u + d*v + f. With the shape matrix from the first test, in
    // points, corner (1, 1) gives x = 96 + 48 = 144 and y = 60 + 15 = 75.
    return {double(t.a) * u + double(t.c) * v + double(t.e), double(t.b) * u + double(t.d) * v + double(t.f)};
}

TEST(SheetDrawing, CropsRotationsAndFlipsPlaceThePictureAsTheMatrixSays) {
    // In points the box runs from (1000, 500) to (1200, 600), so its centre is (1100, 550). The
    // turned and flipped results below are measured from there.
    const sd::Rect r{1000 * EMU, 500 * EMU, 200 * EMU, 100 * EMU};
    // Half a point of tolerance, because the matrix holds whole EMU while the expected positions
    // are fractions.
    const double eps = 0.5 * EMU;
    // The middle fifth fills the anchor.
    auto t = sd::matrix(r, 0, false, false, {40'000, 0, 40'000, 0});
    ASSERT_TRUE(t);
    EXPECT_NEAR(at(*t, 0.4, 0).first, 1000 * EMU, eps);
    EXPECT_NEAR(at(*t, 0.6, 1).first, 1200 * EMU, eps);
    EXPECT_NEAR(at(*t, 0.6, 1).second, 600 * EMU, eps);
    // Negative crops shrink it, centred: 1/1.2 of the width.
    t = sd::matrix(r, 0, false, false, {-10'000, 0, -10'000, 0});
    ASSERT_TRUE(t);
    EXPECT_NEAR(at(*t, 0, 0).first, (1000 + 100 - 100 / 1.2) * EMU, eps);
    EXPECT_NEAR(at(*t, 1, 0).first, (1000 + 100 + 100 / 1.2) * EMU, eps);
    // Left and right add up to 100%, which leaves no width to scale. The next line does the same
    // to the height with the top crop alone.
    EXPECT_EQ(sd::matrix(r, 0, false, false, {60'000, 0, 40'000, 0}).error(), "empty picture source crop");
    EXPECT_EQ(sd::matrix(r, 0, false, false, {0, 100'000, 0, 0}).error(), "empty picture source crop");
    // A quarter turn keeps the centre; the bounds are the turned box.
    t = sd::matrix(r, 5'400'000, false, false, {0, 0, 0, 0});
    ASSERT_TRUE(t);
    EXPECT_NEAR(at(*t, 0.5, 0.5).first, 1100 * EMU, eps);
    EXPECT_NEAR(at(*t, 0.5, 0.5).second, 550 * EMU, eps);
    const sd::Bounds b = sd::bounds_of(*t, {}, 0);
    EXPECT_NEAR(double(b.left), 1050 * EMU, eps);
    EXPECT_NEAR(double(b.right), 1150 * EMU, eps);
    EXPECT_NEAR(double(b.top), 450 * EMU, eps);
    EXPECT_NEAR(double(b.bottom), 650 * EMU, eps);
    // A horizontal flip mirrors about the centre.
    t = sd::matrix(r, 0, true, false, {0, 0, 0, 0});
    ASSERT_TRUE(t);
    // After the flip the picture's left edge, u = 0, lies on the right side of the box.
    EXPECT_NEAR(at(*t, 0, 0).first, 1200 * EMU, eps);
    EXPECT_NEAR(at(*t, 1, 1).first, 1000 * EMU, eps);
    // The vertical flip does the same for rows: the picture's top, v = 0, lands on the bottom edge
    // at 600.
    t = sd::matrix(r, 0, false, true, {0, 0, 0, 0});
    EXPECT_NEAR(at(*t, 0, 0).second, 600 * EMU, eps);
    // Just 1/100000 of the width stays visible, so the whole picture would be 100000 times 2^62
    // wide. That does not fit in 64 bits and must be reported, not wrapped.
    EXPECT_EQ(sd::matrix({0, 0, std::int64_t{1} << 62, 1}, 0, false, false, {0, 0, 99'999, 0}).error(),
              "drawing matrix overflow");
}

TEST(SheetDrawing, SheetFailuresCarryTheirReasons) {
    // Gives a fixed text on success, so a drawing that unexpectedly prints shows up in the
    // comparison instead of reading an error that is not there.
    auto failure = [](const Drawing& d) {
        auto g = make(d);
        return g ? std::string("(printed)") : g.error();
    };
    // The "to" column lies left of the "from" column, so the width would be negative.
    EXPECT_EQ(failure(drawing({two_cell(3, 0, 1, 2, rect_shape("", SOLID))})), "invalid drawing rectangle");
    EXPECT_EQ(failure(drawing({two_cell(0, 0, 2, 2, picture("rId1", "<a:srcRect l=\"50000\" r=\"50000\"/>"))})),
              "empty picture source crop");
    Drawing cut = drawing({two_cell(0, 0, 2, 2, picture("rId1"))});
    // Half of the XML leaves open tags, so parsing fails. The next check asks just for some
    // failure and does not tie the test to the parser's wording.
    cut.parts[0].data.resize(cut.parts[0].data.size() / 2);
    EXPECT_NE(failure(cut), "(printed)");
}

TEST(SheetDrawing, AHiddenColumnMovesTheObjectsAfterIt) {
    sd::SheetLayout layout;
    layout.hidden_cols.insert(1);
    const Drawing d = drawing({two_cell(2, 0, 3, 1, rect_shape("", SOLID))});
    auto g = make(d, layout);
    ASSERT_TRUE(g) << g.error();
    // Column 1 is hidden, so one visible column of 48 points lies left of column 2, not two.
    EXPECT_EQ(g->items.at(0).transform.e, 48 * EMU);
    EXPECT_EQ(g->columns.position(2), 48 * EMU);
    // A hidden column has no width, so its left edge and that of the column after it coincide.
    EXPECT_EQ(g->columns.position(1), 48 * EMU);
    // Five columns lie before column 5 and one of them is hidden, which leaves 4 * 48 = 192
    // points.
    EXPECT_EQ(g->columns.position(5), 4 * 48 * EMU);
}

// The label takes the chart's title first, then the name of the frame, and last the bare word for
// a chart.
TEST(SheetDrawing, ChartsAreLabelledByTitleNameOrKind) {
    const std::string frame_named =
        "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"4\" name=\"Диаграмма 1\"/></xdr:nvGraphicFramePr>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
        "<c:chart r:id=\"rId2\"/></a:graphicData></a:graphic></xdr:graphicFrame>";
    const std::string frame_unnamed =
        "<xdr:graphicFrame><xdr:nvGraphicFramePr/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
        "<c:chart r:id=\"rId2\"/></a:graphicData></a:graphic></xdr:graphicFrame>";
    // The title is split over two runs that have to be joined. The space at the very start is
    // trimmed, but the one between the runs stays because it separates the words.
    const std::string titled = std::string("<c:chartSpace ") + NS +
                               "><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t> Продажи </a:t></a:r><a:r>"
                               "<a:t>за год</a:t></a:r></a:p></c:rich></c:tx></c:title></c:chart></c:chartSpace>";
    const std::string untitled = std::string("<c:chartSpace ") + NS + "><c:chart/></c:chartSpace>";
    const struct {
        std::string frame, chart, label;
    } cases[] = {
        {frame_named, titled, "Диаграмма «Продажи за год»"},
        {frame_named, untitled, "Диаграмма «Диаграмма 1»"},
        {frame_unnamed, untitled, "Диаграмма"},
        {frame_named, "", "Диаграмма «Диаграмма 1»"},
    };
    for (const auto& c : cases) {
        // In the last case the chart text is empty, so the relationship leads to no part. The
        // frame's name is used then and the sheet still prints.
        auto g = make(drawing({two_cell(0, 0, 3, 3, c.frame)}, c.chart));
        ASSERT_TRUE(g) << g.error();
        EXPECT_EQ(labels(*g), std::vector<std::string>{c.label});
    }
}

TEST(SheetDrawingParts, IntegersAndBooleansAreStrict) {
    // c is one above the largest 64-bit integer and d has a trailing space; both must be refused,
    // not clamped or trimmed.
    auto root = tavrinel_xml::parse_complete(
        "<e a=\"+12\" b=\"-9223372036854775808\" c=\"9223372036854775808\" d=\"1 \" t=\"1\" f=\"false\" x=\"yes\"/>",
        codec_ooxml::xml::canonical_mapper());
    ASSERT_TRUE(root);
    const auto* e = &*root;
    EXPECT_EQ(sd::integer(e, "a", 0).value(), 12);
    // The smallest value has no positive counterpart in 64 bits, so reading the digits first and
    // negating afterwards would overflow.
    EXPECT_EQ(sd::integer(e, "b", 0).value(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(sd::integer(e, "c", 0).error(), "invalid drawing c");
    EXPECT_EQ(sd::integer(e, "d", 0).error(), "invalid drawing d");
    EXPECT_EQ(sd::integer(e, "none", 7).value(), 7);
    // A null element counts as a missing attribute and gives the default, so callers can pass the
    // result of a failed child lookup directly.
    EXPECT_EQ(sd::integer(nullptr, "a", 3).value(), 3);
    EXPECT_TRUE(sd::boolean(e, "t").value());
    EXPECT_FALSE(sd::boolean(e, "f").value());
    EXPECT_FALSE(sd::boolean(e, "none").value());
    EXPECT_EQ(sd::boolean(e, "x").error(), "invalid drawing x");
}

TEST(SheetDrawing, PicturesThatCannotPrintBecomePlaceholdersOrFailTheSheet) {
    Drawing broken = drawing({two_cell(0, 0, 1, 1, picture("rId1"))});
    // The relationship and the part still exist and just the bytes are no picture, so this is a
    // placeholder. No media entry may remain for it.
    broken.parts[2].data.assign({'n', 'o', 't', ' ', 'p', 'n', 'g'});
    auto g = make(broken);
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(labels(*g), std::vector<std::string>{"Рисунок «Рисунок 2»"});
    EXPECT_TRUE(g->media.empty());
    // An attribute the transform does not know makes the picture a placeholder, so it is not drawn
    // with part of its placement ignored.
    g = make(drawing({two_cell(0, 0, 1, 1, picture("rId1", "", "<a:xfrm rot=\"0\" extra=\"1\"/>"))}));
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(labels(*g), std::vector<std::string>{"Рисунок «Рисунок 2»"});
    // A missing relationship fails the whole sheet, even though the first object could print. The
    // message counts objects from 1, so the second anchor is object 2.
    g = make(drawing({two_cell(0, 0, 1, 1, rect_shape("", SOLID)), two_cell(0, 0, 1, 1, picture("rId9"))}));
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error(), "Объект 2: missing image relationship — рисунок листа повреждён / damaged sheet drawing");
}

namespace sp = tavrinel_ffi::sheet::print;
using book_test::Book;

// Like two_cell, but off2 moves the end corner into the "to" cell in both directions, and the
// client data can be replaced to switch printing off.
std::string anchored(int c1, int r1, int c2, int r2, int off2, const std::string& body,
                     const std::string& client = "<xdr:clientData/>") {
    auto m = [](const char* tag, int c, int r, int off) {
        return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(c) + "</xdr:col><xdr:colOff>" +
               std::to_string(off) + "</xdr:colOff><xdr:row>" + std::to_string(r) + "</xdr:row><xdr:rowOff>" +
               std::to_string(off) + "</xdr:rowOff></xdr:" + tag + ">";
    };
    return "<xdr:twoCellAnchor>" + m("from", c1, r1, 0) + m("to", c2, r2, off2) + body + client +
           "</xdr:twoCellAnchor>";
}

// Used area of sheet 0 as first row, first column, last row, last column, all inclusive and
// counted from 0. No value means that nothing on the sheet would print.
std::optional<std::array<std::uint32_t, 4>> used(const Book& b) {
    // A book without stored layouts is measured with a default one. One branch is a temporary, so
    // the result is a temporary too, and the const reference keeps it alive to the end of the
    // function.
    const auto& layout = b.b->layouts.empty() ? sd::SheetLayout{} : b.b->layouts[0];
    auto a = sp::used_area(*b.b, 0, layout);
    if (!a) return std::nullopt;
    return std::array{a->first_row, a->first_col, a->last_row, a->last_col};
}

using Range = std::optional<std::array<std::uint32_t, 4>>;

TEST(UsedArea, ValuesVisibleFormatsAndMergesCount) {
    Book b;
    EXPECT_EQ(used(b), Range{});
    TavrinelCellStyle bold;
    std::memset(&bold, 0, sizeof bold);
    bold.flags = 1;
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 20, 20, 20, 20, &bold), 0);
    // The formula yields an empty text. The area is this cell alone, which also shows that the
    // bold cell at (20, 20) adds nothing.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 30, 30, "=\"\""), 0);
    EXPECT_EQ(used(b), (Range{{30, 30, 30, 30}})) << "the empty text counts";
    Book c;
    ASSERT_EQ(tavrinel_book_set_cell_style(c, 0, 20, 20, 20, 20, &bold), 0);
    EXPECT_EQ(used(c), Range{}) << "bold alone does not";
    ASSERT_EQ(tavrinel_book_set_input(c, 0, 4, 2, "5"), 0);
    EXPECT_EQ(used(c), (Range{{4, 2, 4, 2}}));
    TavrinelCellStyle fill = bold;
    // Replaces the copied flags, so the cell has a fill and is no longer bold. A fill is visible
    // without text, so the area now starts at (0, 0).
    fill.flags = 1u << 6, fill.fill = 0xFFFF00;
    ASSERT_EQ(tavrinel_book_set_cell_style(c, 0, 0, 0, 0, 0, &fill), 0);
    EXPECT_EQ(used(c), (Range{{0, 0, 4, 2}}));
    // The merged cells hold no values, yet the area grows to the block's last row 11 and last
    // column 5.
    c.b->layout_of(0)->merges.push_back({9, 4, 11, 5});
    EXPECT_EQ(used(c), (Range{{0, 0, 11, 5}}));
    TavrinelCellStyle border = bold;
    // A border on a single side is enough to count, and it stretches the area to row 40 and column
    // 7.
    border.border_style[3] = 1;
    ASSERT_EQ(tavrinel_book_set_cell_style(c, 0, 40, 7, 40, 7, &border), 0);
    EXPECT_EQ(used(c), (Range{{0, 0, 40, 7}}));
}

TEST(UsedArea, PrintedDrawingsCountByTheCellsTheyReach) {
    // The wanted ranges put rows before columns, while anchored() takes columns first: the text
    // box from column 2, row 5 to column 4, row 8 gives {5, 2, 8, 4}. An end offset of even 1 EMU
    // reaches into the last cell; offset 0 stops at the cell before it. Hidden and non-printing
    // objects add nothing.
    const struct {
        const char* what;
        std::string anchor;
        Range want;
    } cases[] = {
        {"ending inside D4", anchored(1, 1, 3, 3, 9525, picture("rId1")), Range{{1, 1, 3, 3}}},
        {"ending on row 4's top edge", anchored(1, 1, 3, 3, 0, picture("rId1")), Range{{1, 1, 2, 2}}},
        {"hidden",
         anchored(1, 1, 3, 3, 9525,
                  "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"x\" hidden=\"1\"/><xdr:cNvSpPr/>"
                  "</xdr:nvSpPr><xdr:spPr>" +
                      std::string(SOLID) + "</xdr:spPr></xdr:sp>"),
         Range{}},
        {"not printing", anchored(1, 1, 3, 3, 9525, picture("rId1"), "<xdr:clientData fPrintsWithSheet=\"0\"/>"),
         Range{}},
        {"a text box at its anchor",
         anchored(2, 5, 4, 8, 1,
                  "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"t\"/>"
                  "<xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr><xdr:spPr/>"
                  "<xdr:txBody/></xdr:sp>"),
         Range{{5, 2, 8, 4}}},
    };
    for (const auto& c : cases) {
        Book b;
        b.b->layout_of(0)->drawing = std::make_shared<const Drawing>(drawing({c.anchor}));
        EXPECT_EQ(used(b), c.want) << c.what;
    }
}

// The extent of an unreadable drawing is unknown, so the area is taken from A1 to the last value,
// or as A1 alone. The sheet therefore never looks empty, and the anchor's reach to column 30 plays
// no part.
TEST(UsedArea, ADamagedDrawingIsNeverEmpty) {
    for (bool values : {true, false}) {
        Book b;
        if (values) ASSERT_EQ(tavrinel_book_set_input(b, 0, 4, 2, "x"), 0);
        Drawing cut = drawing({anchored(1, 1, 30, 30, 0, picture("rId1"))});
        cut.parts[0].data.resize(cut.parts[0].data.size() / 2);
        b.b->layout_of(0)->drawing = std::make_shared<const Drawing>(cut);
        const Range want = values ? Range{{0, 0, 4, 2}} : Range{{0, 0, 0, 0}};
        EXPECT_EQ(used(b), want);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
