/*
 * Feeds small hand-written DrawingML and VML fragments to the drawing reader and checks whether
 * the result is a picture, a shape, a foreign object kept whole, or nothing. String helpers wrap a
 * varying inner fragment in fixed markup, a Read runs the reader on it, and the assertions then
 * look at the inlines it produced and at the media targets gathered in its context. Many tests are
 * tables of cases in which an input sits beside the value it must give, so fallbacks and limits
 * are pinned next to ordinary values. Lengths are in EMU: 914400 to the inch and 12700 to the
 * point.
 */
#include "codec-ooxml/docx/drawing.h"

#include "drawing_snippets.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using codec_ooxml::docx::Axis;
using drawing_snippets::Read;
using styles::Alignment;
using styles::AnchorRel;

// The optional src_rect goes after the blip but inside the same blipFill, which is what ties a
// crop to this picture. Arguments are pasted in as raw XML, so they must already be well formed.
std::string pic(const std::string& embed, const std::string& src_rect = "") {
    return "<pic:pic><pic:blipFill><a:blip r:embed=\"" + embed + "\"/>" + src_rect + "</pic:blipFill></pic:pic>";
}

// The default extent of 100 by 200 and the text "alt text" are what later assertions compare
// against, so changing them here breaks tests that never mention them.
std::string inline_drawing(const std::string& inner, const std::string& extent = "cx=\"100\" cy=\"200\"") {
    return "<w:drawing><wp:inline><wp:extent " + extent + "/><wp:docPr id=\"1\" descr=\"alt text\"/>" +
           "<a:graphic><a:graphicData>" + inner + "</a:graphicData></a:graphic></wp:inline></w:drawing>";
}

