// Run and paragraph property elements: what each field writes, in the
// schema's child order, and the justification with its alignment intent.
#include "codec-ooxml/docx_write/properties.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_ooxml::docx_write;
using namespace tavrinel_text_model::styles;

// Starts from a CharProps with nothing set and lets the callback fill it in by reference, so a
// table row can name just the fields it tests.
CharProps with(auto set) {
    CharProps c;
    set(c);
    return c;
}

// Lengths are in EMU, 12700 to the point, while w:sz and w:position count half points of 6350.
// 177800 / 6350 gives 28; 6349 and 3175 both give 1, which pins rounding to nearest with an exact
// half going up, where truncation would give 0. An unset field writes nothing, but one set to
// false is written out, since that is how a run overrides its style.
TEST(WriteCharProps, WritesEachFieldAsItsElement) {
    struct Case {
        CharProps in;
        std::string out;
    } cases[] = {
        {CharProps{}, ""},
        {with([](CharProps& c) { c.bold = false; }), "<w:rPr><w:b w:val=\"0\"/></w:rPr>"},
        {with([](CharProps& c) { c.bold = true; }), "<w:rPr><w:b/></w:rPr>"},
        {with([](CharProps& c) { c.size = Length{177800}; }), "<w:rPr><w:sz w:val=\"28\"/></w:rPr>"},
        {with([](CharProps& c) { c.size = Length{6349}; }), "<w:rPr><w:sz w:val=\"1\"/></w:rPr>"},
        {with([](CharProps& c) { c.size = Length{3175}; }), "<w:rPr><w:sz w:val=\"1\"/></w:rPr>"},
        {with([](CharProps& c) { c.fonts = FontSet{}; }), "<w:rPr><w:rFonts/></w:rPr>"},
        {with([](CharProps& c) {
             // The positions are ascii, high ANSI, East Asian, complex script, then the ascii
             // theme. The empty second slot leaves w:hAnsi out, and the ampersand and quotes must
             // become entities because the names land in attribute values.
             c.fonts = FontSet{"A&B", std::nullopt, "\"E\"", "C", "minorHAnsi"};
         }),
         "<w:rPr><w:rFonts w:ascii=\"A&amp;B\" w:eastAsia=\"&quot;E&quot;\" w:cs=\"C\" "
         "w:asciiTheme=\"minorHAnsi\"/></w:rPr>"},
        {with([](CharProps& c) {
             // The complex script attribute is w:cstheme, all lower case, unlike w:hAnsiTheme and
             // w:eastAsiaTheme beside it. XML names are case sensitive, so the odd spelling
             // matters.
             c.fonts = FontSet{
                 .theme_high_ansi = "minorHAnsi", .theme_east_asian = "minorEastAsia", .theme_complex = "minorBidi"};
         }),
         "<w:rPr><w:rFonts w:hAnsiTheme=\"minorHAnsi\" w:eastAsiaTheme=\"minorEastAsia\" "
         "w:cstheme=\"minorBidi\"/></w:rPr>"},
        {with([](CharProps& c) { c.highlight = std::optional<uint32_t>(); }),
         "<w:rPr><w:highlight w:val=\"none\"/></w:rPr>"},
        {with([](CharProps& c) { c.underline = false; }), "<w:rPr><w:u w:val=\"none\"/></w:rPr>"},
        {with([](CharProps& c) { c.underline = true; }), "<w:rPr><w:u w:val=\"single\"/></w:rPr>"},
        {with([](CharProps& c) { c.vert_align = VertAlign::Superscript; }),
         "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"},
        {with([](CharProps& c) { c.lang_bidi = "ar-SA"; }), "<w:rPr><w:lang w:bidi=\"ar-SA\"/></w:rPr>"},
        {with([](CharProps& c) { c.color = 0x00FF00; }), "<w:rPr><w:color w:val=\"00FF00\"/></w:rPr>"},
        {with([](CharProps& c) { c.position = Length{-6350}; }), "<w:rPr><w:position w:val=\"-1\"/></w:rPr>"},
    };
    // The expected markup labels the failing row, as the loop keeps no index.
    for (const auto& c : cases) EXPECT_EQ(char_props(c.in), c.out) << c.out;
}

