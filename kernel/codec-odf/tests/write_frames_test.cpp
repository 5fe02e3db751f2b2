// Pictures, text boxes and shapes as drawing elements with graphic styles.
#include <gtest/gtest.h>

#include "picture_bytes.h"
#include "read_support.h"
#include "write_package_support.h"
#include "write_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;
using codec_odf::write::Writer;

// x is 1pt and y 2pt at 12700 EMU a point, unequal so that swapped axes show. x stays set even
// when align_x is given, which lets a test see that the alignment replaces the offset.
Anchor anchored(styles::AnchorRel rel, std::optional<styles::Alignment> align_x = std::nullopt) {
    Anchor a;
    a.rel_x = rel;
    a.rel_y = styles::AnchorRel::Paragraph;
    a.x = Length{12700};
    a.y = Length{25400};
    a.align_x = align_x;
    a.wrap = Wrap::Square;
    return a;
}

// anchor_attrs splits a placement in two: attributes for the graphic style and attributes for the
// drawing element. An aligned axis loses its svg:x or svg:y, so the centred row keeps just
// svg:y="2pt". No anchor at all means in line, anchored as a character.
TEST(AnchorTest, Placement) {
    Anchor behind = anchored(styles::AnchorRel::Page);
    // wrap stays Square from the helper, yet the expected wrap is run-through in the background:
    // behind wins.
    behind.behind = true;
    Anchor none = anchored(styles::AnchorRel::Margin);
    none.wrap = Wrap::None;
    // Right on the vertical axis means the far end and is written as bottom; one alignment type
    // serves both axes.
    none.align_y = styles::Alignment::Right;
    const struct {
        std::string name;
        std::optional<Anchor> anchor;
        std::string style, element;
    } cases[] = {
        {"in line", std::nullopt, R"( style:vertical-pos="top" style:vertical-rel="baseline")",
         R"( text:anchor-type="as-char")"},
        {"character with offset", anchored(styles::AnchorRel::Character),
         R"( style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="char")"
         R"( style:vertical-pos="from-top" style:vertical-rel="paragraph" fo:margin-top="0pt" fo:margin-bottom="0pt")",
         R"( text:anchor-type="char" svg:x="1pt" svg:y="2pt")"},
        {"centred", anchored(styles::AnchorRel::Character, styles::Alignment::Center),
         R"( style:wrap="parallel" style:horizontal-pos="center" style:horizontal-rel="char")"
         R"( style:vertical-pos="from-top" style:vertical-rel="paragraph" fo:margin-top="0pt" fo:margin-bottom="0pt")",
         R"( text:anchor-type="char" svg:y="2pt")"},
        {"behind whatever the wrap", behind,
         R"( style:wrap="run-through" style:run-through="background" style:horizontal-pos="from-left")"
         R"( style:horizontal-rel="page" style:vertical-pos="from-top" style:vertical-rel="paragraph")"
         R"( fo:margin-top="0pt" fo:margin-bottom="0pt")",
         R"( text:anchor-type="paragraph" svg:x="1pt" svg:y="2pt")"},
        {"no wrap, bottom", none,
         R"( style:wrap="run-through" style:run-through="foreground" style:horizontal-pos="from-left")"
         R"( style:horizontal-rel="page-content" style:vertical-pos="bottom" style:vertical-rel="paragraph")"
         R"( fo:margin-top="0pt" fo:margin-bottom="0pt")",
         R"( text:anchor-type="paragraph" svg:x="1pt")"},
    };
    Document doc;
    codec_odf::write::MediaPaths media;
    // One writer serves the whole table, so a row also checks that nothing from earlier anchors
    // leaks into its attributes.
    Writer w(doc, "", media);
    for (const auto& c : cases) {
        auto p = w.anchor_attrs(c.anchor);
        EXPECT_EQ(p.style_attrs, c.style) << c.name;
        EXPECT_EQ(p.element_attrs, c.element) << c.name;
    }
}

