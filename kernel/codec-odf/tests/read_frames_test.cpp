// Frames, pictures and drawing shapes: bounds and anchors, picture references
// and media reuse, crops, graphic styles, text boxes and shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture_bytes.h"
#include "read_support.h"

namespace TAVRINEL_FILE_LOCAL {

using read_support::Manifest;
using read_support::Package;
using tavrinel_text_model::Inline;
using tavrinel_text_model::Paragraph;
using tavrinel_text_model::ShapeKind;
using tavrinel_text_model::styles::AnchorRel;

// Shared style sheet that read() puts into each document it builds, so a case picks its look by
// naming one of these styles in draw:style-name. Most styles vary a single graphic property, which
// ties a changed result to that property; "Num" is the numbered list style, with "." after the
// number. A fragment whose text contains a parenthesis followed by a quote, such as the clip
// rectangle, needs the R"x( form, because a plain R"( literal would end there.
const std::string GRAPHICS =
    R"(<office:automatic-styles>)"
    R"(<style:style style:name="Line" style:family="graphic"><style:graphic-properties draw:stroke="solid"/></style:style>)"
    R"(<style:style style:name="Red" style:family="graphic"><style:graphic-properties draw:stroke="solid" svg:stroke-width="1pt" svg:stroke-color="#ff0000"/></style:style>)"
    R"(<style:style style:name="Thin" style:family="graphic"><style:graphic-properties draw:stroke="solid" svg:stroke-width="0"/></style:style>)"
    R"(<style:style style:name="Dash" style:family="graphic"><style:graphic-properties draw:stroke="dash" svg:stroke-width="1pt"/></style:style>)"
    R"(<style:style style:name="Fill" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#112233"/></style:style>)"
    R"(<style:style style:name="Gradient" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-color="#112233"/></style:style>)"
    R"(<style:style style:name="NoFill" style:family="graphic"><style:graphic-properties draw:fill="none" draw:fill-color="#112233"/></style:style>)"
    R"(<style:style style:name="Pad" style:family="graphic"><style:graphic-properties fo:padding="1mm" fo:padding-top="2mm"/></style:style>)"
    R"(<style:style style:name="Faint" style:family="graphic"><style:graphic-properties draw:opacity="50%"/></style:style>)"
    R"(<style:style style:name="Opaque" style:family="graphic"><style:graphic-properties draw:opacity="100%" svg:stroke-opacity="100%"/></style:style>)"
    R"(<style:style style:name="Shadow" style:family="graphic"><style:graphic-properties draw:shadow="visible"/></style:style>)"
    R"(<style:style style:name="NegLine" style:family="graphic"><style:graphic-properties draw:stroke="solid" svg:stroke-width="-1pt"/></style:style>)"
    R"(<style:style style:name="NegPad" style:family="graphic"><style:graphic-properties fo:padding-left="-1mm"/></style:style>)"
    R"x(<style:style style:name="Clip" style:family="graphic"><style:graphic-properties fo:clip="rect(0.5in, 1cm, 10mm, 1pc)"/></style:style>)x"
    R"(<text:list-style style:name="Num"><text:list-level-style-number text:level="1" style:num-suffix="."/></text:list-style>)"
    R"(</office:automatic-styles>)";

// 96 × 48 pixels at the default 96 per inch: 72 × 36 points.
picture_bytes::Bytes png() {
    return picture_bytes::png_signature_and_ihdr(96, 48);
}

// Wraps the body and GRAPHICS into a package and runs the reader over its bytes. A refused
// document comes back as the error side of the result, so callers test has_value() before they
// touch doc or warnings. A case that needs its own styles has to build its Package directly.
std::expected<read_support::Read, codec_odf::OdtError> read(std::string_view body, const Package::Entries& entries = {},
                                                            const Manifest& manifest = {}) {
    Package p(read_support::content(body, GRAPHICS), std::nullopt, entries, manifest);
    return read_support::drive(p.data());
}

