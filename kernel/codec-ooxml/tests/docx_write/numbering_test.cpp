// The list definitions part: levels, overrides, and when the part exists.
#include "codec-ooxml/docx_write/numbering.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/losses.h"
#include "codec-ooxml/docx_write/package.h"
#include "codec-ooxml/package/opc.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace docx_write_test;
using namespace tavrinel_text_model::numbering;

// The other fields keep their defaults, which the first case below spells out: start 1, decimal,
// left-aligned, and a tab suffix that is written as no w:suff at all.
Level level(std::string text) {
    Level l;
    l.text = std::move(text);
    return l;
}

// Cuts out what stands between the root's tags. The first '>' behind "<w:numbering" ends the
// opening tag, whatever namespaces it declares, so expected texts need not repeat them.
std::string inner(const std::string& part) {
    const size_t open = part.find('>', part.find("<w:numbering")) + 1;
    return part.substr(open, part.rfind("</w:numbering>") - open);
}

// A Level does not hold its own index; level_xml takes it as an argument, here 3, and writes it as
// w:ilvl. The full strings pin the order of the children too: start, numFmt, pStyle, isLgl, suff,
// lvlText, lvlJc.
TEST(WriteNumbering, LevelElements) {
    struct Case {
        std::string_view what;
        Level level;
        std::string expected;
    } cases[] = {
        {"tab suffix, empty text", level(""),
         "<w:lvl w:ilvl=\"3\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"\"/>"
         "<w:lvlJc w:val=\"left\"/></w:lvl>"},
        {"escaped text and style",
         [] {
             // Both the text and the style name land in attributes, so the ampersand and the
             // quotes have to come out as entities.
             Level l = level("%1 & %2");
             l.paragraph_style = "say \"hi\"";
             l.format = NumFormat::UpperRoman;
             l.start = 4;
             return l;
         }(),
         "<w:lvl w:ilvl=\"3\"><w:start w:val=\"4\"/><w:numFmt w:val=\"upperRoman\"/><w:pStyle w:val=\"say "
         "&quot;hi&quot;\"/><w:lvlText w:val=\"%1 &amp; %2\"/><w:lvlJc w:val=\"left\"/></w:lvl>"},
        {"legal, space, centred",
         [] {
             // Legal numbering adds an empty w:isLgl, which stands before w:suff.
             Level l = level("%1.");
             l.legal = true;
             l.suffix = Suffix::Space;
             l.align = Alignment::Center;
             return l;
         }(),
         "<w:lvl w:ilvl=\"3\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:isLgl/><w:suff w:val=\"space\"/>"
         "<w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"center\"/></w:lvl>"},
        {"nothing suffix, right, bullet",
         [] {
             Level l = level("•");
             l.suffix = Suffix::Nothing;
             l.align = Alignment::Right;
             l.format = NumFormat::Bullet;
             return l;
         }(),
         "<w:lvl w:ilvl=\"3\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:suff w:val=\"nothing\"/>"
         "<w:lvlText w:val=\"•\"/><w:lvlJc w:val=\"right\"/></w:lvl>"},
        {"start alignment is written as left",
         [] {
             Level l = level("");
             l.align = Alignment::Start;
             return l;
         }(),
         "<w:lvl w:ilvl=\"3\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"\"/>"
         "<w:lvlJc w:val=\"left\"/></w:lvl>"},
    };
    for (const auto& c : cases) EXPECT_EQ(level_xml(3, c.level, false), c.expected) << c.what;
}

// Paragraph and run properties close the level, in that order, behind w:lvlJc.
TEST(WriteNumbering, LevelPropertiesGoInsideTheLevel) {
    Level l = level("%1.");
    l.para_props.indent_left = Length{457200};
    l.char_props.bold = true;
    const std::string xml = level_xml(0, l, false);
    // Both positions are asserted before they are compared, because a missing element gives npos,
    // the largest size_t, and would pass as "later".
    const size_t ppr = xml.find("<w:pPr>"), rpr = xml.find("<w:rPr>");
    ASSERT_NE(ppr, std::string::npos) << xml;
    ASSERT_NE(rpr, std::string::npos) << xml;
    // A missing w:lvlJc fails here as well, since npos is not less than any position.
    EXPECT_LT(xml.find("<w:lvlJc"), ppr);
    EXPECT_LT(ppr, rpr);
    EXPECT_TRUE(xml.ends_with("</w:rPr></w:lvl>")) << xml;
}

