// Lengths, escaping, names, languages, borders and preserved elements as the
// exact texts the writers share.
#include "codec-odf/read/namespaces.h"
#include "codec-odf/write/text.h"

#include <gtest/gtest.h>

#include <string>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::write;

// Pins the small text functions that the writers build their XML from, mostly as tables of input
// and exact output. The functions keep no state between calls, so the cases are independent. The
// last test parses a small date style and writes it back, which also covers renaming and escaping
// together.
TEST(PtTest, SixDecimalsTrimmed) {
    // 12700 units make one point. The result is rounded to six decimals and trailing zeros go:
    // 360000 / 12700 = 28.3464566... gives 28.346457pt, and 6350 gives 0.5pt with no padding.
    const std::pair<std::int64_t, std::string> cases[] = {
        {12'700, "1pt"},
        {6'350, "0.5pt"},
        {1, "0.000079pt"},
        {0, "0pt"},
        {-6'350, "-0.5pt"},
        {1'270'000, "100pt"},
        {12'701, "1.000079pt"},
        {-1, "-0.000079pt"},
        {12'700'000'000, "1000000pt"},
        {-12'700'000'000, "-1000000pt"},
        {127, "0.01pt"},
        {914'400, "72pt"},
        {360'000, "28.346457pt"},
    };
    // The plain integer and the Length overload must agree on each value.
    for (const auto& [emu, text] : cases) {
        EXPECT_EQ(pt(emu), text) << emu;
        EXPECT_EQ(pt(Length{emu}), text) << emu;
    }
}

TEST(EscTest, ReferencesAndDroppedCharacters) {
    // XML 1.0 cannot hold most control characters, U+FFFE or U+FFFF, even as references, so these
    // are dropped, while tab, line feed, carriage return and 0x7F stay. The string with a null
    // byte is given its length of 5, since otherwise it would end at "nul".
    const std::pair<std::string, std::string> cases[] = {
        {R"(a"b&c<d>e'f)", "a&quot;b&amp;c&lt;d&gt;e'f"},
        {"x\x01y\x1f"
         "z",
         "xyz"},
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
        {"a\uFFFFb\uFFFEc", "abc"},
        {"\uFFFD\uFFEF", "\uFFFD\uFFEF"},
        {"\U0001F600ё", "\U0001F600ё"},
        {std::string("nul\0x", 5), "nulx"},
        {"\x7f", "\x7f"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(esc(text), escaped) << text;
}

// Long texts are looked at in blocks: what esc acts on is found in the first
// block, in a later one, on the last byte, and as U+FFFF split over two blocks.
TEST(EscTest, LongTexts) {
    // After 15 bytes of padding the three bytes of U+FFFF lie at offsets 15 to 17, across a
    // 16-byte boundary. U+FFFD begins with the same two bytes, EF BF, and must be kept, so the
    // third byte decides.
    const std::string pad(15, 'p');
    const std::pair<std::string, std::string> cases[] = {
        {"&" + pad + pad, "&amp;" + pad + pad},
        {pad + "<" + pad, pad + "&lt;" + pad},
        {pad + pad + pad + ">", pad + pad + pad + "&gt;"},
        {pad + "\xEF\xBF\xBF" + pad, pad + pad},
        {pad + pad + "\x01\"", pad + pad + "&quot;"},
        {pad + "\xEF\xBF\xBD" + pad + "\t", pad + "\uFFFD" + pad + "\t"},
        {pad + pad + pad + pad, pad + pad + pad + pad},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(esc(text), escaped) << text;
}

// An XML parser turns a raw tab or line break in an attribute value into a space, so they have to
// be written as references to survive reading.
TEST(FieldAttrTest, LineBreaksAndTabsAsReferences) {
    EXPECT_EQ(field_attr("a\tb"), "a&#9;b");
    EXPECT_EQ(field_attr("1\r\n2"), "1&#13;&#10;2");
    EXPECT_EQ(field_attr("<\"&\">\x02"), "&lt;&quot;&amp;&quot;&gt;");
}

TEST(NcnameTest, CharactersAndFirstCharacter) {
    // Digits, "-" and "." may stand inside a name but not first, so S goes in front, and an empty
    // text becomes S alone. Other characters turn into their code in hex with at least four
    // digits, five for U+1F600. Such an escape begins with an underscore, so it needs no S.
    const std::pair<std::string, std::string> cases[] = {
        {"Heading1", "Heading1"},
        {"1a", "S1a"},
        {"", "S"},
        {"-x", "S-x"},
        {".x", "S.x"},
        {"_x", "_x"},
        {"a b", "a_x0020_b"},
        {"é", "_x00E9_"},
        {"Заголовок", "_x0417__x0430__x0433__x043E__x043B__x043E__x0432__x043E__x043A_"},
        {"\U0001F600", "_x1F600_"},
        {"a:b", "a_x003A_b"},
        {"x.y-z_1", "x.y-z_1"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(ncname(text), name) << text;
}

TEST(LangTest, LanguageAndTwoLetterCountry) {
    // Only the part right after the language can be the country, and only if it is two letters. In
    // sr-Latn-RS that part is Latn, so RS is not used, and 419 in es-419 is no country either.
    // Both "-" and "_" separate parts, and case is normalized.
    const std::tuple<std::string, std::string, std::optional<std::string>> cases[] = {
        {"ru-RU", "ru", "RU"},          {"EN_us", "en", "US"},      {"sr-Latn-RS", "sr", std::nullopt},
        {"de", "de", std::nullopt},     {"de-CH-1996", "de", "CH"}, {"zh_tw_x", "zh", "TW"},
        {"en-", "en", std::nullopt},    {"-US", "", "US"},          {"", "", std::nullopt},
        {"es-419", "es", std::nullopt},
    };
    for (const auto& [tag, language, country] : cases) {
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(lang(tag), (Language{language, country})) << tag;
    }
}

TEST(BorderWriterTest, SolidLineOrNone) {
    using tavrinel_text_model::styles::Border;
    EXPECT_EQ(border(Border{Length{12'700}, 0xFF0000, Length{0}}), "1pt solid #ff0000");
    // 762 / 12700 = 0.06, and the color keeps its leading zero and comes out in lower case.
    EXPECT_EQ(border(Border{Length{762}, 0x01AbCd, Length{0}}), "0.06pt solid #01abcd");
    // A border of zero or negative width is written like a missing one.
    EXPECT_EQ(border(Border{Length{0}, 0, Length{0}}), "none");
    EXPECT_EQ(border(Border{Length{-5}, 0, Length{0}}), "none");
    EXPECT_EQ(border(std::nullopt), "none");
    // Only the low 24 bits count, so the top byte FF is ignored.
    EXPECT_EQ(color(0xFF123456), "#123456");
}

TEST(FormatXmlTest, RenamedStylesEscapedValuesAndEmptyElements) {
    const std::string xml =
        R"(<number:date-style xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
        R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" style:name="N1" number:x="a&#9;&lt;&quot;">)"
        R"(<number:day/><number:text> &amp; </number:text>)"
        R"(<style:map style:condition="value()&gt;0" style:apply-style-name="N2"/>)"
        R"(<style:map style:apply-style-name="N3"/></number:date-style>)";
    // The prefix mapper gives elements and attributes the prefixed names that format_xml compares
    // and writes.
    auto root = tavrinel_xml::parse_complete(xml, codec_odf::read::prefix_mapper());
    ASSERT_TRUE(root.has_value());
    // N3 is left out on purpose: a name that is not in the map must pass through unchanged.
    StyleNames names = {{"N1", "T_N1"}, {"N2", "T_N2"}};
    // Namespace declarations are not repeated, and empty elements come out as a start and end tag.
    // The tab in number:x was decoded by the parser and must become a reference again.
    EXPECT_EQ(format_xml(*root, names),
              R"(<number:date-style style:name="T_N1" number:x="a&#9;&lt;&quot;">)"
              R"(<number:day></number:day><number:text> &amp; </number:text>)"
              R"(<style:map style:condition="value()&gt;0" style:apply-style-name="T_N2"></style:map>)"
              R"(<style:map style:apply-style-name="N3"></style:map></number:date-style>)");
    // Only the two style-name attributes are renamed.
    tavrinel_xml::Element e("text:span");
    // The value N1 is in the map, so only the attribute's name can keep it from being renamed.
    e.attrs.push_back({"text:style-name", "N1"});
    EXPECT_EQ(format_xml(e, names), R"(<text:span text:style-name="N1"></text:span>)");
}

}  // namespace TAVRINEL_FILE_LOCAL