// The distances 10 and 20, behindDoc, the square wrap and the 300 by 400 extent are fixed here and
// asserted elsewhere. The placement is raw XML, so a test can leave out an axis or bury it inside
// a compatibility wrapper.
std::string anchored(const std::string& inner, const std::string& placement) {
    return "<w:drawing><wp:anchor distT=\"10\" distB=\"20\" behindDoc=\"1\">" + placement +
           "<wp:extent cx=\"300\" cy=\"400\"/><wp:wrapSquare/><a:graphic><a:graphicData>" + inner +
           "</a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

// Shape properties come first and everything else after them, so rest can carry a style, body
// properties or a text box.
std::string wsp(const std::string& sp_pr, const std::string& rest = "") {
    return "<wps:wsp>" + sp_pr + rest + "</wps:wsp>";
}

TEST(DrawingMl, InlinePicture) {
    Read r(inline_drawing(pic("rImg")));
    ASSERT_TRUE(r.picture());
    EXPECT_EQ(r.picture()->media, "word/media/a.png");
    EXPECT_EQ(r.picture()->width.emu, 100);
    EXPECT_EQ(r.picture()->height.emu, 200);
    EXPECT_EQ(r.picture()->alt, "alt text");
    EXPECT_FALSE(r.picture()->anchor);
    EXPECT_EQ(r.reader.ctx.media_targets, std::vector<std::string>{"word/media/a.png"});
}

// The anchor stands first in the markup, so taking the first container would give width 1 and an
// anchor. Width 5 with no anchor shows that the choice goes by kind of container and not by
// document order.
TEST(DrawingMl, InlineWinsOverAnchor) {
    Read r("<w:drawing><wp:anchor><wp:extent cx=\"1\" cy=\"1\"/>" + pic("rImg") + "</wp:anchor><wp:inline>" +
           "<wp:extent cx=\"5\" cy=\"6\"/>" + pic("rImg") + "</wp:inline></w:drawing>");
    ASSERT_TRUE(r.picture());
    EXPECT_FALSE(r.picture()->anchor);
    EXPECT_EQ(r.picture()->width.emu, 5);
}

// Crop values are thousandths of a percent. A percentage is scaled, so 25% becomes 25 * 1000 =
// 25000 and -0.0005% becomes -0.5, then -1, while a bare number is taken as it is. An absent side
// is 0, but a side that is present and unreadable (empty, a lone "%", an exponent, or 3000000000,
// which is above the int32 maximum of 2147483647) refuses the whole crop.
TEST(DrawingMl, Crop) {
    struct Case {
        std::string rect;
        // False means the crop cannot be read, and the drawing must then come back as a foreign
        // object instead of a picture with a wrong crop.
        bool image;
        // Sides in the order left, top, right, bottom.
        std::array<int32_t, 4> crop;
    };
    const Case cases[] = {
        {"", true, {0, 0, 0, 0}},
        {"<a:srcRect l=\"25%\" r=\"12.5%\"/>", true, {25000, 0, 12500, 0}},
        {"<a:srcRect l=\" 1000 \" t=\"-2000\" r=\"+3\" b=\"4\"/>", true, {1000, -2000, 3, 4}},
        {"<a:srcRect l=\"-0.0005%\"/>", true, {-1, 0, 0, 0}},  // rounded away from zero
        {"<a:srcRect l=\"abc\"/>", false, {}},
        {"<a:srcRect t=\"\"/>", false, {}},
        {"<a:srcRect l=\"%\"/>", false, {}},
        {"<a:srcRect l=\"3000000000\"/>", false, {}},
        {"<a:srcRect l=\"1e3%\"/>", false, {}},
    };
    for (const auto& c : cases) {
        // An anchored drawing is used so that the refused cases can also show that size and
        // position survive: width 300 comes from the helper and x = 7 from this placement.
        Read r(anchored(pic("rImg", c.rect),
                        "<wp:positionH relativeFrom=\"page\"><wp:posOffset>7</wp:posOffset>"
                        "</wp:positionH>"));
        if (c.image) {
            ASSERT_TRUE(r.picture()) << c.rect;
            EXPECT_EQ(r.picture()->crop, c.crop) << c.rect;
        } else {
            // Kept whole with the size and anchor it would have had.
            ASSERT_TRUE(r.foreign()) << c.rect;
            EXPECT_EQ(r.foreign()->kind, ForeignKind::Other);
            EXPECT_EQ(r.foreign()->width.emu, 300);
            ASSERT_TRUE(r.foreign()->anchor);
            EXPECT_EQ(r.foreign()->anchor->x.emu, 7);
            EXPECT_EQ(r.reader.ctx.media_targets.size(), 1u) << "the picture is still listed";
        }
    }
}

// The blip that is found first has no crop of its own. The unreadable srcRect belongs to a
// different blipFill, and a search over the whole drawing would pick it up and turn this picture
// into a foreign object.
TEST(DrawingMl, CropOnlyFromTheSamePicture) {
    Read r(
        inline_drawing("<a:blip r:embed=\"rImg\"/><pic:blipFill><a:blip r:embed=\"other\"/>"
                       "<a:srcRect l=\"bad\"/></pic:blipFill>"));
    ASSERT_TRUE(r.picture());
    EXPECT_EQ(r.picture()->crop, (std::array<int32_t, 4>{}));
}

// When the blip leads to no usable media part, the drawing is kept with its 100 by 200 extent, so
// the layout still has a box to reserve. The linked case also shows that the kept object carries
// its relationship along, marked as external.
TEST(DrawingMl, PictureWithoutPartIsKept) {
    for (const std::string id : {"missing", "rOut"}) {
        Read r(inline_drawing(pic(id)));
        ASSERT_TRUE(r.foreign()) << id;
        EXPECT_EQ(r.foreign()->kind, ForeignKind::Other);
        EXPECT_EQ(r.foreign()->width.emu, 100);
        EXPECT_EQ(r.foreign()->height.emu, 200);
    }
    // A linked picture (no "r:embed") is no image either.
    Read linked(inline_drawing("<pic:pic><pic:blipFill><a:blip r:link=\"rOut\"/></pic:blipFill></pic:pic>"));
    ASSERT_TRUE(linked.foreign());
    ASSERT_EQ(linked.foreign()->rels.size(), 1u);
    EXPECT_TRUE(linked.foreign()->rels[0].external);
}

// The search for a picture must stop at the text box. If it went inside, the outer drawing would
// be read as that picture and the box with its paragraph would vanish; here the picture has to
// turn up as an inline of the paragraph within the shape.
TEST(DrawingMl, PictureInsideTextBoxIsNotTheDrawingsOwn) {
    Read r(inline_drawing(wsp("", "<wps:txbx><w:txbxContent><w:p><w:r>" + inline_drawing(pic("rImg")) +
                                      "</w:r></w:p></w:txbxContent></wps:txbx>")));
    ASSERT_TRUE(r.shape());
    ASSERT_EQ(r.shape()->blocks.size(), 1u);
    ASSERT_EQ(r.shape()->blocks[0].paragraph()->inlines.size(), 1u);
    EXPECT_TRUE(r.shape()->blocks[0].paragraph()->inlines[0].as<Inline::Picture>());
}

// The two axes take different routes: the horizontal one has an alignment, so its offset stays 0,
// and the vertical one has an offset of -914400, one inch towards the negative side, so its
// alignment stays empty. The wrap, the behind flag and the distances come from the fixed markup in
// anchored().
TEST(DrawingMl, Anchor) {
    Read r(anchored(pic("rImg"),
                    "<wp:positionH relativeFrom=\"margin\"><wp:align>center</wp:align></wp:positionH>"
                    "<wp:positionV relativeFrom=\"line\"><wp:posOffset>-914400</wp:posOffset>"
                    "</wp:positionV>"));
    ASSERT_TRUE(r.picture());
    ASSERT_TRUE(r.picture()->anchor);
    const Anchor& a = *r.picture()->anchor;
    EXPECT_EQ(a.rel_x, AnchorRel::Margin);
    EXPECT_EQ(a.align_x, Alignment::Center);
    EXPECT_EQ(a.x.emu, 0);
    EXPECT_EQ(a.rel_y, AnchorRel::Line);
    EXPECT_FALSE(a.align_y);
    EXPECT_EQ(a.y.emu, -914400);
    EXPECT_TRUE(a.behind);
    EXPECT_EQ(a.wrap, Wrap::Square);
    EXPECT_EQ(a.dist_top.emu, 10);
    EXPECT_EQ(a.dist_bottom.emu, 20);
}

// Axis values read as offset, alignment, reference. A missing element or an unlisted reference
// such as "leftMargin" gives Margin, and an offset that is unreadable or above 27273042316900
// gives 0. A known alignment discards the offset, so 5 with "outside" becomes 0 and Right, but an
// unknown word such as "middle" is ignored and the 5 stays.
TEST(DrawingMl, AnchorAxis) {
    struct Case {
        std::string xml;
        Axis axis;
    };
    const Case cases[] = {
        {"", {0, std::nullopt, AnchorRel::Margin}},
        {"<wp:positionH relativeFrom=\"page\"/>", {0, std::nullopt, AnchorRel::Page}},
        {"<wp:positionH relativeFrom=\"column\"/>", {0, std::nullopt, AnchorRel::Column}},
        {"<wp:positionH relativeFrom=\"paragraph\"/>", {0, std::nullopt, AnchorRel::Paragraph}},
        {"<wp:positionH relativeFrom=\"character\"/>", {0, std::nullopt, AnchorRel::Character}},
        {"<wp:positionH relativeFrom=\"leftMargin\"/>", {0, std::nullopt, AnchorRel::Margin}},
        {"<wp:positionH><wp:posOffset> 914400 </wp:posOffset></wp:positionH>",
         {914400, std::nullopt, AnchorRel::Margin}},
        {"<wp:positionH><wp:posOffset>27273042316901</wp:posOffset></wp:positionH>",
         {0, std::nullopt, AnchorRel::Margin}},
        {"<wp:positionH><wp:posOffset>x</wp:posOffset></wp:positionH>", {0, std::nullopt, AnchorRel::Margin}},
        {"<wp:positionH><wp:posOffset>5</wp:posOffset><wp:align>outside</wp:align></wp:positionH>",
         {0, Alignment::Right, AnchorRel::Margin}},
        {"<wp:positionH><wp:posOffset>5</wp:posOffset><wp:align>middle</wp:align></wp:positionH>",
         {5, std::nullopt, AnchorRel::Margin}},
        {"<wp:positionH><wp:align>inside</wp:align></wp:positionH>", {0, Alignment::Left, AnchorRel::Margin}},
    };
    for (const auto& c : cases) {
        // The wrapping element is needed for the empty case: the lookup then runs on a real parent
        // that has no positionH, which is how a missing axis reaches anchor_axis.
        const auto e = drawing_snippets::element("<x>" + c.xml + "</x>");
        EXPECT_EQ(codec_ooxml::docx::anchor_axis(e.child("wp:positionH")), c.axis) << c.xml;
    }
}

// The Choice branch is empty, so the position exists only under Fallback. A lookup limited to
// direct children of the anchor would miss it and report 0 relative to the margin instead of 42
// relative to the page.
TEST(DrawingMl, PositionUnderFallbackIsFound) {
    Read r(anchored(pic("rImg"),
                    "<mc:AlternateContent><mc:Choice Requires=\"wp14\"/><mc:Fallback>"
                    "<wp:positionH relativeFrom=\"page\"><wp:posOffset>42</wp:posOffset></wp:positionH>"
                    "</mc:Fallback></mc:AlternateContent>"));
    ASSERT_TRUE(r.picture());
    EXPECT_EQ(r.picture()->anchor->x.emu, 42);
    EXPECT_EQ(r.picture()->anchor->rel_x, AnchorRel::Page);
}

// The upper limit is inclusive: 27273042316900 is kept and one more gives 0. Negative, fractional
// and missing widths also give 0, and in none of these cases is the picture itself dropped. Unlike
// a bad crop, a bad size does not turn the drawing into a foreign object.
TEST(DrawingMl, Extent) {
    struct Case {
        std::string extent;
        int64_t width;
    };
    const Case cases[] = {{"cx=\"-1\" cy=\"1\"", 0},
                          {"cx=\"27273042316900\" cy=\"1\"", 27273042316900},
                          {"cx=\"27273042316901\" cy=\"1\"", 0},
                          {"cx=\" 12 \" cy=\"1\"", 12},
                          {"cx=\"1.5\" cy=\"1\"", 0},
                          {"cy=\"1\"", 0}};
    for (const auto& c : cases) {
        Read r(inline_drawing(pic("rImg"), c.extent));
        ASSERT_TRUE(r.picture()) << c.extent;
        EXPECT_EQ(r.picture()->width.emu, c.width) << c.extent;
    }
}

// A chart is recognised even when nested two levels down in a group, so the group wrapper does not
// hide its kind. Other groups and canvases are Other, whichever of picture or shape comes first
// inside them.
TEST(DrawingMl, KeptKinds) {
    struct Case {
        std::string inner;
        ForeignKind kind;
    };
    const Case cases[] = {
        {"<c:chart r:id=\"rChart\"/>", ForeignKind::Chart},
        {"<wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:grpSp>"
         "<c:chart r:id=\"rChart\"/></wpg:grpSp></wpg:wgp>",
         ForeignKind::Chart},
        {"<dgm:relIds r:dm=\"rChart\"/>", ForeignKind::Diagram},
        {wsp("<wps:spPr><a:prstGeom prst=\"star5\"/></wps:spPr>"), ForeignKind::Other},
        {"<lc:lockedCanvas xmlns:lc=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\"/>",
         ForeignKind::Other},
        // A canvas or a group is kept whole, not read as its first picture
        // or shape, which would lose the rest of it.
        {"<wpc:wpc xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\">" +
             wsp("<wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr>") + pic("rImg") + "</wpc:wpc>",
         ForeignKind::Other},
        {"<wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">" + pic("rImg") +
             wsp("<wps:spPr><a:prstGeom prst=\"ellipse\"/></wps:spPr>") + "</wpg:wgp>",
         ForeignKind::Other},
    };
    for (const auto& c : cases) {
        Read r(inline_drawing(c.inner));
        ASSERT_TRUE(r.foreign()) << c.inner;
        EXPECT_EQ(r.foreign()->kind, c.kind) << c.inner;
        EXPECT_EQ(r.foreign()->width.emu, 100);
        // The stored XML has to begin at the outer w:drawing element. Storing just the graphic
        // inside would lose the container with its extent and description.
        EXPECT_TRUE(r.foreign()->xml.starts_with("<w:drawing")) << r.foreign()->xml;
    }
}

// Absent properties or an absent preset mean a rectangle. The star shows how content changes the
// outcome: without text it is kept whole, but with a text box it is read as a Rect so that its
// paragraphs become blocks of the document.
TEST(DrawingMl, ShapeGeometry) {
    struct Case {
        std::string shape;
        std::optional<ShapeKind> kind;  // none: kept whole
    };
    const std::string box = "<wps:txbx><w:txbxContent><w:p><w:r><w:t>in</w:t></w:r></w:p></w:txbxContent></wps:txbx>";
    const Case cases[] = {
        {wsp(""), ShapeKind::Rect},
        {wsp("<wps:spPr/>"), ShapeKind::Rect},
        {wsp("<wps:spPr><a:prstGeom prst=\"roundRect\"/></wps:spPr>"), ShapeKind::RoundRect},
        {wsp("<wps:spPr><a:prstGeom prst=\"ellipse\"/></wps:spPr>"), ShapeKind::Ellipse},
        {wsp("<wps:spPr><a:prstGeom prst=\"star5\"/></wps:spPr>"), std::nullopt},
        {wsp("<wps:spPr><a:prstGeom prst=\"star5\"/></wps:spPr>", box), ShapeKind::Rect},
    };
    for (const auto& c : cases) {
        Read r(inline_drawing(c.shape));
        // Cases without a kind end here, because the comparison further down dereferences c.kind.
        if (!c.kind) {
            EXPECT_TRUE(r.foreign()) << c.shape;
            continue;
        }
        ASSERT_TRUE(r.shape()) << c.shape;
        EXPECT_EQ(r.shape()->kind, *c.kind) << c.shape;
        EXPECT_EQ(r.shape()->width.emu, 100);
    }
    Read with_box(inline_drawing(wsp("", box)));
    ASSERT_TRUE(with_box.shape());
    ASSERT_EQ(with_box.shape()->blocks.size(), 1u);
    EXPECT_EQ(with_box.shape()->blocks[0].paragraph()->text(), "in");
}

// Explicit properties come before the style, and noFill counts as explicit, so it suppresses the
// style's colour. A style reference with idx 0 gives nothing. A line with a colour but no usable
// width gets 9525, which is 0.75 pt; both w="2000001" and w="-1" end there. The lumMod child does
// not alter accent1, which stays 0x4F81BD, and an unreadable first colour is not replaced by the
// next one in the same fill.
TEST(DrawingMl, ShapeFillAndOutline) {
    const std::string style =
        "<wps:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent2\"/></a:lnRef>"
        "<a:fillRef idx=\"1\"><a:srgbClr val=\"123456\"/></a:fillRef></wps:style>";
    const std::string unused =
        "<wps:style><a:lnRef idx=\"0\"><a:srgbClr val=\"111111\"/></a:lnRef>"
        "<a:fillRef idx=\"0\"><a:srgbClr val=\"111111\"/></a:fillRef></wps:style>";
    struct Case {
        std::string shape;
        std::optional<uint32_t> fill;
        std::optional<uint32_t> line;
        // Expected line width; it is compared only when a line is expected, so the 0 in the other
        // cases is a filler.
        int64_t width;
    };
    const Case cases[] = {
        {wsp("", style), 0x123456, 0xC0504D, 9525},
        {wsp("", unused), std::nullopt, std::nullopt, 0},
        {wsp("<wps:spPr><a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr>", style), std::nullopt, std::nullopt, 0},
        {wsp("<wps:spPr><a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"50000\"/></a:schemeClr>"
             "</a:solidFill><a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill></a:ln>"
             "</wps:spPr>"),
         0x4F81BD, 0xFFFFFF, 12700},
        {wsp("<wps:spPr><a:ln w=\"2000001\"/></wps:spPr>", style), 0x123456, 0xC0504D, 9525},
        {wsp("<wps:spPr><a:ln w=\"-1\"><a:solidFill><a:sysClr val=\"windowText\" lastClr=\"000000\"/>"
             "</a:solidFill></a:ln></wps:spPr>"),
         std::nullopt, 0x000000, 9525},
        {wsp("<wps:spPr><a:solidFill><a:prstClr val=\"Yellow\"/></a:solidFill></wps:spPr>"), 0xFFFF00, std::nullopt, 0},
        {wsp("<wps:spPr><a:solidFill><a:srgbClr val=\"xyz\"/><a:schemeClr val=\"accent1\"/></a:solidFill>"
             "</wps:spPr>"),
         std::nullopt, std::nullopt, 0},
        {wsp("<wps:spPr><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></wps:spPr>"), std::nullopt,
         std::nullopt, 0},
    };
    for (const auto& c : cases) {
        Read r(inline_drawing(c.shape));
        ASSERT_TRUE(r.shape()) << c.shape;
        EXPECT_EQ(r.shape()->fill, c.fill) << c.shape;
        EXPECT_EQ(r.shape()->line.has_value(), c.line.has_value()) << c.shape;
        // The has_value comparison above does not stop the test on a mismatch, so both sides are
        // checked again before either is dereferenced.
        if (c.line && r.shape()->line) {
            EXPECT_EQ(r.shape()->line->color, *c.line) << c.shape;
            EXPECT_EQ(r.shape()->line->width.emu, c.width) << c.shape;
        }
    }
}

// Insets run left, top, right, bottom and default to 91440 and 45720, a tenth and a twentieth of
// an inch. Numbers out of range are clamped, so -5 becomes 0 and 20000000 becomes 10000000,
// whereas text that is no number falls back to the default for that side. This differs from the
// extent, where a value that is too large becomes 0.
TEST(DrawingMl, Insets) {
    struct Case {
        std::string body;
        std::array<int64_t, 4> insets;
    };
    const Case cases[] = {
        {"", {91440, 45720, 91440, 45720}},
        {"<wps:bodyPr lIns=\"-5\" tIns=\"20000000\" rIns=\"abc\" bIns=\"-\"/>", {0, 10000000, 91440, 45720}},
        {"<wps:bodyPr lIns=\" 7 \" bIns=\"\"/>", {7, 45720, 91440, 45720}},
    };
    for (const auto& c : cases) {
        Read r(inline_drawing(wsp("", c.body)));
        ASSERT_TRUE(r.shape()) << c.body;
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.shape()->insets[i].emu, c.insets[i]) << c.body << " " << i;
    }
}