TEST(FrameTest, PictureFrameStyle) {
    Document doc;
    codec_odf::write::MediaPaths media;
    Writer w(doc, "", media);
    std::string out;
    // 127000 by 254000 EMU is 10pt by 20pt. The last argument is ready XML that goes inside
    // draw:frame unchanged; the clip before it belongs to the style, not to the element.
    w.frame(out, Length{127000}, Length{254000}, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::string("rect(1pt, 0pt, 0pt, 0pt)"), "<x/>");
    EXPECT_EQ(out, R"(<draw:frame draw:style-name="fr1" draw:name="Рамка 1" text:anchor-type="as-char")"
                   R"( svg:width="10pt" svg:height="20pt" draw:z-index="1"><x/></draw:frame>)");
    // The element refers to fr1 and the style collected in autos.xml defines it; the two names
    // have to agree.
    EXPECT_EQ(w.autos.xml,
              R"(<style:style style:name="fr1" style:family="graphic"><style:graphic-properties)"
              R"~( style:vertical-pos="top" style:vertical-rel="baseline" fo:clip="rect(1pt, 0pt, 0pt, 0pt)")~"
              R"( draw:fill="none" fo:background-color="transparent" draw:stroke="none" fo:border="none")"
              R"( fo:padding="0pt"/></style:style>)");
}

Shape shape_of(ShapeKind kind, std::int64_t w, std::int64_t h, bool text) {
    Shape s;
    s.kind = kind;
    s.width = Length{w};
    s.height = Length{h};
    // Having blocks is what turns a rectangle into a text box. The parameter text hides the helper
    // of that name, hence the qualified call.
    if (text) s.blocks.push_back(para({write_support::text("inside")}));
    return s;
}

TEST(ShapeTest, Elements) {
    Shape filled = shape_of(ShapeKind::Rect, 127000, 127000, false);
    filled.fill = 0xFF0000;
    filled.line = styles::Border{Length{12700}, 0x00FF00, {}};
    // A rectangle without text becomes draw:rect, with text a draw:frame around draw:text-box,
    // while an ellipse holds its text:p directly. The rounded row has sides of 600pt and 300pt:
    // the radius is a sixth of the shorter one, 50pt, where the longer would give 100pt.
    const struct {
        std::string name;
        Shape shape;
        std::string element;
        std::string graphic;
        std::string parent = "";  // the graphic style's parent attribute
    } cases[] = {
        {"rectangle without text", filled,
         R"(<draw:rect draw:style-name="gr1" text:anchor-type="as-char" svg:width="10pt" svg:height="10pt" draw:z-index="1"/>)",
         R"( style:vertical-pos="top" style:vertical-rel="baseline" draw:fill="solid" draw:fill-color="#ff0000")"
         R"( draw:stroke="solid" svg:stroke-color="#00ff00" svg:stroke-width="1pt" fo:padding-left="0pt")"
         R"( fo:padding-top="0pt" fo:padding-right="0pt" fo:padding-bottom="0pt")"},
        {"text box", shape_of(ShapeKind::Rect, 127000, 127000, true),
         R"(<draw:frame draw:style-name="fr1" draw:name="Рамка 1" text:anchor-type="as-char" svg:width="10pt")"
         R"( svg:height="10pt" draw:z-index="1"><draw:text-box><text:p>inside</text:p></draw:text-box></draw:frame>)",
         R"( style:vertical-pos="top" style:vertical-rel="baseline" draw:fill="none" fo:background-color="transparent")"
         R"( draw:stroke="none" fo:border="none" fo:padding-left="0pt" fo:padding-top="0pt" fo:padding-right="0pt")"
         R"( fo:padding-bottom="0pt")",
         // LibreOffice opens a frame of no parent as a drawing's text, which
         // drops a table inside.
         R"( style:parent-style-name="Frame")"},
        {"rounded 600 by 300 pt", shape_of(ShapeKind::RoundRect, 600 * 12700, 300 * 12700, false),
         R"(<draw:rect draw:style-name="gr1" text:anchor-type="as-char" draw:corner-radius="50pt" svg:width="600pt")"
         R"( svg:height="300pt" draw:z-index="1"/>)",
         R"( style:vertical-pos="top" style:vertical-rel="baseline" draw:fill="none" draw:stroke="none")"
         R"( fo:padding-left="0pt" fo:padding-top="0pt" fo:padding-right="0pt" fo:padding-bottom="0pt")"},
        {"ellipse with text", shape_of(ShapeKind::Ellipse, 127000, 127000, true),
         R"(<draw:ellipse draw:style-name="gr1" text:anchor-type="as-char" svg:width="10pt" svg:height="10pt")"
         R"( draw:z-index="1"><text:p>inside</text:p></draw:ellipse>)",
         R"( style:vertical-pos="top" style:vertical-rel="baseline" draw:fill="none" draw:stroke="none")"
         R"( fo:padding-left="0pt" fo:padding-top="0pt" fo:padding-right="0pt" fo:padding-bottom="0pt")"},
    };
    for (const auto& c : cases) {
        // A new writer for each row keeps the numbering at its start; a shared one would move gr1,
        // fr1, Рамка 1 and z-index 1 on from row to row.
        Document doc;
        codec_odf::write::MediaPaths media;
        Writer w(doc, "", media);
        std::string out;
        w.shape(out, c.shape);
        EXPECT_EQ(out, c.element) << c.name;
        // The closing "/>" pins the end of the attribute list, so an extra attribute after the
        // expected ones fails too.
        EXPECT_TRUE(has(w.autos.xml, "<style:graphic-properties" + c.graphic + "/>")) << c.name << "\n" << w.autos.xml;
        // With an empty parent the tag must close right after the family, so this also checks that
        // the other rows' styles name no parent.
        EXPECT_TRUE(has(w.autos.xml, R"(style:family="graphic")" + c.parent + "><")) << c.name << "\n" << w.autos.xml;
    }
}

