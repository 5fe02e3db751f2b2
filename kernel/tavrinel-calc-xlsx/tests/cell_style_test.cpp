// Cell formats flattened from the styles part, colours resolved, the theme.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-calc-xlsx/styles/palette.h"
#include "tools.h"

namespace style = tavrinel_calc_xlsx::style;
using style::CellStyle;
using style::LineStyle;

namespace TAVRINEL_FILE_LOCAL {

constexpr std::string_view DRAWING_NS = "http://schemas.openxmlformats.org/drawingml/2006/main";

// The theme part uses the drawing namespace, which is given the prefix "a" here; other namespaces
// go through the mapping shared by the sheet tests. A parse error is thrown, so the test fails
// with the parser's message.
tavrinel_xml::Element parse_with_drawing(const std::string& text) {
    auto e = tavrinel_xml::parse_complete(text, [](std::string_view uri) -> std::optional<std::string_view> {
        if (uri == DRAWING_NS) return "a";
        return sheet_test::canonical_prefix(uri);
    });
    if (!e) throw std::runtime_error(e.error().display());
    return std::move(*e);
}

// The main namespace is declared as the default one, so the fragments can use plain element names.
tavrinel_xml::Element styles(const std::string& inner) {
    return sheet_test::parse("<styleSheet xmlns=\"" + std::string(sheet_test::MAIN_NS) + "\">" + inner +
                             "</styleSheet>");
}

// The attributes are pasted into the XML as they are, so a case has to supply text that is valid
// there. An empty text gives an element with no colour attributes.
std::optional<std::uint32_t> color(const std::string& attrs, const style::ThemeColors& theme = style::Theme::DEFAULT) {
    auto root = sheet_test::parse("<color xmlns=\"" + std::string(sheet_test::MAIN_NS) + "\" " + attrs + "/>");
    return style::color_of(root.attrs, theme);
}

// Fonts are addressed by position, 0 to 4, and font 0, Calibri 11, is the base the others are
// compared with. Changing it changes what the font tests expect of all the rest. Font 3 has no
// name, and font 4 has an unreadable size and an empty name.
const std::string FONTS = R"(<fonts>
    <font><sz val="11"/><name val="Calibri"/></font>
    <font><b/><sz val="11"/><name val="Calibri"/></font>
    <font><sz val="10"/><name val="Arial"/><i val="1"/><strike val="0"/><u val="double"/><color rgb="FF0000FF"/></font>
    <font><sz val="10.5"/><b val="0"/><u val="none"/></font>
    <font><sz val="abc"/><name val=""/><u/></font>
  </fonts>)";
// Of these five, fill 2 alone gives a colour: it is solid and names one. The rest are no pattern,
// a non-solid pattern with a colour, a gradient, and a solid pattern without a colour.
const std::string FILLS = R"(<fills>
    <fill><patternFill patternType="none"/></fill>
    <fill><patternFill patternType="gray125"><fgColor rgb="FF00FF00"/></patternFill></fill>
    <fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill>
    <fill><gradientFill><stop position="0"><color rgb="FF000000"/></stop></gradientFill></fill>
    <fill><patternFill patternType="solid"/></fill>
  </fills>)";
// Border 0 has no lines. Border 1 gives its four sides different faults and colour sources, so
// that a mixed-up side shows.
const std::string BORDERS = R"(<borders>
    <border><left/><right/><top/><bottom/><diagonal/></border>
    <border><left style="thin"/><right style="Thin"><color rgb="FF00FF00"/></right>
      <top style="slantDashDot"><color theme="4"/></top><bottom style="double"><color auto="1"/></bottom></border>
  </borders>)";

// The ids in the given xf elements point into the shared lists above by position.
std::vector<CellStyle> xfs(const std::string& list) {
    return style::read_cell_styles(styles(FONTS + FILLS + BORDERS + "<cellXfs>" + list + "</cellXfs>"),
                                   style::Theme::DEFAULT);
}

