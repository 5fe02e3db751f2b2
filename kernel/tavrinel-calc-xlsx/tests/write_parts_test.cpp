// The writer's small pieces: relative targets, the two escapers, the style
// table with its styles part, and the comments part with its drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/write/comments.h"
#include "tavrinel-calc-xlsx/write/drawing.h"
#include "tavrinel-calc-xlsx/write/style.h"
#include "tavrinel-calc-xlsx/write/write.h"
#include "write_package.h"

namespace style = tavrinel_calc_xlsx::style;
namespace comments = tavrinel_calc_xlsx::comments;
namespace xw = tavrinel_calc_xlsx::write;
using style::CellStyle;
using style::StyleTable;

using write_test::between;

namespace TAVRINEL_FILE_LOCAL {

constexpr std::string_view DECL = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

TEST(Relative, TargetsFromTheFolderOfTheNamingPart) {
    struct Case {
        std::string_view base, part, want;
    };
    const Case cases[] = {
        {"xl/worksheets", "xl/drawings/drawing1.xml", "../drawings/drawing1.xml"},
        {"xl", "/xl/vbaProject.bin", "vbaProject.bin"},
        {"xl/worksheets", "xl/worksheets/sheet2.xml", "sheet2.xml"},
        {"xl/worksheets", "customXml/item1.xml", "../../customXml/item1.xml"},
        {"xl/worksheets", "xl/worksheets", ""},
        {"xl", "XL/media/image1.png", "../XL/media/image1.png"},
        {"/xl//worksheets/", "xl/media//image1.png", "../media/image1.png"},
        {"xl/./a", "xl/../b.xml", "../../../b.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tavrinel_calc_xlsx::drawing::relative(c.base, c.part), c.want) << c.base << " " << c.part;
}

TEST(Escape, PackageTexts) {
    struct Case {
        std::string_view in, want;
    };
    const Case cases[] = {
        {"\x01", "_x0001_"},
        {"a\tb\nc\rd", "a\tb\nc\rd"},
        {"\"q\"", "&quot;q&quot;"},
        {"it's", "it's"},
        {"a&b<c>d", "a&amp;b&lt;c&gt;d"},
        {"&amp;", "&amp;amp;"},
        {"\x0b", "_x000B_"},
        // Changed: a literal code keeps its underscore escaped, so readers
        // give the text back rather than the character it names.
        {"_x0041_", "_x005F_x0041_"},
        {"_x41_ and _xZZZZ_", "_x41_ and _xZZZZ_"},
        {"snake_case", "snake_case"},
        {"Привет", "Привет"},
    };
    for (const Case& c : cases) EXPECT_EQ(xw::esc(c.in), c.want) << c.in;
}

TEST(Escape, StyleTexts) {
    struct Case {
        std::string_view in, want;
    };
    const Case cases[] = {
        {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d'"},
        {"&lt;", "&amp;lt;"},
        {"line\nbreak", "line\nbreak"},
        // Changed: forbidden characters no longer reach the part raw.
        {"Font\x0b", "Font_x000B_"},
        {"0.0_x0041_", "0.0_x005F_x0041_"},
    };
    for (const Case& c : cases) EXPECT_EQ(style::esc(c.in), c.want) << c.in;
}

CellStyle bold() {
    CellStyle s;
    s.bold = true;
    return s;
}

TEST(StyleTable, IndicesInFirstUseOrder) {
    StyleTable t = StyleTable::with_default_font(std::nullopt);
    EXPECT_EQ(t.font_name, "Calibri");
    EXPECT_EQ(t.font_size, 1100u);
    for (std::string_view general : {"", "General", "GENERAL", "general"}) EXPECT_EQ(t.index_of(general, {}), 0u);
    EXPECT_TRUE(t.formats.empty());
    EXPECT_EQ(t.index_of("GENERAL", bold()), 1u);
    EXPECT_EQ(t.index_of("", bold()), 1u);
    EXPECT_EQ(t.index_of("0.00", {}), 2u);
    EXPECT_EQ(t.index_of("", bold()), 1u);
    EXPECT_EQ(t.index_of("0.00", bold()), 3u);
    EXPECT_EQ(t.formats.size(), 3u);
}

TEST(StyleTable, DifferentialFormatsByText) {
    StyleTable t = StyleTable::with_default_font(std::nullopt);
    tavrinel_calc_xlsx::cond::DiffStyle red;
    red.bold = true;
    std::string_view kept = "<dxf><font><i/></font></dxf>";
    EXPECT_EQ(t.add_dxf({&red}), 0u);
    EXPECT_EQ(t.add_dxf({kept}), 1u);
    EXPECT_EQ(t.add_dxf({&red}), 0u);
    EXPECT_EQ(t.add_dxf({std::string_view(t.dxfs[0])}), 0u);
    ASSERT_EQ(t.dxfs.size(), 2u);
    EXPECT_EQ(t.dxfs[1], kept);
    EXPECT_NE(t.xml().find("<dxfs count=\"2\">" + t.dxfs[0] + std::string(kept) + "</dxfs>"), std::string::npos);
}

TEST(StylesPart, WithoutStyledCells) {
    StyleTable t = StyleTable::with_default_font(std::nullopt);
    EXPECT_EQ(
        t.xml(),
        std::string(DECL) +
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
            "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
            "</styleSheet>");
}

// The xf of the one format `style` and `code` make, with the table's part.
std::pair<std::string, std::string> one_xf(std::string_view code, const CellStyle& s,
                                           std::optional<std::pair<std::string, std::uint32_t>> font = std::nullopt) {
    StyleTable t = StyleTable::with_default_font(font);
    t.index_of(code, s);
    std::string part = t.xml();
    std::string xfs = between(part, "<cellXfs", "</cellXfs>");
    auto second = xfs.find("<xf ", xfs.find("<xf ") + 1);
    std::string xf = xfs.substr(second, xfs.size() - second - std::string_view("</cellXfs>").size());
    return {xf, part};
}

// Each underline kind is written as its own value and read back as itself.
TEST(StylesPart, UnderlineKindsSurvive) {
    struct Case {
        style::Underline kind;
        const char* font;
    } cases[] = {
        {style::Underline::None, "<font><sz val=\"11\"/><name val=\"Calibri\"/></font>"},
        {style::Underline::Single, "<font><u/><sz val=\"11\"/><name val=\"Calibri\"/></font>"},
        {style::Underline::Double, "<font><u val=\"double\"/><sz val=\"11\"/><name val=\"Calibri\"/></font>"},
        {style::Underline::SingleAccounting,
         "<font><u val=\"singleAccounting\"/><sz val=\"11\"/><name val=\"Calibri\"/></font>"},
        {style::Underline::DoubleAccounting,
         "<font><u val=\"doubleAccounting\"/><sz val=\"11\"/><name val=\"Calibri\"/></font>"},
    };
    for (const Case& c : cases) {
        CellStyle s;
        s.underline = c.kind;
        s.bold = true;  // a font of its own even without an underline
        std::string part = one_xf("", s).second;
        std::string fonts = between(part, "<fonts", "</fonts>");
        EXPECT_NE(fonts.find(std::string(c.font).insert(6, "<b/>")), std::string::npos) << fonts;
        auto back = style::read_cell_styles(sheet_test::parse(part), style::Theme::DEFAULT);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[1].underline, c.kind) << c.font;
    }
}

TEST(StylesPart, OneFormatEach) {
    struct Case {
        std::string_view name;
        std::string_view code;
        CellStyle style;
        std::string_view xf;
    };
    CellStyle green, unlocked, font_named, aligned, fill, border, hidden_unlocked, sized, everything;
    green.font_color = 0x00FF00;
    unlocked.unlocked = true;
    font_named.font_name = "Calibri";
    aligned.halign = style::HAlign::CenterContinuous;
    aligned.valign = style::VAlign::Distributed;
    aligned.wrap = true;
    aligned.indent = 3;
    fill.fill = 0x123456;
    border.borders[1] = {style::LineStyle::Thin, 0xFF0000};
    hidden_unlocked.unlocked = hidden_unlocked.hidden = true;
    hidden_unlocked.halign = style::HAlign::Right;
    sized.font_size = 1050;
    everything.bold = everything.italic = everything.strike = true;
    everything.underline = style::Underline::Single;
    const Case cases[] = {
        {"built-in code",
         "0.00",
         {},
         "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"},
        {"custom code",
         "0.000",
         {},
         "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"},
        {"the default font written out", "", font_named,
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"},
        {"a green font", "", green,
         "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"},
        {"unlocked", "", unlocked,
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyProtection=\"1\"><protection "
         "locked=\"0\"/></xf>"},
        {"alignment", "", aligned,
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\"><alignment "
         "horizontal=\"centerContinuous\" vertical=\"distributed\" wrapText=\"1\" indent=\"3\"/></xf>"},
        {"protection and alignment", "", hidden_unlocked,
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyProtection=\"1\" "
         "applyAlignment=\"1\"><alignment horizontal=\"right\"/><protection locked=\"0\" hidden=\"1\"/></xf>"},
        {"fill", "", fill, "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFill=\"1\"/>"},
        {"border", "", border,
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\"/>"},
        {"size", "", sized, "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"},
        {"flags", "", everything,
         "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"},
    };
    for (const Case& c : cases) EXPECT_EQ(one_xf(c.code, c.style).first, c.xf) << c.name;

    EXPECT_EQ(between(one_xf("", green).second, "<fonts", "</fonts>"),
              "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
              "<font><sz val=\"11\"/><color rgb=\"FF00FF00\"/><name val=\"Calibri\"/></font></fonts>");
    EXPECT_EQ(between(one_xf("", everything).second, "<fonts", "</fonts>"),
              "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
              "<font><b/><i/><strike/><u/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>");
    EXPECT_EQ(between(one_xf("", sized).second, "<fonts", "</fonts>"),
              "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
              "<font><sz val=\"10.5\"/><name val=\"Calibri\"/></font></fonts>");
    EXPECT_EQ(between(one_xf("", fill).second, "<fills", "</fills>"),
              "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
              "<fill><patternFill patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\">"
              "<fgColor rgb=\"FF123456\"/><bgColor indexed=\"64\"/></patternFill></fill></fills>");
    EXPECT_EQ(between(one_xf("", border).second, "<borders", "</borders>"),
              "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
              "<border><left/><right style=\"thin\"><color rgb=\"FFFF0000\"/></right><top/><bottom/><diagonal/>"
              "</border></borders>");
    EXPECT_EQ(between(one_xf("0.000", {}).second, "<numFmts", "</numFmts>"),
              "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts>");
    EXPECT_EQ(one_xf("0.00", {}).second.find("<numFmts"), std::string::npos);
    EXPECT_EQ(between(StyleTable::with_default_font(std::pair{std::string("Times \"New\""), 1050u}).xml(), "<fonts",
                      "</fonts>"),
              "<fonts count=\"1\"><font><sz val=\"10.5\"/><name val=\"Times &quot;New&quot;\"/></font></fonts>");
}

TEST(StylesPart, SharedFontsFillsBordersAndCodes) {
    StyleTable t = StyleTable::with_default_font(std::nullopt);
    CellStyle a, b, c;
    a.fill = b.fill = 0xFF0000;
    a.bold = b.bold = true;
    b.borders[0] = c.borders[0] = {style::LineStyle::SlantDashDot, 0};
    EXPECT_EQ(t.index_of("0.000", a), 1u);
    EXPECT_EQ(t.index_of("0.000", b), 2u);
    EXPECT_EQ(t.index_of("# ??/??", c), 3u);
    EXPECT_EQ(t.index_of("[Red]0", c), 4u);
    EXPECT_EQ(t.index_of("0.000", c), 5u);
    std::string part = t.xml();
    EXPECT_NE(part.find("<fonts count=\"2\">"), std::string::npos);
    EXPECT_NE(part.find("<fills count=\"3\">"), std::string::npos);
    EXPECT_NE(part.find("<borders count=\"2\">"), std::string::npos);
    EXPECT_NE(part.find("<left style=\"slantDashDot\"><color rgb=\"FF000000\"/></left>"), std::string::npos);
    EXPECT_EQ(between(part, "<numFmts", "</numFmts>"),
              "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/>"
              "<numFmt numFmtId=\"165\" formatCode=\"[Red]0\"/></numFmts>");
    EXPECT_EQ(between(part, "<cellXfs", "</cellXfs>"),
              "<cellXfs count=\"6\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
              "<xf numFmtId=\"164\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" "
              "applyFont=\"1\" applyFill=\"1\"/>"
              "<xf numFmtId=\"164\" fontId=\"1\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyNumberFormat=\"1\" "
              "applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\"/>"
              "<xf numFmtId=\"13\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyNumberFormat=\"1\" "
              "applyBorder=\"1\"/>"
              "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyNumberFormat=\"1\" "
              "applyBorder=\"1\"/>"
              "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyNumberFormat=\"1\" "
              "applyBorder=\"1\"/></cellXfs>");
}

TEST(StylesPart, BuiltInIdentifiers) {
    struct Case {
        std::string_view code;
        std::optional<std::uint32_t> id;
    };
    const Case cases[] = {
        {"0", 1},
        {"#,##0.00", 4},
        {"0%", 9},
        {"# ?/?", 12},
        {"# ?\?/??", 13},
        {"m/d/yyyy", 14},
        {"h:mm AM/PM", 18},
        {"m/d/yyyy h:mm", 22},
        {"#,##0 ;(#,##0)", 37},
        {"#,##0.00;[Red](#,##0.00)", 40},
        {"mm:ss", 45},
        {"##0.0E+0", 48},
        {"@", 49},
        {"General", std::nullopt},
        {"0.0", std::nullopt},
        {"M/D/YYYY", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(style::builtin_format_id(c.code), c.id) << c.code;
}

comments::CommentMap notes(
    std::initializer_list<std::tuple<std::uint32_t, std::uint32_t, std::string, std::string>> l) {
    comments::CommentMap m;
    for (const auto& [r, c, author, text] : l) m[{r, c}] = {author, text};
    return m;
}

TEST(CommentsPart, AuthorsRefsAndTexts) {
    auto m = notes({{0, 0, "b", "one"}, {9, 27, "a", "two"}, {2, 1, "b", "<&>\"\nline"}, {3, 3, "B", ""}});
    EXPECT_EQ(comments::comments_xml(m),
              std::string(DECL) +
                  "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>"
                  "<author>B</author><author>a</author><author>b</author></authors><commentList>"
                  "<comment ref=\"A1\" authorId=\"2\"><text><t xml:space=\"preserve\">one</t></text></comment>"
                  "<comment ref=\"B3\" authorId=\"2\"><text><t xml:space=\"preserve\">&lt;&amp;&gt;&quot;\nline</t>"
                  "</text></comment>"
                  "<comment ref=\"D4\" authorId=\"0\"><text><t xml:space=\"preserve\"></t></text></comment>"
                  "<comment ref=\"AB10\" authorId=\"1\"><text><t xml:space=\"preserve\">two</t></text></comment>"
                  "</commentList></comments>");
    EXPECT_EQ(comments::comments_xml({}),
              std::string(DECL) +
                  "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors></authors>"
                  "<commentList></commentList></comments>");
}

TEST(CommentsPart, ForbiddenCharactersEscaped) {
    // Changed: a vertical tab and a literal code no longer break or change the note.
    auto m = notes({{0, 0, "x\x0b", "tab\x0bhere _x0041_"}});
    std::string xml = comments::comments_xml(m);
    EXPECT_NE(xml.find("<author>x_x000B_</author>"), std::string::npos);
    EXPECT_NE(xml.find(">tab_x000B_here _x005F_x0041_</t>"), std::string::npos);
}

TEST(CommentDrawing, ShapesNumberedBySheet) {
    auto m = notes({{4, 2, "a", "x"}, {6, 0, "a", "y"}});
    std::string v = comments::vml(m, 2);
    EXPECT_TRUE(
        v.starts_with("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                      "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\">"
                      "<o:idmap v:ext=\"edit\" data=\"2\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" "
                      "coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
                      "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
                      "</v:shapetype>"));
    EXPECT_NE(v.find("<v:shape id=\"_x0000_s2049\" type=\"#_x0000_t202\" style=\"position:absolute;"
                     "margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;visibility:hidden\" "
                     "fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
                     "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/>"
                     "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
                     "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/>"
                     "<x:Anchor>3, 15, 4, 2, 5, 15, 7, 16</x:Anchor><x:AutoFill>False</x:AutoFill>"
                     "<x:Row>4</x:Row><x:Column>2</x:Column></x:ClientData></v:shape>"),
              std::string::npos);
    EXPECT_NE(v.find("<v:shape id=\"_x0000_s2050\""), std::string::npos);
    EXPECT_NE(v.find("z-index:2;"), std::string::npos);
    EXPECT_NE(v.find("<x:Anchor>1, 15, 6, 2, 3, 15, 9, 16</x:Anchor>"), std::string::npos);
    EXPECT_TRUE(v.ends_with("</v:shape></xml>"));
    EXPECT_EQ(v.find("x\""), std::string::npos);  // no text of its own
}

}  // namespace TAVRINEL_FILE_LOCAL
