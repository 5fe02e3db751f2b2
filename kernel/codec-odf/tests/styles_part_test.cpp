// The styles part of a saved package: page layouts and master pages of the
// page-starting sections, the default and common styles, list styles and the
// outline style, as the text of styles.xml.
#include <gtest/gtest.h>

#include <functional>

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"
#include "picture_bytes.h"
#include "write_package_support.h"
#include "write_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// Lengths are held in EMU, 12700 to the point, so Length{72 * PT} is written as "72pt".
constexpr std::int64_t PT = 12700;

// The edit runs after the paragraph "x" is in place, so a case may change the properties, add
// stories or replace the blocks.
Section section_with(std::function<void(Section&)> edit) {
    Section s;
    s.blocks.push_back(para({text("x")}));
    edit(s);
    return s;
}

// Writes a whole package and keeps only its styles part, so these tests go through the same path
// as a real save.
std::string styles_of(const Document& doc) {
    return write_package::write(doc).styles;
}

std::string styles_of_section(std::function<void(Section&)> edit) {
    Document doc;
    doc.sections.push_back(section_with(std::move(edit)));
    return styles_of(doc);
}

// A header or footer story of one paragraph, as short as a story with words can be.
std::vector<Block> story(std::string words) {
    return {para({text(std::move(words))})};
}