// Throws instead of returning a default style, so a reader that drops or doubles an xf can't pass
// unnoticed.
CellStyle one(const std::string& xf) {
    auto list = xfs(xf);
    if (list.size() != 1) throw std::runtime_error("one xf expected");
    return list.front();
}

TEST(CellStyle, Colours) {
    style::ThemeColors black_accent = style::Theme::DEFAULT;
    black_accent[0] = 0x000000;
    // The order of the sources matters: auto="1" hides the rest, and an unreadable rgb ends the
    // search, whereas an unreadable indexed lets theme have its turn. Hex text may carry spaces
    // around it and a plus sign. The value has to fit 32 bits and its low 24 are kept:
    // "0000FFFF0000" gives 0xFF0000, while the nine digits of "1FFFF0000" overflow and give none.
    struct Case {
        std::string attrs;
        // nullopt means no colour was given, which is not the same as black, 0x000000.
        std::optional<std::uint32_t> rgb;
    } cases[] = {
        {R"(rgb="FFFF0000")", 0xFF0000},
        {R"(rgb="FF0000")", 0xFF0000},
        {R"(rgb="  FF0000 ")", 0xFF0000},
        {R"(rgb="+00ff00")", 0x00FF00},
        {R"(rgb="0000FFFF0000")", 0xFF0000},
        {R"(rgb="1FFFF0000")", std::nullopt},
        {R"(rgb="GG0000")", std::nullopt},
        {R"(rgb="")", std::nullopt},
        {R"(rgb="-FF")", std::nullopt},
        {R"(rgb="GG0000" theme="1")", std::nullopt},
        {R"(indexed="64")", std::nullopt},
        {R"(indexed="10")", 0xFF0000},
        {R"(indexed="2")", 0xFF0000},
        {R"(indexed="63")", 0x333333},
        {R"(indexed="x" theme="1")", 0x000000},
        {R"(theme="1")", 0x000000},
        {R"(theme="0")", 0xFFFFFF},
        {R"(theme="3")", 0x44546A},
        {R"(theme="12")", std::nullopt},
        {R"(theme="")", std::nullopt},
        {R"(theme="0" tint="-0.5")", 0x808080},
        {R"(theme="1" tint="0.5")", 0x808080},
        {R"(rgb="FF4472C4" tint="0.79998168889431442")", 0xDAE3F3},
        {R"(rgb="FF4472C4" tint="-0.249977111117893")", 0x335693},
        {R"(rgb="FF102030" tint="0")", 0x102030},
        {R"(rgb="FF102030" tint="much")", 0x102030},
        {R"(rgb="FF102030" tint="-2")", 0x000000},
        {R"(rgb="FF102030" tint="3")", 0xFFFFFF},
        {R"(auto="1" rgb="FF0000")", std::nullopt},
        {R"(auto="0" rgb="FF0000")", 0xFF0000},
        {R"(tint="0.5")", std::nullopt},
        {"", std::nullopt},
    };
    // Tint moves the lightness: below zero towards black, above zero towards white. White at -0.5
    // has lightness 0.5, and 255 * 0.5 = 127.5 rounds up to 0x80; black at 0.5 meets it there.
    // Values past either end stop at black or white, and an unreadable tint leaves the colour as
    // it was.
    for (const auto& c : cases) EXPECT_EQ(color(c.attrs), c.rgb) << c.attrs;
}