// With neither an inline nor an anchor there is no size or placement to keep, so the reader
// appends nothing at all, not even a foreign object.
TEST(DrawingMl, NoContainerGivesNothing) {
    Read r("<w:drawing><a:graphic/></w:drawing>");
    EXPECT_TRUE(r.out.empty());
}

// VML

std::string pict(const std::string& shape) {
    return "<w:pict>" + shape + "</w:pict>";
}

// Style lengths convert at 12700 EMU per point, so 100pt gives 1270000 and 50pt gives 635000. The
// VML tests pass true as the second argument of Read, which the DrawingML tests leave at its
// default.
TEST(Vml, Picture) {
    Read r(pict("<v:shape style=\"width:100pt;height:50pt\"><v:imagedata r:id=\"rImg\"/></v:shape>"), true);
    ASSERT_TRUE(r.picture());
    EXPECT_EQ(r.picture()->width.emu, 1270000);
    EXPECT_EQ(r.picture()->height.emu, 635000);
    EXPECT_FALSE(r.picture()->anchor);
    EXPECT_EQ(r.picture()->media, "word/media/a.png");

    // The two sides fail independently: 10 * 12700 = 127000 is accepted for the width while the
    // unreadable height becomes 0, and the picture is still produced.
    Read bare(pict("<v:shape style=\"width:10;height:x\"><v:imagedata r:id=\"rImg\"/></v:shape>"), true);
    ASSERT_TRUE(bare.picture());
    EXPECT_EQ(bare.picture()->width.emu, 127000) << "a bare number is points";
    EXPECT_EQ(bare.picture()->height.emu, 0);

    // An unknown relationship id yields nothing here, while a DrawingML picture with an unknown id
    // is kept as a foreign object.
    Read missing(pict("<v:shape style=\"width:1pt;height:1pt\"><v:imagedata r:id=\"nope\"/></v:shape>"), true);
    EXPECT_TRUE(missing.out.empty());
}