// Each case writes a document of one section, so its layout is pm0. The fragments are looked up as
// substrings: text broken across several literals must be contiguous in the output, while separate
// entries may stand anywhere.
TEST(StylesPartTest, PageLayouts) {
    struct Case {
        std::string name;
        std::function<void(Section&)> edit;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"a header takes its distance as the margin, the rest as its height",
         [](Section& s) {
             // The page margin becomes the header distance, 36pt, and the header area takes what
             // is left of the top margin: 72 - 36 = 36pt. The body therefore still begins 72pt
             // from the edge.
             s.props.margin_top = Length{72 * PT};
             s.props.header_distance = Length{36 * PT};
             s.headers.default_page = story("h");
         },
         {R"(fo:margin-top="36pt")",
          R"(<style:header-style><style:header-footer-properties fo:min-height="36pt")"
          R"( fo:margin-bottom="0pt" fo:margin-top="0pt"/></style:header-style>)",
          "<style:footer-style></style:footer-style>"},
         {}},
        {"a header distance beyond the top margin gives no height",
         [](Section& s) {
             // Here 20 - 36 would be negative, so the height stops at 0pt. The margin is still the
             // header distance, 36pt, not the 20pt the section asked for.
             s.props.margin_top = Length{20 * PT};
             s.props.header_distance = Length{36 * PT};
             // An even-page story alone is enough to give the layout a header area.
             s.headers.even_page = story("h");
         },
         {R"(fo:margin-top="36pt")", R"(fo:min-height="0pt")"},
         {}},
        {"a footer likewise at the bottom",
         [](Section& s) {
             // The margin is the footer distance, 20pt, and the footer height the rest, 50 - 20 =
             // 30pt. The header side stays an empty element.
             s.props.margin_bottom = Length{50 * PT};
             s.props.footer_distance = Length{20 * PT};
             // The title-page flag is not set, yet the layout still makes room for a footer. The
             // master page test shows that the story itself is not written in that state.
             s.footers.first_page = story("f");
         },
         {R"(fo:margin-bottom="20pt")", R"(<style:footer-style><style:header-footer-properties fo:min-height="30pt")",
          "<style:header-style></style:header-style>"},
         {}},
        {"no header or footer keeps the margins",
         [](Section& s) {
             // Without a story on either side nothing is split off, so both margins pass through
             // as set and the distances play no part.
             s.props.margin_top = Length{72 * PT};
             s.props.margin_bottom = Length{60 * PT};
         },
         {R"(fo:margin-top="72pt" fo:margin-bottom="60pt")",
          "<style:header-style></style:header-style><style:footer-style></style:footer-style>"},
         {"header-footer-properties"}},
        {"the gutter adds to the left margin only",
         [](Section& s) {
             // 72 + 18 = 90pt on the left, while the right margin stays at 72pt.
             s.props.margin_left = Length{72 * PT};
             s.props.margin_right = Length{72 * PT};
             s.props.gutter = Length{18 * PT};
         },
         {R"(fo:margin-left="90pt" fo:margin-right="72pt")"},
         {}},
        {"page size and orientation",
         [](Section& s) {
             // Width and height are written as given, not swapped for landscape; the flag only
             // sets the print orientation.
             s.props.page_width = Length{842 * PT};
             s.props.page_height = Length{595 * PT};
             s.props.landscape = true;
         },
         {R"(<style:page-layout style:name="pm0"><style:page-layout-properties fo:page-width="842pt")"
          R"( fo:page-height="595pt" style:print-orientation="landscape" style:num-format="1")"},
         {}},
        {"columns with a separator",
         [](Section& s) {
             // The separator is a child of the columns element, so it can appear only when columns
             // are written. The next case sets it with one column and expects no columns element
             // at all.
             s.props.columns = 3;
             s.props.column_spacing = Length{12 * PT};
             s.props.column_separator = true;
         },
         {R"(<style:columns fo:column-count="3" fo:column-gap="12pt"><style:column-sep style:width="0.5pt")"
          R"( style:color="#000000" style:height="100%"/></style:columns></style:page-layout-properties>)"},
         {}},
        {"one column writes no columns",
         [](Section& s) { s.props.column_separator = true; },
         {R"(style:print-orientation="portrait")"},
         {"style:columns"}},
        {"lower Cyrillic page numbers",
         [](Section& s) { s.props.page_number_format = numbering::NumFormat::RussianLower; },
         {R"x(style:num-format="а, б, .., аа, аб, ... (ru)")x"},
         {}},
        {"upper roman page numbers",
         [](Section& s) { s.props.page_number_format = numbering::NumFormat::UpperRoman; },
         {R"(style:num-format="I")"},
         {}},
        {"no page numbers write as decimal",
         [](Section& s) { s.props.page_number_format = numbering::NumFormat::None; },
         {R"(style:num-format="1")"},
         {}},
        {"margins out of range do not wrap",
         [](Section& s) {
             // The left margin plus the gutter, and the top margin less the header distance, both
             // leave the 64-bit range. Signed overflow is undefined in C++, so the writer has to
             // limit these sums. What is checked is the second result: a huge negative height
             // comes out as 0pt.
             s.props.margin_left = Length{INT64_MAX - 1};
             s.props.gutter = Length{INT64_MAX};
             s.props.margin_top = Length{INT64_MIN};
             s.props.header_distance = Length{INT64_MAX};
             s.headers.default_page = story("h");
         },
         {R"(fo:min-height="0pt")"},
         {}},
    };
    for (const Case& c : cases) {
        std::string xml = styles_of_section(c.edit);
        // The whole part is printed on failure, since a missing fragment says little without the
        // text around it.
        for (const std::string& p : c.present) EXPECT_TRUE(has(xml, p)) << c.name << ": " << p << "\n" << xml;
        for (const std::string& a : c.absent) EXPECT_FALSE(has(xml, a)) << c.name << ": " << a << "\n" << xml;
    }
}

// The document's page colour on every page layout, in both of ODF's forms;
// white paper writes neither.
TEST(StylesPartTest, PageColourOnEveryLayout) {
    Document doc;
    // The two sections each start a page, so two page layouts are written and both must carry the
    // colour. The second differs in orientation.
    doc.sections.push_back(section_with([](Section&) {}));
    doc.sections.push_back(section_with([](Section& s) { s.props.landscape = true; }));
    // First the unset colour: no background attribute and no fill may appear anywhere in the part.
    EXPECT_FALSE(has(styles_of(doc), "background-color"));
    EXPECT_FALSE(has(styles_of(doc), "draw:fill"));
    doc.settings.page_color = 0xFFFFCC;
    const std::string xml = styles_of(doc);
    // The closing bracket belongs to the expected text: the colour attributes come last in the
    // tag, and nothing such as a background image reference follows them.
    const std::string colour = R"( fo:background-color="#ffffcc" draw:fill="solid" draw:fill-color="#ffffcc">)";
    const std::size_t first = xml.find(colour);
    ASSERT_NE(first, std::string::npos) << xml;
    // Searching from one past the first match finds only a second occurrence, which is the other
    // layout's.
    EXPECT_NE(xml.find(colour, first + 1), std::string::npos) << xml;
}

