// List levels and the outline instance, written out by hand.
#include "codec-odf/write/lists.h"

#include <gtest/gtest.h>

#include <string>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::write;
using tavrinel_text_model::numbering::Level;
using tavrinel_text_model::numbering::NumFormat;
using tavrinel_text_model::numbering::Suffix;

// Builds the label-alignment block a level is expected to carry. The indent goes in twice, as the
// tab stop and as the left margin, while the first-line offset stands alone. Results are compared
// as plain strings, so the attribute order here has to match the output exactly.
std::string properties(std::string follower, std::string indent, std::string first) {
    return R"(<style:list-level-properties text:list-level-position-and-space-mode="label-alignment">)"
           R"(<style:list-level-label-alignment text:label-followed-by=")" +
           follower + R"(" text:list-tab-stop-position=")" + indent + R"(" fo:text-indent=")" + first +
           R"(" fo:margin-left=")" + indent + R"("/></style:list-level-properties>)";
}

// Sets the label text and format and leaves the other fields at the model's defaults. The expected
// strings below lean on those defaults: a start value of 1, a tab after the label and indents
// worked out from the level.
Level numbered(std::string text, NumFormat format = NumFormat::Decimal) {
    Level l;
    l.text = std::move(text);
    l.format = format;
    return l;
}

TEST(ListLevelTest, NumberedLevelWithDefaults) {
    // The level argument counts from zero while text:level counts from one, so 0 gives "1". With
    // no indent set, each level adds 18pt and the label hangs back by 18pt.
    EXPECT_EQ(list_level(numbered("%1."), 0, {}),
              R"(<text:list-level-style-number text:level="1" style:num-prefix="" style:num-suffix=".")"
              R"( style:num-format="1" text:display-levels="1" text:start-value="1">)" +
                  properties("listtab", "18pt", "-18pt") + "</text:list-level-style-number>");
}

TEST(ListLevelTest, IndentsFollowerStartAndLabelProperties) {
    Level l = numbered("(%3)", NumFormat::UpperRoman);
    // Lengths count 12700 units to a point, so 720'000 / 12700 gives the 56.692913pt expected
    // below.
    l.para_props.indent_left = tavrinel_core::units::Length{720'000};
    // An indent set to zero differs from one not set: it comes out as 0pt and does not fall back
    // to -18pt.
    l.para_props.indent_first = tavrinel_core::units::Length{0};
    l.suffix = Suffix::Space;
    l.start = 4;
    l.char_props.bold = true;
    // Level index 2 is written as level 3. The label holds a single placeholder, so display-levels
    // is 1 even though that placeholder is %3.
    EXPECT_EQ(list_level(l, 2, {}),
              R"x(<text:list-level-style-number text:level="3" style:num-prefix="(" style:num-suffix=")")x"
              R"( style:num-format="I" text:display-levels="1" text:start-value="4">)" +
                  properties("space", "56.692913pt", "0pt") +
                  R"(<style:text-properties fo:font-weight="bold" style:font-weight-asian="bold"/>)"
                  "</text:list-level-style-number>");
    // Clearing the paragraph properties brings the default indents back. Index 8 is the ninth
    // level, and 9 x 18pt gives 162pt.
    l.suffix = Suffix::Nothing;
    l.para_props = {};
    EXPECT_NE(list_level(l, 8, {}).find(properties("nothing", "162pt", "-18pt")), std::string::npos);
}

// Prefix and suffix are held as they stand in the XML, with markup already escaped; levels is the
// expected display-levels value.
struct LabelCase {
    std::string text;
    std::string prefix;
    std::string suffix;
    int levels;
};

TEST(ListLevelTest, PrefixSuffixAndDisplayLevels) {
    // The prefix is what precedes the first "%" and the suffix what follows the last placeholder;
    // text between placeholders is lost, so "%1.%2.%3)" keeps just ")". Display levels count the
    // "%" signs but do not go below 1, as "no number" shows. In the last row two signs give 2, and
    // the two-byte letter after the second is skipped without leaving half a character in the
    // suffix.
    const LabelCase cases[] = {
        {"%1.", "", ".", 1},
        {"%1.%2.", "", ".", 2},
        {"%1.%2.%3)", "", ")", 3},
        {"Глава %1", "Глава ", "", 1},
        {"Статья %1 —", "Статья ", " —", 1},
        {"%", "", "", 1},
        {"%1", "", "", 1},
        {"no number", "no number", "", 1},
        {"", "", "", 1},
        {"<%1>", "&lt;", "&gt;", 1},
        {"%%ж.", "", ".", 2},  // the character after the last "%" is skipped whole
    };
    for (const LabelCase& c : cases) {
        std::string got = list_level(numbered(c.text), 0, {});
        std::string expected_head = R"(<text:list-level-style-number text:level="1" style:num-prefix=")" + c.prefix +
                                    R"(" style:num-suffix=")" + c.suffix +
                                    R"(" style:num-format="1" text:display-levels=")" + std::to_string(c.levels) +
                                    R"(" text:start-value="1">)";
        // Comparing the opening tag alone keeps these rows independent of the indents and the
        // closing tag.
        EXPECT_TRUE(got.starts_with(expected_head)) << c.text << "\n" << got;
    }
}

