/*
 * Checks that styles, numbering levels and document settings turn into the expected XML elements
 * and that elements read back as the expected values. Writers are checked by flattening an element
 * to one line of text, readers by parsing short handwritten snippets, and round trips by comparing
 * whole structures. Many snippets are malformed on purpose and fix what the reader falls back to.
 * Reading a style sheet also installs a map of style ids that outlives the call, so a test that
 * fills it has to clear it again.
 */
#include "codec-kzx/parts/numbering.h"
#include "codec-kzx/parts/settings.h"
#include "codec-kzx/parts/styles.h"
#include "parts_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx;
using namespace tavrinel_text_model::styles;
using namespace tavrinel_text_model::numbering;
using codec_kzx::xml::Element;
using parts_fixture::el;
using parts_fixture::line;
using tavrinel_text_model::DocSettings;

// List styles are children of the same element as the other styles, so one read fills both
// members.
struct ReadBack {
    StyleSheet sheet;
    NumberingDefs numbering;
};

ReadBack read(const Element& root) {
    ReadBack r;
    styles::read_styles(root, r.sheet, r.numbering);
    return r;
}

TEST(KzxStyles, EmptySheetWritesOnlyListStyles) {
    EXPECT_EQ(line(styles::styles_el({}, {})), "<m:styles/>");
    // The key 5 becomes the id "A5", and a definition without levels still gets its element.
    std::map<std::uint32_t, AbstractNum> abstracts{{5, AbstractNum{}}};
    EXPECT_EQ(line(styles::styles_el({}, abstracts)), R"(<m:styles><t:list-style id="A5"/></m:styles>)");
}

TEST(KzxStyles, DefaultsAndTheme) {
    StyleSheet s;
    // Only a character default is set, yet the paragraph defaults are written next to it as an
    // empty element.
    s.char_defaults.size = Length{254000};
    s.theme_fonts.minor_latin = "Calibri";
    // The two script lists name different scripts, so each gives its own font-script element, with
    // the major one first.
    s.theme_fonts.major_scripts = {{"Cyrl", "Times"}};
    s.theme_fonts.minor_scripts = {{"Arab", "Arial"}};
    Element root = styles::styles_el(s, {});
    EXPECT_EQ(line(root), R"(<m:styles><m:defaults><t:ppr/><t:rpr size="254000"/></m:defaults>)"
                          R"(<m:theme><m:fonts minor="Calibri"><m:font-script script="Cyrl" major="Times"/>)"
                          R"(<m:font-script script="Arab" minor="Arial"/></m:fonts></m:theme></m:styles>)");
    EXPECT_EQ(read(root).sheet, s);

    // An empty major font reads as a set but empty name. A font-script without a script attribute
    // is stored under an empty key and can feed both lists, while one that names no font adds
    // nothing.
    auto both = read(el(R"(<m:styles><m:theme><m:fonts major=""><m:font-script major="a" minor="b"/>)"
                        R"(<m:font-script script="x"/></m:fonts></m:theme></m:styles>)"));
    EXPECT_EQ(both.sheet.theme_fonts.major_latin, "");
    EXPECT_EQ(both.sheet.theme_fonts.major_scripts, (ScriptFonts{{"", "a"}}));
    EXPECT_EQ(both.sheet.theme_fonts.minor_scripts, (ScriptFonts{{"", "b"}}));
}

