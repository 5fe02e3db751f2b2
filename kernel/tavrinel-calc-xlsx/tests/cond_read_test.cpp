/*
 * Checks how conditional formatting is read from a worksheet, and the small model it is read into.
 * A rule goes one of two ways: a modelled kind becomes a typed value with areas, style and rank,
 * while an unsupported one is copied as XML text so that it isn't lost. The copying needs the
 * sheet's source text beside the parsed tree, so the helper passes both, made from the same
 * string. Colours are resolved against a palette and styles through their position in the dxf
 * list. The later tests cover the Russian names of rule kinds, the formulas behind rules and the
 * count of heap bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"

namespace cond = tavrinel_calc_xlsx::cond;
using cond::CondKind;
using cond::Point;
using tavrinel_calc_xlsx::sheet_layout::Merge;

namespace TAVRINEL_FILE_LOCAL {

// Each entry repeats the hex digit of its own index, so a wrong slot can be read from the failing
// value: theme 11 has to give 0xBBBBBB.
const cond::Palette PALETTE = {0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555,
                               0x666666, 0x777777, 0x888888, 0x999999, 0xAAAAAA, 0xBBBBBB};

// The kind of a single cfRule text.
std::optional<CondKind> kind_of(const std::string& rule) {
    // Only the start of the tag is supplied here. The caller's text carries the attributes and all
    // that follows, including the end of the element.
    auto e = sheet_test::parse("<cfRule xmlns=\"" + std::string(sheet_test::MAIN_NS) + "\" " + rule);
    return cond::rule_kind(e, PALETTE);
}

std::optional<cond::Color> color_of(const std::string& attrs) {
    auto e = sheet_test::parse("<color xmlns=\"" + std::string(sheet_test::MAIN_NS) + "\" " + attrs + "/>");
    return cond::color(&e, PALETTE);
}

// The x14 prefix is declared on the worksheet element, outside the rules, so a piece copied out of
// the text has to bring the declaration along to be readable alone.
cond::SheetRules read(const std::string& inner, std::vector<std::string> dxf_texts = {},
                      std::vector<cond::DiffStyle> dxfs = {}) {
    std::string text = sheet_test::worksheet(inner, " xmlns:x14=\"u14\"");
    auto tree = sheet_test::parse(text);
    return cond::read_sheet_rules(tree, text, dxfs, dxf_texts, PALETTE);
}

Point num(double v) {
    return Point{Point::Num{v}};
}

// Stricter than the colours of cell styles: indexed colours give none, and a tint is ignored, so
// theme 1 with tint 0.5 is still 0x111111. An unreadable rgb doesn't fall through to the theme.
TEST(CondRead, Colors) {
    struct Case {
        const char* attrs;
        std::optional<cond::Color> color;
    } cases[] = {
        {"rgb=\"FF00FF00\"", 0x00FF00},           {"rgb=\"00FF00\"", 0x00FF00},
        {"rgb=\" ff00ff00 \"", 0x00FF00},         {"rgb=\"+FF0000\"", 0xFF0000},
        {"rgb=\"zz\" theme=\"1\"", std::nullopt}, {"theme=\"11\"", 0xBBBBBB},
        {"theme=\"12\"", std::nullopt},           {"theme=\"1\" tint=\"0.5\"", 0x111111},
        {"indexed=\"10\"", std::nullopt},         {"auto=\"1\"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(color_of(c.attrs), c.color) << c.attrs;
    // A null pointer stands for a missing color element and gives no colour.
    EXPECT_EQ(cond::color(nullptr, PALETTE), std::nullopt);
}

// The fill comes from bgColor, and from fgColor when there is no bgColor, as in the second entry.
// Fields are font colour, fill, bold, italic.
TEST(CondRead, Dxfs) {
    auto styles = sheet_test::parse(
        "<styleSheet xmlns=\"" + std::string(sheet_test::MAIN_NS) +
        "\"><dxfs count=\"4\">"
        "<dxf><font><b/><color rgb=\"FF9C0006\"/></font><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill>"
        "</fill></dxf>"
        "<dxf><font><b val=\"0\"/><i/></font><fill><patternFill><fgColor theme=\"2\"/></patternFill></fill></dxf>"
        "<dxf><font><i val=\"false\"/></font></dxf><dxf/></dxfs></styleSheet>");
    auto d = cond::read_dxfs(styles, PALETTE);
    // The empty dxf keeps its place in the list, because rules refer to these styles by position.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], (cond::DiffStyle{0x9C0006, 0xFFC7CE, true, false}));
    EXPECT_EQ(d[1], (cond::DiffStyle{std::nullopt, 0x222222, false, true}));
    EXPECT_EQ(d[2], cond::DiffStyle{});
    EXPECT_EQ(d[3], cond::DiffStyle{});
}

TEST(CondRead, RuleKinds) {
    using K = std::optional<CondKind>;
    // Three points shared by several cases: lowest value, 50th percentile, highest value.
    const std::string three = "<cfvo type=\"min\"/><cfvo type=\"percentile\" val=\"50\"/><cfvo type=\"max\"/>";
    // Covers what makes a rule count as modelled. A comparison needs its first formula, while the
    // second is optional even for between, and a third is ignored. A colour scale needs as many
    // colours as points, all of them resolvable: three points with two colours give none, and so
    // do four with four. A data bar takes its first two points, ignores further ones and falls
    // back to a default colour.
    struct Case {
        // For top10 the rank may have spaces around it, and "-1" falls back to 10. For
        // aboveAverage the stdDev "7" is held down to 3, whereas "300" and "x" become 0. Switches
        // take "1" and "true"; "True" counts as off, and "False" leaves aboveAverage on.
        std::string rule;
        // nullopt marks a rule that isn't modelled. An icon set gives it when the points don't
        // match the number in the set's name, such as three points for 5Arrows, and when single
        // icons are replaced through cfIcon. Without a name the set is 3TrafficLights1.
        K kind;
    } cases[] = {
        {"type=\"cellIs\" operator=\"between\"><formula>1</formula><formula>10</formula></cfRule>",
         CondKind{CondKind::CellIs{cond::CellOp::Between, "1", "10"}}},
        {"type=\"cellIs\" operator=\"between\"><formula>1</formula></cfRule>",
         CondKind{CondKind::CellIs{cond::CellOp::Between, "1", std::nullopt}}},
        {"type=\"cellIs\" operator=\"lessThanOrEqual\"><formula>A1</formula><formula>2</formula><formula>3</formula>"
         "</cfRule>",
         CondKind{CondKind::CellIs{cond::CellOp::LessThanOrEqual, "A1", "2"}}},
        {"type=\"cellIs\" operator=\"equal\"/>", std::nullopt},
        {"type=\"cellIs\" operator=\"Equal\"><formula>1</formula></cfRule>", std::nullopt},
        {"type=\"containsText\" text=\"ab\"><formula>ignored</formula></cfRule>",
         CondKind{CondKind::ContainsText{"ab"}}},
        {"type=\"containsText\"/>", CondKind{CondKind::ContainsText{""}}},
        {"type=\"duplicateValues\"/>", CondKind{CondKind::DuplicateValues{}}},
        {"type=\"uniqueValues\"/>", CondKind{CondKind::UniqueValues{}}},
        {"type=\"colorScale\"><colorScale>" + three +
             "<color rgb=\"FFF8696B\"/><color rgb=\"FFFFEB84\"/><color rgb=\"FF63BE7B\"/></colorScale></cfRule>",
         CondKind{CondKind::ColorScale{{{Point{Point::Min{}}, 0xF8696B},
                                        {Point{Point::Percentile{50}}, 0xFFEB84},
                                        {Point{Point::Max{}}, 0x63BE7B}}}}},
        {"type=\"colorScale\"><colorScale>" + three +
             "<color rgb=\"FFF8696B\"/><color rgb=\"FF63BE7B\"/></colorScale>"
             "</cfRule>",
         std::nullopt},
        {"type=\"colorScale\"><colorScale>" + three +
             "<cfvo type=\"max\"/><color rgb=\"FF000001\"/>"
             "<color rgb=\"FF000002\"/><color rgb=\"FF000003\"/><color rgb=\"FF000004\"/></colorScale></cfRule>",
         std::nullopt},
        {"type=\"colorScale\"><colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF000001\"/>"
         "<color theme=\"12\"/></colorScale></cfRule>",
         std::nullopt},
        {"type=\"dataBar\"><dataBar><cfvo type=\"min\"/></dataBar></cfRule>", std::nullopt},
        {"type=\"dataBar\"><dataBar>" + three + "</dataBar></cfRule>",
         CondKind{CondKind::DataBar{Point{Point::Min{}}, Point{Point::Percentile{50}}, cond::DEFAULT_BAR_COLOR, {}}}},
        {"type=\"dataBar\"><dataBar><cfvo type=\"num\" val=\" 1.5 \"/><cfvo type=\"percent\" val=\"9\"/>"
         "<color rgb=\"FF123456\"/></dataBar></cfRule>",
         CondKind{CondKind::DataBar{num(1.5), Point{Point::Percent{9}}, 0x123456, {}}}},
        {"type=\"dataBar\"><dataBar><cfvo type=\"formula\" val=\"A1\"/><cfvo type=\"num\" val=\"abc\"/>"
         "<cfvo type=\"min\"/></dataBar></cfRule>",
         std::nullopt},
        {"type=\"top10\"/>", CondKind{CondKind::Top10{false, false, 10}}},
        {"type=\"top10\" rank=\" 5 \" bottom=\"1\" percent=\"true\"/>", CondKind{CondKind::Top10{true, true, 5}}},
        {"type=\"top10\" rank=\"-1\" bottom=\"True\"/>", CondKind{CondKind::Top10{false, false, 10}}},
        {"type=\"aboveAverage\" stdDev=\"7\"/>", CondKind{CondKind::AboveAverage{false, false, 3}}},
        {"type=\"aboveAverage\" stdDev=\"300\"/>", CondKind{CondKind::AboveAverage{false, false, 0}}},
        {"type=\"aboveAverage\" stdDev=\"x\"/>", CondKind{CondKind::AboveAverage{false, false, 0}}},
        {"type=\"aboveAverage\" aboveAverage=\"0\" equalAverage=\"1\" stdDev=\"2\"/>",
         CondKind{CondKind::AboveAverage{true, true, 2}}},
        {"type=\"aboveAverage\" aboveAverage=\"False\"/>", CondKind{CondKind::AboveAverage{false, false, 0}}},
        {"type=\"expression\"><formula>$A1&gt;0</formula></cfRule>", CondKind{CondKind::Expression{"$A1>0"}}},
        {"type=\"expression\"/>", std::nullopt},
        {"type=\"iconSet\"><iconSet>" + three + "</iconSet></cfRule>",
         CondKind{CondKind::IconSet{"3TrafficLights1",
                                    {Point{Point::Min{}}, Point{Point::Percentile{50}}, Point{Point::Max{}}},
                                    false,
                                    false}}},
        {"type=\"iconSet\"><iconSet iconSet=\"5Arrows\">" + three + "</iconSet></cfRule>", std::nullopt},
        {"type=\"iconSet\"><iconSet iconSet=\"3Stars\" reverse=\"1\" showValue=\"0\">" + three + "</iconSet></cfRule>",
         CondKind{CondKind::IconSet{
             "3Stars", {Point{Point::Min{}}, Point{Point::Percentile{50}}, Point{Point::Max{}}}, true, true}}},
        {"type=\"iconSet\"><iconSet iconSet=\"3Arrows\">" + three +
             "<cfIcon iconSet=\"3Flags\" iconId=\"0\"/></iconSet></cfRule>",
         std::nullopt},
        {"type=\"timePeriod\" timePeriod=\"today\"><formula>anything</formula></cfRule>",
         CondKind{CondKind::TimePeriod{"today"}}},
        {"type=\"timePeriod\" timePeriod=\"Today\"/>", std::nullopt},
        {"type=\"containsBlanks\"/>", std::nullopt},
        {"type=\"notContainsErrors\"/>", std::nullopt},
        {"type=\"beginsWith\" text=\"a\"/>", std::nullopt},
        {"priority=\"1\"/>", std::nullopt},
    };
    // The rule text is printed on a mismatch, as the table has no names for its cases.
    for (const auto& c : cases) EXPECT_EQ(kind_of(c.rule), c.kind) << c.rule;
}

// Rules are sorted by priority, lowest number first, with negative numbers allowed. Equal numbers
// keep the order of the file, so 5a stays ahead of 5b. An unreadable or missing priority goes to
// the end, again in file order.
TEST(CondRead, PriorityOrder) {
    auto r = read(
        "<conditionalFormatting sqref=\"A1\">"
        "<cfRule type=\"expression\" priority=\"3\"><formula>3</formula></cfRule>"
        "<cfRule type=\"expression\" priority=\"x\"><formula>x</formula></cfRule>"
        "<cfRule type=\"expression\" priority=\"1\"><formula>1</formula></cfRule>"
        "<cfRule type=\"expression\"><formula>none</formula></cfRule>"
        "<cfRule type=\"expression\" priority=\"5\"><formula>5a</formula></cfRule>"
        "<cfRule type=\"expression\" priority=\"-4\"><formula>-4</formula></cfRule>"
        "<cfRule type=\"expression\" priority=\"5\"><formula>5b</formula></cfRule>"
        "<cfRule type=\"expression\" priority=\"0\"><formula>0</formula></cfRule>"
        "</conditionalFormatting>");
    std::vector<std::string> order;
    // Each formula repeats its rule's priority text, so the list of formulas shows the order
    // directly. std::get throws if a rule was read as another kind.
    for (const auto& f : r.rules) order.push_back(std::get<CondKind::Expression>(f.kind.v).formula);
    EXPECT_EQ(order, (std::vector<std::string>{"-4", "0", "1", "3", "5a", "5b", "x", "none"}));
}

TEST(CondRead, AreasStylesAndExt) {
    // Only entry 1 differs from the default, so picking a neighbour by mistake would show.
    std::vector<cond::DiffStyle> dxfs{{}, {0xFF0000, std::nullopt, true, false}, {}};
    auto r = read(
        "<conditionalFormatting sqref=\"A1:B2  D4 bad\">"
        "<cfRule type=\"duplicateValues\" dxfId=\"1\" priority=\"1\" stopIfTrue=\"1\"><extLst><ext uri=\"u\">"
        "<x14:id>{1}</x14:id></ext></extLst></cfRule>"
        "<cfRule type=\"uniqueValues\" dxfId=\"5\" priority=\"2\"/>"
        "<cfRule type=\"uniqueValues\" dxfId=\" 1\" priority=\"3\"/>"
        "</conditionalFormatting>"
        "<conditionalFormatting sqref=\"bad\"><cfRule type=\"top10\" priority=\"4\"/></conditionalFormatting>",
        {}, dxfs);
    // The fourth rule is gone because no part of its sqref can be read, which leaves it without
    // areas.
    ASSERT_EQ(r.rules.size(), 3u);
    // Areas are first row, first column, last row, last column, from 0. The double space is
    // harmless, and "bad" is dropped without harming A1:B2 and D4.
    EXPECT_EQ(r.rules[0].areas, (std::vector<Merge>{{0, 0, 1, 1}, {3, 3, 3, 3}}));
    EXPECT_EQ(r.rules[0].style, dxfs[1]);
    EXPECT_TRUE(r.rules[0].stop_if_true);
    // The copy carries the xmlns:x14 declaration taken from the worksheet element; without it the
    // x14 prefix would mean nothing once the text is cut out.
    EXPECT_EQ(r.rules[0].ext, "<extLst xmlns:x14=\"u14\"><ext uri=\"u\"><x14:id>{1}</x14:id></ext></extLst>");
    EXPECT_EQ(r.rules[1].style, cond::DiffStyle{});  // dxfId beyond the styles part
    EXPECT_EQ(r.rules[2].style, cond::DiffStyle{});  // " 1" is not a number
    EXPECT_FALSE(r.rules[1].ext);
}

// The copied text is changed in two ways. The priority is removed, and a numeric dxfId becomes 0,
// with the text of the style it pointed to held beside the rule. Old positions in the dxf list
// would mean nothing elsewhere.
TEST(CondRead, UnsupportedRulesKeptVerbatim) {
    auto r = read(
        "<conditionalFormatting sqref=\"C1:C9\">"
        "<cfRule type=\"containsBlanks\" dxfId=\"1\" priority=\"2\"><formula>LEN(TRIM(C1))=0</formula></cfRule>"
        "<cfRule type=\"notContainsErrors\" dxfId=\"7\" priority=\"3\"/>"
        "<cfRule type=\"beginsWith\" dxfId=\"x\" priority=\"4\" operator=\"beginsWith\" text=\"a\"><x14:q/></cfRule>"
        "</conditionalFormatting>",
        {"<dxf>0</dxf>", "<dxf>1</dxf>"});
    EXPECT_TRUE(r.rules.empty());
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(r.kept[0].sqref, (std::vector<Merge>{{0, 2, 8, 2}}));
    ASSERT_EQ(r.kept[0].rules.size(), 3u);
    EXPECT_EQ(r.kept[0].rules[0].xml,
              "<cfRule type=\"containsBlanks\" dxfId=\"0\"><formula>LEN(TRIM(C1))=0</formula></cfRule>");
    EXPECT_EQ(r.kept[0].rules[0].dxf, "<dxf>1</dxf>");
    EXPECT_EQ(r.kept[0].rules[1].xml, "<cfRule type=\"notContainsErrors\" dxfId=\"0\"/>");
    // dxfId 7 lies past the two styles given, so there is no style text to hold.
    EXPECT_EQ(r.kept[0].rules[1].dxf, std::nullopt);
    // An unreadable dxfId is removed altogether. The x14 declaration is added to this rule because
    // its content uses the prefix; the two rules before it do without.
    EXPECT_EQ(r.kept[0].rules[2].xml,
              "<cfRule xmlns:x14=\"u14\" type=\"beginsWith\" operator=\"beginsWith\" text=\"a\"><x14:q/></cfRule>");
}

// When the main namespace has a prefix of its own, the unsupported rule isn't copied, but
// duplicateValues is still read into the model, and unsupported_kinds still reports the rule that
// was left out.
TEST(CondRead, PrefixedMainNamespaceKeepsNothingVerbatim) {
    std::string text = "<x:worksheet xmlns:x=\"" + std::string(sheet_test::MAIN_NS) +
                       "\"><x:conditionalFormatting sqref=\"A1\"><x:cfRule type=\"containsBlanks\" priority=\"1\"/>"
                       "<x:cfRule type=\"duplicateValues\" priority=\"2\"/></x:conditionalFormatting></x:worksheet>";
    auto tree = sheet_test::parse(text);
    auto r = cond::read_sheet_rules(tree, text, {}, {}, PALETTE);
    EXPECT_EQ(r.rules.size(), 1u);
    EXPECT_TRUE(r.kept.empty());
    auto pairs = cond::unsupported_kinds(tree, PALETTE);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"пустые ячейки", "A1"}));
}

// Copying works on the source text, so a tree alone leaves the kept list empty.
TEST(CondRead, WithoutTextNothingIsKept) {
    std::string text = sheet_test::worksheet(
        "<conditionalFormatting sqref=\"A1\"><cfRule type=\"containsBlanks\" priority=\"1\"/></conditionalFormatting>");
    auto tree = sheet_test::parse(text);
    auto r = cond::read_sheet_rules(tree, std::nullopt, {}, {}, PALETTE);
    EXPECT_TRUE(r.kept.empty());
}

// Not "modelled first": a kept rule records how many
// modelled rules the file ranked above it.
TEST(CondRead, KeptRuleRemembersItsRank) {
    // The priorities run across both blocks: containsBlanks 1, expression 2, containsErrors 3. No
    // modelled rule comes before the first and one comes before the last, hence 0 and 1 below.
    auto r = read(
        "<conditionalFormatting sqref=\"A1\"><cfRule type=\"expression\" priority=\"2\"><formula>1</formula></cfRule>"
        "</conditionalFormatting>"
        "<conditionalFormatting sqref=\"B1\"><cfRule type=\"containsBlanks\" priority=\"1\"/>"
        "<cfRule type=\"containsErrors\" priority=\"3\"/></conditionalFormatting>");
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(r.kept[0].rules[0].before, 0u);
    EXPECT_EQ(r.kept[0].rules[1].before, 1u);
}

// One pair per unsupported rule, repeats included, with the sqref as written, double space and
// all. top10 is modelled and so not listed. An unknown type and a missing one get the same general
// name, and a block without sqref gives an empty text.
TEST(CondRead, UnsupportedKinds) {
    auto tree = sheet_test::parse(sheet_test::worksheet(
        "<conditionalFormatting sqref=\"A1  B2\"><cfRule type=\"containsBlanks\"/><cfRule type=\"top10\"/>"
        "<cfRule type=\"wat\"/><cfRule/></conditionalFormatting>"
        "<conditionalFormatting><cfRule type=\"endsWith\"/></conditionalFormatting>"));
    auto pairs = cond::unsupported_kinds(tree, PALETTE);
    std::vector<std::pair<std::string, std::string>> want{
        {"пустые ячейки", "A1  B2"}, {"другое правило", "A1  B2"}, {"другое правило", "A1  B2"}, {"текст", ""}};
    EXPECT_EQ(pairs, want);
}

// Type names are matched by exact case, so "CellIs" falls to the general name, the same as an
// empty type.
TEST(CondVocabulary, KindNamesAndIcons) {
    struct Case {
        const char* type;
        const char* name;
    } names[] = {
        {"cellIs", "сравнение значения"},
        {"top10", "первые и последние значения"},
        {"aboveAverage", "выше или ниже среднего"},
        {"expression", "формула"},
        {"timePeriod", "даты"},
        {"colorScale", "цветовая шкала"},
        {"dataBar", "гистограмма"},
        {"iconSet", "значки"},
        {"beginsWith", "текст"},
        {"endsWith", "текст"},
        {"notContainsText", "текст"},
        {"containsBlanks", "пустые ячейки"},
        {"notContainsBlanks", "пустые ячейки"},
        {"containsErrors", "ошибки"},
        {"notContainsErrors", "ошибки"},
        {"CellIs", "другое правило"},
        {"", "другое правило"},
    };
    for (const auto& c : names) EXPECT_EQ(cond::kind_name(c.type), c.name) << c.type;
    // The count is what an icon set's points are checked against, and in these names it equals the
    // leading digit.
    EXPECT_EQ(cond::icon_count("4RedToBlack"), 4u);
    EXPECT_EQ(cond::icon_count("5Quarters"), 5u);
    EXPECT_EQ(cond::icon_count("3Stars"), 3u);
    EXPECT_EQ(cond::icon_count("3arrows"), 3u);
}

// The position is row, then column, from 0, so (4, 2) is C5. The last seven days are today and the
// six before it, hence <=6, and FLOOR drops the time of day: 45000.75 counts as day 45000.
TEST(CondModel, FormulaAt) {
    cond::CondFormat f;
    f.kind = CondKind{CondKind::TimePeriod{"last7Days"}};
    EXPECT_EQ(f.formula_at(0, 0), "AND(TODAY()-FLOOR(A1,1)<=6,FLOOR(A1,1)<=TODAY())");
    EXPECT_EQ(f.formula_at(4, 2), "AND(TODAY()-FLOOR(C5,1)<=6,FLOOR(C5,1)<=TODAY())");
    f.kind = CondKind{CondKind::Expression{"$A1>0"}};
    // An expression comes back as it was written, even for a cell far from the first; its
    // references aren't moved.
    EXPECT_EQ(f.formula_at(7, 7), "$A1>0");
    f.kind = CondKind{CondKind::ColorScale{}};
    // A colour scale has no true or false test behind it, so there is no formula to return.
    EXPECT_EQ(f.formula_at(0, 0), std::nullopt);
    EXPECT_EQ(cond::time_period_formula("fortnight", "A1"), std::nullopt);
    EXPECT_EQ(cond::time_period_formula("today", "B3"), "FLOOR(B3,1)=TODAY()");
}

// heap() counts capacity, not size, times the size of an element, plus 16 bytes for each separate
// block. A rule that has allocated nothing costs 0.
TEST(CondModel, Footprint) {
    cond::CondFormat f;
    f.kind = CondKind{CondKind::DuplicateValues{}};
    EXPECT_EQ(f.heap(), 0u);
    // reserve promises room for at least three, so the expected figure is taken from capacity()
    // and not written as a number.
    f.areas.reserve(3);
    f.areas.push_back({0, 0, 1, 1});
    const std::uint64_t areas = f.areas.capacity() * sizeof(Merge) + 16;
    EXPECT_EQ(f.heap(), areas);
    // A short string sits inside the string object and costs no heap; a hundred characters force a
    // block of their own.
    std::string formula(100, 'A');  // beyond any in-place text
    f.kind = CondKind{CondKind::CellIs{cond::CellOp::Equal, formula, std::nullopt}};
    const auto& cell = std::get<CondKind::CellIs>(f.kind.v);
    EXPECT_EQ(f.heap(), areas + cell.formula1.capacity() + 16);
    // Replaces the value that cell refers to, so that reference must not be used from here on.
    f.kind = CondKind{CondKind::IconSet{"3Arrows", {Point{Point::Min{}}, Point{Point::Max{}}}, false, false}};
    const auto& icons = std::get<CondKind::IconSet>(f.kind.v);
    // The name "3Arrows" is short enough to stay in place, so the points are all that is added to
    // the areas.
    EXPECT_EQ(f.heap(), areas + icons.points.capacity() * sizeof(Point) + 16);
}

}  // namespace TAVRINEL_FILE_LOCAL
