/*
 * Checks how numbering definitions are read from small XML fragments: format words, level keys and
 * identifiers, the fields of one level, and symbol-font bullets. One helper parses a whole
 * numbering element and another a single level, and the tests compare the resulting model values.
 * Much of the input is malformed on purpose, to fix which entries are dropped, which are clamped
 * and which fall back to a default.
 */
#include "codec-ooxml/docx/numbering.h"

#include "snippets.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model::numbering;
using codec_ooxml::docx::num_format;

NumberingDefs read(std::string_view inner) {
    const auto root = snippets::element("<w:numbering>" + std::string(inner) + "</w:numbering>");
    return codec_ooxml::docx::read_numbering(root, false, std::nullopt);
}

TEST(Numbering, FormatWords) {
    // The match is exact and case-sensitive. A word without a format here, such as "ordinal",
    // "Bullet" or an empty string, falls back to Decimal.
    const std::pair<std::string, NumFormat> cases[] = {
        {"decimal", NumFormat::Decimal},
        {"decimalZero", NumFormat::DecimalZero},
        {"lowerLetter", NumFormat::LowerLetter},
        {"upperRoman", NumFormat::UpperRoman},
        {"russianUpper", NumFormat::RussianUpper},
        {"bullet", NumFormat::Bullet},
        {"none", NumFormat::None},
        {"ordinal", NumFormat::Decimal},
        {"Bullet", NumFormat::Decimal},
        {"", NumFormat::Decimal},
    };
    for (const auto& [word, format] : cases) EXPECT_EQ(num_format(word), format) << word;
}

TEST(Numbering, LevelKeysAndIdentifiers) {
    // Level 12 is clamped to 8, and the later level 8 then replaces it. An empty key, "-1", "+"
    // and "256" drop their levels, while "+2" reads as 2. An abstract definition whose id is not a
    // number is dropped, and a repeated id replaces the earlier definition whole.
    const auto defs = read(
        "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"12\"><w:start w:val=\"5\"/></w:lvl>"
        "<w:lvl w:ilvl=\"8\"><w:start w:val=\"x\"/></w:lvl><w:lvl w:ilvl=\"\"/><w:lvl w:ilvl=\"-1\"/>"
        "<w:lvl w:ilvl=\"+\"/><w:lvl w:ilvl=\"256\"/><w:lvl w:ilvl=\"+2\"><w:start "
        "w:val=\"0\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"x\"/>"
        "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"/></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"1\"/></w:abstractNum>"
        "<w:num w:numId=\"1\"/><w:num w:numId=\"2\"><w:abstractNumId w:val=\"abc\"/></w:num>"
        "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride "
        "w:val=\"4\"/><w:lvl w:ilvl=\"5\"><w:numFmt w:val=\"upperLetter\"/></w:lvl></w:lvlOverride>"
        "<w:lvlOverride w:ilvl=\"q\"><w:startOverride w:val=\"9\"/></w:lvlOverride>"
        "<w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"\"/></w:lvlOverride></w:num>");
    ASSERT_EQ(defs.abstracts.size(), 2u);
    const auto& levels = defs.abstracts.at(1).levels;
    ASSERT_EQ(levels.size(), 2u);
    // The start of 1 is the default for the unreadable "x"; the 5 from level 12 must not survive
    // the replacement.
    EXPECT_EQ(levels.at(8).start, 1u) << "the later level 8 replaces level 12";
    // Zero is a valid start and is not turned into the default of 1.
    EXPECT_EQ(levels.at(2).start, 0u);
    EXPECT_EQ(defs.abstracts.at(2).levels.count(1), 1u);
    EXPECT_EQ(defs.abstracts.at(2).levels.count(0), 0u);
    // A missing or unreadable reference leaves the abstract id at 0, and the instance itself is
    // kept.
    EXPECT_EQ(defs.nums.at(1).abstract_id, 0u);
    EXPECT_EQ(defs.nums.at(2).abstract_id, 0u);
    const Num& n = defs.nums.at(3);
    EXPECT_EQ(n.abstract_id, 1u);
    // An override with an unreadable level or an empty start value leaves no entry, so just level
    // 0 with 4 remains.
    EXPECT_EQ(n.start_overrides, (std::map<uint8_t, uint32_t>{{0, 4}}));
    ASSERT_EQ(n.level_overrides.size(), 1u);
    // The key comes from the override's own level 0, not from the 5 on the level element inside
    // it.
    EXPECT_EQ(n.level_overrides.at(0).format, NumFormat::UpperLetter);
}

// Hands over the children of the level alone, so the level's key plays no part in these tests.
Level level(std::string_view inner) {
    const auto e = snippets::element("<w:lvl>" + std::string(inner) + "</w:lvl>");
    return codec_ooxml::docx::read_level(e.children, false);
}

TEST(Numbering, LevelFields) {
    const Level l = level(
        "<w:numFmt w:val=\"lowerRoman\"/><w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"end\"/>"
        "<w:suff w:val=\"space\"/><w:isLgl/><w:pStyle w:val=\"H1\"/><w:pPr><w:ind w:left=\"720\"/>"
        "</w:pPr><w:rPr><w:b/></w:rPr>");
    EXPECT_EQ(l.format, NumFormat::LowerRoman);
    EXPECT_EQ(l.text, "%1.");
    EXPECT_EQ(l.align, tavrinel_text_model::styles::Alignment::Right);
    EXPECT_EQ(l.suffix, Suffix::Space);
    EXPECT_TRUE(l.legal);
    EXPECT_EQ(l.paragraph_style, "H1");
    // An indent counts twentieths of a point: 720 is 36 points, or 720 times 635 EMU, which is
    // 457200.
    EXPECT_EQ(l.para_props.indent_left, tavrinel_text_model::styles::Length{457200});
    EXPECT_EQ(l.char_props.bold, true);
    EXPECT_EQ(level("<w:numFmt/>").format, NumFormat::Decimal);
    // The bare element switches legal numbering on, so an explicit "off" has to be honoured.
    EXPECT_FALSE(level("<w:isLgl w:val=\"off\"/>").legal);
    EXPECT_EQ(level("<w:suff w:val=\"tab\"/>").suffix, Suffix::Tab);
    EXPECT_EQ(level("<w:lvlJc w:val=\"left\"/>").align, tavrinel_text_model::styles::Alignment::Left);
}

// The character is translated when the level is a bullet and its font is Symbol. The two later
// cases each take away one of those conditions, and the text stays as written.
TEST(Numbering, SymbolBulletsBecomeTheirCharacters) {
    EXPECT_EQ(level("<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\xEF\x82\xB7\"/><w:rPr><w:rFonts "
                    "w:ascii=\"Symbol\"/></w:rPr>")
                  .text,
              "\u2022");
    EXPECT_EQ(level("<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\xEF\x82\xB7\"/>").text, "\xEF\x82\xB7");
    EXPECT_EQ(level("<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"\xEF\x82\xB7\"/><w:rPr><w:rFonts "
                    "w:ascii=\"Symbol\"/></w:rPr>")
                  .text,
              "\xEF\x82\xB7");
}

}  // namespace TAVRINEL_FILE_LOCAL