// These shapes have no counterpart in the model, so their w:pict is stored whole. The size is that
// of the outermost element: the first group gives 1270000 from its own 100pt and not 50 from its
// children, and a hidden shape gives 0. An anchor appears only where that outer element is placed
// absolutely.
TEST(Vml, KeptInsteadOfLost) {
    struct Case {
        std::string shape;
        int64_t width;
        bool anchored;
    };
    const Case cases[] = {
        // Changed: an absolutely placed picture is an anchored picture now
        // (FloatingPictureIsAnchored); a group is kept, placed as the group.
        {"<v:group style=\"position:absolute;margin-left:10pt;width:100pt;height:50pt\" coordsize=\"100,50\">"
         "<v:shape style=\"position:absolute;width:50;height:50\"><v:imagedata r:id=\"rImg\"/></v:shape>"
         "<v:rect style=\"position:absolute;left:50;width:50;height:50\"/></v:group>",
         1270000, true},
        {"<v:group style=\"width:1in;height:1in\"><v:rect style=\"width:1pt;height:1pt\"/></v:group>", 914400, false},
        // A hidden shape: no size.
        {"<v:rect style=\"width:2in;height:1in;visibility:hidden\"/>", 0, false},
        // A free-form shape without a text box.
        {"<v:shape style=\"width:1in;height:1in\" path=\"m0,0l100,100e\"/>", 914400, false},
    };
    // Changed: the pictures of a floating group read after the kept group
    // (vml_group_test.cpp), so the group is the first inline, not the only one.
    for (const auto& c : cases) {
        Read r(pict(c.shape), true);
        ASSERT_FALSE(r.out.empty()) << c.shape;
        const auto* kept = r.out.front().as<Inline::Foreign>();
        ASSERT_TRUE(kept) << c.shape;
        EXPECT_EQ(kept->foreign->kind, ForeignKind::Other);
        EXPECT_EQ(kept->foreign->width.emu, c.width) << c.shape;
        EXPECT_EQ(kept->foreign->anchor.has_value(), c.anchored) << c.shape;
        EXPECT_TRUE(kept->foreign->xml.starts_with("<w:pict")) << kept->foreign->xml;
    }
    // The Read is a temporary that lives until the end of this full expression, which is long
    // enough to look into its context.
    EXPECT_TRUE(Read(pict("<v:group style=\"position:absolute;width:1pt;height:1pt\"><v:shape><v:imagedata "
                          "r:id=\"rImg\"/></v:shape></v:group>"),
                     true)
                    .reader.ctx.media_targets.empty())
        << "a kept picture is loaded as a kept part, not as media";
}