// The page's picture as a repeated bitmap fill beside the older background
// image, read back to the same picture, size and colour.
TEST(StylesPartTest, PagePictureWrittenAndReadBack) {
    // The picture must be written alike with and without a page colour; only the background colour
    // attribute differs between the two runs.
    for (const bool colored : {true, false}) {
        SCOPED_TRACE(colored ? "over a colour" : "alone");
        Document doc;
        doc.sections.push_back(section_with([](Section&) {}));
        doc.sections.push_back(section_with([](Section& s) { s.props.landscape = true; }));
        // The media key is the same string that the page picture names below; the writer turns it
        // into the package path Pictures/grain.png.
        doc.media.emplace("word/media/grain.png",
                          tavrinel_text_model::Media{"image/png", picture_bytes::png_signature_and_ihdr(32, 16)});
        // The tile size is in EMU: 304800 / 12700 = 24pt wide and 152400 / 12700 = 12pt high. It
        // is set apart from the 32 by 16 given to the picture's header.
        doc.settings.page_picture = tavrinel_text_model::PagePicture{
            "word/media/grain.png", tavrinel_text_model::Length{304800}, tavrinel_text_model::Length{152400}};
        if (colored) doc.settings.page_color = 0xFFFFCC;
        const std::string xml = styles_of(doc);
        const std::string fill = R"( draw:fill="bitmap" draw:fill-image-name="Page_20_picture" style:repeat="repeat")"
                                 R"( draw:fill-image-width="24pt" draw:fill-image-height="12pt")";
        // Starting with the bracket that closes the properties tag pins the image as the first
        // child of that element.
        const std::string image =
            R"(><style:background-image xlink:href="Pictures/grain.png" xlink:type="simple" xlink:actuate="onLoad")"
            R"( style:repeat="repeat"/>)";
        const std::size_t first = xml.find(fill);
        ASSERT_NE(first, std::string::npos) << xml;
        EXPECT_NE(xml.find(fill, first + 1), std::string::npos) << "on the second layout too";
        EXPECT_TRUE(has(xml, image)) << xml;
        // The layouts refer to the fill by name, so the name has to be defined in the same part
        // and lead to the same picture file.
        EXPECT_TRUE(has(xml, R"(<draw:fill-image draw:name="Page_20_picture" xlink:href="Pictures/grain.png")"));
        EXPECT_EQ(has(xml, R"(fo:background-color="#ffffcc")"), colored);
        // An element can hold draw:fill only once, so a page with both colour and picture says
        // bitmap and leaves the colour to fo:background-color.
        EXPECT_FALSE(has(xml, R"(draw:fill="solid")"));

        auto back = codec_odf::read::read_odt(codec_odf::write::write_odt(doc));
        ASSERT_TRUE(back) << back.error();
        // The message is evaluated only when the check fails, that is when there is a first
        // warning to take.
        EXPECT_TRUE(back->warnings.empty()) << back->warnings.front();
        const auto& picture = back->document.settings.page_picture;
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->tile_width.emu, 304800);
        EXPECT_EQ(picture->tile_height.emu, 152400);
        // The reader may file the picture under another key, so it is looked up through the key
        // the page picture holds and compared by its bytes.
        EXPECT_EQ(back->document.media.at(picture->media).data, doc.media.at("word/media/grain.png").data);
        // In the run without a colour both sides are unset, so this also shows that the reader
        // makes up no colour from the bitmap fill.
        EXPECT_EQ(back->document.settings.page_color, doc.settings.page_color);
    }
}

// The master-styles element alone.
std::string masters_of(const std::string& xml) {
    // The result begins with the opening tag but stops before the closing one, which is why the
    // expected texts below end at the last master page.
    auto from = xml.find("<office:master-styles>");
    auto to = xml.find("</office:master-styles>");
    // A missing tag gives an empty string, so the comparison fails with a readable difference
    // instead of substr throwing.
    return from == std::string::npos || to == std::string::npos ? std::string() : xml.substr(from, to - from);
}

// These cases compare the whole element for equality, so they also pin the order of the children
// and the absence of any other.
TEST(StylesPartTest, MasterPages) {
    struct Case {
        std::string name;
        std::function<void(Section&)> edit;
        std::string masters;
    };
    // The style names count sections from 0 and the display name from 1; master page M0 always
    // goes with layout pm0 here.
    const std::string open =
        R"(<office:master-styles><style:master-page style:name="M0" style:display-name="Страница 1")"
        R"( style:page-layout-name="pm0">)";
    const std::vector<Case> cases = {
        {"no stories", [](Section&) {}, open + "</style:master-page>"},
        {"every kind in order, first pages under the title-page flag",
         [](Section& s) {
             // The stories are given as default, first and even page but written as default, left
             // and first. The distinct words hd, hf and he show that none lands in another's
             // place.
             s.title_page = true;
             s.headers = {story("hd"), story("hf"), story("he")};
             s.footers = {story("fd"), story("ff"), story("fe")};
         },
         open + "<style:header><text:p>hd</text:p></style:header><style:header-left><text:p>he</text:p>" +
             "</style:header-left><style:header-first><text:p>hf</text:p></style:header-first>" +
             "<style:footer><text:p>fd</text:p></style:footer><style:footer-left><text:p>fe</text:p>" +
             "</style:footer-left><style:footer-first><text:p>ff</text:p></style:footer-first></style:master-page>"},
        {"a first-page story without the flag is not written",
         [](Section& s) {
             // Stories for the first page count only under the title-page flag. Without it they
             // are dropped, not turned into ordinary headers.
             s.headers.first_page = story("hf");
             s.footers.first_page = story("ff");
         },
         open + "</style:master-page>"},
        {"the flag without first-page stories writes empty ones",
         [](Section& s) {
             // With the flag set, the first page has a header and footer of its own even when the
             // section gives none. Both are written empty, so the first page does not repeat "hd";
             // the footer gets one although the section has no footer at all.
             s.title_page = true;
             s.headers.default_page = story("hd");
         },
         open + "<style:header><text:p>hd</text:p></style:header><style:header-first><text:p/></style:header-first>" +
             "<style:footer-first><text:p/></style:footer-first></style:master-page>"},
        {"an even-page story is a left page", [](Section& s) { s.footers.even_page = story("fe"); },
         open + "<style:footer-left><text:p>fe</text:p></style:footer-left></style:master-page>"},
        {"an empty story holds one empty paragraph", [](Section& s) { s.headers.default_page = std::vector<Block>{}; },
         open + "<style:header><text:p/></style:header></style:master-page>"},
    };
    for (const Case& c : cases) EXPECT_EQ(masters_of(styles_of_section(c.edit)), c.masters) << c.name;
}

TEST(StylesPartTest, MasterPagesOnlyForPageStarts) {
    Document doc;
    // The first section starts a page whatever its kind, since no page runs before it. The second
    // continues that page and gets no master page, and the third starts a new one.
    for (auto start : {SectionStart::Continuous, SectionStart::Continuous, SectionStart::OddPage}) {
        doc.sections.push_back(section_with([&](Section& s) { s.props.start = start; }));
    }
    std::string xml = styles_of(doc);
    EXPECT_TRUE(has(xml, R"(<style:master-page style:name="M0" style:display-name="Страница 1")"
                         R"( style:page-layout-name="pm0">)"));
    // Names follow the section's place in the document, not a count of the pages written: index 2
    // gives M2, pm2 and "Страница 3", with a gap at 1.
    EXPECT_TRUE(has(xml, R"(<style:master-page style:name="M2" style:display-name="Страница 3")"
                         R"( style:page-layout-name="pm2">)"));
    EXPECT_TRUE(has(xml, R"(style:name="pm2")"));
    EXPECT_FALSE(has(xml, "M1")) << xml;
    EXPECT_FALSE(has(xml, "pm1")) << xml;

    // With no sections the two elements are still written, empty and next to each other.
    doc.sections.clear();
    xml = styles_of(doc);
    EXPECT_TRUE(has(xml,
                    "<office:automatic-styles></office:automatic-styles>"
                    "<office:master-styles></office:master-styles>"))
        << xml;
}

TEST(StylesPartTest, HeaderChangesAndAutomaticStylesStayInTheStylesPart) {
    Document doc;
    Section s = section_with([](Section&) {});
    // The start and end markers in the header belong together through the same kind and id, "4".
    Revision r;
    r.kind = RevisionKind::Insert;
    r.id = "4";
    r.author = "Ред";
    s.headers.default_page = std::vector<Block>{
        para({Inline::RevisionStart{r}, text("new", bold()), Inline::RevisionEnd{RevisionKind::Insert, "4"}})};
    doc.sections.push_back(s);
    auto parts = write_package::write(doc);
    // The changed region must open the header's own content, ahead of its paragraphs. Looking only
    // inside the master styles shows that it is not merely somewhere in the part.
    EXPECT_TRUE(has(masters_of(parts.styles),
                    "<style:header><text:tracked-changes text:track-changes=\"false\"><text:changed-region"))
        << parts.styles;
    // The body has no change of its own, so any trace in the content part would have leaked from
    // the header.
    EXPECT_FALSE(has(parts.content, "tracked-changes")) << parts.content;
    // The header's bold run is an "M" style, defined among the styles part's automatic styles.
    EXPECT_TRUE(has(parts.styles, R"(<style:style style:name="MT1" style:family="text">)")) << parts.styles;
    // The run must also use the style just found defined; a definition alone would leave the
    // header's text plain.
    EXPECT_TRUE(has(parts.styles, R"(text:style-name="MT1")")) << parts.styles;
}

// The body reads the headers' lists beside its own: their ids never meet.
TEST(StylesPartTest, HeaderListsHaveIdsOfTheirOwn) {
    Document doc;
    add_list(doc, 2);
    Section s = section_with([](Section&) {});
    // The plain paragraph splits one numbering into two lists in the body, so "c" is written as
    // list2 continuing list1. The header uses the same instance, 2, and thus the same list style
    // L2.
    s.blocks = {numbered("a", 2, 0), para({text("b")}), numbered("c", 2, 0)};
    s.headers.default_page = std::vector<Block>{numbered("h", 2, 0)};
    doc.sections.push_back(s);
    auto parts = write_package::write(doc);
    // The header's list counts on its own as listM1. It neither continues a body list nor shifts
    // the body's numbers.
    EXPECT_TRUE(has(parts.styles, R"(<text:list xml:id="listM1" text:style-name="L2">)")) << parts.styles;
    EXPECT_TRUE(has(parts.content, R"(<text:list xml:id="list2" text:style-name="L2" text:continue-list="list1">)"))
        << parts.content;
    EXPECT_FALSE(has(parts.styles, R"(xml:id="list1")")) << parts.styles;
}

TEST(StylesPartTest, DefaultStyle) {
    struct Case {
        std::string name;
        std::function<void(Document&)> edit;
        std::string text_properties;
    };
    // Paragraph properties come before text properties, and an unset default tab is written as
    // 36pt.
    const std::string head = R"(<style:default-style style:family="paragraph"><style:paragraph-properties)"
                             R"( style:tab-stop-distance="36pt"></style:paragraph-properties>)";
    const std::vector<Case> cases = {
        {"unset sizes are ten points", [](Document&) {},
         R"(<style:text-properties fo:font-size="10pt" style:font-size-asian="10pt" style:font-size-complex="10pt"/>)"},
        {"set sizes are kept",
         [](Document& d) {
             // The plain size serves both the Western and the Asian attribute, while the
             // complex-script size is kept apart: 11, 11 and 14pt.
             d.styles.char_defaults.size = Length{11 * PT};
             d.styles.char_defaults.size_cs = Length{14 * PT};
         },
         R"(<style:text-properties fo:font-size="11pt" style:font-size-asian="11pt" style:font-size-complex="14pt"/>)"},
        {"automatic hyphenation is stated when set", [](Document& d) { d.settings.auto_hyphenation = false; },
         R"(<style:text-properties fo:font-size="10pt" style:font-size-asian="10pt" style:font-size-complex="10pt" fo:hyphenate="false"/>)"},
    };
    for (const Case& c : cases) {
        Document doc;
        c.edit(doc);
        // The pieces are joined into one string, so the default style must come first in
        // office:styles, hold exactly these properties and be followed at once by the Frame style.
        EXPECT_TRUE(has(styles_of(doc), "<office:styles>" + head + c.text_properties + "</style:default-style>" +
                                            R"(<style:style style:name="Frame" style:family="graphic"/>)"))
            << c.name << "\n"
            << styles_of(doc);
    }
    Document doc;
    // 709 * 635 = 450215 EMU, and divided by 12700 that is 35.45pt, so the writer has to keep
    // fractions of a point.
    doc.settings.default_tab = Length{709 * 635};
    // Paragraph defaults join the tab distance in the same element, after it.
    doc.styles.para_defaults.space_after = Length{8 * PT};
    EXPECT_TRUE(has(styles_of(doc), R"(<style:paragraph-properties style:tab-stop-distance="35.45pt")"
                                    R"( fo:margin-bottom="8pt">)"))
        << styles_of(doc);
}

TEST(StylesPartTest, CommonStyles) {
    Document doc;
    add_list(doc, 3);
    add_list(doc, 7, true);
    // Styles are keyed by their id, so adding a second style with an equal id would replace the
    // first.
    auto add = [&](styles::Style s) { doc.styles.styles[s.id] = s; };
    auto heading = style("Heading1");
    heading.name = "Заголовок 1";
    heading.based_on = "Normal";
    heading.next = "Normal";
    // Outline levels count from 0 in the model and from 1 in the file, so 0 is written as "1".
    heading.para_props.outline_level = 0;
    // The heading is numbered by list 7, but its style names no list style; only its outline level
    // is written. The last check holds this for the whole part.
    heading.para_props.numbering = styles::NumRef{7, 0};
    heading.char_props.bold = true;
    add(heading);
    add(style("Normal"));
    auto listed = style("Listed");
    listed.para_props.numbering = styles::NumRef{3, 0};
    // Level 9 is written as no outline level at all, and the list style L3 stays.
    listed.para_props.outline_level = 9;
    add(listed);
    auto none = style("NoList");
    // A list id of 0 means no list, so the style carries no list style name.
    none.para_props.numbering = styles::NumRef{0, 0};
    add(none);
    auto missing = style("Missing");
    // No list 99 exists. The reference is dropped, because a name without a definition would point
    // nowhere.
    missing.para_props.numbering = styles::NumRef{99, 0};
    add(missing);
    auto strong = style("Strong", styles::StyleKind::Character);
    // The parent is written as given although no style "Base" is in the document. The next style
    // and the indent belong to paragraphs, so a character style leaves them out and keeps only its
    // italic.
    strong.based_on = "Base";
    strong.next = "Normal";
    strong.para_props.indent_left = Length{PT};
    strong.char_props.italic = true;
    add(strong);
    // Table styles are not written to this part; even the name must not show.
    add(style("Grid", styles::StyleKind::Table));
    // Two ids of one ncname keep apart.
    add(style("a b"));
    // The space in "a b" is encoded as _x0020_, which makes it equal to the second id. One of them
    // therefore takes the suffix _2, and the display names keep the ids as they were.
    add(style("a_x0020_b"));
    std::string xml = styles_of(doc);
    const std::vector<std::string> present = {
        R"(<style:style style:name="Heading1" style:display-name="Заголовок 1" style:family="paragraph")"
        R"( style:parent-style-name="Normal" style:next-style-name="Normal" style:default-outline-level="1">)"
        R"(<style:text-properties fo:font-weight="bold" style:font-weight-asian="bold"/></style:style>)",
        R"(<style:style style:name="Listed" style:display-name="Listed" style:family="paragraph")"
        R"( style:list-style-name="L3"></style:style>)",
        R"(<style:style style:name="NoList" style:display-name="NoList" style:family="paragraph"></style:style>)",
        R"(<style:style style:name="Missing" style:display-name="Missing" style:family="paragraph"></style:style>)",
        R"(<style:style style:name="Strong" style:display-name="Strong" style:family="text")"
        R"( style:parent-style-name="Base"><style:text-properties fo:font-style="italic")"
        R"( style:font-style-asian="italic"/></style:style>)",
        R"(<style:style style:name="a_x0020_b" style:display-name="a b")",
        R"(<style:style style:name="a_x0020_b_2" style:display-name="a_x0020_b")",
    };
    for (const std::string& p : present) EXPECT_TRUE(has(xml, p)) << p << "\n" << xml;
    EXPECT_FALSE(has(xml, "Grid")) << xml;
    EXPECT_FALSE(has(xml, R"(style:list-style-name="L7")")) << xml;
}

// In the pattern, %1 stands for the number of the first level, counted from 1, and the text around
// it becomes prefix and suffix: "%1." gives an empty prefix and the suffix ".".
numbering::Level level_of(numbering::NumFormat format, std::string text, std::uint32_t start = 1) {
    numbering::Level l;
    l.format = format;
    l.text = std::move(text);
    l.start = start;
    return l;
}

// Instances of one abstract: those without overrides write the same levels,
// those with a level or start override their own, in any order.
TEST(StylesPartTest, ListStylesOfOneAbstract) {
    Document doc;
    numbering::AbstractNum abstract;
    abstract.levels[0] = level_of(numbering::NumFormat::Decimal, "%1.");
    doc.numbering.abstracts[1] = abstract;
    numbering::Num plain;
    plain.abstract_id = 1;
    numbering::Num started = plain;
    // A start override changes only where the level begins; format and text still come from the
    // abstract.
    started.start_overrides[0] = 4;
    numbering::Num lettered = plain;
    // A level override replaces the level as a whole: letters with a closing parenthesis instead
    // of decimals with a full stop.
    lettered.level_overrides[0] = level_of(numbering::NumFormat::LowerLetter, "%1)");
    // Plain instances stand before, between and after the overriding ones, so an override that
    // leaked into the shared levels would show in list 3 or 5.
    doc.numbering.nums[1] = plain;
    doc.numbering.nums[2] = started;
    doc.numbering.nums[3] = plain;
    doc.numbering.nums[4] = lettered;
    doc.numbering.nums[5] = plain;
    const std::string xml = styles_of(doc);
    // Cuts out what stands inside one list style without its name, so that lists with different
    // ids can be compared. An id that was not written gives an empty string.
    auto levels_of = [&](std::uint32_t id) {
        const std::string open = "<text:list-style style:name=\"L" + std::to_string(id) + "\">";
        const auto from = xml.find(open);
        if (from == std::string::npos) return std::string();
        const auto begin = from + open.size();
        return xml.substr(begin, xml.find("</text:list-style>", begin) - begin);
    };
    const std::string first = levels_of(1);
    // This has to hold before the comparisons: if the styles were missing, the empty strings would
    // be equal and the test would pass.
    ASSERT_TRUE(has(first, R"(style:num-format="1" text:display-levels="1" text:start-value="1">)")) << xml;
    EXPECT_EQ(levels_of(3), first);
    EXPECT_EQ(levels_of(5), first);
    EXPECT_TRUE(has(levels_of(2), R"(style:num-format="1" text:display-levels="1" text:start-value="4">)")) << xml;
    EXPECT_TRUE(has(levels_of(4), R"x(style:num-suffix=")" style:num-format="a")x")) << xml;
}