TEST(WriteCharProps, EveryElementAtItsLongestAroundTheTextsOfItsOwn) {
    // The elements without text of their own are gathered apart: all at their
    // longest, alone, and between a style and languages.
    CharProps c;
    // False is the longer form of a toggle: it needs w:val="0", where true is the bare element.
    c.bold = c.bold_cs = c.italic = c.italic_cs = c.caps = c.strike = c.hidden = false;
    c.color = 0xFEDCBA;
    c.kern = 65535;
    // The int64 extremes. 9223372036854775807 / 6350 is about 1452499533362956.8 and must round to
    // the number ending in 957 below. Adding half a unit before dividing would overflow here, and
    // the minimum has no positive counterpart in int64, so the conversion can rely on neither.
    c.position = Length{std::numeric_limits<int64_t>::min()};
    c.size = Length{std::numeric_limits<int64_t>::max()};
    c.size_cs = Length{std::numeric_limits<int64_t>::min()};
    // An optional inside an optional: an empty outer one writes no element, an empty inner one
    // writes "none", and a colour writes its name. 0x800080 is darkMagenta exactly, the longest of
    // the highlight names.
    c.highlight = std::optional<uint32_t>(0x800080);
    c.underline = false;
    c.vert_align = VertAlign::Superscript;
    c.rtl = false;
    // Shared by the three checks, so these elements must read the same alone, after a style and
    // after fonts.
    const std::string middle =
        "<w:b w:val=\"0\"/><w:bCs w:val=\"0\"/><w:i w:val=\"0\"/><w:iCs w:val=\"0\"/><w:caps w:val=\"0\"/>"
        "<w:strike w:val=\"0\"/><w:vanish w:val=\"0\"/><w:color w:val=\"FEDCBA\"/><w:kern w:val=\"65535\"/>"
        "<w:position w:val=\"-1452499533362957\"/><w:sz w:val=\"1452499533362957\"/>"
        "<w:szCs w:val=\"-1452499533362957\"/><w:highlight w:val=\"darkMagenta\"/><w:u w:val=\"none\"/>"
        "<w:vertAlign w:val=\"superscript\"/><w:rtl w:val=\"0\"/>";
    EXPECT_EQ(char_props(c), "<w:rPr>" + middle + "</w:rPr>");
    // Markup characters in a style id must be escaped, and w:rStyle goes ahead of everything else
    // in w:rPr.
    c.style = "S<1>";
    c.lang_east_asia = "ja-JP";
    EXPECT_EQ(char_props(c),
              "<w:rPr><w:rStyle w:val=\"S&lt;1&gt;\"/>" + middle + "<w:lang w:eastAsia=\"ja-JP\"/></w:rPr>");
    // With the style gone w:rFonts comes first. An empty FontSet still counts as set, so it writes
    // an element with no attributes.
    c.style.reset();
    c.fonts = FontSet{};
    EXPECT_EQ(char_props(c), "<w:rPr><w:rFonts/>" + middle + "<w:lang w:eastAsia=\"ja-JP\"/></w:rPr>");
}

TEST(WriteCharProps, ChildrenFollowTheSchemaOrder) {
    CharProps c;
    c.style = "Emph";
    // The first two slots are the ascii and high ANSI typefaces; the three empty ones write no
    // attribute.
    c.fonts = FontSet{"Arial", "Arial", std::nullopt, std::nullopt, std::nullopt};
    c.bold = c.bold_cs = c.italic = c.italic_cs = c.caps = c.strike = c.hidden = true;
    c.color = 0x123456;
    // In half points 12700 gives w:position 2, 127000 gives w:sz 20 and 152400 gives w:szCs 24.
    // The kern value is copied unscaled, so 16 stays 16.
    c.position = Length{12700};
    c.size = Length{127000};
    c.size_cs = Length{152400};
    c.kern = 16;
    c.highlight = std::optional<uint32_t>(0xFFFF00);
    c.underline = true;
    c.vert_align = VertAlign::Subscript;
    c.rtl = false;
    c.lang = "ru-RU";
    c.lang_east_asia = "ja-JP";
    // Changed: w:kern comes before w:position and the sizes.
    EXPECT_EQ(char_props(c),
              "<w:rPr><w:rStyle w:val=\"Emph\"/><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:b/><w:bCs/><w:i/>"
              "<w:iCs/><w:caps/><w:strike/><w:vanish/><w:color w:val=\"123456\"/><w:kern w:val=\"16\"/>"
              "<w:position w:val=\"2\"/><w:sz w:val=\"20\"/><w:szCs w:val=\"24\"/><w:highlight w:val=\"yellow\"/>"
              "<w:u w:val=\"single\"/><w:vertAlign w:val=\"subscript\"/><w:rtl w:val=\"0\"/>"
              "<w:lang w:val=\"ru-RU\" w:eastAsia=\"ja-JP\"/></w:rPr>");
}