// Absolute placement alone makes the anchor. Without named references the axes are relative to
// column and paragraph, and 10pt and 2pt become 127000 and 25400. A negative z-index puts the
// picture behind the text, while 5 does not. With position:relative the margin is ignored and
// there is no anchor.
TEST(Vml, FloatingPictureIsAnchored) {
    struct Case {
        std::string style, wrap;
        std::optional<Anchor> anchor;
    };
    Anchor margin;
    margin.rel_x = AnchorRel::Column;
    margin.x = Length{127000};
    margin.rel_y = AnchorRel::Paragraph;
    margin.y = Length{25400};
    margin.wrap = Wrap::Square;
    Anchor centred;
    centred.rel_x = AnchorRel::Page;
    centred.align_x = Alignment::Center;
    centred.rel_y = AnchorRel::Margin;
    centred.y = Length{12700};
    centred.behind = true;
    centred.dist_top = Length{25400};
    const Case cases[] = {
        {"position:absolute;margin-left:10pt;margin-top:2pt;width:100pt;height:50pt;z-index:5",
         "<w10:wrap type=\"square\"/>", margin},
        {"position:absolute;mso-position-horizontal:center;mso-position-horizontal-relative:page;top:1pt;"
         "mso-position-vertical-relative:margin;z-index:-3;mso-wrap-distance-top:2pt;width:100pt;height:50pt",
         "", centred},
        {"position:relative;margin-left:10pt;width:100pt;height:50pt", "", std::nullopt},
    };
    for (const auto& c : cases) {
        Read r(pict("<v:shape style=\"" + c.style + "\"><v:imagedata r:id=\"rImg\"/>" + c.wrap + "</v:shape>"), true);
        ASSERT_TRUE(r.picture()) << c.style;
        EXPECT_EQ(r.picture()->media, "word/media/a.png");
        EXPECT_EQ(r.picture()->width.emu, 1270000) << c.style;
        EXPECT_EQ(r.picture()->height.emu, 635000) << c.style;
        // The anchor is turned into an optional value so that a single comparison covers both its
        // presence and all of its fields.
        EXPECT_EQ(r.picture()->anchor ? std::optional<Anchor>(*r.picture()->anchor) : std::nullopt, c.anchor)
            << c.style;
        EXPECT_EQ(r.reader.ctx.media_targets, std::vector<std::string>{"word/media/a.png"}) << c.style;
    }
}

