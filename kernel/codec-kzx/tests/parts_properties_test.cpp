/*
 * Pins down how character and paragraph properties become t:r and t:p markup and how they are read
 * back. Small helpers drive put_char and put_para one way and get_char and get_para the other. The
 * writing tables compare exact serialised text, the reading tests feed in odd or incomplete
 * markup, and the round trips set many fields and expect an equal value back. What has no plain
 * attribute travels as key=value entries in m:x-attrs. The tests share no state, so their order
 * does not matter.
 */
#include "codec-kzx/parts/properties.h"
#include "parts_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx;
using namespace tavrinel_text_model::styles;
using codec_kzx::xml::Element;
using parts_fixture::el;
using parts_fixture::line;
using tavrinel_text_model::Wrap;

Element char_el(const CharProps& p) {
    xml::Attrs a;
    props::put_char(p, a);
    return std::move(a).into_el("t:r");
}

// put_para has two outputs: attributes, and child nodes such as t:tabs, t:borders and t:shading.
// The children are attached once into_el has consumed the attributes and made the element.
Element para_el(const ParaProps& p) {
    xml::Attrs a;
    std::vector<xml::Node> children;
    props::put_para(p, a, children);
    Element e = std::move(a).into_el("t:p");
    e.children = std::move(children);
    return e;
}

// el yields a temporary element that lives until the end of the return expression, so the reader
// must be done with it by then.
CharProps read_char(std::string_view snippet) {
    return props::get_char(xml::Reader(el(snippet)));
}
ParaProps read_para(std::string_view snippet) {
    return props::get_para(xml::Reader(el(snippet)));
}

TEST(KzxProperties, EmptyPropertiesWriteNothing) {
    EXPECT_EQ(line(char_el({})), "<t:r/>");
    EXPECT_EQ(line(para_el({})), "<t:p/>");
}