TEST(FrameTest, FramesAndShapesShareTheCounter) {
    Fixture f;
    f.doc.media["a.png"] = {"image/png", {}};
    f.media["a.png"] = "Pictures/a.png";
    Inline::Picture pic;
    pic.media = "a.png";
    pic.width = pic.height = Length{12700};
    // A copy of pic, so renaming its media leaves pic alone. gone.png is in neither map and must
    // give no draw:image.
    Inline missing = pic;
    missing.as<Inline::Picture>()->media = "gone.png";
    // The order gives the numbers: pic 1, ellipse 2, pic 3. The ellipse has no draw:name yet uses
    // up 2, which is why Рамка 2 must be absent and the second picture is Рамка 3.
    std::string out =
        f.body({para({pic, Inline::Shape{shape_of(ShapeKind::Ellipse, 12700, 12700, false)}, pic, missing})});
    EXPECT_TRUE(has(out, R"(draw:name="Рамка 1")"));
    EXPECT_TRUE(has(out, R"(draw:name="Рамка 3")"));
    EXPECT_FALSE(has(out, R"(draw:name="Рамка 2")"));
    EXPECT_TRUE(has(
        out,
        R"(<draw:ellipse draw:style-name="gr1" text:anchor-type="as-char" svg:width="1pt" svg:height="1pt" draw:z-index="2"/>)"));
    EXPECT_TRUE(has(out, R"(draw:z-index="3")"));
    // Three pictures went in; only the two with known media come out as images.
    EXPECT_EQ(count(out, "<draw:image"), 2u);
    EXPECT_TRUE(has(
        out,
        R"(<draw:image xlink:href="Pictures/a.png" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>)"));
}

// The extents of every picture and shape in `blocks`, those inside shapes too.
void extents_of(const std::vector<Block>& blocks, std::vector<std::pair<std::int64_t, std::int64_t>>& out) {
    for (const Block& b : blocks) {
        const Paragraph* p = b.paragraph();
        // Blocks other than paragraphs are passed over, so a picture in a table would not be
        // counted.
        if (!p) continue;
        for (const Inline& in : p->inlines) {
            if (const auto* pic = in.as<Inline::Picture>()) out.emplace_back(pic->width.emu, pic->height.emu);
            if (const auto* s = in.as<Inline::Shape>()) {
                // The shape goes in before its contents, so the outer extent comes first.
                out.emplace_back(s->shape->width.emu, s->shape->height.emu);
                extents_of(s->shape->blocks, out);
            }
        }
    }
}