// A plain VML rectangle is filled white with a black 9525 line, so both must be switched off
// explicitly, by an attribute on the shape or by "on" in the child element. Short colours double
// each digit (#0f0 gives 0x00FF00) and a trailing index in brackets is ignored. Bad values differ
// by side: an unreadable fill colour leaves no fill, while an unreadable stroke colour or weight
// falls back to black or 9525.
TEST(Vml, ShapeDefaultsAndSwitches) {
    struct Case {
        std::string shape;
        std::optional<uint32_t> fill;
        std::optional<uint32_t> line;
        int64_t weight;
    };
    const Case cases[] = {
        {"<v:rect style=\"width:2in;height:1in\"/>", 0xFFFFFF, 0x000000, 9525},
        {"<v:rect style=\"width:2in;height:1in\" filled=\"f\"/>", std::nullopt, 0x000000, 9525},
        {"<v:rect style=\"width:2in;height:1in\" stroked=\"false\"/>", 0xFFFFFF, std::nullopt, 0},
        {"<v:rect style=\"width:2in;height:1in\"><v:fill on=\"0\"/><v:stroke on=\"f\"/></v:rect>", std::nullopt,
         std::nullopt, 0},
        {"<v:rect style=\"width:2in;height:1in\" filled=\"true\" fillcolor=\"#0f0\"/>", 0x00FF00, 0x000000, 9525},
        {"<v:rect style=\"width:2in;height:1in\" fillcolor=\"#00ff00 [3204]\"/>", 0x00FF00, 0x000000, 9525},
        {"<v:rect style=\"width:2in;height:1in\" fillcolor=\"RED\"/>", 0xFF0000, 0x000000, 9525},
        {"<v:rect style=\"width:2in;height:1in\" fillcolor=\"#12345\"/>", std::nullopt, 0x000000, 9525},
        {"<v:rect style=\"width:2in;height:1in\"><v:fill color=\"navy\"/></v:rect>", 0x000080, 0x000000, 9525},
        {"<v:rect style=\"width:2in;height:1in\" strokeweight=\"2pt\" strokecolor=\"teal\"/>", 0xFFFFFF, 0x008080,
         25400},
        {"<v:rect style=\"width:2in;height:1in\" strokeweight=\"thick\" strokecolor=\"nope\"/>", 0xFFFFFF, 0x000000,
         9525},
        {"<v:rect style=\"width:2in;height:1in\"><v:stroke weight=\"1pt\" color=\"#fff\"/></v:rect>", 0xFFFFFF,
         0xFFFFFF, 12700},
    };
    for (const auto& c : cases) {
        Read r(pict(c.shape), true);
        ASSERT_TRUE(r.shape()) << c.shape;
        EXPECT_EQ(r.shape()->kind, ShapeKind::Rect);
        EXPECT_EQ(r.shape()->width.emu, 1828800);
        EXPECT_EQ(r.shape()->fill, c.fill) << c.shape;
        EXPECT_EQ(r.shape()->line.has_value(), c.line.has_value()) << c.shape;
        if (c.line && r.shape()->line) {
            EXPECT_EQ(r.shape()->line->color, *c.line) << c.shape;
            EXPECT_EQ(r.shape()->line->width.emu, c.weight) << c.shape;
        }
    }
}