TEST(StylesPartTest, ListAndOutlineStyles) {
    Document doc;
    numbering::AbstractNum deep;
    // Eleven levels, 0 to 10, are one more than is written: level 10 of the file is there and
    // level 11 is not.
    for (std::uint8_t n = 0; n < 11; ++n) deep.levels[n] = level_of(numbering::NumFormat::Decimal, "%1.");
    doc.numbering.abstracts[1] = deep;
    numbering::AbstractNum outline;
    outline.levels[0] = level_of(numbering::NumFormat::Bullet, "•");
    outline.levels[1] = level_of(numbering::NumFormat::UpperRoman, "%2.");
    outline.levels[9] = level_of(numbering::NumFormat::Decimal, "%10.");
    doc.numbering.abstracts[2] = outline;
    numbering::Num list;
    list.abstract_id = 1;
    list.level_overrides[1] = level_of(numbering::NumFormat::LowerLetter, "%2)", 4);
    // Level 1 has both overrides. The letters come from the level override and the start from the
    // start override, so 6 wins over the 4 given with the level.
    list.start_overrides[1] = 6;
    // Here only the start is overridden: the abstract's decimal format and its full stop stay, and
    // counting begins at 9.
    list.start_overrides[2] = 9;
    doc.numbering.nums[5] = list;
    numbering::Num orphan;
    // Abstract 42 does not exist, so instance 6 has no levels to write and gets no list style.
    orphan.abstract_id = 42;
    doc.numbering.nums[6] = orphan;
    numbering::Num heads;
    heads.abstract_id = 2;
    // The outline link sends this instance's levels to the outline style, so no L8 is written. The
    // copy below carries the same link and gives no L9 either.
    heads.outline = numbering::OutlineLink{8, false};
    doc.numbering.nums[8] = heads;
    numbering::Num follower = heads;  // numbers with the outline: no list style of its own
    doc.numbering.nums[9] = follower;
    std::string xml = styles_of(doc);

    EXPECT_TRUE(has(xml, R"(<text:list-style style:name="L5"><text:list-level-style-number text:level="1")")) << xml;
    EXPECT_TRUE(has(xml, R"x(<text:list-level-style-number text:level="2" style:num-prefix="" style:num-suffix=")")x"
                         R"( style:num-format="a" text:display-levels="1" text:start-value="6">)"))
        << xml;
    EXPECT_TRUE(has(xml, R"(text:level="3" style:num-prefix="" style:num-suffix="." style:num-format="1")"
                         R"( text:display-levels="1" text:start-value="9">)"))
        << xml;
    // Only list 5 can supply this level, since the outline style is checked below to stop before
    // it.
    EXPECT_TRUE(has(xml, R"(text:level="10")")) << xml;
    EXPECT_FALSE(has(xml, R"(text:level="11")")) << xml;
    EXPECT_FALSE(has(xml, R"(style:name="L6")")) << xml;
    EXPECT_FALSE(has(xml, R"(style:name="L8")")) << xml;
    EXPECT_FALSE(has(xml, R"(style:name="L9")")) << xml;

    auto from = xml.find(R"(<text:outline-style style:name="TavrinelOutline">)");
    ASSERT_NE(from, std::string::npos) << xml;
    // Only the outline's own text is kept, so the checks for absent levels are not disturbed by
    // the ordinary list above.
    std::string outline_text = xml.substr(from, xml.find("</text:outline-style>") - from);
    EXPECT_TRUE(has(outline_text, R"(<text:list-level-style-bullet text:level="1" text:bullet-char="•">)"))
        << outline_text;
    EXPECT_TRUE(has(outline_text, R"(<text:outline-level-style text:level="2" style:num-prefix="")")) << outline_text;
    EXPECT_TRUE(has(outline_text, "</text:outline-level-style>")) << outline_text;
    // Numbered levels inside the outline need the outline's element name; the one used by ordinary
    // lists must not slip in.
    EXPECT_FALSE(has(outline_text, "text:list-level-style-number")) << outline_text;
    // The abstract defines a tenth level at index 9, but the outline leaves it out, unlike the
    // ordinary list, which writes ten.
    EXPECT_FALSE(has(outline_text, R"(text:level="10")")) << outline_text;

    // No outline instance, no outline style.
    doc.numbering.nums.erase(8);
    doc.numbering.nums.erase(9);
    EXPECT_FALSE(has(styles_of(doc), "text:outline-style"));
}

}  // namespace TAVRINEL_FILE_LOCAL
