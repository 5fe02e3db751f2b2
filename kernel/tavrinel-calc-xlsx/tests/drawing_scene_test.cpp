/*
 * Builds small drawing packages in memory from XML fragments and checks what the reader makes of
 * them. The string helpers nest: an object goes into an anchor, anchors go into a root element,
 * and group() adds the relationships and an image part before the result is read. The tests
 * separate two levels of failure: a fault in one anchor drops that object and leaves a diagnostic
 * with the anchor's index, while a fault in the drawing part or its relationships fails the whole
 * read. The last test leaves XML aside and checks the arithmetic that turns anchors into
 * rectangles.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tavrinel-calc-xlsx/package/drawing_scene.h"

namespace TAVRINEL_FILE_LOCAL {

namespace scene = tavrinel_calc_xlsx::drawing_scene;
namespace drawing = tavrinel_calc_xlsx::drawing;

constexpr std::string_view XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr std::string_view A = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Declares the three prefixes on the root, so that the fragments from the other helpers can use
// xdr:, a: and r: without declaring them.
std::string ws_dr(std::string_view anchors) {
    return "<xdr:wsDr xmlns:xdr=\"" + std::string(XDR) + "\" xmlns:a=\"" + std::string(A) + "\" xmlns:r=\"" +
           std::string(R) + "\">" + std::string(anchors) + "</xdr:wsDr>";
}

// Takes text rather than numbers, so that tests can write values no integer could hold, such as
// "x", "+" or 9223372036854775808. Column comes before row in the arguments and in the XML.
std::string marker(std::string_view tag, std::string_view col, std::string_view row, std::string_view col_off = "0",
                   std::string_view row_off = "0") {
    return "<xdr:" + std::string(tag) + "><xdr:col>" + std::string(col) + "</xdr:col><xdr:colOff>" +
           std::string(col_off) + "</xdr:colOff><xdr:row>" + std::string(row) + "</xdr:row><xdr:rowOff>" +
           std::string(row_off) + "</xdr:rowOff></xdr:" + std::string(tag) + ">";
}

// The defaults describe a picture that reads without any diagnostic, so a test changes just the
// piece it is about. name_attrs is pasted straight after a closing quote and has to begin with a
// space.
std::string pic(std::string_view blip_fill_inner = "<a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch>",
                std::string_view sp_pr = "<a:xfrm/><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>",
                std::string_view name_attrs = "") {
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"P\"" + std::string(name_attrs) +
           "/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>" + std::string(blip_fill_inner) +
           "</xdr:blipFill><xdr:spPr>" + std::string(sp_pr) + "</xdr:spPr></xdr:pic>";
}

// An empty from stands for the default marker at column 1, row 2; anything else replaces the whole
// element. The to marker is fixed at column 3, row 4. As in pic(), attrs must bring its own
// leading space.
std::string two_cell(std::string_view object, std::string_view client = "<xdr:clientData/>", std::string_view from = "",
                     std::string_view attrs = "") {
    return "<xdr:twoCellAnchor" + std::string(attrs) + ">" +
           (from.empty() ? marker("from", "1", "2") : std::string(from)) + marker("to", "3", "4") +
           std::string(object) + std::string(client) + "</xdr:twoCellAnchor>";
}

// The extent is a whole element, so a test can give one with a bad or missing attribute.
std::string one_cell(std::string_view object, std::string_view ext = "<xdr:ext cx=\"100\" cy=\"200\"/>") {
    return "<xdr:oneCellAnchor>" + marker("from", "0", "0") + std::string(ext) + std::string(object) +
           "<xdr:clientData/></xdr:oneCellAnchor>";
}

// Defines rId1, the ID the default picture embeds. The default target is relative to xl/drawings,
// so ../media/image1.png leads to xl/media/image1.png, the part that group() adds. Further
// Relationship elements go in through extra.
std::string image_rels(std::string_view target = "../media/image1.png", std::string_view extra = "") {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
           "Id=\"rId1\" Type=\"" +
           std::string(R) + "/image\" Target=\"" + std::string(target) + "\"/>" + std::string(extra) +
           "</Relationships>";
}

// The drawing part is pushed first, and tests that replace its XML rely on finding it at parts[0].
// Empty rels leave the relationship part out altogether, which is different from a part with no
// relationships in it. The image holds just the three letters PNG, so nothing here depends on it
// being decoded.
drawing::Drawing group(std::string_view anchors, std::string rels = image_rels()) {
    drawing::Drawing d{"xl/drawings/drawing1.xml", {}};
    d.parts.push_back({"xl/drawings/drawing1.xml", bytes(ws_dr(anchors)), "x"});
    if (!rels.empty()) d.parts.push_back({"xl/drawings/_rels/drawing1.xml.rels", bytes(rels), "r"});
    d.parts.push_back({"xl/media/image1.png", bytes("PNG"), "image/png"});
    return d;
}

TEST(DrawingScene, ChartAnchorIsAnUnsupportedObject) {
    auto s =
        scene::read(group(two_cell("<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"1\" name=\"c\" "
                                   "hidden=\"1\"/></xdr:nvGraphicFramePr></xdr:graphicFrame>")));
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(s->objects.size(), 1u);
    // An object the reader doesn't handle is kept, with its element name as the kind, and is
    // reported as well; it isn't dropped like a faulty anchor.
    EXPECT_EQ(std::get<std::string>(s->objects[0].kind), "xdr:graphicFrame");
    EXPECT_TRUE(s->objects[0].hidden);
    // The client data carries no fPrintsWithSheet attribute, and the default is to print.
    EXPECT_TRUE(s->objects[0].prints);
    EXPECT_EQ(s->objects[0].element.name.str(), "xdr:graphicFrame");
    EXPECT_EQ(s->diagnostics,
              (std::vector<scene::Diagnostic>{{"drawing renderer not implemented: xdr:graphicFrame", 0}}));
    // Marker fields are column, row, column offset, row offset. The anchor has no editAs
    // attribute, which reads as TwoCell.
    EXPECT_EQ(s->objects[0].anchor,
              (scene::Anchor{scene::TwoCell{{1, 2, 0, 0}, {3, 4, 0, 0}, scene::EditAs::TwoCell}}));
}

TEST(DrawingScene, PictureResolvesItsImagePart) {
    // The left crop is the largest 32-bit signed value, the last one accepted; 2147483648 is an
    // overflow in the next test. A negative crop is allowed. The flips use both spellings of a
    // boolean, a digit and a word.
    auto s = scene::read(group(one_cell(pic("<a:blip r:embed=\"rId1\"/><a:srcRect l=\"2147483647\" t=\"-5\"/>",
                                            "<a:xfrm rot=\"5400000\" flipH=\"1\" flipV=\"false\"/>"))));
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(s->objects.size(), 1u);
    const auto& p = std::get<scene::Picture>(s->objects[0].kind);
    EXPECT_EQ(p.image, "xl/media/image1.png");
    EXPECT_EQ(p.crop[0], 2147483647);
    EXPECT_EQ(p.crop[1], -5);
    EXPECT_EQ(p.rotation, 5400000);
    EXPECT_TRUE(p.flip_h);
    EXPECT_FALSE(p.flip_v);
    EXPECT_TRUE(s->diagnostics.empty());
    EXPECT_EQ(s->objects[0].anchor, (scene::Anchor{scene::OneCell{{0, 0, 0, 0}, {100, 200}}}));
}

TEST(DrawingScene, PerAnchorDiagnostics) {
    // Each pair is a faulty anchor and the one message it must give. Several values sit just past
    // a limit: column 16384 and row 1048576 when counting from 0, 9223372036854775808 as 2^63, and
    // 2147483648 and -2147483649 around the 32-bit range. Booleans and editAs are case-sensitive,
    // so TRUE and OneCell are refused. An unknown anchor is asked for its extent first, which is
    // why floatingAnchor gives two different messages.
    const std::pair<std::string, std::string> cases[] = {
        {two_cell(pic(), "<xdr:clientData/>", marker("from", "16384", "0")), "drawing marker outside worksheet"},
        {two_cell(pic(), "<xdr:clientData/>", marker("from", "0", "-1")), "drawing marker outside worksheet"},
        {two_cell(pic(), "<xdr:clientData/>", marker("from", "0", "1048576")), "drawing marker outside worksheet"},
        {two_cell(pic(), "<xdr:clientData/>", marker("from", "x", "0")), "invalid drawing coordinate"},
        {two_cell(pic(), "<xdr:clientData/>", marker("from", "+", "0")), "invalid drawing coordinate"},
        {two_cell(pic(), "<xdr:clientData/>", marker("from", "0", "0", "9223372036854775808")),
         "invalid drawing coordinate"},
        {two_cell(pic(), "<xdr:clientData fPrintsWithSheet=\"TRUE\"/>"), "invalid drawing boolean"},
        {two_cell(pic() + pic()), "multiple objects in one anchor"},
        {two_cell(""), "missing drawing object"},
        {two_cell(pic(), ""), "missing xdr:clientData"},
        {two_cell(pic(), "<xdr:clientData/><xdr:clientData/>"), "duplicate xdr:clientData"},
        {two_cell(pic(), "<xdr:clientData/>", "", " editAs=\"OneCell\""), "invalid drawing editAs"},
        {"<xdr:oneCellAnchor>" + marker("from", "0", "0") + pic() + "<xdr:clientData/></xdr:oneCellAnchor>",
         "missing xdr:ext"},
        {one_cell(pic(), "<xdr:ext cx=\"-1\" cy=\"0\"/>"), "negative drawing extent"},
        {one_cell(pic(), "<xdr:ext cy=\"0\"/>"), "missing cx"},
        {"<xdr:absoluteAnchor><xdr:ext cx=\"1\" cy=\"1\"/>" + pic() + "<xdr:clientData/></xdr:absoluteAnchor>",
         "missing xdr:pos"},
        {"<xdr:floatingAnchor><xdr:ext cx=\"1\" cy=\"1\"/></xdr:floatingAnchor>",
         "unsupported drawing anchor: xdr:floatingAnchor"},
        {"<xdr:floatingAnchor/>", "missing xdr:ext"},
        {one_cell(pic("<a:blip/>")), "linked picture has no embedded image"},
        {one_cell(pic("<a:blip r:embed=\"rId7\"/>")), "missing image relationship"},
        {one_cell(pic("<a:blip r:embed=\"rId2\"/>")),
         "embedded image relationship must be internal and have image type"},
        {one_cell(pic("<a:blip r:embed=\"rId3\"/>")),
         "embedded image relationship must be internal and have image type"},
        {one_cell(pic("<a:blip r:embed=\"rId4\"/>")), "missing drawing part: xl/media/none.png"},
        {one_cell(pic("<a:blip r:embed=\"rId5\"/>")), "empty image or non-image content type"},
        {one_cell(pic("<a:blip r:embed=\"rId1\"/><a:srcRect l=\"2147483648\"/>")), "image crop overflow"},
        {one_cell(pic("<a:blip r:embed=\"rId1\"/><a:srcRect b=\"-2147483649\"/>")), "image crop overflow"},
        {one_cell(pic("<a:blip r:embed=\"rId1\"/>", "<a:xfrm rot=\"2147483648\"/>")), "image rotation overflow"},
        {one_cell(pic("<a:blip r:embed=\"rId1\"/>", "<a:xfrm/><a:xfrm/>")), "duplicate a:xfrm"},
        {one_cell(pic("<a:blip r:embed=\"rId1\"/>", "", " hidden=\"yes\"")), "invalid drawing boolean"},
        {one_cell("<xdr:pic><xdr:blipFill><a:blip r:embed=\"rId1\"/></xdr:blipFill></xdr:pic>"), "missing xdr:spPr"},
    };
    // Four more relationships, each unfit in one way: rId2 is external, rId3 is of the chart type,
    // rId4 names a part that isn't there and rId5 leads to an empty one. rId5 uses the other
    // namespace for the image type, and its message is about the content, which shows that the
    // type was accepted. rId7 is left undefined on purpose for the missing relationship case.
    const std::string extra =
        "<Relationship Id=\"rId2\" Type=\"" + std::string(R) +
        "/image\" Target=\"http://x/a.png\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId3\" Type=\"" +
        std::string(R) +
        "/chart\" Target=\"../media/image1.png\"/>"
        "<Relationship Id=\"rId4\" Type=\"" +
        std::string(R) +
        "/image\" Target=\"../media/none.png\"/>"
        "<Relationship Id=\"rId5\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/image\" "
        "Target=\"../media/empty.png\"/>";
    for (const auto& [anchor, message] : cases) {
        // The faulty anchor stands between two good ones, so the test also shows that reading goes
        // on after the fault.
        drawing::Drawing d =
            group(one_cell(pic()) + anchor + one_cell(pic()), image_rels("../media/image1.png", extra));
        d.parts.push_back({"xl/media/empty.png", {}, "image/png"});
        auto s = scene::read(d);
        ASSERT_TRUE(s) << s.error();
        // Exactly one diagnostic, at index 1. The unfit relationships are present in each case, so
        // this also proves that they stay silent until a picture embeds them.
        EXPECT_EQ(s->diagnostics, (std::vector<scene::Diagnostic>{{message, 1}})) << anchor;
        ASSERT_EQ(s->objects.size(), 2u) << anchor;
        // The index is the anchor's place in the drawing, not in the objects vector: the second
        // object that remains is still number 2.
        EXPECT_EQ(s->objects[1].index, 2u);
    }
}

TEST(DrawingScene, UnrepresentedPictureProperties) {
    // The flag says whether the picture holds something the Picture fields can't express. A plain
    // rectangle, a full stretch or empty shape properties pass; an outline, a tile, an inset fill
    // rectangle, a geometry with no preset name or a stray attribute on the fill doesn't. The
    // r:link case names an ID that has no relationship, yet gives the same notice and no
    // relationship error.
    const std::pair<std::string, bool> cases[] = {
        {pic(), false},
        {pic("<a:blip r:embed=\"rId1\"/>", ""), false},
        {pic("<a:blip r:embed=\"rId1\"/>", "<a:ln/>"), true},
        {pic("<a:blip r:embed=\"rId1\"><a:extLst/></a:blip>"), true},
        {pic("<a:blip r:embed=\"rId1\" r:link=\"rId2\"/>"), true},
        {pic("<a:blip r:embed=\"rId1\"/><a:tile/>"), true},
        {pic("<a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect l=\"5\"/></a:stretch>"), true},
        {pic("<a:blip r:embed=\"rId1\"/>", "<a:prstGeom prst=\"ellipse\"/>"), true},
        {pic("<a:blip r:embed=\"rId1\"/>", "<a:prstGeom/>"), true},
        {pic("<a:blip r:embed=\"rId1\"/>", "<a:prstGeom prst=\"rect\"><a:avLst><a:gd/></a:avLst></a:prstGeom>"), true},
        {"<xdr:pic><xdr:blipFill dpi=\"3\"><a:blip r:embed=\"rId1\"/></xdr:blipFill><xdr:spPr/></xdr:pic>", true},
        {"<xdr:pic><xdr:blipFill><a:blip r:embed=\"rId1\"/></xdr:blipFill><xdr:spPr bwMode=\"auto\"/></xdr:pic>", true},
        {"<xdr:pic><xdr:blipFill><a:blip r:embed=\"rId1\"/></xdr:blipFill><xdr:spPr/><xdr:style/></xdr:pic>", true},
    };
    for (const auto& [object, flagged] : cases) {
        auto s = scene::read(group(one_cell(object)));
        ASSERT_TRUE(s) << s.error();
        // Unlike a faulty anchor, a flagged picture stays in the list.
        ASSERT_EQ(s->objects.size(), 1u) << object;
        const std::vector<scene::Diagnostic> expected =
            flagged
                ? std::vector<
                      scene::Diagnostic>{{"picture properties require renderer support; raw properties retained", 0}}
                : std::vector<scene::Diagnostic>{};
        EXPECT_EQ(s->diagnostics, expected) << object;
    }
}

TEST(DrawingScene, FatalFaultsOfThePart) {
    // Writes a relationship part with a single element from raw attributes, so that a case can
    // leave out any of them.
    auto rel = [](std::string_view attrs) {
        return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship " +
               std::string(attrs) + "/></Relationships>";
    };
    // Ends in a space, because the cases append further attributes directly.
    const std::string image = "Type=\"" + std::string(R) + "/image\" ";
    // Targets resolve from xl/drawings, two folders deep, so three steps up leave the package.
    // From the root a single step up is enough, and /./ resolves to nothing. Fragments, colons,
    // backslashes and control characters are refused even when written as character references
    // such as &#x85;.
    const std::pair<std::string, std::string> cases[] = {
        {rel(image + "Target=\"../media/image1.png\""), "missing drawing relationship ID"},
        {rel(image + "Id=\"\" Target=\"a.png\""), "missing drawing relationship ID"},
        {rel(image + "Id=\"rId1\""), "missing drawing relationship target"},
        {rel(image + "Id=\"rId1\" Target=\"a.png\" TargetMode=\"external\""), "invalid drawing TargetMode"},
        {rel(image + "Id=\"rId1\" Target=\"../../../a.png\""), "image target escapes package"},
        {rel(image + "Id=\"rId1\" Target=\"/./\""), "empty image target"},
        {rel(image + "Id=\"rId1\" Target=\"/..\""), "image target escapes package"},
        {rel(image + "Id=\"rId1\" Target=\"a#b.png\""), "invalid internal image target"},
        {rel(image + "Id=\"rId1\" Target=\"c:/a.png\""), "invalid internal image target"},
        {rel(image + "Id=\"rId1\" Target=\"a\\b.png\""), "invalid internal image target"},
        {rel(image + "Id=\"rId1\" Target=\"a&#9;b.png\""), "invalid internal image target"},
        {rel(image + "Id=\"rId1\" Target=\"a&#x85;b.png\""), "invalid internal image target"},
        {rel(image + "Id=\"rId1\" Target=\"a&#x7F;b.png\""), "invalid internal image target"},
        {"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Target=\"a\"/><Relationship Id=\"rId1\" Target=\"b\"/></Relationships>",
         "duplicate drawing relationship ID"},
        {"<Other/>", "invalid drawing relationships root"},
        {"<Relationships", "XML: "},
    };
    for (const auto& [rels, message] : cases) {
        auto s = scene::read(group(one_cell(pic()), rels));
        ASSERT_FALSE(s) << rels;
        // Compares the beginning, since what follows "XML: " is the parser's own wording.
        EXPECT_TRUE(s.error().starts_with(message)) << s.error();
    }
    // External targets are kept as written, whatever they hold.
    EXPECT_TRUE(scene::read(group("", rel(image + "Id=\"rId1\" Target=\"../../../a#b\" TargetMode=\"External\""))));
    // A target from the root starts from the top.
    auto rooted = scene::read(group(one_cell(pic()), image_rels("/xl/media/./image1.png")));
    // The leading slash makes the path start at the package root instead of xl/drawings, and the
    // ./ step disappears from the resolved name.
    ASSERT_TRUE(rooted) << rooted.error();
    EXPECT_EQ(std::get<scene::Picture>(rooted->objects[0].kind).image, "xl/media/image1.png");

    // The element has the right local name but no namespace, and that isn't enough for a sheet
    // drawing root.
    drawing::Drawing wrong_root = group("");
    wrong_root.parts[0].data = bytes("<wsDr/>");
    EXPECT_EQ(scene::read(wrong_root).error(), "invalid sheet drawing root");
    // Here the name is written as expected but the prefix is never declared, so it fails as XML
    // before the root is looked at.
    drawing::Drawing undeclared = group("");
    undeclared.parts[0].data = bytes("<xdr:wsDr/>");
    EXPECT_TRUE(scene::read(undeclared).error().starts_with("XML: "));
    // The parts are unchanged; just the name to look up differs, so no part matches it.
    drawing::Drawing missing = group("");
    missing.name = "xl/drawings/other.xml";
    EXPECT_EQ(scene::read(missing).error(), "missing drawing part: xl/drawings/other.xml");
    // Part names are compared without regard to case, so XL/ and xl/ collide. The error quotes the
    // name as the drawing gives it, not the second spelling.
    drawing::Drawing twice = group("");
    twice.parts.push_back({"XL/drawings/drawing1.xml", twice.parts[0].data, "x"});
    EXPECT_EQ(scene::read(twice).error(), "ambiguous drawing part: xl/drawings/drawing1.xml");
    // Without a relationship part there are no relationships.
    auto bare = scene::read(group(one_cell(pic()), ""));
    ASSERT_TRUE(bare);
    // The missing relationship part is no fatal fault. The picture then finds no rId1 and is
    // reported like any other faulty anchor.
    EXPECT_EQ(bare->diagnostics, (std::vector<scene::Diagnostic>{{"missing image relationship", 0}}));
}

TEST(DrawingScene, AnchorLimit) {
    std::string many;
    // Any element under the root counts towards the limit, even an unknown one that yields a
    // diagnostic and no object.
    for (int i = 0; i < 10'000; ++i) many += "<xdr:x/>";
    auto at_limit = scene::read(group(many));
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->diagnostics.size(), 10'000u);
    // Indexes start at 0, so the last of the 10,000 is 9,999.
    EXPECT_EQ(at_limit->diagnostics.back(), (scene::Diagnostic{"missing xdr:ext", 9'999}));
    // One more element fails the whole read instead of cutting the list short.
    EXPECT_EQ(scene::read(group(many + "<xdr:x/>")).error(), "sheet drawing object limit exceeded");
    // Text between anchors is not counted.
    auto spaced = scene::read(group(" " + one_cell(pic()) + " \n" + one_cell(pic())));
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->objects[1].index, 1u);
}

TEST(DrawingScene, ResolveChecksEveryStep) {
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    const scene::EdgeOf cols = [](std::uint32_t c) -> std::optional<std::int64_t> {
        if (c == 999) return std::nullopt;
        if (c == 998) return MAX;
        return std::int64_t{c} * 1000;
    };
    // Rows are 100 each. Index 998 lies at the smallest 64-bit value here, so that going below the
    // range is tested as well.
    const scene::EdgeOf rows = [](std::uint32_t r) -> std::optional<std::int64_t> {
        if (r == 999) return std::nullopt;
        if (r == 998) return std::numeric_limits<std::int64_t>::min();
        return std::int64_t{r} * 100;
    };
    using scene::Anchor;
    using Result = std::expected<scene::Rect, std::string>;
    // In the first case x = 1000 + 5 = 1005 and y = 200 + 6 = 206, so the width is 3000 - 1005 =
    // 1995 and the height 400 - 206 = 194. A size of zero is valid, a negative one isn't. Columns
    // are resolved before rows: with both unavailable the column error is returned. For OneCell
    // and Absolute the far edge must fit too, so the largest value plus a width of 1 is an invalid
    // rectangle.
    const std::pair<Anchor, Result> cases[] = {
        {Anchor{scene::TwoCell{{1, 2, 5, 6}, {3, 4, 0, 0}}}, scene::Rect{1005, 206, 1995, 194}},
        {Anchor{scene::TwoCell{{1, 2, -5, 0}, {1, 2, 0, 0}}}, scene::Rect{995, 200, 5, 0}},
        {Anchor{scene::TwoCell{{3, 2, 0, 0}, {1, 4, 0, 0}}}, std::unexpected("invalid drawing rectangle")},
        {Anchor{scene::TwoCell{{999, 999, 0, 0}, {1, 4, 0, 0}}},
         std::unexpected("drawing column overflow or unavailable")},
        {Anchor{scene::TwoCell{{1, 999, 0, 0}, {1, 4, 0, 0}}}, std::unexpected("drawing row overflow or unavailable")},
        {Anchor{scene::TwoCell{{998, 1, 1, 0}, {1, 4, 0, 0}}},
         std::unexpected("drawing column overflow or unavailable")},
        {Anchor{scene::TwoCell{{1, 998, 0, -1}, {1, 4, 0, 0}}}, std::unexpected("drawing row overflow or unavailable")},
        {Anchor{scene::TwoCell{{0, 998, 0, 0}, {998, 4, 0, 0}}}, std::unexpected("drawing height overflow")},
        {Anchor{scene::TwoCell{{0, 0, -1, 0}, {998, 4, 0, 0}}}, std::unexpected("drawing width overflow")},
        {Anchor{scene::OneCell{{2, 3, 0, 0}, {10, 20}}}, scene::Rect{2000, 300, 10, 20}},
        {Anchor{scene::OneCell{{998, 3, 0, 0}, {1, 20}}}, std::unexpected("invalid drawing rectangle")},
        {Anchor{scene::Absolute{-7, -9, {0, 0}}}, scene::Rect{-7, -9, 0, 0}},
        {Anchor{scene::Absolute{MAX, 0, {1, 0}}}, std::unexpected("invalid drawing rectangle")},
        {Anchor{scene::Absolute{0, MAX, {0, 1}}}, std::unexpected("invalid drawing rectangle")},
    };
    // The index is printed on failure because an anchor alone wouldn't say which case it was.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].first.resolve(cols, rows), cases[i].second) << i;
}

}  // namespace TAVRINEL_FILE_LOCAL