// Unlike the DrawingML reader, which keeps a picture whose extent is unusable, a VML oval with a
// missing or zero side is dropped. A generic v:shape counts as a rectangle as soon as it has a
// text box, even an empty one.
TEST(Vml, ShapeChoiceAndSize) {
    struct Case {
        std::string shape;
        std::optional<ShapeKind> kind;  // none: nothing appended
    };
    const Case cases[] = {
        {"<v:roundrect style=\"width:1pt;height:1pt\"/>", ShapeKind::RoundRect},
        {"<v:oval style=\"width:1pt;height:1pt\"/>", ShapeKind::Ellipse},
        {"<v:oval style=\"width:1pt\"/>", std::nullopt},
        {"<v:oval style=\"width:0pt;height:1pt\"/>", std::nullopt},
        {"<v:shape style=\"width:1pt;height:1pt\"><v:textbox/></v:shape>", ShapeKind::Rect},
        // Changed: a group is kept whole (KeptInsteadOfLost) instead of read
        // as its first rectangle, which lost its other shapes.
        {"<v:line/>", std::nullopt},
    };
    for (const auto& c : cases) {
        Read r(pict(c.shape), true);
        if (!c.kind) {
            EXPECT_TRUE(r.out.empty()) << c.shape;
            continue;
        }
        ASSERT_TRUE(r.shape()) << c.shape;
        EXPECT_EQ(r.shape()->kind, *c.kind) << c.shape;
    }
}

// The inset list is positional: left, top, right, bottom. Two entries give 12700 and 25400, and
// the two sides left off the end keep their defaults of 91440 and 45720.
TEST(Vml, TextBoxInsetsAndContent) {
    Read r(pict("<v:shape style=\"width:1pt;height:1pt\"><v:textbox inset=\"1pt, 2pt\"><w:txbxContent><w:p><w:r>"
                "<w:t>boxed</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape>"),
           true);
    ASSERT_TRUE(r.shape());
    EXPECT_EQ(r.shape()->insets[0].emu, 12700);
    EXPECT_EQ(r.shape()->insets[1].emu, 25400);
    EXPECT_EQ(r.shape()->insets[2].emu, 91440);
    EXPECT_EQ(r.shape()->insets[3].emu, 45720);
    ASSERT_EQ(r.shape()->blocks.size(), 1u);
    EXPECT_EQ(r.shape()->blocks[0].paragraph()->text(), "boxed");

    // An unreadable entry and an empty one still take up their positions, so 3pt lands on the
    // right side as 38100 and 4pt on the bottom as 50800. The fifth entry is ignored.
    Read odd(pict("<v:shape style=\"width:1pt;height:1pt\"><v:textbox inset=\"x,,3pt,4pt,5pt\"/></v:shape>"), true);
    ASSERT_TRUE(odd.shape());
    EXPECT_EQ(odd.shape()->insets[0].emu, 91440);
    EXPECT_EQ(odd.shape()->insets[1].emu, 45720);
    EXPECT_EQ(odd.shape()->insets[2].emu, 38100);
    EXPECT_EQ(odd.shape()->insets[3].emu, 50800);
}

