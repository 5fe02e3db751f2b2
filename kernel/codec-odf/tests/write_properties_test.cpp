// Paragraph and character properties as attribute lists, written out by hand.
#include "codec-odf/write/properties.h"

#include <gtest/gtest.h>

#include <string>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::write;
using namespace tavrinel_text_model::styles;

Length emu(std::int64_t v) {
    return Length{v};
}

TEST(ParaAttrsTest, EveryAttributeInOrder) {
    // The literal below is compared whole, so it fixes the attribute order and the space in front
    // of each attribute as well as the values.
    ParaProps p;
    // Distribute takes two attributes: Justify alone writes just fo:text-align="justify", and the
    // added fo:text-align-last keeps the two apart.
    p.align = Alignment::Distribute;
    p.indent_left = emu(12'700);
    p.indent_right = emu(25'400);
    // The sign survives the conversion: -6'350 / 12'700 gives -0.5pt, a hanging first line.
    p.indent_first = emu(-6'350);
    // Zero is a set value, so it has to come out as 0pt and not be left out like an unset field.
    p.space_before = emu(0);
    p.space_after = emu(127'000);
    // Automatic line spacing counts in 240ths of a line, so 360 / 240 gives 150%.
    p.line = LineRule::automatic(360);
    p.keep_next = true;
    p.keep_lines = false;
    p.widow_control = true;
    p.page_break_before = false;
    p.bidi = true;
    p.contextual_spacing = false;
    // The sides go in the order top, bottom, left, right. The left border has zero width and is
    // written as "none", yet its 12'700 of padding still gives fo:padding-left="1pt"; the two
    // absent sides get no padding attribute.
    p.borders = ParaBorders{Border{emu(12'700), 0xFF0000, emu(50'800)}, std::nullopt,
                            Border{emu(0), 0x00FF00, emu(12'700)}, std::nullopt};
    p.shading = 0xFFFF00;
    EXPECT_EQ(para_attrs(p).attrs,
              R"( fo:text-align="justify" fo:text-align-last="justify")"
              R"( fo:margin-left="1pt" fo:margin-right="2pt" fo:text-indent="-0.5pt")"
              R"( fo:margin-top="0pt" fo:margin-bottom="10pt" fo:line-height="150%")"
              R"( fo:keep-with-next="always" fo:keep-together="auto" fo:widows="2" fo:orphans="2")"
              R"( fo:break-before="auto" style:writing-mode="rl-tb" style:contextual-spacing="false")"
              R"( fo:border-top="1pt solid #ff0000" fo:padding-top="4pt" fo:border-bottom="none")"
              R"( fo:border-left="none" fo:padding-left="1pt" fo:border-right="none")"
              R"( fo:background-color="#ffff00")");
    // Tab stops come back in a string of their own because they are child elements, not
    // attributes. It stays empty while p.tabs is unset.
    EXPECT_EQ(para_attrs(p).tab_stops, "");
}

TEST(ParaAttrsTest, EachValueTable) {
    // Starts from fresh properties and lets the caller set a field, so the result shows what that
    // field contributes by itself.
    auto with = [](auto set) {
        ParaProps p;
        set(p);
        return para_attrs(p).attrs;
    };
    EXPECT_EQ(with([](ParaProps&) {}), "");
    const std::pair<Alignment, std::string> aligns[] = {
        {Alignment::Left, R"( fo:text-align="left")"},   {Alignment::Center, R"( fo:text-align="center")"},
        {Alignment::Right, R"( fo:text-align="right")"}, {Alignment::Justify, R"( fo:text-align="justify")"},
        {Alignment::Start, R"( fo:text-align="start")"}, {Alignment::End, R"( fo:text-align="end")"},
    };
    for (const auto& [a, text] : aligns) EXPECT_EQ(with([&](ParaProps& p) { p.align = a; }), text);
    EXPECT_EQ(with([](ParaProps& p) { p.line = LineRule::automatic(240); }), R"( fo:line-height="100%")");
    EXPECT_EQ(with([](ParaProps& p) { p.line = LineRule::automatic(0); }), R"( fo:line-height="0%")");
    // 1 * 100 / 240 is about 0.42, and the output holds whole percents, so this reads the same as
    // 0.
    EXPECT_EQ(with([](ParaProps& p) { p.line = LineRule::automatic(1); }), R"( fo:line-height="0%")");
    EXPECT_EQ(with([](ParaProps& p) { p.line = LineRule::automatic(3); }), R"( fo:line-height="1%")");  // 1.25
    // 4'294'967'295 * 100 does not fit in 32 bits; a product formed in that width would wrap and
    // miss the expected 1789569706.
    EXPECT_EQ(with([](ParaProps& p) { p.line = LineRule::automatic(UINT32_MAX); }), R"( fo:line-height="1789569706%")");
    EXPECT_EQ(with([](ParaProps& p) { p.line = LineRule::exact(emu(177'800)); }), R"( fo:line-height="14pt")");
    // A minimum height goes to a different attribute than the exact height above, with the same
    // conversion to points.
    EXPECT_EQ(with([](ParaProps& p) { p.line = LineRule::at_least(emu(6'350)); }),
              R"( style:line-height-at-least="0.5pt")");
    EXPECT_EQ(with([](ParaProps& p) { p.keep_next = false; }), R"( fo:keep-with-next="auto")");
    EXPECT_EQ(with([](ParaProps& p) { p.keep_lines = true; }), R"( fo:keep-together="always")");
    // One flag drives both attributes. Off is written as explicit zeros, so it can override a
    // value inherited from a parent style.
    EXPECT_EQ(with([](ParaProps& p) { p.widow_control = false; }), R"( fo:widows="0" fo:orphans="0")");
    EXPECT_EQ(with([](ParaProps& p) { p.page_break_before = true; }), R"( fo:break-before="page")");
    EXPECT_EQ(with([](ParaProps& p) { p.bidi = false; }), R"( style:writing-mode="lr-tb")");
    EXPECT_EQ(with([](ParaProps& p) { p.contextual_spacing = true; }), R"( style:contextual-spacing="true")");
    // Borders that are set but have four empty sides still write "none" for each side, whereas
    // unset borders write nothing, as the empty case at the top shows.
    EXPECT_EQ(with([](ParaProps& p) { p.borders = ParaBorders{}; }),
              R"( fo:border-top="none" fo:border-bottom="none" fo:border-left="none" fo:border-right="none")");
}

TEST(ParaAttrsTest, TabStops) {
    ParaProps p;
    // The Bar stop at 38'100 and the Clear stop at 76'200 are left out of the result, so the
    // positions jump from 2pt to 4pt and end at 5pt.
    p.tabs = std::vector<TabStop>{
        {emu(12'700), TabAlign::Left, TabLeader::None},
        {emu(25'400), TabAlign::Center, TabLeader::Dot},
        {emu(38'100), TabAlign::Bar, TabLeader::Dot},
        {emu(50'800), TabAlign::Right, TabLeader::Hyphen},
        {emu(63'500), TabAlign::Decimal, TabLeader::Underscore},
        {emu(76'200), TabAlign::Clear, TabLeader::None},
    };
    ParaAttrs r = para_attrs(p);
    EXPECT_EQ(r.attrs, "");
    // Defaults are omitted: the Left stop gets no style:type, and its None leader adds no leader
    // attributes. A Decimal stop becomes type "char" and also names the comma as the character to
    // align on.
    EXPECT_EQ(
        r.tab_stops,
        R"(<style:tab-stops><style:tab-stop style:position="1pt"/>)"
        R"(<style:tab-stop style:position="2pt" style:type="center" style:leader-style="dotted" style:leader-text="."/>)"
        R"(<style:tab-stop style:position="4pt" style:type="right" style:leader-style="dash" style:leader-text="-"/>)"
        R"(<style:tab-stop style:position="5pt" style:type="char" style:char="," style:leader-style="solid")"
        R"( style:leader-text="_"/></style:tab-stops>)");
    // Both entries are of the skipped kinds, so the enclosing style:tab-stops element has to
    // disappear too instead of being written empty.
    p.tabs =
        std::vector<TabStop>{{emu(12'700), TabAlign::Bar, TabLeader::None}, {emu(0), TabAlign::Clear, TabLeader::Dot}};
    EXPECT_EQ(para_attrs(p).tab_stops, "");
    // A list that is set but empty gives the same result as an unset one, unlike borders.
    p.tabs = std::vector<TabStop>{};
    EXPECT_EQ(para_attrs(p).tab_stops, "");
}

TEST(TextAttrsTest, EveryAttributeInOrder) {
    CharProps c;
    // The first name supplies fo:font-family, so the second, "Other", does not appear. The angle
    // brackets and quotes in the next two check escaping inside attribute values.
    c.fonts = FontSet{"Liberation Serif", "Other", "Noto <CJK>", "Noto \"Arabic\"", std::nullopt};
    // One size feeds both fo:font-size and style:font-size-asian, while the complex-script size
    // has its own field: 139'700 gives 11pt. Bold and italic are split the same way.
    c.size = emu(152'400);
    c.size_cs = emu(139'700);
    c.bold = true;
    c.bold_cs = false;
    c.italic = false;
    c.italic_cs = true;
    c.underline = true;
    c.strike = true;
    c.caps = true;
    c.hidden = true;
    c.color = 0x123456;
    // This is an optional inside an optional: the outer one says whether the property is set, the
    // inner one holds the colour or nothing.
    c.highlight = std::optional<std::uint32_t>(0xFFFF00);
    // The three tags cover the split into language and country: "ru-RU" gives both, "zh" gives no
    // country attribute, and "ar_eg" shows that an underscore also separates and that the country
    // is upper-cased.
    c.lang = "ru-RU";
    c.lang_east_asia = "zh";
    c.lang_bidi = "ar_eg";
    c.vert_align = VertAlign::Superscript;
    // Superscript makes the offset irrelevant: 30'000 of 152'400 would be about 20%, but the
    // result stays "super 58%".
    c.position = emu(30'000);
    EXPECT_EQ(text_attrs(c, {}),
              R"( fo:font-family="Liberation Serif" style:font-family-asian="Noto &lt;CJK&gt;")"
              R"( style:font-family-complex="Noto &quot;Arabic&quot;")"
              R"( fo:font-size="12pt" style:font-size-asian="12pt" style:font-size-complex="11pt")"
              R"( fo:font-weight="bold" style:font-weight-asian="bold" style:font-weight-complex="normal")"
              R"( fo:font-style="normal" style:font-style-asian="normal" style:font-style-complex="italic")"
              R"( style:text-underline-style="solid" style:text-underline-width="auto")"
              R"( style:text-underline-color="font-color")"
              R"( style:text-line-through-style="solid" style:text-line-through-type="single")"
              R"( fo:text-transform="uppercase" text:display="none" fo:color="#123456")"
              R"( fo:background-color="#ffff00" fo:language="ru" fo:country="RU")"
              R"( style:language-asian="zh" style:language-complex="ar" style:country-complex="EG")"
              R"( style:text-position="super 58%")");
}

TEST(TextAttrsTest, FontsFromThemeReferences) {
    // Just three faces are filled in, so the cases below can also reach references for which the
    // theme has no face.
    ThemeFonts theme;
    theme.major_latin = "Major Font";
    theme.minor_latin = "Minor & Font";
    theme.minor_east_asia = "Minor EA";
    auto fonts = [&](FontSet f) {
        CharProps c;
        c.fonts = f;
        return text_attrs(c, theme);
    };
    // The theme's face wins over a slot's name, as the cascade resolves it.
    EXPECT_EQ(fonts({"Own", "High", std::nullopt, std::nullopt, "majorHAnsi"}), R"( fo:font-family="Major Font")");
    EXPECT_EQ(fonts({std::nullopt, std::nullopt, std::nullopt, std::nullopt, "majorHAnsi"}),
              R"( fo:font-family="Major Font")");
    // With the first slot and its reference both empty, the second slot supplies fo:font-family,
    // and its own reference replaces the name "High".
    EXPECT_EQ(fonts({std::nullopt, "High", std::nullopt, std::nullopt, std::nullopt, "minorHAnsi"}),
              R"( fo:font-family="Minor &amp; Font")");
    // A complex-script reference names the theme's complex face, none here.
    EXPECT_EQ(fonts({std::nullopt, std::nullopt, std::nullopt, std::nullopt, "minorBidi"}), "");
    EXPECT_EQ(fonts({std::nullopt, std::nullopt, "EA", std::nullopt, std::nullopt, std::nullopt, "minorEastAsia"}),
              R"( style:font-family-asian="Minor EA")");
    // The theme has no major complex face, so the reference yields nothing and the slot's own name
    // stays in use.
    EXPECT_EQ(
        fonts({std::nullopt, std::nullopt, std::nullopt, "CS", std::nullopt, std::nullopt, std::nullopt, "majorBidi"}),
        R"( style:font-family-complex="CS")");
    // A reference with an unknown name falls back to the minor Latin face.
    EXPECT_EQ(fonts({std::nullopt, std::nullopt, std::nullopt, std::nullopt, "anything"}),
              R"( fo:font-family="Minor &amp; Font")");
    EXPECT_EQ(fonts({std::nullopt, std::nullopt, "EA", std::nullopt, std::nullopt}),
              R"( style:font-family-asian="EA")");
    EXPECT_EQ(fonts({}), "");
    // With an empty theme and no slot name to fall back on, the attribute is left out, not written
    // with an empty value.
    CharProps c;
    c.fonts = FontSet{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "majorAscii"};
    EXPECT_EQ(text_attrs(c, {}), "");
}

TEST(TextAttrsTest, ValueTable) {
    auto with = [](auto set) {
        CharProps c;
        set(c);
        return text_attrs(c, {});
    };
    EXPECT_EQ(with([](CharProps&) {}), "");
    // Off writes the style alone, without the width and colour attributes that go with an
    // underline that is on.
    EXPECT_EQ(with([](CharProps& c) { c.underline = false; }), R"( style:text-underline-style="none")");
    EXPECT_EQ(with([](CharProps& c) { c.strike = false; }), R"( style:text-line-through-style="none")");
    EXPECT_EQ(with([](CharProps& c) { c.caps = false; }), R"( fo:text-transform="none")");
    // The sense flips here: hidden = false becomes display "true", and hidden = true becomes
    // "none".
    EXPECT_EQ(with([](CharProps& c) { c.hidden = false; }), R"( text:display="true")");
    // Assigning an empty inner optional still sets the outer one, which means "no highlight" and
    // is written as transparent. An unset property writes nothing.
    EXPECT_EQ(with([](CharProps& c) { c.highlight = std::optional<std::uint32_t>(); }),
              R"( fo:background-color="transparent")");
    // With three parts just the language is kept, so neither "Latn" nor "RS" appears as a country.
    EXPECT_EQ(with([](CharProps& c) { c.lang = "sr-Latn-RS"; }), R"( fo:language="sr")");
    EXPECT_EQ(with([](CharProps& c) { c.lang = "a\"b"; }), R"( fo:language="a&quot;b")");
    EXPECT_EQ(with([](CharProps& c) { c.lang = "x-<>"; }), R"( fo:language="x" fo:country="&lt;&gt;")");
    EXPECT_EQ(with([](CharProps& c) { c.lang_east_asia = "ja-JP"; }),
              R"( style:language-asian="ja" style:country-asian="JP")");
}

// One row of input and expected output. An empty optional leaves the property unset, which is not
// the same as zero.
struct PositionCase {
    std::optional<std::int64_t> position;
    std::optional<std::int64_t> size;
    std::optional<VertAlign> align;
    std::string text;  // the style:text-position value, empty for none
};

TEST(TextAttrsTest, TextPositionRules) {
    // Superscript and Subscript win outright. Otherwise the value is position / size in percent,
    // so 38'100 / 152'400 gives 25%. A result of 0% is dropped unless Baseline asks for it
    // explicitly. The lower limit on the base turns 12'700 over a size of 0 into 100% instead of a
    // division by zero.
    const PositionCase cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {std::nullopt, std::nullopt, VertAlign::Superscript, "super 58%"},
        {std::nullopt, std::nullopt, VertAlign::Subscript, "sub 58%"},
        {std::nullopt, std::nullopt, VertAlign::Baseline, "0% 100%"},
        {139'700, 152'400, VertAlign::Superscript, "super 58%"},  // whatever the position
        {-139'700, std::nullopt, VertAlign::Subscript, "sub 58%"},
        {38'100, 152'400, VertAlign::Baseline, "25% 100%"},  // 3 pt of 12 pt
        {38'100, 152'400, std::nullopt, "25% 100%"},
        {-38'100, 152'400, std::nullopt, "-25% 100%"},
        {0, 152'400, std::nullopt, ""},
        {0, 152'400, VertAlign::Baseline, "0% 100%"},
        {12'700, std::nullopt, std::nullopt, "9% 100%"},   // base 11 pt: 9.09
        {69'850, std::nullopt, std::nullopt, "50% 100%"},  // 5.5 of 11
        {63, 152'400, std::nullopt, ""},                   // rounds to 0
        {12'700, 0, std::nullopt, "100% 100%"},            // base at least 1 pt
        {12'700, 6'350, std::nullopt, "100% 100%"},
    };
    for (const PositionCase& c : cases) {
        CharProps p;
        if (c.position) p.position = emu(*c.position);
        if (c.size) p.size = emu(*c.size);
        p.vert_align = c.align;
        std::string attrs = text_attrs(p, {});
        // Setting a size also writes font-size attributes, so the one value is cut out here. If
        // the attribute is missing, got stays empty and matches the rows that expect "".
        std::string::size_type at = attrs.find("style:text-position=\"");
        std::string got;
        if (at != std::string::npos) {
            // 21 is the length of the searched text including its opening quote; the two have to
            // change together.
            at += 21;
            got = attrs.substr(at, attrs.find('"', at) - at);
        }
        EXPECT_EQ(got, c.text) << c.position.value_or(-1) << " " << c.size.value_or(-1);
    }
}

TEST(WholeSpacingTest, BothOrNeither) {
    StyleSheet sheet;
    Style body;
    body.id = "Body";
    body.para_props.space_before = emu(50'800);
    body.para_props.space_after = emu(101'600);
    sheet.styles.emplace("Body", body);
    Style automatic;
    automatic.id = "Auto";
    automatic.para_props.space_before_auto = true;
    sheet.styles.emplace("Auto", automatic);

    // Just one side is set, so the other is filled from the style: before becomes Body's 50'800,
    // while the paragraph's own 12'700 wins over Body's 101'600.
    ParaProps after_only;
    after_only.space_after = emu(12'700);
    ParaProps got = whole_spacing(sheet, "Body", after_only);
    EXPECT_EQ(got.space_before, emu(50'800));
    EXPECT_EQ(got.space_after, emu(12'700));
    EXPECT_EQ(para_attrs(got).attrs, R"( fo:margin-top="4pt" fo:margin-bottom="1pt")");

    ParaProps before_only;
    before_only.space_before = emu(0);
    before_only.align = Alignment::Center;
    // Without a style the missing side becomes an explicit zero, and unrelated properties such as
    // the alignment pass through.
    got = whole_spacing(sheet, std::nullopt, before_only);
    EXPECT_EQ(got.space_before, emu(0));
    EXPECT_EQ(got.space_after, emu(0));
    EXPECT_EQ(got.align, Alignment::Center);

    // Automatic spacing resolves to 14 pt.
    got = whole_spacing(sheet, "Auto", after_only);
    EXPECT_EQ(got.space_before, emu(177'800));

    // Contextual spacing alone also triggers the fill, and both sides then come from the style.
    ParaProps contextual;
    contextual.contextual_spacing = true;
    got = whole_spacing(sheet, "Body", contextual);
    EXPECT_EQ(got.space_before, emu(50'800));
    EXPECT_EQ(got.space_after, emu(101'600));

    // With no spacing property set, the input has to come back unchanged even though Body defines
    // both sides.
    ParaProps neither;
    neither.indent_left = emu(1);
    EXPECT_EQ(whole_spacing(sheet, "Body", neither), neither);
    // With both sides already set there is nothing to fill, so Body's values must not show.
    ParaProps both;
    both.space_before = emu(1);
    both.space_after = emu(2);
    EXPECT_EQ(whole_spacing(sheet, "Body", both), both);
}

}  // namespace TAVRINEL_FILE_LOCAL