// Supplies the paragraph that holds the frames and shapes under test; objects() finds them as
// inlines of such a paragraph.
std::string in_p(std::string_view inner) {
    return "<text:p>" + std::string(inner) + "</text:p>";
}
// The attributes go unescaped into the opening tag, so callers pass ready XML. The default box
// holds the single paragraph "t", which GraphicStyles later looks for as the text of the shape.
std::string box_frame(std::string_view attrs, std::string_view box = "<text:p>t</text:p>") {
    return "<draw:frame " + std::string(attrs) + "><draw:text-box>" + std::string(box) +
           "</draw:text-box></draw:frame>";
}
// The reference goes into the attribute as it stands, so percent escapes and backslashes reach the
// reader untouched. A quote or a bare ampersand in it would break the XML instead of testing the
// reference.
std::string image_frame(std::string_view href, std::string_view attrs = "", std::string_view more = "") {
    return "<draw:frame " + std::string(attrs) + R"(><draw:image xlink:href=")" + std::string(href) + R"("/>)" +
           std::string(more) + "</draw:frame>";
}

// Assumes that the document opens with a paragraph: at() throws when there is no section or block,
// but the result of paragraph() is dereferenced unchecked.
const Paragraph& first_paragraph(const read_support::Read& r) {
    return (*(r.doc.sections.at(0).blocks.at(0)).paragraph());
}

// Collects the pictures and shapes of the first section in document order. It does not descend
// into the blocks of a shape, so an object inside a text box is not counted. The pointers lead
// into r, which must outlive them, and each block of the section has to be a paragraph.
std::vector<const Inline*> objects(const read_support::Read& r) {
    std::vector<const Inline*> out;
    for (const auto& b : r.doc.sections.at(0).blocks) {
        for (const auto& i : (*(b).paragraph()).inlines) {
            if (std::holds_alternative<Inline::Picture>(i.value) || std::holds_alternative<Inline::Shape>(i.value))
                out.push_back(&i);
        }
    }
    return out;
}

// Warning expected exactly when an object has an anchor; Bounds checks both directions.
const std::string FLOATING = "Плавающие объекты ODT требуют визуальной сверки положения и обтекания.";

