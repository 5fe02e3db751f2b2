// Overlays of property records and the style cascade.
#include <gtest/gtest.h>

// Designated initializers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "tavrinel-text-model/styles.h"

namespace tavrinel_text_model::styles {
namespace TAVRINEL_FILE_LOCAL {

// Both are in EMU; 914400 / 12700 gives the usual 72 points to the inch.
constexpr std::int64_t POINT = 12700;
constexpr std::int64_t INCH = 914400;

// The id doubles as the name, and the defaults make a paragraph style without a parent. based_on
// is stored unchecked, so a test can name a parent before adding it, or build a cycle.
Style style(std::string id, std::optional<std::string> based_on = std::nullopt, StyleKind kind = StyleKind::Paragraph) {
    Style s;
    s.id = id;
    s.name = id;
    s.kind = kind;
    s.based_on = std::move(based_on);
    return s;
}

void add(StyleSheet& sheet, Style s) {
    // The key is a copy, so it does not depend on s while s is moved into the map. Adding an id
    // twice replaces the earlier style.
    std::string key = s.id;
    sheet.styles[key] = std::move(s);
}

// Turns a chain of pointers into ids, so that a failed comparison prints readable names. The order
// is kept: farthest ancestor first, the requested style last.
std::vector<std::string> ids(const std::vector<const Style*>& chain) {
    std::vector<std::string> out;
    for (const Style* s : chain) out.push_back(s->id);
    return out;
}

TEST(Overlay, FontSlotsMergeAndKeepInheritedSlots) {
    CharProps base;
    base.fonts = FontSet{.ascii = "Arial"};
    CharProps top;
    top.fonts = FontSet{.east_asian = "MS Mincho"};
    // Fonts merge slot by slot. Replacing the set as a whole would lose Arial here, because the
    // upper layer names only the East Asian face.
    base.overlay(top);
    ASSERT_TRUE(base.fonts);
    EXPECT_EQ(base.fonts->ascii, "Arial");
    EXPECT_EQ(base.fonts->east_asian, "MS Mincho");
}

// A layer that names a slot's face or theme font replaces both of that
// slot, and leaves the other slots as they were.
TEST(Overlay, SlotNameAndThemeGoTogether) {
    struct Case {
        const char* name;
        FontSet base, top, want;
    };
    // The theme field belongs to the same slot as ascii, and the other theme fields to the slot in
    // their name. So in the first row ascii removes theme but leaves theme_high_ansi, and in the
    // second theme removes ascii but leaves complex.
    const Case cases[] = {
        {"own face over an inherited theme",
         {.theme = "minorHAnsi", .theme_high_ansi = "minorHAnsi"},
         {.ascii = "Times New Roman"},
         {.ascii = "Times New Roman", .theme_high_ansi = "minorHAnsi"}},
        {"theme over an inherited face",
         {.ascii = "Arial", .complex = "Arial"},
         {.theme = "majorHAnsi"},
         {.complex = "Arial", .theme = "majorHAnsi"}},
        {"each slot apart",
         {.high_ansi = "A", .east_asian = "B", .complex = "C"},
         {.theme_high_ansi = "minorHAnsi", .theme_east_asian = "minorEastAsia"},
         {.complex = "C", .theme_high_ansi = "minorHAnsi", .theme_east_asian = "minorEastAsia"}},
        {"both of a slot",
         {.complex = "C", .theme_complex = "minorBidi"},
         {.complex = "D", .theme_complex = "majorBidi"},
         {.complex = "D", .theme_complex = "majorBidi"}},
    };
    for (const Case& c : cases) {
        CharProps base, top;
        base.fonts = c.base;
        top.fonts = c.top;
        base.overlay(top);
        ASSERT_TRUE(base.fonts) << c.name;
        EXPECT_EQ(*base.fonts, c.want) << c.name;
    }
}

TEST(Overlay, HighlightExplicitNoneWinsAbsentKeeps) {
    // Two levels of optional hold three states: the outer one empty says nothing about highlight,
    // the outer one present with an empty inner one says "no highlight", and both present give a
    // color.
    struct Case {
        std::optional<std::optional<std::uint32_t>> top;
        std::optional<std::optional<std::uint32_t>> expected;
    } cases[] = {
        {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{}},
        {std::nullopt, std::optional<std::uint32_t>{0xFFFF00}},
        {std::optional<std::uint32_t>{0x00FF00}, std::optional<std::uint32_t>{0x00FF00}},
    };
    // The base is yellow in every case, so the first row must end with a present but empty value,
    // and the second must still be yellow.
    for (const Case& c : cases) {
        CharProps base;
        base.highlight = std::optional<std::uint32_t>{0xFFFF00};
        CharProps top;
        top.highlight = c.top;
        base.overlay(top);
        EXPECT_EQ(base.highlight, c.expected);
    }
}

TEST(Overlay, TabsMergeByPositionKeepingClear) {
    ParaProps base;
    base.tabs = std::vector<TabStop>{{emu(1 * INCH)}, {emu(3 * INCH)}};
    ParaProps top;
    // The stops are given out of order, 3 inches before 2, so the sorted result below cannot come
    // from mere appending.
    top.tabs = std::vector<TabStop>{{emu(3 * INCH), TabAlign::Clear}, {emu(2 * INCH)}};
    base.overlay(top);
    // The Clear stop takes the place of the inherited stop at 3 inches and stays in the list. It
    // goes away later, when resolve_para builds the final tabs.
    std::vector<TabStop> expected{{emu(1 * INCH)}, {emu(2 * INCH)}, {emu(3 * INCH), TabAlign::Clear}};
    EXPECT_EQ(base.tabs, expected);
}

TEST(Overlay, EmptyTabListStaysPresent) {
    ParaProps base;
    ParaProps top;
    top.tabs = std::vector<TabStop>{};
    base.overlay(top);
    // A present empty list must not collapse into an absent one: the overlay has to carry over
    // that the field was set, even with nothing to merge.
    ASSERT_TRUE(base.tabs);
    EXPECT_TRUE(base.tabs->empty());
}

TEST(Overlay, BordersFrameAndLineReplaceWhole) {
    Border b{emu(6350), 0, emu(0)};
    ParaProps base;
    base.borders = ParaBorders{b, b, b, b};
    base.line = LineRule::exact(emu(20 * POINT));
    ParaProps top;
    // Naming only the bottom border drops the other three of the base. Borders are replaced as one
    // value, unlike font slots and tab stops, which merge.
    top.borders = ParaBorders{.bottom = b};
    top.line = LineRule::automatic(360);
    base.overlay(top);
    EXPECT_EQ(base.borders, (ParaBorders{.bottom = b}));
    EXPECT_EQ(base.line, LineRule::automatic(360));
}

TEST(Overlay, AbsentDiffersFromFalse) {
    CharProps a, b;
    b.bold = false;
    // Equality has to see whether a field is present, or the comparisons of whole records in these
    // tests would take an explicit false for an unset field.
    EXPECT_NE(a, b);
}

TEST(CellMarginsOverlay, PresentSidesReplace) {
    CellMargins m{emu(1), emu(2), emu(3), emu(4)};
    // left is the second member, so 2 becomes 9 and the sides left unset keep 1, 3 and 4.
    m.overlay(CellMargins{.left = emu(9)});
    EXPECT_EQ(m, (CellMargins{emu(1), emu(9), emu(3), emu(4)}));
}

TEST(Chain, CycleStopsBeforeRepeat) {
    StyleSheet sheet;
    add(sheet, style("A", "B"));
    add(sheet, style("B", "A"));
    // The walk from A reaches B, whose parent A has been seen, and stops there. Listed from the
    // farthest ancestor, that gives B, A. Without the stop the walk would never end.
    EXPECT_EQ(ids(sheet.chain("A")), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(ids(sheet.chain("B")), (std::vector<std::string>{"A", "B"}));
    // An unknown id gives an empty chain and not an error.
    EXPECT_TRUE(sheet.chain("C").empty());
}

TEST(Chain, CutAtThirtyTwoStyles) {
    StyleSheet sheet;
    for (int i = 0; i < 40; ++i)
        add(sheet, style("s" + std::to_string(i),
                         i < 39 ? std::optional<std::string>("s" + std::to_string(i + 1)) : std::nullopt));
    auto chain = ids(sheet.chain("s0"));
    // The walk from s0 takes s0 to s31 and leaves out s32 to s39. The cut falls on the farthest
    // ancestors, so the requested style is still there, at the back.
    ASSERT_EQ(chain.size(), 32u);
    EXPECT_EQ(chain.front(), "s31");
    EXPECT_EQ(chain.back(), "s0");
}

TEST(Chain, DefaultParagraphStyleIsFirstDefaultInIdOrder) {
    StyleSheet sheet;
    Style z = style("Z");
    z.is_default = true;
    // C sorts before M and is flagged as default too, but it is a character style and must be
    // passed over.
    Style c = style("C", std::nullopt, StyleKind::Character);
    c.is_default = true;
    Style m = style("M");
    m.is_default = true;
    // Z is added first, so M can win only by id order and not by order of insertion.
    add(sheet, z);
    add(sheet, c);
    add(sheet, m);
    ASSERT_NE(sheet.default_para_style(), nullptr);
    EXPECT_EQ(sheet.default_para_style()->id, "M");
    // An unknown id falls back to the default paragraph style, as an absent one does; chain on its
    // own returns nothing for an unknown id.
    EXPECT_EQ(ids(sheet.para_style_chain("nothing")), (std::vector<std::string>{"M"}));
    EXPECT_EQ(ids(sheet.para_style_chain(std::nullopt)), (std::vector<std::string>{"M"}));
}

// Bold of a run under a paragraph style, a character style, the defaults,
// a table style and direct formatting.
struct ToggleCase {
    // Becomes part of the test name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    // An empty value means that the layer leaves bold unset, which can resolve differently from
    // false.
    std::optional<bool> defaults, table, para, chr, direct;
    bool expected;
};

class ToggleTest : public testing::TestWithParam<ToggleCase> {};

TEST_P(ToggleTest, Bold) {
    const ToggleCase& c = GetParam();
    StyleSheet sheet;
    sheet.char_defaults.bold = c.defaults;
    Style t = style("T", std::nullopt, StyleKind::Table);
    t.char_props.bold = c.table;
    Style p = style("P");
    p.char_props.bold = c.para;
    Style ch = style("C", std::nullopt, StyleKind::Character);
    ch.char_props.bold = c.chr;
    add(sheet, t);
    add(sheet, p);
    add(sheet, ch);
    CharProps direct;
    direct.style = "C";
    direct.bold = c.direct;
    // The three styles are present in every case, and an unset bold makes a layer neutral, so a
    // row changes values and never the structure of the sheet.
    EXPECT_EQ(sheet.resolve_char_in("T", "P", direct).bold, c.expected);
}

// Bold toggles between the styles: paragraph true and character true cancel to false, while false
// and true give true. A direct value skips the toggling and stands as given. Where neither style
// sets bold, the table style's false replaces the defaults' true.
INSTANTIATE_TEST_SUITE_P(Cascade, ToggleTest,
                         testing::Values(ToggleCase{"ParaAndCharCancel", {}, {}, true, true, {}, false},
                                         ToggleCase{"DirectWins", {}, {}, true, true, true, true},
                                         ToggleCase{"ParaOnlyOverDefaultsFalse", false, {}, true, {}, {}, true},
                                         ToggleCase{"DefaultsTrue", true, {}, {}, {}, {}, true},
                                         ToggleCase{"TableStyleMakesBaseFalse", true, false, {}, {}, {}, false},
                                         ToggleCase{"CharOnly", {}, {}, {}, true, {}, true},
                                         ToggleCase{"ParaFalseCharTrue", {}, {}, false, true, {}, true},
                                         ToggleCase{"DirectFalseOverStyles", {}, {}, true, {}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cascade, UnderlineIsNotAToggle) {
    StyleSheet sheet;
    Style p = style("P");
    p.char_props.underline = true;
    Style c = style("C", std::nullopt, StyleKind::Character);
    c.char_props.underline = true;
    add(sheet, p);
    add(sheet, c);
    CharProps direct;
    direct.style = "C";
    // Both styles set underline. If it toggled as bold does, the two would cancel and this would
    // be false.
    EXPECT_TRUE(sheet.resolve_char("P", direct).underline);
}

TEST(Cascade, DefaultsOfAnEmptySheet) {
    StyleSheet sheet;
    // With no defaults, no styles and no direct properties, what comes back is the resolver's own
    // fallback. 127000 EMU is 10 pt, and the complex script size has the same fallback.
    ResolvedChar r = sheet.resolve_char(std::nullopt, {});
    EXPECT_EQ(r.font, "Times New Roman");
    EXPECT_EQ(r.size, emu(127000));
    EXPECT_EQ(r.size_cs, emu(127000));
    EXPECT_EQ(r.position, emu(0));
    EXPECT_EQ(r.vert_align, VertAlign::Baseline);
    EXPECT_FALSE(r.highlight);
    ResolvedPara p = sheet.resolve_para(std::nullopt, {});
    EXPECT_EQ(p.line, LineRule::automatic(240));
    EXPECT_TRUE(p.widow_control);
    EXPECT_EQ(p.align, Alignment::Left);
}

TEST(Cascade, ExplicitNoHighlightResolvesAbsent) {
    StyleSheet sheet;
    sheet.char_defaults.highlight = std::optional<std::uint32_t>{0xFFFF00};
    CharProps direct;
    // Present but empty, so it overrides the yellow of the defaults; leaving the field untouched
    // would let the yellow through, as the last check shows.
    direct.highlight = std::optional<std::uint32_t>{};
    EXPECT_FALSE(sheet.resolve_char(std::nullopt, direct).highlight);
    EXPECT_EQ(sheet.resolve_char(std::nullopt, {}).highlight, 0xFFFF00u);
}

TEST(Cascade, ComplexUsesComplexScriptValues) {
    StyleSheet sheet;
    CharProps direct;
    direct.size = emu(20 * POINT);
    direct.size_cs = emu(14 * POINT);
    direct.bold = true;
    direct.italic_cs = true;
    direct.fonts = FontSet{.ascii = "A", .complex = "X"};
    // complex() swaps in the complex script size, bold and italic. The bold of this run is true
    // but its complex script counterpart is unset, so the result is not bold; italic comes from
    // italic_cs alone.
    ResolvedChar cs = sheet.resolve_char(std::nullopt, direct).complex();
    EXPECT_EQ(cs.size, emu(14 * POINT));
    EXPECT_FALSE(cs.bold);
    EXPECT_TRUE(cs.italic);
    // The font field keeps the Latin face "A"; the complex face "X" is not moved into it.
    EXPECT_EQ(cs.font, "A");
}

struct FontCase {
    const char* name;
    FontSet fonts;
    std::optional<std::string> lang_east_asia;
    std::optional<std::string> lang_bidi;
    std::string expected;
};

class FontTest : public testing::TestWithParam<FontCase> {};

TEST_P(FontTest, Resolves) {
    const FontCase& c = GetParam();
    StyleSheet sheet;
    // The tags are script codes, so a language must first be turned into a script: zh-TW into
    // Hant, and from there to MingLiU.
    sheet.theme_fonts.minor_scripts = {{"Hans", "SimSun"}, {"Hant", "MingLiU"}, {"Arab", "Arial"}};
    sheet.theme_fonts.major_latin = "Major Latin";
    // With no complex script face in the theme, a minorBidi font can be found only through the
    // script table.
    sheet.theme_fonts.minor_cs = std::nullopt;
    CharProps direct;
    direct.fonts = c.fonts;
    direct.lang_east_asia = c.lang_east_asia;
    direct.lang_bidi = c.lang_bidi;
    EXPECT_EQ(sheet.resolve_char(std::nullopt, direct).font, c.expected);
}

// In zh-Hant-CN the script subtag outranks the region, which alone would give SimSun. An
// underscore (zh_MO) and odd case (AR-sa) are accepted. A theme name that finds no face falls back
// to the ascii face, then to Times New Roman. An East Asian face alone never becomes the main
// font.
INSTANTIATE_TEST_SUITE_P(
    Cascade, FontTest,
    testing::Values(FontCase{"TaiwanTraditional", {.theme = "minorEastAsia"}, "zh-TW", {}, "MingLiU"},
                    FontCase{"ChinaSimplified", {.theme = "minorEastAsia"}, "zh-CN", {}, "SimSun"},
                    FontCase{"HantScriptSubtag", {.theme = "minorEastAsia"}, "zh-Hant-CN", {}, "MingLiU"},
                    FontCase{"MacaoTraditional", {.theme = "minorEastAsia"}, "zh_MO", {}, "MingLiU"},
                    FontCase{"OnlyEastAsianSlot", {.east_asian = "SimSun"}, {}, {}, "Times New Roman"},
                    FontCase{"ThemeWinsOverAscii", {.ascii = "Arial", .theme = "majorHAnsi"}, {}, {}, "Major Latin"},
                    FontCase{"ThemeMissFallsBackToAscii", {.ascii = "Arial", .theme = "minorHAnsi"}, {}, {}, "Arial"},
                    FontCase{"HighAnsiAfterAscii", {.high_ansi = "Cambria"}, {}, {}, "Cambria"},
                    FontCase{"BidiByLanguage", {.theme = "minorBidi"}, {}, "AR-sa", "Arial"},
                    FontCase{"BidiUnknownLanguage", {.theme = "minorBidi"}, {}, "en-US", "Times New Roman"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run's own face is drawn where the document's defaults name theme fonts
// for every slot, as python-docx's template does.
TEST(Cascade, RunFontOverTheDefaultsThemeFonts) {
    StyleSheet sheet;
    sheet.theme_fonts.minor_latin = "Cambria";
    sheet.theme_fonts.major_latin = "Calibri";
    sheet.theme_fonts.minor_scripts = {{"Arab", "Times New Roman"}};
    sheet.char_defaults.fonts = FontSet{.theme = "minorHAnsi",
                                        .theme_high_ansi = "minorHAnsi",
                                        .theme_east_asian = "minorEastAsia",
                                        .theme_complex = "minorBidi"};
    // Selects the "Arab" entry of the minor scripts. That is why the complex face stays Times New
    // Roman in the rows that do not name one.
    sheet.char_defaults.lang_bidi = "ar-SA";
    Style heading = style("Heading1");
    // The heading names two of the four slots, so the East Asian and complex theme names still
    // come from the defaults.
    heading.char_props.fonts = FontSet{.theme = "majorHAnsi", .theme_high_ansi = "majorHAnsi"};
    add(sheet, heading);
    struct Case {
        const char* name;
        StyleId para_style;
        FontSet direct;
        std::string font, high_ansi, east_asia, cs;
    };
    // The expected faces are in the order main, high ANSI, East Asian, complex. With only ascii
    // set to Courier New, high ANSI still follows the theme to Cambria, but the East Asian slot,
    // which has no theme face, follows the main font to Courier New.
    const Case cases[] = {
        // The theme has no East Asian face for an English document: that
        // slot takes the Latin one.
        {"defaults", std::nullopt, {}, "Cambria", "Cambria", "Cambria", "Times New Roman"},
        {"own face",
         std::nullopt,
         {.ascii = "Times New Roman", .high_ansi = "Times New Roman"},
         "Times New Roman",
         "Times New Roman",
         "Times New Roman",
         "Times New Roman"},
        {"own ASCII face only",
         std::nullopt,
         {.ascii = "Courier New"},
         "Courier New",
         "Cambria",
         "Courier New",
         "Times New Roman"},
        {"heading style", "Heading1", {}, "Calibri", "Calibri", "Calibri", "Times New Roman"},
        {"own face in a heading",
         "Heading1",
         {.ascii = "Arial", .high_ansi = "Arial"},
         "Arial",
         "Arial",
         "Arial",
         "Times New Roman"},
        {"all four",
         std::nullopt,
         {.ascii = "A", .high_ansi = "H", .east_asian = "E", .complex = "C"},
         "A",
         "H",
         "E",
         "C"},
    };
    for (const Case& c : cases) {
        CharProps direct;
        // A row with no direct face leaves fonts absent, as in a run that names none, instead of
        // present with empty slots.
        if (c.direct != FontSet{}) direct.fonts = c.direct;
        const ResolvedChar r = sheet.resolve_char(c.para_style, direct);
        EXPECT_EQ(r.font, c.font) << c.name;
        EXPECT_EQ(r.high_ansi_face(), c.high_ansi) << c.name;
        EXPECT_EQ(r.east_asia_face(), c.east_asia) << c.name;
        EXPECT_EQ(r.cs_face(), c.cs) << c.name;
    }
}

// A slot nothing names takes the Latin face.
TEST(Cascade, OpenSlotsTakeTheLatinFace) {
    StyleSheet sheet;
    CharProps direct;
    direct.fonts = FontSet{.ascii = "Georgia"};
    // Only ascii is named and the sheet has no theme fonts, so the other three slots have nothing
    // of their own to resolve to.
    const ResolvedChar r = sheet.resolve_char(std::nullopt, direct);
    EXPECT_EQ(r.high_ansi_face(), "Georgia");
    EXPECT_EQ(r.east_asia_face(), "Georgia");
    EXPECT_EQ(r.cs_face(), "Georgia");
    const ResolvedChar none = sheet.resolve_char(std::nullopt, {});
    // With no face named anywhere, the slot takes the fallback of the main font.
    EXPECT_EQ(none.cs_face(), "Times New Roman");
}

TEST(ThemeFont, ScriptCodes) {
    // Short made-up face names keep the table readable; "zs" stands under Hans, which plain zh
    // must select.
    ScriptFonts scripts = {{"Arab", "a"}, {"Hebr", "h"}, {"Thaa", "t"}, {"Jpan", "j"},
                           {"Hang", "k"}, {"Syrc", "s"}, {"Hans", "zs"}};
    struct Case {
        const char* lang;
        std::optional<std::string> face;
    } cases[] = {{"fa-IR", "a"}, {"ckb", "a"}, {"yi", "h"},  {"dv-MV", "t"},          {"ja-JP", "j"},
                 {"ko", "k"},    {"syr", "s"}, {"zh", "zs"}, {"en-US", std::nullopt}, {"arb", std::nullopt}};
    // Codes are matched whole: "arb" begins like "ar" but finds nothing, while fa and ckb both
    // lead to Arab. en-US gives no face, and neither does an absent language below.
    for (const Case& c : cases) EXPECT_EQ(theme_font(c.lang, scripts), c.face) << c.lang;
    EXPECT_EQ(theme_font(std::nullopt, scripts), std::nullopt);
}

// before and after are the expected results in EMU. before_auto tells whether the spacing above
// still counts as automatic once the layers are merged.
struct SpacingCase {
    const char* name;
    ParaProps defaults, style, direct;
    std::int64_t before, after;
    bool before_auto;
};

class SpacingTest : public testing::TestWithParam<SpacingCase> {};

TEST_P(SpacingTest, Resolves) {
    const SpacingCase& c = GetParam();
    StyleSheet sheet;
    sheet.para_defaults = c.defaults;
    Style s = style("S");
    s.para_props = c.style;
    add(sheet, s);
    ResolvedPara r = sheet.resolve_para("S", c.direct);
    EXPECT_EQ(r.space_before, emu(c.before));
    EXPECT_EQ(r.space_after, emu(c.after));
    EXPECT_EQ(r.space_before_auto, c.before_auto);
}

// An explicit value in a higher layer switches off an inherited auto, and an auto in a higher
// layer hides an inherited value; 177800 EMU, or 14 pt, is what auto then resolves to. Setting
// auto to false does not erase anything: the 10 pt of the defaults stay.
INSTANTIATE_TEST_SUITE_P(Cascade, SpacingTest,
                         testing::Values(SpacingCase{"DirectExplicitBeatsStyleAuto",
                                                     {},
                                                     {.space_before_auto = true},
                                                     {.space_before = emu(6 * POINT)},
                                                     6 * POINT,
                                                     0,
                                                     false},
                                         SpacingCase{"DirectAutoBeatsStyleExplicit",
                                                     {},
                                                     {.space_before = emu(6 * POINT)},
                                                     {.space_before_auto = true},
                                                     177800,
                                                     0,
                                                     true},
                                         SpacingCase{"AutoFalseKeepsValue",
                                                     {.space_after = emu(10 * POINT)},
                                                     {.space_after_auto = false},
                                                     {},
                                                     0,
                                                     10 * POINT,
                                                     false},
                                         SpacingCase{"AutoFalseWithValueTakesIt",
                                                     {.space_after_auto = true},
                                                     {.space_after = emu(3 * POINT), .space_after_auto = false},
                                                     {},
                                                     0,
                                                     3 * POINT,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AlignCase {
    const char* name;
    std::optional<bool> style_bidi;
    std::optional<Alignment> direct;
    Alignment expected;
};

class AlignTest : public testing::TestWithParam<AlignCase> {};

TEST_P(AlignTest, BecomesPhysical) {
    const AlignCase& c = GetParam();
    StyleSheet sheet;
    Style s = style("S");
    // Direction comes from the style and alignment from the direct layer, so start and end can be
    // turned into sides only after the two are merged.
    s.para_props.bidi = c.style_bidi;
    add(sheet, s);
    ParaProps direct;
    direct.align = c.direct;
    EXPECT_EQ(sheet.resolve_para("S", direct).align, c.expected);
}

// In right-to-left text Start becomes Right and End becomes Left. An absent alignment acts as
// Start, so it gives Right there and Left otherwise. Justify names no side and passes through.
INSTANTIATE_TEST_SUITE_P(Cascade, AlignTest,
                         testing::Values(AlignCase{"StartRtl", true, Alignment::Start, Alignment::Right},
                                         AlignCase{"EndRtl", true, Alignment::End, Alignment::Left},
                                         AlignCase{"AbsentRtl", true, std::nullopt, Alignment::Right},
                                         AlignCase{"AbsentLtr", std::nullopt, std::nullopt, Alignment::Left},
                                         AlignCase{"EndLtr", false, Alignment::End, Alignment::Right},
                                         AlignCase{"JustifyStays", true, Alignment::Justify, Alignment::Justify}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cascade, NumIdZeroLeavesTheList) {
    StyleSheet sheet;
    Style s = style("List");
    s.para_props.numbering = NumRef{5, 1};
    add(sheet, s);
    EXPECT_EQ(sheet.resolve_para("List", {}).numbering, (NumRef{5, 1}));
    ParaProps direct;
    // An id of zero is a present value, so it replaces the inherited {5, 1} in the overlay; the
    // resolver then reports it as no numbering. An absent value would have kept the list.
    direct.numbering = NumRef{0, 0};
    EXPECT_FALSE(sheet.resolve_para("List", direct).numbering);
}

TEST(Cascade, ClearStopRemovesInheritedTab) {
    StyleSheet sheet;
    Style s = style("S");
    s.para_props.tabs = std::vector<TabStop>{{emu(2 * INCH)}, {emu(4 * INCH)}};
    add(sheet, s);
    ParaProps direct;
    direct.tabs = std::vector<TabStop>{{emu(2 * INCH), TabAlign::Clear}};
    // The Clear stop removes the inherited stop at 2 inches and must not show up in the resolved
    // tabs itself; the stop at 4 inches is untouched.
    EXPECT_EQ(sheet.resolve_para("S", direct).tabs, (std::vector<TabStop>{{emu(4 * INCH)}}));
}

TEST(Cascade, OutlineLevelNineIsBodyTextAndDropCapIsNoFrame) {
    StyleSheet sheet;
    ParaProps direct;
    direct.outline_level = 9;
    direct.frame = Frame{.drop_cap = true};
    ResolvedPara r = sheet.resolve_para(std::nullopt, direct);
    EXPECT_FALSE(r.outline_level);
    EXPECT_FALSE(r.frame);
    // 8 is the highest level that survives, since levels count from zero and 9 means body text.
    // The new frame has no drop_cap, so it comes through unchanged.
    direct.outline_level = 8;
    direct.frame = Frame{.x = emu(5)};
    r = sheet.resolve_para(std::nullopt, direct);
    EXPECT_EQ(r.outline_level, 8);
    EXPECT_EQ(r.frame, (Frame{.x = emu(5)}));
}

TEST(Cascade, LayerOrderDefaultsTableStyleLevelDirect) {
    StyleSheet sheet;
    // The number written is the rank of the layer: 1 for the defaults, 2 table style, 3 paragraph
    // style, 4 list level. Each layer above the table style leaves out one more field, so the
    // surviving number tells which layer won.
    sheet.para_defaults.indent_left = emu(1);
    sheet.para_defaults.indent_right = emu(1);
    sheet.para_defaults.indent_first = emu(1);
    Style t = style("T", std::nullopt, StyleKind::Table);
    t.para_props.indent_left = emu(2);
    t.para_props.indent_right = emu(2);
    t.para_props.indent_first = emu(2);
    Style p = style("P");
    p.para_props.indent_right = emu(3);
    p.para_props.indent_first = emu(3);
    add(sheet, t);
    add(sheet, p);
    ParaProps level;
    level.indent_first = emu(4);
    // The list level goes in as a pointer, and nullptr means that there is none. It lies above the
    // paragraph style, so indent_first ends as 4 and not 3.
    ResolvedPara r = sheet.resolve_para_in("T", "P", &level, {});
    EXPECT_EQ(r.indent_left, emu(2));
    EXPECT_EQ(r.indent_right, emu(3));
    EXPECT_EQ(r.indent_first, emu(4));
}

TEST(RowCantSplit, RowValueThenStyleChainThenDefault) {
    StyleSheet sheet;
    Style base = style("Base", std::nullopt, StyleKind::Table);
    base.cant_split = true;
    Style grid = style("Grid", "Base", StyleKind::Table);
    Style def = style("Def", std::nullopt, StyleKind::Table);
    def.is_default = true;
    def.cant_split = true;
    add(sheet, base);
    add(sheet, grid);
    // The row's own value wins even when it is false. Without one, Grid has nothing set and takes
    // true from its parent Base. An absent or unknown table style gives false.
    struct Case {
        StyleId table;
        std::optional<bool> row;
        bool expected;
    } cases[] = {{"Grid", false, false},
                 {"Grid", std::nullopt, true},
                 {std::nullopt, std::nullopt, false},
                 {"Missing", std::nullopt, false}};
    for (const Case& c : cases) EXPECT_EQ(sheet.row_cant_split(c.table, c.row), c.expected);
    // The default table style is added only now: present earlier, it would have changed the case
    // above that names no table style and expects false.
    add(sheet, def);
    EXPECT_TRUE(sheet.row_cant_split(std::nullopt, std::nullopt));
}

TEST(CascadeCache, SameResultsAndStyleEditsInvalidate) {
    StyleSheet sheet;
    sheet.char_defaults.size = emu(11 * POINT);
    sheet.para_defaults.space_after = emu(8 * POINT);
    Style t = style("T", std::nullopt, StyleKind::Table);
    t.char_props.bold = true;
    t.para_props.indent_left = emu(3);
    Style p = style("P", "Q");
    p.char_props.italic = true;
    p.para_props.space_before_auto = true;
    Style q = style("Q");
    q.char_props.fonts = FontSet{.ascii = "Q"};
    Style c = style("C", std::nullopt, StyleKind::Character);
    c.char_props.italic = true;
    for (Style* s : {&t, &p, &q, &c}) add(sheet, *s);

    // The lists include an unknown table style, and the character style C is used as a paragraph
    // style, so the cache must also agree with the sheet on ids that are missing or of the wrong
    // kind.
    std::vector<StyleId> tables{std::nullopt, "T", "missing"};
    std::vector<StyleId> paras{std::nullopt, "P", "Q", "C"};
    // The last run names the paragraph style P as its character style, another mismatch of kinds.
    std::vector<CharProps> runs{{}, {.bold = false, .style = "C"}, {.size = emu(1), .style = "P"}};
    ParaProps level{.space_before = emu(4)};
    std::vector<ParaProps> directs{{}, {.align = Alignment::End, .bidi = true}};

    CascadeCache cache;
    // Expected values come from the uncached sheet, so none are written out. The loops make 3 x 4
    // pairs of table and paragraph styles with 3 runs and 2 x 2 paragraph lookups each, 84
    // comparisons in all. sync comes first because the sheet may have changed since the last call.
    auto check = [&] {
        cache.sync(sheet);
        for (StyleId tbl : tables)
            for (StyleId para : paras) {
                for (const CharProps& run : runs)
                    EXPECT_EQ(cache.resolve_char_in(tbl, para, run), sheet.resolve_char_in(tbl, para, run));
                for (const ParaProps& d : directs) {
                    EXPECT_EQ(cache.resolve_para_in(tbl, para, nullptr, d),
                              sheet.resolve_para_in(tbl, para, nullptr, d));
                    EXPECT_EQ(cache.resolve_para_in(tbl, para, &level, d), sheet.resolve_para_in(tbl, para, &level, d));
                }
            }
    };
    check();
    // Q is the parent of P, so the edit must also reach what the cache holds for P, not only for Q
    // itself.
    sheet.styles["Q"].char_props.fonts = FontSet{.ascii = "Edited"};
    sheet.styles["P"].para_props.space_before_auto = false;
    // The sheet now resolves to new values, so an entry left over from before the edits shows up
    // as a difference.
    check();
    // Nothing has changed since the last sync; a repeated call must leave the cache correct.
    cache.sync(sheet);
    // P names no font, so "Edited" can come only from its parent. This pins the actual value,
    // where check shows only that cache and sheet agree.
    EXPECT_EQ(cache.resolve_char_in(std::nullopt, "P", {}).font, "Edited");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_text_model::styles