// A DOCX drawing may have no extent; the ODT made of it must still open.
TEST(FrameTest, EmptyExtentsReopen) {
    using FrameHeight = styles::FrameHeight;
    // Zero and negative sides, mostly paired with a usable one that must survive: {127000, -1} has
    // to keep its width and come back with a positive height.
    const struct {
        std::int64_t width, height;
    } sizes[] = {{0, 127000}, {127000, 0}, {0, 0}, {-12700, 127000}, {127000, -1}};
    // These strings both label failures and choose the branch below; a new kind that matches no
    // branch would be built as a plain rectangle.
    const std::string kinds[] = {"picture", "rectangle", "rounded rectangle",
                                 "ellipse", "text box",  "framed paragraph"};
    for (const auto& size : sizes) {
        for (const std::string& kind : kinds) {
            const std::string what =
                kind + " " + std::to_string(size.width) + " by " + std::to_string(size.height) + " EMU";
            Document doc;
            doc.media["word/media/p.png"] = {"image/png", picture_bytes::png_signature_and_ihdr(4, 2)};
            Section s;
            if (kind == "picture") {
                Inline::Picture pic;
                pic.media = "word/media/p.png";
                pic.width = Length{size.width};
                pic.height = Length{size.height};
                s.blocks.push_back(para({text("a "), pic}));
            } else if (kind == "framed paragraph") {
                Paragraph framed = para({text("framed")});
                framed.props.frame = styles::Frame{.width = Length{size.width},
                                                   .height = FrameHeight{FrameHeight::Kind::Exact, Length{size.height}},
                                                   .rel_x = styles::AnchorRel::Margin,
                                                   .rel_y = styles::AnchorRel::Paragraph};
                s.blocks.push_back(framed);
                s.blocks.push_back(para({text("after")}));
            } else {
                // A text box is a Rect as well; only the text flag passed to shape_of sets it
                // apart from the plain rectangle.
                ShapeKind shape_kind = kind == "ellipse"             ? ShapeKind::Ellipse
                                       : kind == "rounded rectangle" ? ShapeKind::RoundRect
                                                                     : ShapeKind::Rect;
                s.blocks.push_back(para(
                    {text("a "), Inline::Shape{shape_of(shape_kind, size.width, size.height, kind == "text box")}}));
            }
            doc.sections.push_back(s);
            auto parts = write_package::write(doc);
            auto read = read_support::drive(parts.package);
            // An assert, not an expect: read is dereferenced below and holds a document only on
            // success.
            ASSERT_TRUE(read.has_value()) << what << ": " << read.error().message << "\n" << parts.content;
            std::vector<std::pair<std::int64_t, std::int64_t>> extents;
            for (const Section& section : read->doc.sections) extents_of(section.blocks, extents);
            // extents_of does not look at a paragraph's frame, so a framed paragraph has to come
            // back as a shape or picture to be counted. The assert also guards the uses of
            // extents[0] below.
            ASSERT_EQ(extents.size(), 1u) << what << "\n" << parts.content;
            EXPECT_GT(extents[0].first, 0) << what;
            EXPECT_GT(extents[0].second, 0) << what;
            // A side that had a size keeps it.
            if (size.width > 0) EXPECT_EQ(extents[0].first, size.width) << what;
            // The exact EMU value is expected back: 127000 is 10pt, which the written text can
            // hold without rounding.
            if (size.height > 0) EXPECT_EQ(extents[0].second, size.height) << what;
            // The corner radius is derived from a side, so a negative side carried through would
            // show up as a negative radius.
            EXPECT_FALSE(has(parts.content, "corner-radius=\"-")) << what;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