TEST(FrameReadTest, Bounds) {
    struct Case {
        std::string attrs;
        std::int64_t width, height;
        std::optional<std::pair<std::int64_t, std::int64_t>> anchor;
        std::string error;
    };
    // Sizes are in EMU: 914400 to the inch and 360000 to the centimetre, so 2cm by 1cm gives
    // 720000 by 360000. A missing size falls back to one inch. With as-char the object flows with
    // the text and svg:x is dropped, while a char anchor without a position sits at 0, 0. Zero,
    // negative and unreadable lengths refuse the whole document; the sizes in those rows are
    // placeholders that are not compared.
    const std::vector<Case> cases = {
        {"", 914400, 914400, std::nullopt, ""},
        {R"(svg:width="2cm" svg:height="1cm" text:anchor-type="as-char" svg:x="5cm")", 720000, 360000, std::nullopt,
         ""},
        {R"(text:anchor-type="paragraph" svg:x="1cm" svg:y="2cm")", 914400, 914400, std::pair(360000, 720000), ""},
        {R"(text:anchor-type="char")", 914400, 914400, std::pair(0, 0), ""},
        {R"(svg:width="0cm")", 0, 0, std::nullopt, "неположительный размер объекта"},
        {R"(svg:height="-1in")", 0, 0, std::nullopt, "неположительный размер объекта"},
        {R"(svg:width="wide")", 0, 0, std::nullopt, "неподдерживаемая единица длины: wide"},
        {R"(text:anchor-type="page" svg:y="high")", 0, 0, std::nullopt, "неподдерживаемая единица длины: high"},
    };
    for (const Case& c : cases) {
        auto got = read(in_p(box_frame(c.attrs)));
        if (!c.error.empty()) {
            ASSERT_FALSE(got.has_value()) << c.attrs;
            EXPECT_EQ(got.error().message, c.error) << c.attrs;
            // There is no document to inspect after an expected refusal, and reading *got here
            // would be undefined behaviour.
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.attrs << ": " << got.error();
        auto found = objects(*got);
        // Has to be an ASSERT, since found[0] is read on the next line and an empty vector would
        // be indexed out of bounds.
        ASSERT_EQ(found.size(), 1u) << c.attrs;
        const auto& shape = *std::get<Inline::Shape>(found[0]->value).shape;
        EXPECT_EQ(shape.width.emu, c.width) << c.attrs;
        EXPECT_EQ(shape.height.emu, c.height) << c.attrs;
        EXPECT_EQ(shape.anchor.has_value(), c.anchor.has_value()) << c.attrs;
        EXPECT_EQ(got->warned(FLOATING), c.anchor.has_value()) << c.attrs;
        // The presence check above is an EXPECT and lets the test run on, so both optionals are
        // tested again before they are dereferenced.
        if (shape.anchor && c.anchor) {
            EXPECT_EQ(shape.anchor->x.emu, c.anchor->first) << c.attrs;
            EXPECT_EQ(shape.anchor->y.emu, c.anchor->second) << c.attrs;
            // Paragraph and char anchors are expected to land in the same frame of reference: x
            // from the column, y from the paragraph, no wrapping, and in front of the text.
            EXPECT_EQ(shape.anchor->rel_x, AnchorRel::Column);
            EXPECT_EQ(shape.anchor->rel_y, AnchorRel::Paragraph);
            EXPECT_EQ(shape.anchor->wrap, tavrinel_text_model::Wrap::None);
            EXPECT_FALSE(shape.anchor->behind);
        }
    }
}

TEST(FrameReadTest, PictureReferences) {
    const Package::Entries entries = {{"Pictures/a b.png", png()}, {"Pictures/a.png", png()}};
    const Manifest manifest = {{"Pictures/a b.png", "image/png"}, {"Pictures/a.png", "image/png"}};
    const std::string unsafe = "внешняя или небезопасная ссылка изображения не поддерживается";
    struct Case {
        std::string href;
        std::string error;    // empty: read
        bool absent = false;  // read without the frame: the package lacks it
    };
    // The rules apply to the decoded reference: %61 becomes "a" and finds the part, while %2e%2e
    // becomes ".." and is refused like the plain form. One leading "./" is dropped, but a second
    // one is refused. Names are case sensitive, so "a%20B.png" is merely absent. An escape needs
    // two hex digits, and the decoded bytes must be UTF-8: ff cannot occur in it, and c3 must be
    // followed by a continuation byte, which 28 is not.
    const std::vector<Case> cases = {
        {"Pictures/a%20b.png", ""},
        {"Pictures/a%20B.png", "", true},
        {"./Pictures/a.png", ""},
        {"Pictures/%61.png", ""},
        {"../Pictures/a.png", unsafe},
        {"Pictures/../Pictures/a.png", unsafe},
        {"Pictures/./a.png", unsafe},
        {"/Pictures/a.png", unsafe},
        {"Pictures//a.png", unsafe},
        {"Pictures/", unsafe},
        {"", unsafe},
        {"./", unsafe},
        {"././Pictures/a.png", unsafe},
        {"file:Pictures/a.png", unsafe},
        {"http://example.org/a.png", unsafe},
        {"Pictures\\a.png", unsafe},
        {"Pictures/a.png#x", unsafe},
        {"Pictures/a.png?x", unsafe},
        {"Pictures/%2e%2e/a.png", unsafe},
        {"Pictures/%5ca.png", unsafe},
        {"Pictures/a%2", "неверное кодирование ссылки изображения"},
        {"Pictures/a%zz.png", "неверное кодирование ссылки изображения"},
        {"Pictures/a%.png", "неверное кодирование ссылки изображения"},
        {"Pictures/%ff.png", "ссылка изображения не является UTF-8"},
        {"Pictures/%c3%28.png", "ссылка изображения не является UTF-8"},
    };
    for (const Case& c : cases) {
        auto got = read(in_p(image_frame(c.href)), entries, manifest);
        if (c.error.empty()) {
            ASSERT_TRUE(got.has_value()) << c.href << ": " << got.error();
            // An absent picture is not an error: the read succeeds and simply yields no object.
            EXPECT_EQ(objects(*got).size(), c.absent ? 0u : 1u) << c.href;
        } else {
            ASSERT_FALSE(got.has_value()) << c.href;
            EXPECT_EQ(got.error().message, c.error) << c.href;
        }
    }
    // A picture the package does not hold, as an object's replacement often
    // is not, takes its frame with it; the rest opens.
    auto absent = read(in_p(image_frame("Pictures/none.png")), entries, manifest);
    ASSERT_TRUE(absent.has_value()) << absent.error();
    EXPECT_TRUE(objects(*absent).empty());
    EXPECT_TRUE(absent->warned("Изображение Pictures/none.png отсутствует в пакете; рамка прочитана без него."));
    // An image with no href attribute at all has its own message, unlike the empty href in the
    // table, which fails as a bad reference.
    auto missing = read(in_p("<draw:frame><draw:image/></draw:frame>"), entries, manifest);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "изображение без ссылки на часть пакета");
}