// Name and size are recorded when they differ from font 0, so nullopt reads as "same as the
// workbook's first font". Font 1 repeats Calibri 11 and thus differs in bold alone.
TEST(CellStyle, FontsRelativeToTheFirst) {
    CellStyle bold = one(R"(<xf fontId="1"/>)");
    EXPECT_EQ(bold.font_name, std::nullopt);
    EXPECT_EQ(bold.font_size, std::nullopt);
    EXPECT_TRUE(bold.bold);

    CellStyle arial = one(R"(<xf fontId="2"/>)");
    EXPECT_EQ(arial.font_name, "Arial");
    // Sizes are whole hundredths of a point, so 10 becomes 1000 and 10.5 becomes 1050 without
    // fractions.
    EXPECT_EQ(arial.font_size, 1000u);
    EXPECT_TRUE(arial.italic);
    // The strike element is present, yet its val="0" switches it off; presence alone counts when
    // there is no val.
    EXPECT_FALSE(arial.strike);
    EXPECT_EQ(arial.underline, style::Underline::Double);
    EXPECT_EQ(arial.font_color, 0x0000FFu);

    CellStyle half = one(R"(<xf fontId="3"/>)");
    EXPECT_EQ(half.font_size, 1050u);
    EXPECT_EQ(half.font_name, std::nullopt);  // no name of its own
    EXPECT_FALSE(half.bold);
    EXPECT_EQ(half.underline, style::Underline::None);

    CellStyle odd = one(R"(<xf fontId="4"/>)");
    // The size "abc" can't be read and leaves the field unset. The empty name is a name that
    // differs from Calibri, so it is stored as "" and not dropped.
    EXPECT_EQ(odd.font_size, std::nullopt);
    EXPECT_EQ(odd.font_name, "");
    EXPECT_EQ(odd.underline, style::Underline::Single);  // "u" alone

    // "-1" is no number and counts as 0; "+2" is 2; past the list, defaults.
    EXPECT_TRUE(one(R"(<xf fontId="-1"/>)").is_default());
    EXPECT_EQ(one(R"(<xf fontId="+2"/>)").font_name, "Arial");
    EXPECT_TRUE(one(R"(<xf fontId="99"/>)").is_default());
}

TEST(CellStyle, FillsAndBorders) {
    EXPECT_EQ(one(R"(<xf fillId="1"/>)").fill, std::nullopt);
    EXPECT_EQ(one(R"(<xf fillId="2"/>)").fill, 0xFFFF00u);
    EXPECT_EQ(one(R"(<xf fillId="3"/>)").fill, std::nullopt);
    EXPECT_EQ(one(R"(<xf fillId="4"/>)").fill, std::nullopt);
    EXPECT_EQ(one(R"(<xf fillId="99"/>)").fill, std::nullopt);

    // The lines are stored as left, right, top, bottom. Style names are matched by exact case:
    // "Thin" on the right gives no line, but its colour is still kept. A missing or automatic
    // colour becomes 0, and theme 4 resolves to 0x4472C4.
    CellStyle b = one(R"(<xf borderId="1"/>)");
    EXPECT_EQ(b.borders[0], (style::Line{LineStyle::Thin, 0}));
    EXPECT_EQ(b.borders[1], (style::Line{LineStyle::None, 0x00FF00}));
    EXPECT_EQ(b.borders[2], (style::Line{LineStyle::SlantDashDot, 0x4472C4}));
    EXPECT_EQ(b.borders[3], (style::Line{LineStyle::Double, 0}));
    // Only borders 0 and 1 exist, so id 7 falls back to the default look instead of failing.
    EXPECT_TRUE(one(R"(<xf borderId="7"/>)").is_default());
}