// The table holds near misses as well as exact colours. 0x000040 lies 64 from both black and
// darkBlue (0x000080), so the earlier row, black, wins; 0x000041 is 63 from darkBlue and 65 from
// black. 0xFF8000 is 127 from both yellow and darkYellow, again a tie, and 128 from red. 0xE0E0E0
// is 31 per channel from white but 32 from lightGray. Reordering the writer's colour rows could
// therefore change results.
TEST(WriteHighlight, SnapsToTheNearestNamedColourEarlierRowOnTies) {
    struct Case {
        uint32_t rgb;
        std::string_view name;
    } cases[] = {
        {0x00FF01, "green"},     {0x7F7F7F, "darkGray"},  {0x000000, "black"},    {0xFFFFFF, "white"},
        {0xC0C0C0, "lightGray"}, {0x000040, "black"},     {0x000041, "darkBlue"}, {0x800000, "darkRed"},
        {0xFF8000, "yellow"},    {0xD0D0D0, "lightGray"}, {0xE0E0E0, "white"},
    };
    // Printed in hex so a failing colour reads as it does in the table.
    for (const auto& c : cases) EXPECT_EQ(highlight_name(c.rgb), c.name) << std::hex << c.rgb;
}

// The paragraph counterpart of with(): one fresh ParaProps per row, changed by the callback.
ParaProps para(auto set) {
    ParaProps p;
    set(p);
    return p;
}

// Indents, spacing and tab positions are in twips of 635 EMU; 952 / 635 is just under 1.5 and
// gives 1. The sign of a first line indent picks the attribute: -228600 becomes w:hanging 360,
// while a set zero still writes w:firstLine 0. Automatic line spacing is in 240ths of a line, so
// 360, one and a half lines, passes through unscaled.
TEST(WriteParaProps, WritesEachFieldAsItsElement) {
    struct Case {
        ParaProps in;
        std::string out;
    } cases[] = {
        {ParaProps{}, ""},
        {para([](ParaProps& p) { p.indent_first = Length{-228600}; }), "<w:ind w:hanging=\"360\"/>"},
        {para([](ParaProps& p) { p.indent_first = Length{0}; }), "<w:ind w:firstLine=\"0\"/>"},
        {para([](ParaProps& p) { p.indent_left = Length{635}, p.indent_right = Length{952}; }),
         "<w:ind w:left=\"1\" w:right=\"1\"/>"},
        // Changed: an empty tab list writes nothing (w:tabs needs a w:tab).
        {para([](ParaProps& p) { p.tabs = std::vector<TabStop>{}; }), ""},
        {para([](ParaProps& p) {
             // Stops keep the order they are given in, 1440 before 720, without sorting. A leader
             // of None leaves the attribute out.
             p.tabs = std::vector<TabStop>{{Length{914400}, TabAlign::Decimal, TabLeader::Dot},
                                           {Length{457200}, TabAlign::Clear, TabLeader::None}};
         }),
         "<w:tabs><w:tab w:val=\"decimal\" w:leader=\"dot\" w:pos=\"1440\"/><w:tab w:val=\"clear\" "
         "w:pos=\"720\"/></w:tabs>"},
        {para([](ParaProps& p) { p.space_before_auto = true; }), "<w:spacing w:beforeAutospacing=\"1\"/>"},
        {para([](ParaProps& p) { p.line = LineRule::automatic(360); }),
         "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>"},
        {para([](ParaProps& p) { p.space_after = Length{127000}, p.line = LineRule::exact(Length{152400}); }),
         "<w:spacing w:after=\"200\" w:line=\"240\" w:lineRule=\"exact\"/>"},
        {para([](ParaProps& p) { p.line = LineRule::at_least(Length{12700}); }),
         "<w:spacing w:line=\"20\" w:lineRule=\"atLeast\"/>"},
        {para([](ParaProps& p) {
             // NumRef holds the list instance first and the level second; the markup has them the
             // other way round.
             p.numbering = NumRef{3, 1};
         }),
         "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr>"},
        // In its list without a label: instance 0, which shows none.
        {para([](ParaProps& p) {
             // The third member replaces instance 3 but keeps level 1.
             p.numbering = NumRef{3, 1, true};
         }),
         "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"0\"/></w:numPr>"},
        {para([](ParaProps& p) { p.borders = ParaBorders{}; }), "<w:pBdr></w:pBdr>"},
        {para([](ParaProps& p) { p.shading = 0xABCDEF; }),
         "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"ABCDEF\"/>"},
        {para([](ParaProps& p) { p.outline_level = 2; }), "<w:outlineLvl w:val=\"2\"/>"},
        {para([](ParaProps& p) { p.keep_next = false; }), "<w:keepNext w:val=\"0\"/>"},
    };
    // No style, mark, section text or inherited alignment is passed, so the result holds just what
    // the row's fields write. Unlike char_props, para_props returns the children without an
    // enclosing element.
    for (const auto& c : cases)
        EXPECT_EQ(para_props(c.in, std::nullopt, nullptr, "", flags::NO_INHERITED), c.out) << c.out;
}