TEST(KzxStyles, HashedIdsResolveForReferences) {
    std::string long_id;
    for (int i = 0; i < 20; ++i) long_id += "Ж";  // 40 bytes
    StyleSheet s;
    s.styles[long_id] = Style{.id = long_id, .name = "Long"};
    // The child refers to the long id twice, so both references must be turned back into the raw
    // id when read.
    s.styles["Child"] = Style{.id = "Child", .based_on = long_id, .next = long_id};
    Element root = styles::styles_el(s, {});
    // The long id is written in a short form starting with "h-", and the raw id travels in an
    // extra attribute, from which the reader can restore it.
    std::string written = xml::style_id_out(long_id);
    ASSERT_TRUE(written.starts_with("h-"));
    EXPECT_NE(line(root).find(R"(m:x-attrs="id-raw=)" + long_id), std::string::npos);
    EXPECT_EQ(read(root).sheet, s);
    EXPECT_EQ(xml::style_id_in(written), long_id);  // the map stays installed for the content part
    // The id map is shared by the whole process, so leaving it filled would let these ids reach
    // later tests.
    xml::set_style_ids({});
}

TEST(KzxStyles, StyleAttributesReadAs) {
    // Expects exactly one style, and returns a default one if there is none, so a failed read does
    // not dereference the end of the map.
    auto style = [](std::string_view snippet) {
        auto r = read(el("<m:styles>" + std::string(snippet) + "</m:styles>"));
        EXPECT_EQ(r.sheet.styles.size(), 1u) << snippet;
        return r.sheet.styles.empty() ? Style{} : r.sheet.styles.begin()->second;
    };
    // The kind in the extra attribute wins over the plain one, so a numbering style written as a
    // paragraph style gets its real kind back.
    EXPECT_EQ(style(R"(<m:style id="n" kind="paragraph" m:x-attrs="kind=numbering"/>)").kind, StyleKind::Numbering);
    // Kind names are case-sensitive: "Table" is unknown and falls back to a paragraph style.
    EXPECT_EQ(style(R"(<m:style id="t" kind="Table"/>)").kind, StyleKind::Paragraph);
    EXPECT_EQ(style(R"(<m:style id="c" kind="character"/>)").kind, StyleKind::Character);
    // "on" counts as true, but "yes" does not.
    EXPECT_TRUE(style(R"(<m:style id="d" default="on"/>)").is_default);
    EXPECT_FALSE(style(R"(<m:style id="d" default="yes"/>)").is_default);
    // With a repeated id the later style replaces the earlier one, so the helper's count of one
    // still holds.
    EXPECT_EQ(style(R"(<m:style id="a" name="first"/><m:style id="a" name="second"/>)").name, "second");
    // A style without an id is dropped. This case bypasses the helper, which insists on one style.
    EXPECT_EQ(read(el(R"(<m:styles><m:style name="no id"/></m:styles>)")).sheet.styles.size(), 0u);

    // A margin attribute alone is not enough: without the margins marker in the extra attribute,
    // the style has no cell margins.
    Style margins = style(R"(<m:style id="m"><tb:tpr cell-margin-top="5"/></m:style>)");
    EXPECT_EQ(margins.cell_margins, std::nullopt);
    // The marker counts even with an empty value, and now the same top margin of 5 is read. The
    // border side with style "none" comes back as an empty border.
    Style tpr = style(R"(<m:style id="m"><tb:tpr cant-split="1" cell-margin-top="5" m:x-attrs="margins=;borders=1">)"
                      R"(<tb:borders><tb:border side="left" style="none"/></tb:borders></tb:tpr></m:style>)");
    EXPECT_EQ(tpr.cant_split, true);
    EXPECT_EQ(tpr.cell_margins, (CellMargins{.top = Length{5}}));
    EXPECT_EQ(tpr.table_borders, (TableBorders{.left = std::optional<Border>()}));
}

TEST(KzxStyles, TableStyleRoundTrip) {
    StyleSheet s;
    Style numbering{.id = "Num", .kind = StyleKind::Numbering};
    // Both sets are present but hold nothing, which must stay different from not being there at
    // all.
    Style empty_sets{
        .id = "T1", .kind = StyleKind::Table, .table_borders = TableBorders{}, .cell_margins = CellMargins{}};
    // Here cant_split is explicitly false, which must not read back as unset.
    Style full{.id = "T2",
               .kind = StyleKind::Table,
               .para_props = ParaProps{.keep_next = true},
               .char_props = CharProps{.bold = true},
               .is_default = true,
               .table_borders = TableBorders{.inside_v = Border{Length{1}, 2, Length{3}}},
               .cell_margins = CellMargins{.left = Length{7}},
               .cant_split = false};
    for (const Style* st : {&numbering, &empty_sets, &full}) s.styles[st->id] = *st;
    Element root = styles::styles_el(s, {});
    EXPECT_EQ(line(root).find("<tb:borders/>"), std::string::npos);
    // No border element is written for the empty set, so the two markers are what tells the reader
    // that the sets exist.
    EXPECT_NE(line(root).find(R"(<tb:tpr m:x-attrs="margins=1;borders=1"/>)"), std::string::npos);
    EXPECT_EQ(read(root).sheet, s);
}

TEST(KzxNumbering, LevelWritingAndReading) {
    // Uses a start of 0 and an empty text, values a writer could mistake for missing ones; both
    // are written out.
    Level plain{.start = 0, .format = NumFormat::None, .text = "", .suffix = Suffix::Nothing};
    EXPECT_EQ(line(styles::level_el(2, plain)),
              R"(<t:level n="2" format="none" text="" start="0" align="left" suffix="nothing"/>)");
    // The level number is not part of the level, so it is passed in on writing and comes back as
    // the first half of the pair.
    EXPECT_EQ(styles::get_level(styles::level_el(2, plain)), std::pair(std::uint8_t{2}, plain));

    // The paragraph style has no plain attribute and goes into the extra one, and Start is written
    // as "left".
    Level full{.start = 7,
               .format = NumFormat::RussianUpper,
               .paragraph_style = "Заголовок 1",
               .text = "%1.",
               .align = Alignment::Start,
               .para_props = ParaProps{.indent_left = Length{5}},
               .char_props = CharProps{.italic = true},
               .legal = true};
    Element written = styles::level_el(0, full);
    EXPECT_EQ(line(written), R"(<t:level n="0" format="russian-upper" text="%1." start="7" align="left" )"
                             R"(suffix="tab" legal="1" m:x-attrs="paragraph-style=Заголовок 1">)"
                             R"(<t:rpr italic="1"/><t:ppr indent-left="5"/></t:level>)");
    // Alignment is the one member that changes on the way, so the expected level differs from the
    // written one in nothing else.
    Level back = full;
    back.align = Alignment::Left;
    EXPECT_EQ(styles::get_level(written).second, back);

    // Values that cannot be read leave the default in place: "Decimal" in the wrong case, a start
    // of -1, the level number "x", which gives 0. Blanks around a start value are accepted, so " 7
    // " gives 7. A plain paragraph-style attribute is ignored, and the two property elements may
    // come in either order.
    struct Case {
        std::string_view snippet;
        Level expected;
        std::uint8_t n;
    } cases[] = {
        {R"(<t:level format="Decimal" start="-1"/>)", Level{}, 0},
        {R"(<t:level format="roman" start=""/>)", Level{}, 0},
        {R"(<t:level n="x" start=" 7 " suffix="Space"/>)", Level{.start = 7}, 0},
        {R"(<t:level n="3" align="both" suffix="space"/>)", Level{.align = Alignment::Justify, .suffix = Suffix::Space},
         3},
        {R"(<t:level align="start" paragraph-style="P"/>)", Level{}, 0},
        {R"(<t:level><t:ppr indent-left="1"/><t:rpr bold="1"/></t:level>)",
         Level{.para_props = ParaProps{.indent_left = Length{1}}, .char_props = CharProps{.bold = true}}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(styles::get_level(el(c.snippet)), std::pair(c.n, c.expected)) << c.snippet;
}

TEST(KzxNumbering, ListStyleIds) {
    NumberingDefs defs;
    // After all seven ids only key 3 may exist. A missing or negative number adds no key, and
    // 4294967296, one more than 32 bits can hold, must not wrap round to key 0.
    for (std::string_view id : {"A+3", "A", "A-1", "B3", " A3", "A4294967296", "A 3"})
        styles::read_list_style(el(R"(<t:list-style id=")" + std::string(id) + R"("/>)"), defs);
    EXPECT_EQ(defs.abstracts.size(), 1u);
    EXPECT_TRUE(defs.abstracts.contains(3));

    // Both levels have number 2, and the later one with start 5 wins.
    styles::read_list_style(
        el(R"(<t:list-style id="A1"><t:level n="2" start="4"/><t:level n="2" start="5"/></t:list-style>)"), defs);
    EXPECT_EQ(defs.abstracts.at(1).levels.at(2).start, 5u);
}

TEST(KzxSettings, WritingAndReading) {
    // The default tab is written even for untouched settings, and it is the only setting that is.
    EXPECT_EQ(line(styles::settings_el({})),
              R"(<m:settings><m:group name="write"><m:setting name="default-tab" type="length">457200</m:setting>)"
              R"(</m:group></m:settings>)");
    // Flags set to false stand beside flags set to true, because an explicit false has to survive
    // as such and not turn into unset. The tab of -1 shows that negative lengths are kept.
    DocSettings full{.default_tab = Length{-1},
                     .compat_mode = 15,
                     .do_not_use_html_auto_spacing = true,
                     .suppress_spacing_before_after_page_break = false,
                     .split_page_break_and_paragraph_mark = true,
                     .endnote_format = NumFormat::LowerRoman,
                     .auto_hyphenation = false,
                     .page_color = 0x00FFCC,
                     .track_changes = true};
    EXPECT_EQ(styles::read_settings(styles::settings_el(full)), full);
    EXPECT_TRUE(
        line(styles::settings_el(full)).contains(R"(<m:setting name="page-color" type="color">#00FFCC</m:setting>)"))
        << line(styles::settings_el(full));
    // Change tracking that is off is left out of the file.
    EXPECT_FALSE(line(styles::settings_el(DocSettings{})).contains("track-changes"));

    auto read = [](std::string_view settings) {
        return styles::read_settings(
            el(R"(<m:settings><m:group name="write">)" + std::string(settings) + "</m:group></m:settings>"));
    };
    // Lengths may carry a unit: an inch is 914400 units, so half an inch gives 457200.
    EXPECT_EQ(read(R"(<m:setting name="default-tab">0.5in</m:setting>)").default_tab, Length{457200});
    // An unreadable length leaves the earlier value 1 standing. The compatibility mode below
    // behaves the other way round.
    EXPECT_EQ(
        read(R"(<m:setting name="default-tab">1</m:setting><m:setting name="default-tab">abc</m:setting>)").default_tab,
        Length{1});
    EXPECT_EQ(read(R"(<m:setting name="compat-mode"> 15 </m:setting>)").compat_mode, 15);
    // 256 is refused, not wrapped round to 0, and a lone sign or an empty text is no number
    // either.
    for (std::string_view bad : {"256", "-1", "+", ""})
        EXPECT_EQ(read(R"(<m:setting name="compat-mode">)" + std::string(bad) + "</m:setting>").compat_mode,
                  std::nullopt);
    // The later, unreadable value clears the 1 read before it.
    EXPECT_EQ(
        read(R"(<m:setting name="compat-mode">1</m:setting><m:setting name="compat-mode">x</m:setting>)").compat_mode,
        std::nullopt);
    // Blanks around the name are ignored, while an unknown name in the next check gives Decimal.
    EXPECT_EQ(read(R"(<m:setting name="endnote-format"> lower-roman </m:setting>)").endnote_format,
              NumFormat::LowerRoman);
    EXPECT_EQ(read(R"(<m:setting name="endnote-format">Roman</m:setting>)").endnote_format, NumFormat::Decimal);
    // The type attribute is not consulted: "true" is read as a flag although the type says int.
    EXPECT_EQ(read(R"(<m:setting name="auto-hyphenation" type="int">true</m:setting>)").auto_hyphenation, true);
    EXPECT_EQ(read(R"(<m:setting name="auto-hyphenation">yes</m:setting>)").auto_hyphenation, std::nullopt);
    // Only text directly inside the setting counts. The 9 in the nested element is skipped, and
    // "1" and "2" join to 12.
    EXPECT_EQ(read(R"(<m:setting name="compat-mode">1<m:b>9</m:b>2</m:setting>)").compat_mode, 12);

    // The group name must match in full, so "writer" is ignored, and the settings of both "write"
    // groups are merged.
    auto groups = styles::read_settings(
        el(R"(<m:settings><m:group name="writer"><m:setting name="compat-mode">1</m:setting></m:group>)"
           R"(<m:group name="write"><m:setting name="compat-mode">2</m:setting></m:group>)"
           R"(<m:group name="write"><m:setting name="auto-hyphenation">1</m:setting></m:group></m:settings>)"));
    EXPECT_EQ(groups.compat_mode, 2);
    EXPECT_EQ(groups.auto_hyphenation, true);
}

}  // namespace TAVRINEL_FILE_LOCAL