// Unknown words fall back to General and Bottom, and letter case counts. For switches, "1" and
// "true" are on but "True" is not. The indent must fit a byte: 255 is kept, while 300 gives 0 and
// is not cut down to 255. A plus sign is accepted there, a leading space is not.
TEST(CellStyle, AlignmentAndProtection) {
    struct Case {
        std::string child;
        style::HAlign h;
        style::VAlign v;
        bool wrap;
        std::uint8_t indent;
    } cases[] = {
        {R"(<alignment horizontal="centerContinuous" vertical="top" wrapText="1" indent="+7"/>)",
         style::HAlign::CenterContinuous, style::VAlign::Top, true, 7},
        {R"(<alignment horizontal="Center" vertical="middle" wrapText="True" indent="300"/>)", style::HAlign::General,
         style::VAlign::Bottom, false, 0},
        {R"(<alignment horizontal="distributed" vertical="bottom" indent="255"/>)", style::HAlign::Distributed,
         style::VAlign::Bottom, false, 255},
        {R"(<alignment vertical="distributed" wrapText="true" indent=" 2"/>)", style::HAlign::General,
         style::VAlign::Distributed, true, 0},
    };
    for (const auto& c : cases) {
        CellStyle s = one("<xf>" + c.child + "</xf>");
        EXPECT_EQ(s.halign, c.h) << c.child;
        EXPECT_EQ(s.valign, c.v) << c.child;
        EXPECT_EQ(s.wrap, c.wrap) << c.child;
        EXPECT_EQ(s.indent, c.indent) << c.child;
    }
    CellStyle p = one(R"(<xf><protection locked="0" hidden="1"/></xf>)");
    EXPECT_TRUE(p.unlocked);
    EXPECT_TRUE(p.hidden);
    // "no" is not a recognised way to say false, so the cell stays locked. The field is stored as
    // unlocked so that false matches the default of a protected cell.
    CellStyle q = one(R"(<xf><protection locked="no" hidden="True"/></xf>)");
    EXPECT_FALSE(q.unlocked);
    EXPECT_FALSE(q.hidden);
}

TEST(CellStyle, OneStylePerXfInOrder) {
    // The foreign element takes no number. If it did, later styles would shift by one and cells
    // would get their neighbour's look.
    auto list = xfs(R"(<xf/><other/><xf fontId="1"/><xf fillId="2"/>)");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].is_default());
    EXPECT_TRUE(list[1].bold);
    EXPECT_EQ(list[2].fill, 0xFFFF00u);
    // A styles part without cellXfs gives an empty list, not a list with one default.
    EXPECT_TRUE(style::read_cell_styles(styles(FONTS), style::Theme::DEFAULT).empty());
    // Without fonts there is nothing to compare against, and nothing to copy.
    auto bare = style::read_cell_styles(styles("<cellXfs><xf fontId=\"0\"/></cellXfs>"), style::Theme::DEFAULT);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_TRUE(bare[0].is_default());
}