TEST(WriteParaProps, ChildrenFollowTheSchemaOrder) {
    ParaProps p;
    p.keep_next = p.keep_lines = p.page_break_before = true;
    Frame f;
    // 1270 and 635 EMU are 2 and 1 twips. The frame's offsets and spaces are not assigned here,
    // yet they are expected as zeros rather than left out.
    f.width = Length{1270};
    f.height = FrameHeight{FrameHeight::Kind::AtLeast, Length{635}};
    f.drop_cap = true;
    // The markup's words differ from the model's: TopBottom is written as notBeside, and a
    // vertical anchor of Paragraph as text.
    f.wrap = tavrinel_text_model::Wrap::TopBottom;
    f.rel_x = AnchorRel::Margin;
    f.rel_y = AnchorRel::Paragraph;
    // An alignment is written beside w:x and w:y, not in place of them.
    f.align_x = Alignment::Right;
    f.align_y = Alignment::Center;
    p.frame = f;
    p.widow_control = false;
    p.numbering = NumRef{1, 0};
    // Sides go by position: the first is the top, the fourth the right, and the empty ones between
    // write nothing. Line width is in eighths of a point, so 12700 gives 8 and 6350 gives 4. Space
    // is in whole points and truncates, unlike the sizes: 25399 / 12700 is just under 2 and gives
    // 1.
    p.borders = ParaBorders{Border{Length{12700}, 0xFF0000, Length{25399}}, std::nullopt, std::nullopt,
                            Border{Length{6350}, 0, Length{}}};
    p.shading = 0xEEEEEE;
    p.tabs = std::vector<TabStop>{{Length{635}, TabAlign::Left, TabLeader::MiddleDot}};
    p.bidi = true;
    // Zero is a value, not an absence, so w:before is written; the outline level of 0 below works
    // the same way.
    p.space_before = Length{0};
    p.indent_left = Length{635};
    p.contextual_spacing = true;
    p.align = Alignment::Center;
    p.outline_level = 0;
    // Formatting of the paragraph mark, whose w:rPr must follow the paragraph's own elements and
    // precede the section properties.
    CharProps mark;
    mark.italic = true;
    EXPECT_EQ(para_props(p, "Heading1", &mark, "<w:sectPr/>", flags::NO_INHERITED),
              "<w:pStyle w:val=\"Heading1\"/><w:keepNext/><w:keepLines/><w:pageBreakBefore/>"
              "<w:framePr w:w=\"2\" w:h=\"1\" w:hRule=\"atLeast\" w:dropCap=\"drop\" w:hSpace=\"0\" w:vSpace=\"0\" "
              "w:wrap=\"notBeside\" w:hAnchor=\"margin\" w:vAnchor=\"text\" w:x=\"0\" w:y=\"0\" w:xAlign=\"right\" "
              "w:yAlign=\"center\"/><w:widowControl w:val=\"0\"/>"
              "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
              "<w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"1\" w:color=\"FF0000\"/>"
              "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/></w:pBdr>"
              "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEEEEE\"/>"
              "<w:tabs><w:tab w:val=\"left\" w:leader=\"middleDot\" w:pos=\"1\"/></w:tabs><w:bidi/>"
              "<w:spacing w:before=\"0\"/><w:ind w:left=\"1\"/><w:contextualSpacing/><w:jc w:val=\"center\"/>"
              "<w:outlineLvl w:val=\"0\"/><w:rPr><w:i/></w:rPr><w:sectPr/>");
}