TEST(KzxProperties, CharacterWritingTable) {
    // Each case starts from fresh properties and sets only the fields it names, so an unexpected
    // extra attribute shows up as a mismatch.
    auto with = [](auto set) {
        CharProps p;
        set(p);
        return line(char_el(p));
    };
    struct Case {
        std::string written;
        std::string expected;
    } cases[] = {
        {with([](CharProps& p) { p.fonts = FontSet{.theme = "minorHAnsi"}; }), R"(<t:r font="theme:minorHAnsi"/>)"},
        {with([](CharProps& p) { p.fonts = FontSet{.ascii = "Arial", .theme = "major"}; }),
         R"(<t:r font="Arial" m:x-attrs="font-theme=major"/>)"},
        {with([](CharProps& p) { p.fonts = FontSet{}; }), R"(<t:r m:x-attrs="fonts=1"/>)"},
        // The other slots' theme references travel as extension entries.
        {with([](CharProps& p) {
             p.fonts = FontSet{
                 .theme_high_ansi = "minorHAnsi", .theme_east_asian = "minorEastAsia", .theme_complex = "minorBidi"};
         }),
         R"(<t:r m:x-attrs="font-hansi-theme=minorHAnsi;font-ea-theme=minorEastAsia;font-cs-theme=minorBidi"/>)"},
        {with([](CharProps& p) { p.kern = 3276; }), R"(<t:r m:x-attrs="kerning-half-points=3276"/>)"},
        {with([](CharProps& p) {
             // false is written out as none, because a missing attribute already means that the
             // field is unset.
             p.underline = false;
             p.caps = true;
         }),
         R"(<t:r underline="none" caps="all"/>)"},
        {with([](CharProps& p) {
             // highlight is an optional inside an optional. emplace(std::nullopt) sets the outer
             // one and leaves the inner one empty, which is written as none; assigning
             // std::nullopt would clear the outer one instead.
             p.highlight.emplace(std::nullopt);
             p.color = 0xFF0000;
         }),
         R"(<t:r color="#FF0000" highlight="none"/>)"},
        {with([](CharProps& p) {
             p.lang = "en_US";
             p.lang_bidi = "ar-SA";
         }),
         R"(<t:r lang-cs="ar-SA" m:x-attrs="lang=en_US"/>)"},
        {with([](CharProps& p) {
             p.vert_align = VertAlign::Superscript;
             p.bold_cs = false;
         }),
         R"(<t:r vert="super" m:x-attrs="bold-cs=0"/>)"},
        {with([](CharProps& p) {
             p.style = "Emphasis";
             p.size = Length{152400};
         }),
         R"(<t:r style="Emphasis" size="152400"/>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(KzxProperties, CharacterReadsAs) {
    EXPECT_EQ(read_char(R"(<t:r underline="double"/>)").underline, true);
    EXPECT_EQ(read_char(R"(<t:r caps="small"/>)").caps, true);
    EXPECT_EQ(read_char(R"(<t:r strike="none"/>)").strike, false);
    // An unknown colour name ends differently in the two fields: highlight becomes set with no
    // colour, while color stays unset.
    EXPECT_EQ(read_char(R"(<t:r highlight="yellow"/>)").highlight,
              std::optional<std::optional<std::uint32_t>>(std::in_place, std::nullopt));
    EXPECT_EQ(read_char(R"(<t:r color="yellow"/>)").color, std::nullopt);
    EXPECT_EQ(read_char(R"(<t:r vert="middle"/>)").vert_align, VertAlign::Baseline);
    // One more than the 3276 in the writing table is already rejected and leaves kern unset.
    EXPECT_EQ(read_char(R"(<t:r m:x-attrs="kerning-half-points=3277"/>)").kern, std::nullopt);
    EXPECT_EQ(read_char(R"(<t:r font="theme:minor"/>)").fonts, (FontSet{.theme = "minor"}));
    // The font-theme entry overrides the name in the font attribute, whereas for lang below the
    // plain attribute wins over its entry.
    EXPECT_EQ(read_char(R"(<t:r font="theme:a" m:x-attrs="font-theme=b"/>)").fonts, (FontSet{.theme = "b"}));
    EXPECT_EQ(read_char(R"(<t:r font=""/>)").fonts, (FontSet{.ascii = ""}));
    EXPECT_EQ(read_char(R"(<t:r lang="bad tag" m:x-attrs="lang=x"/>)").lang, "bad tag");
    EXPECT_EQ(read_char(R"(<t:r bold="yes"/>)").bold, std::nullopt);
}

TEST(KzxProperties, CharacterRoundTrip) {
    CharProps p;
    // Eight different names make a swap between two font slots visible in the comparison.
    p.fonts = FontSet{"A", "B", "C", "D", "E", "F", "G", "H"};
    p.size = Length{1};
    p.kern = 12;
    p.bold = true;
    p.italic = false;
    p.underline = true;
    p.strike = false;
    p.caps = false;
    p.hidden = true;
    p.color = 0xABCDEF;
    p.highlight.emplace(0x123456);
    p.lang = "ru-RU";
    p.lang_east_asia = "zh_TW";
    // A language that is set but empty must stay distinct from an unset one.
    p.lang_bidi = "";
    p.style = "Сильный";
    p.vert_align = VertAlign::Subscript;
    p.position = Length{-5};
    p.rtl = false;
    p.size_cs = Length{7};
    p.bold_cs = true;
    p.italic_cs = true;
    EXPECT_EQ(read_char(line(char_el(p))), p);
}

TEST(KzxProperties, ParagraphWritingTable) {
    auto with = [](auto set) {
        ParaProps p;
        set(p);
        return line(para_el(p));
    };
    // Automatic line spacing counts in 240ths: 360 / 240 gives x1.5 and 276 / 240 gives x1.15.
    // Outline levels are held from 0 but written from 1, so 0 becomes 1, while 9 goes unchanged
    // into outline-body.
    struct Case {
        std::string written;
        std::string expected;
    } cases[] = {
        {with([](ParaProps& p) { p.align = Alignment::End; }),
         R"(<t:p align="right" m:x-attrs="alignment-intent=end"/>)"},
        {with([](ParaProps& p) { p.line = LineRule::automatic(360); }), R"(<t:p line="x1.5"/>)"},
        {with([](ParaProps& p) { p.line = LineRule::automatic(276); }), R"(<t:p line="x1.15"/>)"},
        {with([](ParaProps& p) { p.line = LineRule::automatic(240); }), R"(<t:p line="x1"/>)"},
        {with([](ParaProps& p) { p.line = LineRule::at_least(Length{5}); }), R"(<t:p line="5" line-rule="at-least"/>)"},
        {with([](ParaProps& p) { p.outline_level = 0; }), R"(<t:p outline-level="1"/>)"},
        {with([](ParaProps& p) { p.outline_level = 9; }), R"(<t:p m:x-attrs="outline-body=9"/>)"},
        {with([](ParaProps& p) {
             // List id 0 is written as none, yet its level is kept; id 4 below becomes L4.
             p.numbering = NumRef{0, 3};
         }),
         R"(<t:p list="none" level="3"/>)"},
        {with([](ParaProps& p) {
             p.numbering = NumRef{4, 1, true};
         }),
         R"(<t:p list="L4" level="1" m:x-attrs="list-unnumbered=1"/>)"},
        {with([](ParaProps& p) { p.tabs.emplace(); }), R"(<t:p m:x-attrs="tabs=none"/>)"},
        {with([](ParaProps& p) {
             p.bidi = false;
             p.shading = 0xFF;
         }),
         R"(<t:p dir="ltr"><t:shading fill="#0000FF"/></t:p>)"},
        {with([](ParaProps& p) {
             // Setting one side writes all four, with the empty ones spelled out as style none.
             p.borders = ParaBorders{.left = Border{Length{1}, 2, Length{3}}};
         }),
         R"(<t:p><t:borders><t:border side="top" style="none"/><t:border side="bottom" style="none"/>)"
         R"(<t:border side="left" style="single" width="1" color="#000002" space="3"/>)"
         R"(<t:border side="right" style="none"/></t:borders></t:p>)"},
        {with([](ParaProps& p) {
             p.tabs = std::vector<TabStop>{{Length{10}, TabAlign::Clear, TabLeader::MiddleDot},
                                           {Length{20}, TabAlign::Left, TabLeader::None}};
         }),
         R"(<t:p><t:tabs><t:tab pos="10" clear="1" leader="middle-dot"/><t:tab pos="20"/></t:tabs></t:p>)"},
        {with([](ParaProps& p) {
             // The frame is one list of twelve positional entries. a:6 is an at-least height of 6,
             // the gap after left is the unset align_y, and the two zeros are the spacings left at
             // their defaults.
             p.frame = Frame{.width = Length{5},
                             .height = FrameHeight{FrameHeight::Kind::AtLeast, Length{6}},
                             .rel_x = AnchorRel::Column,
                             .rel_y = AnchorRel::Line,
                             .x = Length{-1},
                             .y = Length{2},
                             .align_x = Alignment::Start,
                             .wrap = Wrap::Tight,
                             .drop_cap = true};
         }),
         R"(<t:p m:x-attrs="frame=5,a:6,column,line,-1,2,left,,tight,0,0,1"/>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(KzxProperties, ParagraphReadsAs) {
    EXPECT_EQ(read_para(R"(<t:p m:x-attrs="alignment-intent=start"/>)").align, Alignment::Start);
    EXPECT_EQ(read_para(R"(<t:p align="both"/>)").align, Alignment::Justify);
    EXPECT_EQ(read_para(R"(<t:p align="Left"/>)").align, std::nullopt);
    EXPECT_EQ(read_para(R"(<t:p dir="RTL"/>)").bidi, false);
    // Characters after the number are ignored (1.5 * 240 = 360), a negative factor becomes 0, and
    // text without a number leaves line unset.
    EXPECT_EQ(read_para(R"(<t:p line="x1.5%"/>)").line, LineRule::automatic(360));
    EXPECT_EQ(read_para(R"(<t:p line="x-3"/>)").line, LineRule::automatic(0));
    EXPECT_EQ(read_para(R"(<t:p line="xabc"/>)").line, std::nullopt);
    // 12pt is 12 * 12700 = 152400 units, while the bare 12 on the next line is just 12 units.
    EXPECT_EQ(read_para(R"(<t:p line="12pt"/>)").line, LineRule::exact(Length{152400}));
    EXPECT_EQ(read_para(R"(<t:p line="12" line-rule="at-least"/>)").line, LineRule::at_least(Length{12}));
    EXPECT_EQ(read_para(R"(<t:p outline-level="0"/>)").outline_level, std::nullopt);
    EXPECT_EQ(read_para(R"(<t:p outline-level="10" m:x-attrs="outline-body=12"/>)").outline_level, 12);
    EXPECT_EQ(read_para(R"(<t:p list="L3" level="2"/>)").numbering, (NumRef{3, 2}));
    EXPECT_EQ(read_para(R"(<t:p list="3" level="x"/>)").numbering, (NumRef{0, 0}));
    // side="all" fills the four sides, and the missing width becomes 6350 units, half a point.
    EXPECT_EQ(read_para(R"(<t:p><t:borders><t:border side="all" style="double"/></t:borders></t:p>)").borders,
              (ParaBorders{Border{Length{6350}}, Border{Length{6350}}, Border{Length{6350}}, Border{Length{6350}}}));
    EXPECT_EQ(read_para(R"(<t:p><t:borders><t:border side="top"/></t:borders></t:p>)").borders, ParaBorders{});
    // The first t:shading decides: it has no fill, so the fill on the second is not picked up.
    EXPECT_EQ(read_para(R"(<t:p><t:shading/><t:shading fill="#000001"/></t:p>)").shading, std::nullopt);
    EXPECT_EQ(read_para(R"(<t:p><t:tabs/></t:p>)").tabs, std::vector<TabStop>{});
    EXPECT_EQ(read_para(R"(<t:p><t:tabs><t:tab/></t:tabs></t:p>)").tabs, std::vector<TabStop>{TabStop{}});
    // Eleven entries instead of twelve discard the whole frame. The twelve below are judged one by
    // one, and unusable ones fall back: x:1 gives no height and nowhere gives Margin.
    EXPECT_EQ(read_para(R"(<t:p m:x-attrs="frame=1,2,3,4,5,6,7,8,9,10,11"/>)").frame, std::nullopt);
    auto frame = read_para(R"(<t:p m:x-attrs="frame=,x:1,nowhere,page,a,,,right,through,,,yes"/>)").frame;
    ASSERT_TRUE(frame);
    EXPECT_EQ(
        *frame,
        (Frame{
            .rel_x = AnchorRel::Margin, .rel_y = AnchorRel::Page, .align_y = Alignment::Right, .wrap = Wrap::Tight}));
}

TEST(KzxProperties, ParagraphRoundTrip) {
    ParaProps p;
    p.align = Alignment::Start;
    p.indent_left = Length{1};
    p.indent_right = Length{-2};
    p.indent_first = Length{3};
    p.space_before = Length{4};
    p.space_after = Length{5};
    p.space_before_auto = true;
    p.space_after_auto = false;
    // 123456 / 240 = 514.4, so the fraction has to survive for exactly 123456 to come back.
    p.line = LineRule::automatic(123456);
    p.keep_next = true;
    p.page_break_before = false;
    p.bidi = true;
    p.tabs = std::vector<TabStop>{{Length{1}, TabAlign::Decimal, TabLeader::Hyphen}};
    p.numbering = NumRef{42, 8};
    p.contextual_spacing = true;
    p.borders = ParaBorders{.top = Border{Length{1}, 0xFFFFFF, Length{2}}};
    p.shading = 0x010203;
    p.outline_level = 200;
    p.keep_lines = false;
    p.widow_control = true;
    p.frame = Frame{.height = FrameHeight{FrameHeight::Kind::Exact, Length{9}},
                    .rel_x = AnchorRel::Paragraph,
                    .rel_y = AnchorRel::Character,
                    .align_x = Alignment::Distribute,
                    .align_y = Alignment::Center,
                    .wrap = Wrap::Square,
                    .h_space = Length{3},
                    .v_space = Length{4}};
    // Reads the element straight from memory, without the serialising and parsing that the
    // character round trip goes through.
    EXPECT_EQ(props::get_para(xml::Reader(para_el(p))), p);
}

}  // namespace TAVRINEL_FILE_LOCAL