TEST(CellStyle, DefaultFont) {
    struct Case {
        std::string fonts;
        std::optional<std::pair<std::string, std::uint32_t>> font;
    } cases[] = {
        {R"(<fonts><font><sz val="11"/><name val="Calibri"/></font></fonts>)",
         std::pair{std::string("Calibri"), 1100u}},
        {R"(<fonts><font><sz val="abc"/><name val="Arial"/></font></fonts>)", std::pair{std::string("Arial"), 1100u}},
        {R"(<fonts><font><sz val="9.125"/><name val="Arial"/></font></fonts>)", std::pair{std::string("Arial"), 913u}},
        {R"(<fonts><font><name val="Arial"/></font></fonts>)", std::pair{std::string("Arial"), 1100u}},
        {R"(<fonts><font><sz val="11"/></font></fonts>)", std::nullopt},
        {R"(<fonts/>)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(style::default_font(styles(c.fonts)), c.font) << c.fonts;
}

// The scheme lists dark before light, but the colour slots have light first: lt1 goes to 0, dk1 to
// 1, lt2 to 2 and dk2 to 3. A theme="0" in a colour therefore means lt1.
TEST(CellStyle, Theme) {
    auto theme = [](const std::string& scheme) {
        return style::Theme::read(parse_with_drawing("<a:theme xmlns:a=\"" + std::string(DRAWING_NS) +
                                                     "\"><a:themeElements>" + scheme + "</a:themeElements></a:theme>"));
    };
    EXPECT_EQ(theme("").colors, style::Theme::DEFAULT);
    // In lt2 the srgbClr without a value is passed over for the sysClr after it. The leading space
    // in accent2 makes its value unreadable here, although an rgb attribute on a colour element
    // may have one.
    auto t = theme(R"(<a:clrScheme name="x">
        <a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>
        <a:lt1><a:sysClr val="window" lastClr="FEFEFE"/></a:lt1>
        <a:dk2><a:srgbClr val="1F497D"/></a:dk2>
        <a:lt2><a:srgbClr/><a:sysClr lastClr="EEECE1"/></a:lt2>
        <a:accent1><a:srgbClr val="ZZ0000"/></a:accent1>
        <a:accent2><a:srgbClr val=" C0504D"/></a:accent2>
        <a:hlink><a:srgbClr val="FF0000FF"/></a:hlink>
      </a:clrScheme>)");
    // Starting from the defaults states that accent1 and accent2, whose values can't be read, keep
    // theirs, as do the slots the scheme doesn't mention.
    style::ThemeColors want = style::Theme::DEFAULT;
    want[0] = 0xFEFEFE;
    want[1] = 0x000000;
    want[2] = 0xEEECE1;
    want[3] = 0x1F497D;
    want[10] = 0x0000FF;
    EXPECT_EQ(t.colors, want);
}

TEST(CellStyle, EqualStylesHashEqually) {
    // The seed is fixed and mt19937 is defined by the standard, so the same styles are drawn on
    // each run.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto make = [&]() {
        CellStyle s;
        if (pick(2)) s.font_name = pick(2) ? "Arial" : "Calibri";
        if (pick(2)) s.font_size = 1000 + 50 * pick(3);
        s.bold = pick(2);
        s.italic = pick(2);
        s.underline = style::Underline(pick(5));
        s.strike = pick(2);
        // The draw can give 0, so a colour that is present and black occurs beside one that is
        // absent.
        if (pick(2)) s.font_color = pick(3) * 0x7F;
        if (pick(2)) s.fill = pick(3) * 0x7F00;
        s.halign = style::HAlign(pick(8));
        s.valign = style::VAlign(pick(5));
        s.wrap = pick(2);
        s.indent = std::uint8_t(pick(3));
        for (auto& l : s.borders) l = {LineStyle(pick(3)), std::uint32_t(pick(2))};
        s.unlocked = pick(2);
        s.hidden = pick(2);
        return s;
    };
    std::hash<CellStyle> hash;
    std::unordered_set<std::size_t> distinct;
    for (int i = 0; i < 2000; ++i) {
        CellStyle a = make(), b = make();
        if (a == b) EXPECT_EQ(hash(a), hash(b));
        // A copy is equal by construction, so this check runs in all 2000 rounds, whereas the one
        // above needs two random styles to coincide.
        CellStyle copy = a;
        EXPECT_EQ(hash(copy), hash(a));
        distinct.insert(hash(a));
    }
    // Not a constant function: styles that differ mostly hash apart.
    EXPECT_GT(distinct.size(), 1000u);
    // An absent colour and black must differ in equality and in hash. Equality alone would not
    // demand the second, so the hash has to take in whether a value is present.
    CellStyle absent, black;
    black.font_color = 0;
    EXPECT_NE(absent, black);
    EXPECT_NE(hash(absent), hash(black));
}

TEST(CellStyle, IndexedPaletteMatchesOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    auto file = sheet_test::scratch() / "palette.txt";
    // The script is held in single quotes for the shell, so it can't contain any itself. The
    // newline is needed because Python doesn't accept a for loop after a semicolon. c[-6:] drops
    // the alpha digits.
    ASSERT_TRUE(
        sheet_test::run("/usr/bin/python3 -c 'from openpyxl.styles.colors import COLOR_INDEX\n"
                        "for c in COLOR_INDEX[:64]: print(c[-6:])' >" +
                        sheet_test::quote(file.string())));
    std::istringstream in(sheet_test::read_file(file));
    std::string line;
    for (std::size_t i = 0; i < 64; ++i) {
        // Stops at the first missing line, so short output fails here and an old line is never
        // compared again.
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(style::INDEXED_PALETTE[i], std::stoul(line, nullptr, 16)) << i;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