// Left and right swap only when LEGACY and RTL are both set; RTL alone changes nothing. Start and
// end keep their own words without LEGACY and become left and right with it, unswapped. The extra
// alignment element appears where w:jc alone would lose the intent: a physical side, a distributed
// paragraph in a table style, or an inherited value. Center and Justify of the paragraph's own
// need none.
TEST(WriteJustification, WordAndIntentFollowTheFlagWord) {
    using A = Alignment;
    constexpr uint32_t L = flags::LEGACY, R = flags::RTL, T = flags::TABLE_STYLE;
    struct Case {
        std::optional<A> own;
        uint32_t flag_word;
        std::string out;
    } cases[] = {
        {A::Left, 0, "<w:jc w:val=\"left\"/><zq:alignment value=\"physical-left\" token=\"S\"/>"},
        {A::Left, L | R, "<w:jc w:val=\"right\"/><zq:alignment value=\"physical-left\" token=\"E\"/>"},
        {A::Left, R, "<w:jc w:val=\"left\"/><zq:alignment value=\"physical-left\" token=\"S\"/>"},
        {A::Right, 0, "<w:jc w:val=\"right\"/><zq:alignment value=\"physical-right\" token=\"E\"/>"},
        {A::Right, L | R, "<w:jc w:val=\"left\"/><zq:alignment value=\"physical-right\" token=\"S\"/>"},
        {A::Center, L | R, "<w:jc w:val=\"center\"/>"},
        {A::Justify, 0, "<w:jc w:val=\"both\"/>"},
        {A::Distribute, 0, "<w:jc w:val=\"distribute\"/>"},
        {A::Distribute, T, "<w:jc w:val=\"both\"/><zq:alignment value=\"distributed-table\" token=\"B\"/>"},
        {A::Start, 0, "<w:jc w:val=\"start\"/>"},
        {A::Start, L, "<w:jc w:val=\"left\"/>"},
        {A::End, 0, "<w:jc w:val=\"end\"/>"},
        {A::End, L | R, "<w:jc w:val=\"right\"/>"},
        {std::nullopt, flags::inherited(A::Center),
         "<w:jc w:val=\"center\"/><zq:alignment value=\"inherited\" token=\"C\"/>"},
        {std::nullopt, L | flags::inherited(A::Start),
         "<w:jc w:val=\"left\"/><zq:alignment value=\"inherited\" token=\"S\"/>"},
        {std::nullopt, flags::NO_INHERITED, ""},
    };
    for (const auto& c : cases) {
        ParaProps p;
        p.align = c.own;
        uint32_t word = c.flag_word;
        // Rows with an alignment of their own give only the low flags, so the inherited part is
        // filled in here. Rows without one must state it themselves, as the last one does with
        // NO_INHERITED.
        if ((word >> flags::INHERIT_SHIFT) == 0 && c.own) word |= flags::NO_INHERITED;
        EXPECT_EQ(para_props(p, std::nullopt, nullptr, "", word), c.out) << c.out;
    }
}

TEST(WriteBorder, WritesNilForNoLineAndEighthsAndPoints) {
    // Asked for by name, a border without a line is written as nil, which states that there is
    // none.
    EXPECT_EQ(border("top", std::nullopt), "<w:top w:val=\"nil\"/>");
    EXPECT_EQ(border("insideH", Border{Length{12700}, 0x0000FF, Length{25399}}),
              "<w:insideH w:val=\"single\" w:sz=\"8\" w:space=\"1\" w:color=\"0000FF\"/>");
    TableBorders b;
    // The outer optional is set and the inner one empty, which writes nil. The sides never
    // assigned stay out of w:tblBorders altogether.
    b.inside_v = std::optional<Border>();
    // 3175 EMU is a quarter of a point, so w:sz is 2.
    b.top = Border{Length{3175}, 0, Length{12700}};
    EXPECT_EQ(table_borders(b),
              "<w:tblBorders><w:top w:val=\"single\" w:sz=\"2\" w:space=\"1\" w:color=\"000000\"/>"
              "<w:insideV w:val=\"nil\"/></w:tblBorders>");
}

}  // namespace TAVRINEL_FILE_LOCAL