TEST(FrameReadTest, MediaNamesAndReuse) {
    const Package::Entries entries = {
        {"Pictures/a.png", png()}, {"Pictures/b.webp", {1, 2, 3}}, {"Pictures/c.gif", {4}}, {"Pictures/d.jpg", {5}}};
    const Manifest manifest = {
        {"Pictures/a.png", "image/png"}, {"Pictures/b.webp", "image/webp"}, {"Pictures/d.jpg", ""}};
    // The first two references name the same part once "./" is dropped, so they share one media
    // entry and do not advance the number. The other three parts take 2, 3 and 4 in order of first
    // use. The extension follows the manifest type and not the part's name: c.gif has no manifest
    // entry and d.jpg an empty type, so both become .bin.
    auto got =
        read(in_p(image_frame("Pictures/a.png") + image_frame("./Pictures/a.png") + image_frame("Pictures/b.webp") +
                  image_frame("Pictures/c.gif") + image_frame("Pictures/d.jpg")),
             entries, manifest);
    ASSERT_TRUE(got.has_value()) << got.error();
    std::vector<std::string> names;
    for (const Inline* i : objects(*got)) names.push_back(std::get<Inline::Picture>(i->value).media);
    EXPECT_EQ(names, (std::vector<std::string>{"word/media/odt-image-1.png", "word/media/odt-image-1.png",
                                               "word/media/odt-image-2.bin", "word/media/odt-image-3.bin",
                                               "word/media/odt-image-4.bin"}));
    // Five pictures but four entries, because the repeated one is stored once.
    ASSERT_EQ(got->doc.media.size(), 4u);
    EXPECT_EQ(got->doc.media.at("word/media/odt-image-1.png").content_type, "image/png");
    EXPECT_EQ(got->doc.media.at("word/media/odt-image-1.png").data, png());
    // A type without a known extension is still kept as the content type; the generic octet-stream
    // stands in where the manifest gives none.
    EXPECT_EQ(got->doc.media.at("word/media/odt-image-2.bin").content_type, "image/webp");
    EXPECT_EQ(got->doc.media.at("word/media/odt-image-3.bin").content_type, "application/octet-stream");
    EXPECT_EQ(got->doc.media.at("word/media/odt-image-4.bin").content_type, "application/octet-stream");
    EXPECT_TRUE(got->warned(
        "Изображение с неизвестным типом сохранено как непрозрачные исходные байты; отображение не подтверждено."));

    // Each known type keeps its extension.
    const std::pair<std::string, std::string> types[] = {
        {"image/png", "png"},   {"image/gif", "gif"},     {"image/bmp", "bmp"},
        {"image/jpeg", "jpg"},  {"image/tiff", "tif"},    {"image/x-wmf", "wmf"},
        {"image/x-emf", "emf"}, {"image/svg+xml", "svg"}, {"IMAGE/PNG", "bin"},
    };
    // The match is exact, so the upper-case "IMAGE/PNG" ends up as bin. Each type gets a fresh
    // document, which is why the number stays at 1, and the one-byte body shows that the extension
    // does not depend on the picture's content.
    for (const auto& [type, ext] : types) {
        auto one = read(in_p(image_frame("p")), {{"p", {1}}}, {{"p", type}});
        ASSERT_TRUE(one.has_value()) << type << ": " << one.error();
        EXPECT_TRUE(one->doc.media.contains("word/media/odt-image-1." + ext)) << type;
    }
}

