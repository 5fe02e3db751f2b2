// Master pages and page layouts read into sections: sizes, margins, columns,
// header and footer bands and stories.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "read_support.h"

namespace TAVRINEL_FILE_LOCAL {

using read_support::read;
using read_support::styles_part;
using tavrinel_text_model::Paragraph;
using tavrinel_text_model::Section;
using tavrinel_text_model::SectionProps;
using tavrinel_text_model::numbering::NumFormat;

// A styles part with page layout "L" and master page "M" using it, and
// paragraph style "ToN" that switches to master page "N" (also over "L").
std::string layout(std::string_view layout_inner, std::string_view master_inner = "",
                   std::string_view master_attrs = R"( style:page-layout-name="L")") {
    // The defaults and the arguments are pasted in as raw XML. master_attrs follows style:name="M"
    // directly, so it must begin with a space, and passing it replaces the default, including the
    // link to layout "L". The paragraph style "Away" points to a master page that is not defined
    // here. That does no harm until a paragraph uses the style, so the other tests can share this
    // fixture.
    return styles_part(
        R"(<office:styles><style:style style:name="ToN" style:family="paragraph" style:master-page-name="N"/>)"
        R"(<style:style style:name="Away" style:family="paragraph" style:master-page-name="Gone"/>)"
        R"(<text:list-style style:name="Num"><text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/>)"
        R"(</text:list-style></office:styles><office:automatic-styles><style:page-layout style:name="L">)" +
        std::string(layout_inner) + R"(</style:page-layout></office:automatic-styles><office:master-styles>)" +
        R"(<style:master-page style:name="M")" + std::string(master_attrs) + ">" + std::string(master_inner) +
        R"(</style:master-page><style:master-page style:name="N" style:page-layout-name="L"/></office:master-styles>)");
}

// The inner text becomes child elements of the properties element, which is where columns and
// background images belong. Header and footer bands are siblings of it, so callers append band()
// after the result instead of passing it as inner.
std::string page(std::string_view attrs, std::string_view inner = "") {
    return "<style:page-layout-properties " + std::string(attrs) + ">" + std::string(inner) +
           "</style:page-layout-properties>";
}

// Both the start and the end tag are built from kind, so it must be "header" or "footer". The
// inner properties element is written even for empty attrs, so the case that lacks it spells out
// its XML by hand.
std::string band(std::string_view kind, std::string_view attrs) {
    return "<style:" + std::string(kind) + "-style><style:header-footer-properties " + std::string(attrs) +
           "/></style:" + std::string(kind) + "-style>";
}

// Expected values start from a default SectionProps and name only what differs. As the tests
// compare whole structures, a row also proves that its attributes left the other properties alone.
SectionProps with(std::function<void(SectionProps&)> change) {
    SectionProps p;
    change(p);
    return p;
}

// Keeps a missing story apart from an empty one: no value gives "(absent)", while a present story
// without paragraphs gives "". Two paragraphs 1 and 2 give "[1][2]", so their number and order
// show up in the comparison.
std::string text_of(const std::optional<std::vector<tavrinel_text_model::Block>>& blocks) {
    if (!blocks) return "(absent)";
    std::string out;
    for (const auto& b : *blocks) {
        // Blocks that are not paragraphs add nothing, so a story holding only such blocks would
        // look like an empty one here.
        if (const auto* p = b.paragraph()) out += "[" + p->text() + "]";
    }
    return out;
}

// The body is read without a styles part of its own, so there is no page layout to take values
// from and the section keeps its default geometry.
TEST(SectionReadTest, WithoutMasterPageTheDefaultsHold) {
    auto got = read("<text:p>a</text:p>");
    ASSERT_TRUE(got.has_value()) << got.error();
    ASSERT_EQ(got->doc.sections.size(), 1u);
    const SectionProps& p = got->doc.sections[0].props;
    // Lengths are in EMU, 914400 to the inch. The default page is 8.5 by 11 inches (8.5 * 914400 =
    // 7772400) with one-inch margins, and headers and footers sit half an inch from the edge.
    EXPECT_EQ(p.page_width.emu, 7772400);
    EXPECT_EQ(p.page_height.emu, 10058400);
    EXPECT_EQ(p.margin_top.emu, 914400);
    EXPECT_EQ(p.margin_left.emu, 914400);
    EXPECT_EQ(p.header_distance.emu, 457200);
    EXPECT_EQ(p.footer_distance.emu, 457200);
    // The slot is an optional, so this checks that no header story exists at all, not that it is
    // empty.
    EXPECT_FALSE(got->doc.sections[0].headers.default_page);
}

TEST(SectionReadTest, PageProperties) {
    struct Case {
        std::string layout;
        SectionProps props;
        // A row that leaves this out expects an empty list, and the comparison is exact, so an
        // unexpected warning fails the row too.
        std::vector<std::string> warnings;
    };
    // Unknown values fall back quietly: "seascape" leaves the orientation at its default. Two
    // num-format rows look alike, but the one expecting Decimal holds the Cyrillic capital letter,
    // which matches no known format. Retyping it as a Latin A would turn it into the UpperLetter
    // case and break the row.
    const std::vector<Case> cases = {
        {page(R"(fo:margin="2cm" fo:margin-left="3cm")"), with([](SectionProps& p) {
             // Margin attributes take effect in the order written. Here the shorthand sets four
             // sides to 2cm (720000) and the later fo:margin-left raises one to 3cm. In the next
             // row the shorthand comes last and overwrites the 3cm, so all four sides end at
             // 720000.
             p.margin_top = p.margin_right = p.margin_bottom = {720000};
             p.margin_left = {1080000};
         })},
        {page(R"(fo:margin-left="3cm" fo:margin="2cm")"),
         with([](SectionProps& p) { p.margin_top = p.margin_right = p.margin_bottom = p.margin_left = {720000}; })},
        {page(R"(fo:page-width="210mm" fo:page-height="11in" fo:margin-top="36pt" fo:margin-right="6pc")"
              R"( fo:margin-bottom="48px" fo:margin-left="0")"),
         with([](SectionProps& p) {
             // One row covers several units: 210mm is 21 * 360000 = 7560000, 36pt is 36 * 12700 =
             // 457200, 6pc is one inch, and 48px at 96 to the inch is half an inch.
             p.page_width = {7560000};
             p.page_height = {10058400};
             p.margin_top = {457200};
             p.margin_right = {914400};
             p.margin_bottom = {457200};
             // A bare zero is accepted without a unit.
             p.margin_left = {0};
         })},
        {page(R"(style:print-orientation="landscape")"), with([](SectionProps& p) { p.landscape = true; })},
        {page(R"(style:print-orientation="seascape")"), SectionProps{}},
        {page(R"(style:num-format="")"), with([](SectionProps& p) { p.page_number_format = NumFormat::None; })},
        {page(R"(style:num-format="01")"),
         with([](SectionProps& p) { p.page_number_format = NumFormat::DecimalZero; })},
        {page(R"(style:num-format="a")"), with([](SectionProps& p) { p.page_number_format = NumFormat::LowerLetter; })},
        {page(R"(style:num-format="A")"), with([](SectionProps& p) { p.page_number_format = NumFormat::UpperLetter; })},
        {page(R"(style:num-format="i")"), with([](SectionProps& p) { p.page_number_format = NumFormat::LowerRoman; })},
        {page(R"(style:num-format="I")"), with([](SectionProps& p) { p.page_number_format = NumFormat::UpperRoman; })},
        {page(R"(style:num-format="А")"), with([](SectionProps& p) { p.page_number_format = NumFormat::Decimal; })},
        {page(R"(style:writing-mode="lr-tb" fo:background-color="#ffffff")"),
         SectionProps{},
         {"Параметр страницы не перенесён: style:writing-mode"}},
        {page("", R"(<style:columns fo:column-count="2"><style:column style:rel-width="1*"/>)"
                  R"(<style:column style:rel-width="3*"/></style:columns>)"),
         with([](SectionProps& p) {
             // The relative widths 1* and 3* cannot be kept, so only the count survives and the
             // reader warns. A columns element without fo:column-gap gives a spacing of 0.
             p.columns = 2;
             p.column_spacing = {0};
         }),
         {"Неравные колонки приведены к одинаковой ширине."}},
        {page("", R"(<style:columns fo:column-count="3" fo:column-gap="0.5cm"><style:column-sep/></style:columns>)"),
         with([](SectionProps& p) {
             // The separator is switched on by the mere presence of the style:column-sep child,
             // which has no attributes here. The gap of 0.5cm is 180000.
             p.columns = 3;
             p.column_spacing = {180000};
             p.column_separator = true;
         })},
        {page("", R"(<style:columns fo:column-gap="1cm"/>)"), with([](SectionProps& p) {
             // A missing fo:column-count means one column, yet the gap is still stored.
             p.columns = 1;
             p.column_spacing = {360000};
         })},
        // Without the page properties nothing but the bands is read.
        {band("header", R"(fo:min-height="1cm")"), with([](SectionProps& p) {
             // A band changes the meaning of the margin. In the source the page margin ends where
             // the header begins, so the old top margin becomes header_distance, and margin_top
             // grows by the band height to reach the body text: 914400 + 360000 = 1274400.
             p.header_distance = {914400};
             p.margin_top = {914400 + 360000};
         })},
        {page(R"(fo:margin-top="2cm")") + band("header", R"(fo:min-height="1cm" fo:margin-bottom="0.5cm")"),
         with([](SectionProps& p) {
             // The header's bottom margin is the gap between band and body, so it counts towards
             // margin_top: 720000 + 360000 + 180000 = 1260000.
             p.header_distance = {720000};
             p.margin_top = {1260000};
         })},
        {page(R"(fo:margin-top="2cm")") +
             band("header", R"(svg:height="2cm" fo:margin-bottom="1cm" fo:margin-top="5cm")"),
         with([](SectionProps& p) {
             // svg:height stands in when there is no fo:min-height. The header's own fo:margin-top
             // of 5cm has no effect, since only the side facing the body adds to the sum, which
             // comes to 1800000.
             p.header_distance = {720000};
             p.margin_top = {720000 + 720000 + 360000};
         })},
        {page(R"(fo:margin-top="2cm")") + band("header", R"(fo:min-height="1cm" svg:height="3cm")"),
         with([](SectionProps& p) {
             // When both heights are given, fo:min-height wins: the 1cm is added and the 3cm is
             // not.
             p.header_distance = {720000};
             p.margin_top = {720000 + 360000};
         })},
        {page(R"(fo:margin-top="2cm" fo:margin-bottom="1cm")") + band("header", "") +
             band("footer", R"(fo:min-height="1cm" fo:margin-top="2mm" fo:margin-bottom="9cm")"),
         with([](SectionProps& p) {
             // An empty properties element counts as a band of height 0, so the header distance is
             // set and margin_top stays at 2cm. The footer mirrors the header: its top margin
             // faces the body and counts, its bottom margin of 9cm does not, giving 792000.
             p.header_distance = p.margin_top = {720000};
             p.footer_distance = {360000};
             p.margin_bottom = {360000 + 360000 + 72000};
         })},
        // A band without its properties element changes nothing.
        {page(R"(fo:margin-top="2cm")") + "<style:header-style/>",
         with([](SectionProps& p) { p.margin_top = {720000}; })},
    };
    for (const Case& c : cases) {
        auto got = read("<text:p>a</text:p>", "", layout(c.layout));
        // ASSERT returns from the test, so a layout that is refused ends the loop and later rows
        // do not run. The EXPECT checks below let the loop go on, and the streamed layout tells
        // which row failed.
        ASSERT_TRUE(got.has_value()) << c.layout << ": " << got.error();
        ASSERT_EQ(got->doc.sections.size(), 1u);
        EXPECT_EQ(got->doc.sections[0].props, c.props) << c.layout;
        EXPECT_EQ(got->warnings, c.warnings) << c.layout;
    }
}

// The page colour of the first section's layout is the document's: from the
// drawing fill when it names one, else the formatting colour.
TEST(SectionReadTest, PageColor) {
    struct Case {
        std::string attrs;
        std::optional<std::uint32_t> color;
        std::vector<std::string> warnings;
    };
    // draw:fill decides first: "none" means no colour even beside a background colour, and "solid"
    // without draw:fill-color falls back to fo:background-color. "transparent" is a normal way to
    // say no colour and stays silent, while a colour name such as "yellow" is not read and gives a
    // warning.
    const Case cases[] = {
        {R"(fo:background-color="#ffffcc")", 0xFFFFCC, {}},
        {R"(fo:background-color="transparent")", std::nullopt, {}},
        {R"(draw:fill="solid" draw:fill-color="#336699" draw:opacity="100%" fo:background-color="#336699")",
         0x336699,
         {}},
        {R"(draw:fill="solid" draw:fill-color="#336699")", 0x336699, {}},
        {R"(draw:fill="none" fo:background-color="#336699")", std::nullopt, {}},
        {R"(draw:fill="solid" fo:background-color="#123456")", 0x123456, {}},
        {R"(fo:background-color="yellow")", std::nullopt, {"Цвет страницы не прочитан: yellow"}},
        {"", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        auto got = read("<text:p>a</text:p>", "", layout(page(c.attrs)));
        ASSERT_TRUE(got.has_value()) << c.attrs << ": " << got.error();
        EXPECT_EQ(got->doc.settings.page_color, c.color) << c.attrs;
        EXPECT_EQ(got->warnings, c.warnings) << c.attrs;
    }

    // A later section of another colour keeps the first's, and says so.
    const std::string two = styles_part(
        R"(<office:styles><style:style style:name="ToN" style:family="paragraph" style:master-page-name="N"/>)"
        R"(</office:styles><office:automatic-styles><style:page-layout style:name="L">)" +
        page(R"(fo:background-color="#ffffcc")") + R"(</style:page-layout><style:page-layout style:name="K">)" +
        page(R"(fo:background-color="#ccffff")") +
        R"(</style:page-layout></office:automatic-styles><office:master-styles>)"
        R"(<style:master-page style:name="M" style:page-layout-name="L"/>)"
        R"(<style:master-page style:name="N" style:page-layout-name="K"/></office:master-styles>)");
    // The second paragraph's style switches to master page "N", which here uses layout "K" instead
    // of "L", so the text splits into two sections with different colours.
    auto got = read(R"(<text:p>a</text:p><text:p text:style-name="ToN">b</text:p>)", "", two);
    ASSERT_TRUE(got.has_value()) << got.error();
    ASSERT_EQ(got->doc.sections.size(), 2u);
    EXPECT_EQ(got->doc.settings.page_color, 0xFFFFCCu);
    EXPECT_TRUE(got->warned("Цвет страницы в разделах, отличный от цвета первого раздела, не перенесён."));
}

// A page's picture, in the form LibreOffice writes (a named bitmap fill) and
// in the older one (a background image); only a repeated one is kept.
TEST(SectionReadTest, PagePictures) {
    struct Case {
        const char* name;
        std::string fill_images, attrs, inner;
        // The width doubles as the flag for whether a picture is expected at all, so a row cannot
        // expect a picture of unstated width.
        std::optional<std::int64_t> tile_width;  // none: no picture
        std::vector<std::string> warnings;
    };
    const std::string image =
        R"(<draw:fill-image draw:name="Grain" xlink:href="Pictures/grain.png" xlink:type="simple"/>)";
    const std::string old_form = R"(<style:background-image xlink:href="Pictures/grain.png" style:repeat="repeat"/>)";
    const std::string stretch = "Растянутое или одиночное изображение страницы не перенесено.";
    // A fill image is used only when draw:fill is "bitmap"; the name beside a solid fill is
    // ignored without a warning. A missing style:repeat counts as repeating. A fill name with no
    // definition gives no picture and no warning, whereas a definition or background image whose
    // file is missing from the package does warn.
    const std::vector<Case> cases = {
        {"named fill",
         image,
         R"(draw:fill="bitmap" draw:fill-image-name="Grain" style:repeat="repeat")",
         "",
         914400,
         {}},
        {"named fill, repeat left to its default",
         image,
         R"(draw:fill="bitmap" draw:fill-image-name="Grain")",
         "",
         914400,
         {}},
        {"named fill of a given size",
         image,
         R"(draw:fill="bitmap" draw:fill-image-name="Grain" draw:fill-image-width="36pt" draw:fill-image-height="18pt")",
         "",
         457200,
         {}},
        {"a size in percent is the picture's",
         image,
         R"(draw:fill="bitmap" draw:fill-image-name="Grain" draw:fill-image-width="50%")",
         "",
         914400,
         {}},
        {"background image", "", "", old_form, 914400, {}},
        {"both forms", image, R"(draw:fill="bitmap" draw:fill-image-name="Grain")", old_form, 914400, {}},
        {"stretched",
         image,
         R"(draw:fill="bitmap" draw:fill-image-name="Grain" style:repeat="stretch")",
         "",
         std::nullopt,
         {stretch}},
        {"an unknown fill image", "", R"(draw:fill="bitmap" draw:fill-image-name="Grain")", "", std::nullopt, {}},
        {"a colour fill",
         image,
         R"(draw:fill="solid" draw:fill-color="#ffffcc" draw:fill-image-name="Grain")",
         "",
         std::nullopt,
         {}},
        {"a picture the package lacks",
         "",
         "",
         R"(<style:background-image xlink:href="Pictures/gone.png"/>)",
         std::nullopt,
         {"Изображение Pictures/gone.png отсутствует в пакете; рамка прочитана без него."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The styles part is assembled here because layout() offers no place for a draw:fill-image
        // inside office:styles, where the named fill has to be defined.
        const std::string styles = styles_part(
            "<office:styles>" + c.fill_images +
            R"(</office:styles><office:automatic-styles><style:page-layout style:name="L">)" + page(c.attrs, c.inner) +
            R"(</style:page-layout></office:automatic-styles><office:master-styles>)"
            R"(<style:master-page style:name="M" style:page-layout-name="L"/></office:master-styles>)");
        // The package holds the five letters of "grain" under a PNG name. They are not a readable
        // image, so no natural size can come from them and the unsized rows fall back to one inch,
        // 914400.
        read_support::Package p(read_support::content("<text:p>a</text:p>"), styles,
                                {{"Pictures/grain.png", {'g', 'r', 'a', 'i', 'n'}}},
                                {{"Pictures/grain.png", "image/png"}});
        auto got = read_support::drive(p.data());
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(got->warnings, c.warnings);
        const auto& picture = got->doc.settings.page_picture;
        ASSERT_EQ(picture.has_value(), c.tile_width.has_value());
        // The ASSERT above has already matched presence with the expectation, so a row without a
        // picture is finished here and the dereferences below are valid.
        if (!picture) continue;
        // In the sized row 36pt by 18pt becomes 457200 by 228600. The height check below picks its
        // value by this width, so another row with the same width but a different height would
        // need a field of its own.
        EXPECT_EQ(picture->tile_width.emu, *c.tile_width);
        // Only the sized case gives a height: a picture no decoder reads is an inch tall.
        EXPECT_EQ(picture->tile_height.emu, *c.tile_width == 457200 ? 228600 : 914400);
        ASSERT_TRUE(got->doc.media.contains(picture->media));
        // The bytes reach the media store unchanged, although nothing could decode them.
        EXPECT_EQ(got->doc.media.at(picture->media).data, (std::vector<std::uint8_t>{'g', 'r', 'a', 'i', 'n'}));
    }
}

TEST(SectionReadTest, Refusals) {
    struct Case {
        std::string styles;
        std::string body;
        std::string error;
    };
    const std::string p = "<text:p>a</text:p>";
    // The space rows all leave exactly zero, which shows that the text area must be larger than
    // nothing. Margins of 2in and 2in use up a 4in page width. With bands, 4in minus 1in margins
    // twice, a 1in header and a 0.5in footer with its 0.5in gap is also zero, and so is the
    // default 11in minus 1in, 1in and a 9in footer. Bands have a message of their own.
    const std::vector<Case> cases = {
        {layout(page("", R"(<style:columns fo:column-count="65"/>)")), p,
         "неверное или слишком большое fo:column-count"},
        {layout(page("", R"(<style:columns fo:column-count="0"/>)")), p,
         "неверное или слишком большое fo:column-count"},
        {layout(page("", R"(<style:columns fo:column-count="two"/>)")), p,
         "неверное или слишком большое fo:column-count"},
        {layout(page(R"(fo:margin-top="2furlong")")), p, "неподдерживаемая единица длины: 2furlong"},
        {layout(page(R"(fo:page-width="4in" fo:margin-left="2in" fo:margin-right="2in")")), p,
         "поля не оставляют области текста / the margins leave no text area"},
        {layout(page(R"(fo:page-height="4in" fo:margin-top="3in" fo:margin-bottom="1in")")), p,
         "поля не оставляют области текста / the margins leave no text area"},
        {layout(page(R"(fo:page-height="4in" fo:margin="1in")") + band("header", R"(fo:min-height="1in")") +
                band("footer", R"(fo:min-height="0.5in" fo:margin-top="0.5in")")),
         p, "колонтитулы не оставляют области текста"},
        {layout(band("footer", R"(fo:min-height="9in")")), p, "колонтитулы не оставляют области текста"},
        {layout(band("header", R"(fo:min-height="thick")")), p, "неподдерживаемая единица длины: thick"},
        {layout(page(""), "", R"( style:page-layout-name="Nowhere")"), p, "нет раскладки мастер-страницы"},
        {layout(page("")), R"(<text:p>a</text:p><text:p text:style-name="Away">b</text:p>)",
         "нет мастер-страницы Gone"},
    };
    for (const Case& c : cases) {
        // The body varies too, because an undefined master page is refused only when a paragraph
        // asks for it: "Away" has to be applied in the text to bring up that error.
        auto got = read(c.body, "", c.styles);
        ASSERT_FALSE(got.has_value()) << c.styles;
        EXPECT_EQ(got.error().message, c.error) << c.styles;
    }
}

TEST(SectionReadTest, HeaderAndFooterSlots) {
    struct Case {
        std::string master;
        std::vector<std::string> headers;  // default, first, even
        std::vector<std::string> footers;
        bool title_page;
    };
    // The -first element sets title_page, the -left element fills the even slot, and
    // style:display="false" on header-left does not keep its text out. In the last row the empty
    // style:footer comes first and keeps the default slot, so the later one holding "second" is
    // ignored and the result is "" instead of "(absent)".
    const std::vector<Case> cases = {
        {R"(<style:header><text:p>H</text:p></style:header><style:header-first><text:p>F1</text:p>)"
         R"(</style:header-first>)",
         {"[H]", "[F1]", "(absent)"},
         {"(absent)", "(absent)", "(absent)"},
         true},
        {R"(<style:header-left style:display="false"><text:p>E</text:p></style:header-left>)",
         {"(absent)", "(absent)", "[E]"},
         {"(absent)", "(absent)", "(absent)"},
         false},
        {R"(<style:footer/><style:footer-first><text:p>1</text:p><text:p>2</text:p></style:footer-first>)"
         R"(<style:footer-left><text:p>L</text:p></style:footer-left><style:footer><text:p>second</text:p></style:footer>)",
         {"(absent)", "(absent)", "(absent)"},
         {"", "[1][2]", "[L]"},
         true},
    };
    for (const Case& c : cases) {
        auto got = read("<text:p>a</text:p>", "", layout(page(""), c.master));
        ASSERT_TRUE(got.has_value()) << c.master << ": " << got.error();
        const Section& s = got->doc.sections[0];
        // The three slots are listed in the order default, first, even, and the expected rows rely
        // on that order.
        std::vector<std::string> headers = {text_of(s.headers.default_page), text_of(s.headers.first_page),
                                            text_of(s.headers.even_page)};
        std::vector<std::string> footers = {text_of(s.footers.default_page), text_of(s.footers.first_page),
                                            text_of(s.footers.even_page)};
        EXPECT_EQ(headers, c.headers) << c.master;
        EXPECT_EQ(footers, c.footers) << c.master;
        EXPECT_EQ(s.title_page, c.title_page) << c.master;
        // Header and footer paragraphs must not leak into the body, which keeps its single block.
        EXPECT_EQ(s.blocks.size(), 1u) << c.master;
    }
}

TEST(SectionReadTest, NextStyleWarning) {
    const std::string warning = "Автоматическое чередование мастер-страниц пока не перенесено.";
    struct Case {
        std::string attrs;
        bool warned;
    };
    // A master page that names itself as the next one does not alternate, so no warning is due.
    // The third row also shows that leaving out the page layout name is accepted, while naming one
    // that does not exist is refused.
    const Case cases[] = {
        {R"( style:page-layout-name="L" style:next-style-name="M")", false},
        {R"( style:page-layout-name="L" style:next-style-name="N")", true},
        {R"( style:next-style-name="N")", true},
        {R"( style:page-layout-name="L")", false},
    };
    for (const Case& c : cases) {
        auto got = read("<text:p>a</text:p>", "", layout(page(""), "", c.attrs));
        ASSERT_TRUE(got.has_value()) << c.attrs << ": " << got.error();
        EXPECT_EQ(got->warned(warning), c.warned) << c.attrs;
    }
}

TEST(SectionReadTest, HeaderListsNumberApartFromTheBody) {
    // Master page N's header holds a list of the body's list style that asks
    // to continue; the body's next list continues the body's own.
    std::string styles = layout(page(""));
    // The search starts at the first "N", which is already in the paragraph style, and then needs
    // the layout name followed by "/>". Master page "M" is written with a closing tag and so does
    // not match; only "N" is self-closing. If the text were not found, replace would throw.
    styles.replace(styles.find(R"(style:page-layout-name="L"/>)", styles.find(R"("N")")),
                   std::string(R"(style:page-layout-name="L"/>)").size(),
                   R"(style:page-layout-name="L"><style:header><text:list text:style-name="Num")"
                   R"( text:continue-numbering="true"><text:list-item><text:p>h</text:p></text:list-item>)"
                   R"(</text:list></style:header></style:master-page>)");
    const std::string body =
        R"(<text:list text:style-name="Num"><text:list-item><text:p>1</text:p></text:list-item></text:list>)"
        R"(<text:p text:style-name="ToN">x</text:p>)"
        R"(<text:list text:style-name="Num" text:continue-numbering="true"><text:list-item><text:p>2</text:p>)"
        R"(</text:list-item></text:list>)";
    auto got = read(body, "", styles);
    ASSERT_TRUE(got.has_value()) << got.error();
    // The dash stands for the unnumbered paragraph between the lists. If the header had advanced
    // the shared count, the last label would be "3.".
    EXPECT_EQ(read_support::labels(*got), (std::vector<std::string>{"1.", "-", "2."}));
    ASSERT_EQ(got->doc.sections.size(), 2u);
    // The second section is the one opened by "ToN", so it carries the header of master page "N".
    const auto& header = got->doc.sections[1].headers.default_page;
    ASSERT_TRUE(header && header->size() == 1);
    const auto& h = (*((*header)[0]).paragraph());
    const auto& first = *got->doc.paragraphs()[0];
    ASSERT_TRUE(h.props.numbering && first.props.numbering);
    // The labels alone would not show how the header is numbered. Different ids prove that its
    // list has a numbering instance of its own, despite the request to continue.
    EXPECT_NE(h.props.numbering->num_id, first.props.numbering->num_id);
}

}  // namespace TAVRINEL_FILE_LOCAL