// The expected anchors are built field by field and compared as a whole, so a field that is not
// set here must come back at its default value.
TEST(Vml, Anchor) {
    struct Case {
        std::string style;
        std::string wrap;
        Anchor anchor;
    };
    Anchor centered;
    centered.rel_x = AnchorRel::Column, centered.rel_y = AnchorRel::Paragraph, centered.align_x = Alignment::Center;
    // Starts as a copy of the centred anchor. The same margin-left of 10pt yields 127000 here but
    // 0 there, since an alignment overrides the offset.
    Anchor offset = centered;
    offset.align_x.reset(), offset.x = Length{127000};
    Anchor full;
    full.rel_x = AnchorRel::Page, full.rel_y = AnchorRel::Margin, full.x = Length{12700}, full.y = Length{25400};
    full.behind = true, full.wrap = Wrap::TopBottom, full.dist_top = Length{12700}, full.dist_bottom = Length{38100};
    Anchor odd;
    // The vertical axis shares the Alignment type, so "bottom" is expressed as Right, the far end
    // of the axis. This case also shows that property names match in any letter case, that
    // "through" is read as Tight, and that an unreadable z-index does not put the shape behind the
    // text.
    odd.rel_x = AnchorRel::Character, odd.rel_y = AnchorRel::Line, odd.align_y = Alignment::Right;
    odd.wrap = Wrap::Tight;
    const Case cases[] = {
        {"mso-position-horizontal:center;margin-left:10pt", "", centered},
        {"margin-left:10pt", "", offset},
        {"left:1pt;top:2pt;mso-position-horizontal-relative:page;mso-position-vertical-relative:margin;"
         "z-index:-3;mso-wrap-distance-top:1pt;mso-wrap-distance-bottom:3pt",
         "<w10:wrap type=\"topAndBottom\"/>", full},
        {"MSO-POSITION-VERTICAL: bottom ;mso-position-horizontal-relative:char;mso-position-vertical-relative:line;"
         "z-index:x",
         "<w10:wrap type=\"through\"/>", odd},
    };
    for (const auto& c : cases) {
        Read r(pict("<v:rect style=\"position:absolute;width:1pt;height:1pt;" + c.style + "\">" + c.wrap + "</v:rect>"),
               true);
        ASSERT_TRUE(r.shape()) << c.style;
        ASSERT_TRUE(r.shape()->anchor) << c.style;
        EXPECT_EQ(*r.shape()->anchor, c.anchor) << c.style;
    }
    Read in_line(pict("<v:rect style=\"position:relative;width:1pt;height:1pt\"/>"), true);
    ASSERT_TRUE(in_line.shape());
    EXPECT_FALSE(in_line.shape()->anchor);
}

// Property lookup trims spaces, ignores letter case on both sides and returns the first match, so
// 3pt beats the later 4pt; a name without a colon is no declaration. Alignment words, by contrast,
// are matched with their case, so "Center" is not recognised.
TEST(Vml, StyleColourAndAlignmentWords) {
    using codec_ooxml::docx::vml_align;
    using codec_ooxml::docx::vml_color;
    using codec_ooxml::docx::vml_style;
    EXPECT_EQ(vml_style(" Width : 3pt ; width:4pt", "width"), "3pt");
    EXPECT_EQ(vml_style("junk;height:2", "HEIGHT"), "2");
    EXPECT_EQ(vml_style("width", "width"), std::nullopt);
    EXPECT_EQ(vml_color("windowText"), 0x000000u);
    EXPECT_EQ(vml_color("#ABC"), 0xAABBCCu);
    EXPECT_EQ(vml_color("#GGG"), std::nullopt);
    EXPECT_EQ(vml_color("fuchsia"), 0xFF00FFu);
    EXPECT_EQ(vml_color(""), std::nullopt);
    EXPECT_EQ(vml_align("outside"), Alignment::Right);
    EXPECT_EQ(vml_align("Center"), std::nullopt);
}

// An embedded object sits inside a run, so the test goes through read_blocks instead of the
// drawing helper. The object has no size of its own here: 20pt * 12700 = 254000 comes from the
// preview shape. Both relationships, preview and embedded part, must be held, or the kept XML
// would point at nothing.
TEST(Vml, ObjectTakesThePreviewSize) {
    snippets::Reader r(drawing_snippets::picture_rels());
    const auto body = drawing_snippets::element(
        "<w:body><w:p><w:r><w:object><v:shape style=\"width:20pt;height:10pt\"><v:imagedata r:id=\"rImg\"/>"
        "</v:shape><o:OLEObject r:id=\"rChart\"/></w:object></w:r></w:p></w:body>");
    std::vector<Block> blocks;
    std::vector<Section> sections;
    codec_ooxml::docx::read_blocks(body, r.ctx, blocks, sections, false);
    ASSERT_EQ(blocks.size(), 1u);
    const auto& inlines = blocks[0].paragraph()->inlines;
    ASSERT_EQ(inlines.size(), 1u);
    const auto* f = inlines[0].as<Inline::Foreign>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->foreign->kind, ForeignKind::Object);
    EXPECT_EQ(f->foreign->width.emu, 254000);
    EXPECT_EQ(f->foreign->rels.size(), 2u);
}

}  // namespace TAVRINEL_FILE_LOCAL