TEST(ListLevelTest, NumberFormats) {
    // Decimal and DecimalZero share the format "1", so the leading zero is not carried over. The
    // Russian formats are spelled out as a sample sequence, not a single letter.
    const std::pair<NumFormat, std::string> cases[] = {
        {NumFormat::Decimal, "1"},
        {NumFormat::DecimalZero, "1"},
        {NumFormat::LowerLetter, "a"},
        {NumFormat::UpperLetter, "A"},
        {NumFormat::LowerRoman, "i"},
        {NumFormat::UpperRoman, "I"},
        {NumFormat::RussianLower, "а, б, .., аа, аб, ... (ru)"},
        {NumFormat::RussianUpper, "А, Б, .., Аа, Аб, ... (ru)"},
        {NumFormat::None, ""},
    };
    for (const auto& [format, text] : cases) {
        std::string got = list_level(numbered("%1.", format), 0, {});
        // The closing quote and space are part of the search, so a longer value that merely begins
        // with the expected one does not pass.
        EXPECT_NE(got.find(" style:num-format=\"" + text + "\" "), std::string::npos) << got;
    }
}

TEST(ListLevelTest, Bullets) {
    Level l = numbered("", NumFormat::Bullet);
    // Bullets follow the same indent rule as numbers: index 1 is level 2, and 2 x 18pt gives 36pt.
    EXPECT_EQ(list_level(l, 1, {}), R"(<text:list-level-style-bullet text:level="2" text:bullet-char="•">)" +
                                        properties("listtab", "36pt", "-18pt") + "</text:list-level-style-bullet>");
    // Just the first character of the label becomes the bullet; " rest" is dropped.
    l.text = "➢ rest";
    EXPECT_NE(list_level(l, 0, {}).find(R"(text:bullet-char="➢")"), std::string::npos);
    // This character takes four bytes in UTF-8, so a cut by bytes instead of by code point would
    // break it.
    l.text = "\U0001F600x";
    EXPECT_NE(list_level(l, 0, {}).find("text:bullet-char=\"\U0001F600\""), std::string::npos);
    l.text = "&";
    EXPECT_NE(list_level(l, 0, {}).find(R"(text:bullet-char="&amp;")"), std::string::npos);
    // A font on the label goes into a text-properties element inside the bullet level, as bold
    // does for numbered levels.
    l.char_props.fonts = tavrinel_text_model::styles::FontSet{"Symbol", {}, {}, {}, {}};
    EXPECT_NE(list_level(l, 0, {}).find(R"(<style:text-properties fo:font-family="Symbol"/>)"), std::string::npos);
}

TEST(OutlineIdTest, FirstSelfLinkedInstanceAfterZero) {
    using tavrinel_text_model::numbering::Num;
    using tavrinel_text_model::numbering::OutlineLink;
    tavrinel_text_model::Document doc;
    EXPECT_EQ(outline_id(doc), std::nullopt);
    // Entry 0 links to itself and is still passed over. Entry 2 links to 5 rather than to itself,
    // and entry 3 has no link, so there is no outline instance yet.
    doc.numbering.nums[0] = Num{1, {}, {}, OutlineLink{0, false}};
    doc.numbering.nums[2] = Num{1, {}, {}, OutlineLink{5, false}};
    doc.numbering.nums[3] = Num{1, {}, {}, std::nullopt};
    EXPECT_EQ(outline_id(doc), std::nullopt);
    // Entries 5 and 7 both link to themselves and the lower key wins. The flag is true here and
    // false for entry 4 below, so it does not affect the choice.
    doc.numbering.nums[5] = Num{1, {}, {}, OutlineLink{5, true}};
    doc.numbering.nums[7] = Num{1, {}, {}, OutlineLink{7, false}};
    EXPECT_EQ(outline_id(doc), 5u);
    // Added last but with the lowest qualifying key, so the answer follows key order and not the
    // order of insertion.
    doc.numbering.nums[4] = Num{2, {}, {}, OutlineLink{4, false}};
    EXPECT_EQ(outline_id(doc), 4u);
}

}  // namespace TAVRINEL_FILE_LOCAL

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"

namespace TAVRINEL_FILE_LOCAL {

// ODF's ten levels go out and come back: the tenth's paragraphs at the
// tenth level, its definition with its own label and start.
TEST(ListLevelTest, TenLevelsRoundTrip) {
    namespace tm = tavrinel_text_model;
    tm::Document d;
    for (std::uint8_t i = 0; i < 10; ++i) {
        // Placeholders have one digit, so the tenth level is written %0: for i = 9, (9 + 1) % 10
        // is 0. Label and start differ on each level, which lets a swapped or repeated definition
        // show up.
        Level l = numbered("%" + std::to_string((i + 1) % 10) + ".");
        l.start = i + 1u;
        d.numbering.abstracts[1].levels[i] = l;
    }
    d.numbering.nums[1].abstract_id = 1;
    tm::Section s;
    for (std::uint8_t i = 0; i < 10; ++i) {
        tm::Paragraph p;
        p.inlines.push_back(tm::Inline::Text{"level " + std::to_string(i + 1), {}});
        // Paragraph i refers to instance 1 at level i, so each of the ten levels is used once.
        p.props.numbering = tm::styles::NumRef{1, i};
        s.blocks.emplace_back(std::move(p));
    }
    d.sections.push_back(std::move(s));
    auto back = codec_odf::read::read_odt(codec_odf::write::write_odt(d));
    ASSERT_TRUE(back) << back.error().display();
    std::vector<int> levels;
    // The instance number is taken from the paragraphs read back, because the reader need not keep
    // the 1 used above.
    std::optional<std::uint32_t> id;
    for (const tm::Paragraph* p : back->document.paragraphs()) {
        ASSERT_TRUE(p->props.numbering);
        levels.push_back(p->props.numbering->level);
        id = p->props.numbering->num_id;
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Index 9 is the tenth level; its label "%0." and start 10 occur on no other level.
    const auto tenth = back->document.numbering.level(*id, 9);
    ASSERT_TRUE(tenth);
    EXPECT_EQ(tenth->text, "%0.");
    EXPECT_EQ(tenth->start, 10u);
}

}  // namespace TAVRINEL_FILE_LOCAL