TEST(FrameReadTest, Crops) {
    const std::string bad_crop = "неподдерживаемая или повреждённая обрезка изображения ODT";
    struct Case {
        std::string clip;
        // In units of 1/100000 of the picture's width or height. The order differs from the clip
        // text, which gives top, right, bottom, left.
        std::array<std::int32_t, 4> crop;  // left, top, right, bottom
        std::string error;
        // False replaces the PNG with three bytes from which no picture size can be read.
        bool picture = true;
    };
    // Worked on the 72 by 36 point picture: rect(0.5in, 1cm, 10mm, 1pc) cuts 36pt from the top,
    // 36/36 = 100000; 28.35pt from the right, 28.35/72 = 39370; 28.35pt from the bottom, 28.35/36
    // = 78740; and 12pt from the left, 12/72 = 16667. A negative edge is kept, so -7.2pt gives
    // -10000. Repeated commas count as one separator. 1e7pt parses, but its share of the height
    // overflows 32 bits. Without a picture size a nonzero crop is refused, while an all-zero one
    // passes.
    const std::vector<Case> cases = {
        {"auto", {}, ""},
        {" auto ", {}, ""},
        {"rect(0, 0, 0, 0)", {}, ""},
        {"rect(auto auto auto auto)", {}, ""},
        {"rect(0pt, 0in, 0cm, 0mm)", {}, ""},
        {"rect(36pt, 0, 0, 0)", {0, 100000, 0, 0}, ""},
        {"rect(0.5in, 1cm, 10mm, 1pc)", {16667, 100000, 39370, 78740}, ""},
        {"rect(0,0,0,-7.2pt)", {-10000, 0, 0, 0}, ""},
        {"  rect( 0 ,, 0 , 0 ,0 )  ", {}, ""},
        {"rect(1px, 0, 0, 0)", {}, bad_crop},
        {"rect(0, 0, 0)", {}, bad_crop},
        {"rect(0, 0, 0, 0, 0)", {}, bad_crop},
        {"rect()", {}, bad_crop},
        {"rect(1pt 2pt 3pt 4pt", {}, bad_crop},
        {"circle(1pt 2pt 3pt 4pt)", {}, bad_crop},
        {"rect(pt, 0, 0, 0)", {}, bad_crop},
        {"rect(1e300in, 0, 0, 0)", {}, bad_crop},
        {"rect(1e7pt, 0, 0, 0)", {}, bad_crop},
        {"rect(1pt, 0, 0, 0)", {}, bad_crop, false},
        {"rect(0, 0, 0, 0)", {}, "", false},
    };
    for (const Case& c : cases) {
        std::string style =
            R"(<style:style style:name="C" style:family="graphic"><style:graphic-properties fo:clip=")" + c.clip +
            R"("/></style:style>)";
        // Built by hand instead of through read(), because the clip under test has to sit in the
        // document's own style "C".
        Package p(read_support::content(in_p(image_frame("p.png", R"(draw:style-name="C")")),
                                        "<office:automatic-styles>" + style + "</office:automatic-styles>"),
                  std::nullopt, {{"p.png", c.picture ? png() : picture_bytes::Bytes{1, 2, 3}}});
        auto got = read_support::drive(p.data());
        if (!c.error.empty()) {
            ASSERT_FALSE(got.has_value()) << c.clip;
            EXPECT_EQ(got.error().message, c.error) << c.clip;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.clip << ": " << got.error();
        EXPECT_EQ(std::get<Inline::Picture>(objects(*got).at(0)->value).crop, c.crop) << c.clip;
    }
}

