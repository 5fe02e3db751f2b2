/*
 * Checks how styles and the theme are read into a StyleSheet, theme colours and theme fonts.
 * `styles` and `theme` wrap a fragment in the elements the reader expects, and the tests compare
 * the outcome with hand-worked values. Some tests call read_styles directly, because they need its
 * optional set for link styles or its result, which tells whether styles were left out. The
 * recurring questions are which of several entries wins and what a missing or odd value falls back
 * to.
 */
#include "codec-ooxml/docx/styles.h"

#include "snippets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model::styles;
using codec_ooxml::docx::ThemeColors;

// `logical` is handed to the reader and decides how left and right alignment are understood; the
// result of read_styles is not looked at here.
StyleSheet styles(std::string_view inner, bool logical = false) {
    const auto e = snippets::element("<w:styles>" + std::string(inner) + "</w:styles>");
    StyleSheet sheet;
    codec_ooxml::docx::read_styles(e.children, sheet, logical);
    return sheet;
}

TEST(Styles, DefaultsOnly) {
    const auto sheet = styles(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault></w:docDefaults>");
    // Document defaults are stored beside the styles and do not create one. Size 22 is in
    // half-points, 11 pt * 12700 = 139700, and spacing 160 is in twips, 160 * 635 = 101600.
    EXPECT_TRUE(sheet.styles.empty());
    EXPECT_EQ(sheet.char_defaults.size, Length{139700});
    EXPECT_EQ(sheet.para_defaults.space_after, Length{101600});
}

TEST(Styles, IdentifiersKindsAndLinks) {
    const auto sheet = styles(
        "<w:style><w:basedOn w:val=\"x\"/></w:style>"
        "<w:style><w:name w:val=\"Heading 1\"/></w:style>"
        "<w:style w:styleId=\"Normal\" w:default=\"yes\"><w:name w:val=\"first\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Normal\" w:default=\"1\"><w:name w:val=\"Normal\"/>"
        "<w:next w:val=\"Normal\"/><w:pPr><w:jc w:val=\"left\"/><w:rPr><w:b/></w:rPr></w:pPr></w:style>"
        "<w:style w:type=\"Table\" w:styleId=\"T\"><w:basedOn w:val=\"\"/><w:next w:val=\"Normal\"/>"
        "<w:tblPr><w:tblBorders><w:top w:val=\"nil\"/></w:tblBorders><w:tblCellMar><w:left w:w=\"108\" "
        "w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:trPr><w:cantSplit/></w:trPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"C\"/><w:style w:type=\"numbering\" w:styleId=\"N\"/>"
        "<w:latentStyles/>",
        true);
    // Of seven styles, the one with neither id nor name is dropped, and the two called Normal
    // share a key, which leaves five. A style without an id is filed under its name.
    ASSERT_EQ(sheet.styles.size(), 5u);
    const Style& heading = sheet.styles.at("Heading 1");
    EXPECT_EQ(heading.name, "Heading 1");
    const Style& normal = sheet.styles.at("Normal");
    EXPECT_EQ(normal.name, "Normal");
    // The later Normal replaces the earlier one, whose "yes" would not have made it the default.
    EXPECT_TRUE(normal.is_default);
    // A next style that names the style itself is stored as none.
    EXPECT_EQ(normal.next, std::nullopt);
    // With `logical` on, "left" is read as the start edge.
    EXPECT_EQ(normal.para_props.align, Alignment::Start);
    // The bold sits in the run properties of the paragraph mark, inside w:pPr, and must not become
    // the character formatting of the style.
    EXPECT_EQ(normal.char_props.bold, std::nullopt);
    const Style& table = sheet.styles.at("T");
    // The type is matched with its case, so "Table" falls back to a paragraph style, yet its table
    // properties are still read.
    EXPECT_EQ(table.kind, StyleKind::Paragraph);
    EXPECT_EQ(table.based_on, "");
    EXPECT_EQ(table.next, "Normal");
    // The outer optional is set and the inner one is empty: "nil" says explicitly that there is no
    // border, which differs from not mentioning the border.
    EXPECT_EQ(table.table_borders->top, std::optional<std::optional<Border>>(std::in_place));
    // 108 twips * 635 = 68580.
    EXPECT_EQ(table.cell_margins->left, Length{68580});
    EXPECT_EQ(table.cant_split, true);
    EXPECT_EQ(sheet.styles.at("C").kind, StyleKind::Character);
    EXPECT_EQ(sheet.styles.at("N").kind, StyleKind::Numbering);
    EXPECT_FALSE(styles("<w:style w:styleId=\"S\" w:default=\"yes\"/>").styles.at("S").is_default);
}

// Only the look-less link style the writer adds is left out of the sheet;
// the styles other programs write for links, and others alike, stay.
TEST(Styles, TheWritersLinkStyleIsNotTheDocuments) {
    // The marks the link style must carry to be recognised; the case "shown in the list" leaves
    // them out and so remains a style of the document.
    const std::string tail = "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/>";
    const auto style = [&](std::string attrs, std::string name, std::string inner) {
        return "<w:style " + attrs + "><w:name w:val=\"" + name + "\"/>" + inner + "</w:style>";
    };
    struct Case {
        std::string what;
        std::string xml;
        // True if the style's name should go to the set instead of the sheet. That takes a
        // character style whose id is "Hyperlink" with nothing or digits after it, a name equal to
        // the id, the marks in `tail`, and no run formatting beyond an empty w:rPr.
        bool look;
    } cases[] = {
        {"the writer's", style("w:type=\"character\" w:styleId=\"Hyperlink\"", "Hyperlink", tail), true},
        {"numbered", style("w:type=\"character\" w:styleId=\"Hyperlink12\"", "Hyperlink12", tail), true},
        {"an empty w:rPr", style("w:type=\"character\" w:styleId=\"Hyperlink\"", "Hyperlink", tail + "<w:rPr/>"), true},
        {"with a look",
         style("w:type=\"character\" w:styleId=\"Hyperlink\"", "Hyperlink",
               "<w:basedOn w:val=\"DefaultParagraphFont\"/>" + tail +
                   "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr>"),
         false},
        {"underlined only",
         style("w:type=\"character\" w:styleId=\"Hyperlink\"", "Hyperlink",
               tail + "<w:rPr><w:u w:val=\"single\"/></w:rPr>"),
         false},
        {"shown in the list", style("w:type=\"character\" w:styleId=\"Hyperlink\"", "Hyperlink", ""), false},
        {"the default run font",
         style("w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\"", "Default Paragraph Font",
               tail),
         false},
        {"a paragraph style", style("w:type=\"paragraph\" w:styleId=\"Hyperlink\"", "Hyperlink", tail), false},
        {"a name other than its id", style("w:type=\"character\" w:styleId=\"Hyperlink\"", "Link", tail), false},
        {"letters after the name", style("w:type=\"character\" w:styleId=\"HyperlinkX\"", "HyperlinkX", tail), false},
    };
    // The same XML is read twice. With the set, a style ends up either in the set or in the sheet,
    // so the two sizes add up to one; without it the sheet takes the style in every case.
    for (const Case& c : cases) {
        const auto e = snippets::element("<w:styles>" + c.xml + "</w:styles>");
        StyleSheet sheet;
        std::set<std::string, std::less<>> looks;
        codec_ooxml::docx::read_styles(e.children, sheet, false, &looks);
        EXPECT_EQ(looks.size(), c.look ? 1u : 0u) << c.what;
        EXPECT_EQ(sheet.styles.size(), c.look ? 0u : 1u) << c.what;
        // Without a set to take them, every style is the document's.
        StyleSheet plain;
        codec_ooxml::docx::read_styles(e.children, plain, false);
        EXPECT_EQ(plain.styles.size(), 1u) << c.what;
    }
}

tavrinel_xml::Element theme(std::string_view scheme) {
    return snippets::element("<a:theme><a:themeElements>" + std::string(scheme) + "</a:themeElements></a:theme>");
}

TEST(Styles, CountIsCappedWithANotice) {
    // Chained styles past the cap: each based on the one before it.
    const auto chained = [](std::size_t count) {
        std::string inner;
        // Ids run from s0 to s(count - 1), and s0 is based on itself, having no predecessor.
        for (std::size_t i = 0; i < count; ++i)
            inner += "<w:style w:styleId=\"s" + std::to_string(i) + "\"><w:basedOn w:val=\"s" +
                     std::to_string(i == 0 ? 0 : i - 1) + "\"/></w:style>";
        return inner;
    };
    const std::size_t cap = codec_ooxml::docx::MAX_STYLES;
    struct Case {
        // The expected result of read_styles: true once at least one new style did not fit.
        std::size_t count;
        bool left_out;
    } cases[] = {{cap, false}, {cap + 3, true}};
    for (const auto& c : cases) {
        // The repeated s0 comes after the sheet is full. It replaces an entry without adding one,
        // so at exactly the cap the result is still false.
        const auto e = snippets::element("<w:styles>" + chained(c.count) +
                                         "<w:style w:styleId=\"s0\"><w:name w:val=\"again\"/></w:style></w:styles>");
        StyleSheet sheet;
        EXPECT_EQ(codec_ooxml::docx::read_styles(e.children, sheet, false), c.left_out) << c.count;
        EXPECT_EQ(sheet.styles.size(), cap) << c.count;
        // A style already read is still replaced by a later one of its id.
        EXPECT_EQ(sheet.styles.at("s0").name, "again");
        // s(cap) is the first id past the limit: it does not exist in the first case and is left
        // out in the second.
        EXPECT_FALSE(sheet.styles.contains("s" + std::to_string(cap)));
    }
}

TEST(Theme, ColoursFromSrgbOrSystemOrBuiltIn) {
    // Starts zeroed, so colours the theme does not give can be seen to be filled with the built-in
    // ones.
    ThemeColors colors{};
    codec_ooxml::docx::theme_colors(theme("<a:clrScheme><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000001\"/>"
                                          "</a:dk1><a:accent1><a:srgbClr/><a:sysClr lastClr=\"112233\"/></a:accent1>"
                                          "<a:accent2><a:schemeClr val=\"x\"/></a:accent2><a:hlink><a:srgbClr "
                                          "val=\"zz\"/></a:hlink><a:lt2><a:srgbClr val=\"1FFEEDD\"/></a:lt2>"
                                          "</a:clrScheme>"),
                                    colors);
    // For accent1 the srgbClr has no value, so the system colour's lastClr is used. Accent2 has no
    // usable kind of colour and hlink no valid hex, so both keep the built-in one. The seven
    // digits 1FFEEDD are cut to their low 24 bits, FFEEDD.
    ThemeColors expected = codec_ooxml::docx::DEFAULT_THEME_COLORS;
    expected[0] = 0x000001;
    expected[3] = 0xFFEEDD;
    expected[4] = 0x112233;
    EXPECT_EQ(colors, expected);
    // A theme without a colour scheme resets the whole table, so colours from the earlier call do
    // not linger.
    codec_ooxml::docx::theme_colors(theme(""), colors);
    EXPECT_EQ(colors, codec_ooxml::docx::DEFAULT_THEME_COLORS);
}

TEST(Theme, FontsTakeTheFirstChildOnly) {
    const auto fonts = codec_ooxml::docx::theme_fonts(
        theme("<a:fontScheme><a:majorFont><a:latin typeface=\"\"/><a:latin typeface=\"Second\"/><a:ea "
              "typeface=\"EA\"/><a:font script=\"Jpan\" typeface=\"J\"/><a:font script=\"\" typeface=\"E\"/><a:font "
              "script=\"Hang\" typeface=\"\"/><a:font typeface=\"N\"/></a:majorFont><a:minorFont><a:latin "
              "typeface=\"Minor\"/></a:minorFont></a:fontScheme>"));
    // The first latin entry decides even though its typeface is empty; "Second" is not used in its
    // place.
    EXPECT_EQ(fonts.major_latin, std::nullopt);
    EXPECT_EQ(fonts.major_east_asia, "EA");
    EXPECT_EQ(fonts.minor_latin, "Minor");
    // A script font needs a script attribute and a typeface that is not empty. An empty script is
    // still a key, so "E" stays, while the "Hang" entry and the one without a script are dropped.
    EXPECT_EQ(fonts.major_scripts, (ScriptFonts{{"Jpan", "J"}, {"", "E"}}));
    EXPECT_TRUE(fonts.minor_scripts.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