// Start overrides and level overrides sit in two maps with the level index as key. An index found
// in either gives one w:lvlOverride, in rising order; an index found in both gives a single one,
// with w:startOverride before w:lvl.
TEST(WriteNumbering, OverridesAreTheUnionOfIndexes) {
    struct Case {
        std::string_view what;
        std::map<uint8_t, uint32_t> starts;
        std::map<uint8_t, Level> levels;
        std::string expected;
    } cases[] = {
        {"level at 0, start at 2",
         {{2, 5}},
         {{0, level("a")}},
         "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"9\"/><w:lvlOverride w:ilvl=\"0\">" +
             level_xml(0, level("a"), false) +
             "</w:lvlOverride><w:lvlOverride w:ilvl=\"2\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>"},
        {"both at 1",
         {{1, 3}},
         {{1, level("b")}},
         "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"9\"/><w:lvlOverride w:ilvl=\"1\"><w:startOverride "
         "w:val=\"3\"/>" +
             level_xml(1, level("b"), false) + "</w:lvlOverride></w:num>"},
        {"none", {}, {}, "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"9\"/></w:num>"},
    };
    for (const auto& c : cases) {
        NumberingDefs defs;
        // The key 7 becomes w:numId and the 9 becomes w:abstractNumId. No definition 9 exists
        // here, and the reference is written all the same.
        defs.nums[7] = Num{9, c.starts, c.levels, std::nullopt};
        // Lists without abstract definitions still get their part.
        EXPECT_EQ(inner(numbering_xml(defs, false)), c.expected) << c.what;
    }
}

// Definition 5 is filled in before 2 but comes out after it, as the ids decide the order. A
// definition with level 4 alone writes just that level and no empty ones below it, and the w:num
// elements follow all the definitions.
TEST(WriteNumbering, AbstractsInIdOrderOnlyTheirOwnLevels) {
    NumberingDefs defs;
    defs.abstracts[5].levels[4] = level("e");
    defs.abstracts[2].levels[0] = level("a");
    defs.nums[1] = Num{2, {}, {}, std::nullopt};
    const std::string xml = numbering_xml(defs, false);
    EXPECT_EQ(inner(xml), "<w:abstractNum w:abstractNumId=\"2\">" + level_xml(0, level("a"), false) +
                              "</w:abstractNum><w:abstractNum w:abstractNumId=\"5\">" +
                              level_xml(4, level("e"), false) +
                              "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"2\"/></w:num>");
    EXPECT_TRUE(codec_ooxml::xml::parse(xml));
}

// Writes the document, opens the result again and returns the parts as text by name. The order of
// the archive is lost in the map. A part that is absent makes at() throw, which fails the test
// that asked for it.
std::map<std::string, std::string> written(const Document& d) {
    auto bytes = write_docx_checked(d);
    EXPECT_TRUE(bytes);
    auto p = codec_ooxml::opc::Package::open(std::move(*bytes));
    std::map<std::string, std::string> out;
    // An entry whose lookup fails or holds nothing is left out of the map.
    for (const auto& e : p->archive().entries())
        if (auto part = p->part(e.name); part && *part) out[e.name] = std::string((*part)->begin(), (*part)->end());
    return out;
}

TEST(WriteNumbering, ThePartExistsOnlyWithDefinitions) {
    const auto none = written(Document{});
    EXPECT_FALSE(none.contains("word/numbering.xml"));
    EXPECT_EQ(none.at("[Content_Types].xml").find("numbering"), std::string::npos);
    EXPECT_EQ(none.at("word/_rels/document.xml.rels").find("numbering"), std::string::npos);

    Document d;
    // One list instance is enough to bring the part in, even with no abstract definition to go
    // with it.
    d.numbering.nums[1] = Num{};
    const auto some = written(d);
    EXPECT_TRUE(some.contains("word/numbering.xml"));
    // The part has to be known in three places: as an entry of the archive, by its content type,
    // and by a relationship of the main document.
    EXPECT_NE(some.at("[Content_Types].xml")
                  .find("<Override PartName=\"/word/numbering.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"),
              std::string::npos);
    EXPECT_NE(some.at("word/_rels/document.xml.rels").find("Target=\"numbering.xml\""), std::string::npos);
}