TEST(FrameReadTest, APicturesLookIsNotedOnlyWhereItIsDropped) {
    struct Case {
        std::string props;
        bool noted;
    };
    // Properties that spell out the absence of a look, such as a fill or border of "none" or zero
    // padding, stay silent. So do a crop, which is carried over, and a stroke colour with no
    // stroke to paint. A real border, fill, padding or mirroring, or a vertical position other
    // than top on the baseline, is lost and must be noted.
    const std::vector<Case> cases = {
        // As this program writes an inline picture.
        {R"(style:vertical-pos="top" style:vertical-rel="baseline" draw:fill="none" fo:background-color="transparent" )"
         R"(draw:stroke="none" fo:border="none" fo:padding="0pt")",
         false},
        {R"x(fo:clip="rect(1pt, 0, 0, 0)" svg:stroke-color="#000000")x", false},
        {R"(style:vertical-pos="middle" style:vertical-rel="line")", true},
        {R"(fo:border="0.5pt solid #000000")", true},
        {R"(draw:fill="solid" draw:fill-color="#ff0000")", true},
        {R"(fo:padding="2pt")", true},
        {R"(style:mirror="horizontal")", true},
    };
    for (const Case& c : cases) {
        std::string style = R"(<style:style style:name="C" style:family="graphic"><style:graphic-properties )" +
                            c.props + R"(/></style:style>)";
        Package p(read_support::content(in_p(image_frame("p.png", R"(draw:style-name="C")")),
                                        "<office:automatic-styles>" + style + "</office:automatic-styles>"),
                  std::nullopt, {{"p.png", png()}});
        auto got = read_support::drive(p.data());
        ASSERT_TRUE(got.has_value()) << c.props << ": " << got.error();
        EXPECT_EQ(got->warned("Оформление рамок требует сверки с оригиналом."), c.noted) << c.props;
    }
}

TEST(FrameReadTest, ContentChoiceAndDescription) {
    const Package::Entries entries = {{"a.png", png()}};
    struct Case {
        std::string frame;
        std::string kind;  // "picture", "shape" or "" for nothing
        std::string alt;
    };
    // A picture wins over a text box even when the box comes first. The description beats the
    // title and keeps its surrounding spaces; the title serves when there is no description. An
    // empty text box still makes a shape, but an object without a replacement picture yields
    // nothing.
    const std::vector<Case> cases = {
        {R"(<draw:frame><draw:text-box><text:p>t</text:p></draw:text-box><draw:image xlink:href="a.png"/></draw:frame>)",
         "picture", ""},
        {R"(<draw:frame><svg:title>title</svg:title><svg:desc> desc </svg:desc><draw:image xlink:href="a.png"/></draw:frame>)",
         "picture", " desc "},
        {R"(<draw:frame><svg:title>title</svg:title><draw:image xlink:href="a.png"/></draw:frame>)", "picture",
         "title"},
        {R"(<draw:frame><draw:text-box/></draw:frame>)", "shape", ""},
        {R"(<draw:frame><draw:object xlink:href="./Object 1"/></draw:frame>)", "", ""},
        // An object's replacement picture is the frame's one picture.
        {R"(<draw:frame><draw:object xlink:href="./Object 1"/><draw:image xlink:href="a.png"/></draw:frame>)",
         "picture", ""},
        {R"(<draw:frame><draw:object-ole xlink:href="./Object 1"/><draw:image xlink:href="a.png"/></draw:frame>)",
         "picture", ""},
    };
    for (const Case& c : cases) {
        // Letters on both sides keep the paragraph non-empty even when the frame is dropped, so
        // the front() call below has a character to read.
        auto got = read(in_p("a" + c.frame + "b"), entries);
        ASSERT_TRUE(got.has_value()) << c.frame << ": " << got.error();
        auto found = objects(*got);
        // Upper bounds guard against an object and its replacement being read as two items; zero
        // is valid here, since a text box brings no media and a lone object brings nothing.
        EXPECT_LE(found.size(), 1u) << c.frame;
        EXPECT_LE(got->doc.media.size(), 1u) << c.frame;
        std::string kind;
        if (!found.empty()) kind = std::holds_alternative<Inline::Picture>(found[0]->value) ? "picture" : "shape";
        EXPECT_EQ(kind, c.kind) << c.frame;
        if (kind == "picture") {
            EXPECT_EQ(std::get<Inline::Picture>(found[0]->value).alt, c.alt) << c.frame;
        }
        // Checked both ways: the warning appears when the frame yields nothing and stays away
        // otherwise.
        EXPECT_EQ(got->warned("Рамка без поддержанного изображения или текстового блока не отображается."),
                  c.kind.empty())
            << c.frame;
        EXPECT_EQ(first_paragraph(*got).text().front(), 'a');
    }
}

TEST(FrameReadTest, GraphicStyles) {
    using tavrinel_text_model::Shape;
    struct Case {
        std::string style;
        std::optional<std::uint32_t> fill;
        // Width in EMU, then the colour as 0xRRGGBB.
        std::optional<std::pair<std::int64_t, std::uint32_t>> line;
        // The top inset is at index 1: "Pad" sets 1mm all round and 2mm on top, which gives 36000,
        // 72000, 36000, 36000.
        std::array<std::int64_t, 4> insets;
        std::string warning;
        std::string error;
    };
    // A solid stroke with no width becomes 9525 EMU, or 0.75pt, in black; 1pt is 12700. Zero width
    // means no line, and a dashed stroke is dropped with a warning despite its width. A gradient
    // falls back to its plain fill colour, but "NoFill" ignores the colour it carries. Full
    // opacity is silent, and an unknown style name only warns. Negative widths and paddings refuse
    // the document.
    const std::vector<Case> cases = {
        {"Line", std::nullopt, std::pair(9525, 0u), {}, "", ""},
        {"Red", std::nullopt, std::pair(12700, 0xff0000u), {}, "", ""},
        {"Thin", std::nullopt, std::nullopt, {}, "", ""},
        {"Dash", std::nullopt, std::nullopt, {}, "Пунктир и специальный контур фигуры ODT пока не перенесены.", ""},
        {"Fill", 0x112233u, std::nullopt, {}, "", ""},
        {"Gradient",
         0x112233u,
         std::nullopt,
         {},
         "Градиент, штриховка или растровая заливка фигуры ODT пока не перенесены.",
         ""},
        {"NoFill", std::nullopt, std::nullopt, {}, "", ""},
        {"Pad", std::nullopt, std::nullopt, {36000, 72000, 36000, 36000}, "", ""},
        {"Faint", std::nullopt, std::nullopt, {}, "Прозрачность фигуры ODT пока не перенесена.", ""},
        {"Opaque", std::nullopt, std::nullopt, {}, "", ""},
        {"Undefined",
         std::nullopt,
         std::nullopt,
         {},
         "Стиль graphic/Undefined не найден; использовано оформление по умолчанию.",
         ""},
        {"Shadow", std::nullopt, std::nullopt, {}, "Оформление рамок требует сверки с оригиналом.", ""},
        {"NegLine", std::nullopt, std::nullopt, {}, "", "отрицательная толщина контура фигуры"},
        {"NegPad", std::nullopt, std::nullopt, {}, "", "отрицательное поле текста фигуры"},
    };
    for (const Case& c : cases) {
        // The frame has no anchor type, so the floating-object warning cannot slip into the exact
        // comparison of warnings below.
        auto got = read(in_p(box_frame(R"(draw:style-name=")" + c.style + R"(")")));
        if (!c.error.empty()) {
            ASSERT_FALSE(got.has_value()) << c.style;
            EXPECT_EQ(got.error().message, c.error) << c.style;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.style << ": " << got.error();
        const Shape& s = *std::get<Inline::Shape>(objects(*got).at(0)->value).shape;
        EXPECT_EQ(s.fill, c.fill) << c.style;
        EXPECT_EQ(s.line.has_value(), c.line.has_value()) << c.style;
        if (s.line && c.line) {
            EXPECT_EQ(s.line->width.emu, c.line->first) << c.style;
            EXPECT_EQ(s.line->color, c.line->second) << c.style;
        }
        std::array<std::int64_t, 4> insets{};
        for (std::size_t i = 0; i < 4; ++i) insets[i] = s.insets[i].emu;
        EXPECT_EQ(insets, c.insets) << c.style;
        std::vector<std::string> expected;
        if (!c.warning.empty()) expected.push_back(c.warning);
        // Comparing the whole list, not just looking for one message, also catches a surplus
        // warning on the styles that should be silent.
        EXPECT_EQ(got->warnings, expected) << c.style;
        EXPECT_EQ(s.kind, ShapeKind::Rect);
        EXPECT_EQ((*(s.blocks.at(0)).paragraph()).text(), "t");
    }
}

TEST(FrameReadTest, TextBoxListsKeepApart) {
    const std::string item = R"(<text:list-item><text:p>i</text:p></text:list-item>)";
    // All three lists use the same style, and the last two ask to continue the numbering. The list
    // in the box must neither continue the body's count nor advance it, so the last body item is
    // "2." and not "3.". The "-" belongs to the unnumbered paragraph that holds the frame.
    auto got = read(R"(<text:list text:style-name="Num">)" + item + "</text:list>" +
                    in_p(box_frame("", R"(<text:list text:style-name="Num" text:continue-numbering="true">)" + item +
                                           "</text:list>")) +
                    R"(<text:list text:style-name="Num" text:continue-numbering="true">)" + item + "</text:list>");
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(read_support::labels(*got), (std::vector<std::string>{"1.", "-", "2."}));
    const auto& box = *std::get<Inline::Shape>(objects(*got).at(0)->value).shape;
    const auto& inner = (*(box.blocks.at(0)).paragraph());
    ASSERT_TRUE(inner.props.numbering);
    // Separate numbering ids are what keep the two counts apart although the style is shared.
    EXPECT_NE(inner.props.numbering->num_id, got->doc.paragraphs()[0]->props.numbering->num_id);
}

TEST(ShapeReadTest, KindsAndWarnings) {
    struct Case {
        std::string shape;
        ShapeKind kind;
        std::vector<std::string> warnings;
        std::size_t blocks;
    };
    // A corner radius turns a rectangle into RoundRect but leaves an ellipse alone. A list item
    // counts as a block beside the plain paragraph, hence 2 in the first row. Custom geometry is
    // reduced to a rectangle that keeps its text. Warnings are compared in order, and the one
    // about unsupported content comes before the one about geometry.
    const std::vector<Case> cases = {
        {R"(<draw:rect svg:width="1cm" svg:height="1cm"><text:p>x</text:p><text:list><text:list-item><text:p>y</text:p></text:list-item></text:list></draw:rect>)",
         ShapeKind::Rect,
         {},
         2},
        {R"(<draw:rect draw:corner-radius="0.1cm"/>)", ShapeKind::RoundRect, {}, 0},
        {R"x(<draw:ellipse draw:corner-radius="0.1cm" draw:transform="rotate(1)"><svg:title>t</svg:title></draw:ellipse>)x",
         ShapeKind::Ellipse,
         {"Альтернативное описание фигуры ODT не представлено в модели надписи.",
          "Поворот и преобразования фигуры ODT пока не перенесены."},
         0},
        {R"(<draw:custom-shape><text:p>w</text:p><draw:enhanced-geometry draw:type="fontwork"/><draw:glue-point/></draw:custom-shape>)",
         ShapeKind::Rect,
         {"Неподдержанное содержимое фигуры: draw:glue-point",
          "Произвольная геометрия и Fontwork приведены к редактируемой прямоугольной надписи; текст и размеры "
          "сохранены."},
         1},
    };
    for (const Case& c : cases) {
        auto got = read(in_p("a" + c.shape));
        ASSERT_TRUE(got.has_value()) << c.shape << ": " << got.error();
        const auto& s = *std::get<Inline::Shape>(objects(*got).at(0)->value).shape;
        EXPECT_EQ(s.kind, c.kind) << c.shape;
        EXPECT_EQ(s.blocks.size(), c.blocks) << c.shape;
        EXPECT_EQ(got->warnings, c.warnings) << c.shape;
    }
    // Drawing shapes obey the same size rule as frames: the height may be left out, but an
    // explicit zero width refuses the document.
    auto zero = read(in_p(R"(<draw:ellipse svg:width="0in"/>)"));
    ASSERT_FALSE(zero.has_value());
    EXPECT_EQ(zero.error().message, "неположительный размер объекта");
}

}  // namespace TAVRINEL_FILE_LOCAL