// Every format, legal numbering, the suffixes and both kinds of override come
// back from our reader as written.
TEST(WriteNumbering, DefinitionsReadBack) {
    Document d;
    // The loop takes None to be the last value of the enumeration; a format placed behind it would
    // go untested.
    for (uint8_t i = 0; i <= static_cast<uint8_t>(NumFormat::None); ++i) {
        // Nine levels to a definition: the tenth format starts a second one.
        AbstractNum& a = d.numbering.abstracts[3 + i / 9];
        Level l = level("%" + std::to_string(i + 1) + ".");
        l.format = static_cast<NumFormat>(i);
        l.start = i + 1u;
        l.paragraph_style = "List" + std::to_string(i);
        // Legal numbering is set on a single level, so a flag that leaked to others, or got lost,
        // would show.
        l.legal = i == 2;
        // The remainder walks through three suffixes, so each of them meets several formats.
        l.suffix = static_cast<Suffix>(i % 3);
        l.align = i % 2 ? Alignment::Right : Alignment::Center;
        // With i = 9 the reference above is to definition 3 + 9 / 9 = 4 and the level is 9 % 9 =
        // 0, so that definition starts again at its first level.
        a.levels[i % 9] = l;
    }
    Level over = level("(%1)");
    over.format = NumFormat::LowerLetter;
    // The starts are overridden at levels 0 and 2 and the whole level at 1, so neither map may
    // pick up an index from the other when read back.
    d.numbering.nums[1] = Num{3, {{0, 4}, {2, 6}}, {{1, over}}, std::nullopt};
    d.numbering.nums[2] = Num{3, {}, {}, std::nullopt};
    auto bytes = write_docx_checked(d);
    ASSERT_TRUE(bytes);
    auto back = codec_ooxml::docx::read_docx(*bytes);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->numbering.abstracts, d.numbering.abstracts);
    EXPECT_EQ(back->numbering.nums.at(1).start_overrides, d.numbering.nums.at(1).start_overrides);
    EXPECT_EQ(back->numbering.nums.at(1).level_overrides, d.numbering.nums.at(1).level_overrides);
    EXPECT_EQ(back->numbering.nums.at(2).abstract_id, 3u);
}

// Instance 0 shows no label and takes the level's indent away: an
// unnumbered paragraph carries the level's indent itself (its own first),
// the first line not hanging, where the level's text starts.
TEST(WriteNumbering, UnnumberedParagraphKeepsTheLevelsIndent) {
    // The level is indented by 720 twips, 457200 at 635 units to a twip, with a first line hanging
    // by 360. The expected w:firstLine of 0 shows that the hanging part is not carried over.
    Document d;
    Level l = level("%1.");
    l.para_props.indent_left = Length{457200};
    l.para_props.indent_first = Length{-228600};
    d.numbering.abstracts[1].levels[0] = l;
    d.numbering.nums[4] = Num{1, {}, {}, std::nullopt};
    struct Case {
        std::string what;
        NumRef numbering;
        // Empty means that the paragraph sets no left indent of its own.
        std::optional<Length> own_left;
        std::string expected;
    };
    // The true flag turns w:numId into 0 but leaves w:ilvl as it was. An own indent of 127000
    // gives 200 twips and beats the level's 720. Level 3 is not defined in the list, so there is
    // no indent to carry and w:ind is left out.
    const Case cases[] = {
        {"unnumbered",
         {4, 0, true},
         std::nullopt,
         "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr><w:ind w:left=\"720\" w:firstLine=\"0\"/>"},
        {"own indent first",
         {4, 0, true},
         Length{127000},
         "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr><w:ind w:left=\"200\" w:firstLine=\"0\"/>"},
        {"level the list lacks",
         {4, 3, true},
         std::nullopt,
         "<w:numPr><w:ilvl w:val=\"3\"/><w:numId w:val=\"0\"/></w:numPr>"},
        {"numbered: the level gives the indent",
         {4, 0, false},
         std::nullopt,
         "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"4\"/></w:numPr>"},
    };
    for (const auto& c : cases) {
        Paragraph p = para({text("x")});
        p.props.numbering = c.numbering;
        p.props.indent_left = c.own_left;
        // The writer gets the whole document, since the indent has to be looked up from the
        // paragraph's list reference through the instance to the definition.
        Writer w(d);
        const std::string xml = w.paragraph(p);
        // The closing tag is part of the comparison, so an additional property in w:pPr would fail
        // it.
        EXPECT_TRUE(xml.starts_with("<w:p><w:pPr>" + c.expected + "</w:pPr>")) << c.what << ": " << xml;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

namespace TAVRINEL_FILE_LOCAL {

// An ODF list's tenth level has no place in WordprocessingML's nine: its
// paragraphs are written at the ninth, its own definition is left out, and
// the save's list of losses names it.
TEST(WriteNumbering, TheTenthLevelIsWrittenAtTheNinth) {
    Document d;
    // Levels count from 0, so the tenth has index 9. The texts run from "%1" to "%9", and the
    // tenth gives (9 + 1) % 10 = 0, hence "%0".
    for (uint8_t i = 0; i < 10; ++i) d.numbering.abstracts[1].levels[i] = level("%" + std::to_string((i + 1) % 10));
    // The instance overrides both the start and the definition of the tenth level, so overrides
    // are put to the test along with the definition itself.
    d.numbering.nums[1] = Num{1, {{9, 4}}, {{9, level("x")}}, std::nullopt};
    Section s;
    Paragraph tenth = para({text("deep")});
    tenth.props.numbering = NumRef{1, 9};
    Paragraph ninth = para({text("ninth")});
    ninth.props.numbering = NumRef{1, 8};
    s.blocks = {tenth, ninth};
    d.sections.push_back(s);
    Style styled;
    styled.id = "Deep";
    // A style can refer to the tenth level as well, and its reference has to be lowered just like
    // a paragraph's.
    styled.para_props.numbering = NumRef{1, 9};
    d.styles.styles["Deep"] = styled;

    const auto parts = written(d);
    const std::string& numbering = parts.at("word/numbering.xml");
    // In the numbering part the index is an attribute, on w:lvl and w:lvlOverride alike; in the
    // document and the styles it is an element of its own, which is why the searches below differ.
    EXPECT_FALSE(numbering.contains("w:ilvl=\"9\"")) << numbering;
    EXPECT_TRUE(numbering.contains("w:ilvl=\"8\"")) << numbering;
    EXPECT_FALSE(parts.at("word/document.xml").contains("<w:ilvl w:val=\"9\"/>"));
    EXPECT_FALSE(parts.at("word/styles.xml").contains("<w:ilvl w:val=\"9\"/>"));
    auto back = codec_ooxml::docx::read_docx(*write_docx_checked(d));
    ASSERT_TRUE(back) << back.error().display();
    std::vector<int> levels;
    for (const Paragraph* p : back->paragraphs()) levels.push_back(p->props.numbering->level);
    // The tenth and the ninth paragraph end up at the same index, 8.
    EXPECT_EQ(levels, (std::vector<int>{8, 8}));

    const std::vector<std::string> lost = codec_ooxml::docx_write::losses(d);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(lost[0].contains("Десятый уровень списков записан как девятый")) << lost[0];
    // The count is of the places that use the level: the paragraph "deep" and the style Deep make
    // 2, and the paragraph at the ninth level is not counted.
    EXPECT_TRUE(lost[0].contains("— 2)")) << lost[0];

    // Both users go, while the definition and the overrides of the tenth level stay. The list of
    // losses is then empty, so an unused tenth level is not reported.
    d.sections[0].blocks.erase(d.sections[0].blocks.begin());
    d.styles.styles.clear();
    EXPECT_TRUE(codec_ooxml::docx_write::losses(d).empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
