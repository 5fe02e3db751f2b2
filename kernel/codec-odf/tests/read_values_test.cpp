// The strict attribute value parsers and the canonical prefixes.
#include "codec-odf/read/namespaces.h"
#include "codec-odf/read/values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::read;
using namespace codec_odf::read::styles;

// The reader completes this message with the text stripped of outer white space: " 12em " must
// give a message ending in "12em", and an empty length leaves nothing after the colon.
const std::string UNIT = "неподдерживаемая единица длины: ";
const std::string BAD_LENGTH = "неверная длина ODT";
// The limit of 1,000,000pt either way is itself accepted. -40000in is -2,880,000pt and so refused;
// infinite, overflowing and NaN numbers get this message too, not the one for a malformed length.
const std::string RANGE = "длина ODT вне допустимого диапазона";

struct LengthCase {
    std::string text;
    std::int64_t emu;  // when `message` is empty
    std::string message;
};

TEST(LengthTest, UnitsRoundingRangeAndMessages) {
    const LengthCase cases[] = {
        {" 2.54cm ", 914'400, ""},
        {"1in", 914'400, ""},
        {"72pt", 914'400, ""},
        {"6pc", 914'400, ""},
        {"96px", 914'400, ""},
        {"25.4mm", 914'400, ""},
        {"\u00a0\t1in\u2003", 914'400, ""},  // Unicode white space around
        {"0", 0, ""},
        {" 0 ", 0, ""},
        {"-1in", -914'400, ""},
        {"+0.5pt", 6'350, ""},
        {".5pt", 6'350, ""},
        {"1e2pt", 1'270'000, ""},
        {"0.00001pt", 0, ""},
        {"0.00004pt", 1, ""},  // 0.508 EMU
        {"-0.00004pt", -1, ""},
        {"0.0000393700787pt", 0, ""},  // 0.49999... EMU
        {"1000000pt", 12'700'000'000, ""},
        {"-1000000pt", -12'700'000'000, ""},
        {"1000001pt", 0, RANGE},
        {"-40000in", 0, RANGE},
        {"1e400pt", 0, RANGE},
        {"infpt", 0, RANGE},
        {"nanpt", 0, RANGE},
        {"1e-400pt", 0, ""},
        {"0.0", 0, UNIT + "0.0"},
        {"12 PT", 0, UNIT + "12 PT"},
        {"12PT", 0, UNIT + "12PT"},
        {" 12em ", 0, UNIT + "12em"},
        {"", 0, UNIT},
        {"m", 0, UNIT + "m"},
        {"12", 0, UNIT + "12"},
        {"12 pt", 0, BAD_LENGTH},
        {"pt", 0, BAD_LENGTH},
        {"1,5cm", 0, BAD_LENGTH},
        {"++1pt", 0, BAD_LENGTH},
        {"+-1pt", 0, BAD_LENGTH},
        {"0x10pt", 0, BAD_LENGTH},
        {"1e pt", 0, BAD_LENGTH},
    };
    for (const LengthCase& c : cases) {
        auto got = length(c.text);
        if (c.message.empty()) {
            // The streamed text is evaluated only when the assertion fails, so error() is not
            // touched on a result that holds a value. ASSERT rather than EXPECT leaves the test
            // before the next line could dereference an empty result; the remaining cases then do
            // not run.
            ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
            EXPECT_EQ(got->emu, c.emu) << c.text;
        } else {
            ASSERT_FALSE(got.has_value()) << c.text << " gave " << got->emu;
            EXPECT_EQ(got.error().message, c.message) << c.text;
            // All three messages share one kind, so callers can tell them apart only by the text.
            EXPECT_EQ(got.error().kind, codec_odf::OdtError::Kind::Value);
        }
    }
}

// Unlike a length, a colour is not trimmed: one space before or after it is enough for refusal.
// Hex digits may be of either case, but the keywords may not, so "Auto" fails.
TEST(ColorTest, HexAutoAndRefusals) {
    struct Case {
        std::string text;
        // The inner optional is empty for "auto" and "transparent", which are accepted but carry
        // no colour. In the table a plain nullopt empties the outer level, while an empty
        // optional<uint32_t> fills it with an empty inner one.
        std::optional<std::optional<std::uint32_t>> value;  // nothing: refused
    };
    const Case cases[] = {
        {"#FFaa00", std::optional<std::uint32_t>(0xFFAA00)},
        {"#000000", std::optional<std::uint32_t>(0)},
        {"#abcdef", std::optional<std::uint32_t>(0xABCDEF)},
        {"auto", std::optional<std::uint32_t>()},
        {"transparent", std::optional<std::uint32_t>()},
        {"#fa0", std::nullopt},
        {"red", std::nullopt},
        {" #ffaa00", std::nullopt},
        {"#ffaa00 ", std::nullopt},
        {"#ffaa0g", std::nullopt},
        {"#ffaa000", std::nullopt},
        {"ffaa00", std::nullopt},
        {"Auto", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = color(c.text);
        if (c.value) {
            ASSERT_TRUE(got.has_value()) << c.text;
            // Compares the inner optionals, so "auto" must stay distinct from "#000000", whose
            // value is 0.
            EXPECT_EQ(*got, *c.value) << c.text;
        } else {
            ASSERT_FALSE(got.has_value()) << c.text;
            EXPECT_EQ(got.error().message, "неверный цвет ODT") << c.text;
        }
    }
}

// A border result has three outcomes: an error, success without a border for exactly "none", or
// success with one. Hence the double dereference below.
TEST(BorderTest, ThreePiecesOrNone) {
    using tavrinel_text_model::styles::Border;
    auto solid = border("0.06pt solid #000000");
    ASSERT_TRUE(solid.has_value());
    ASSERT_TRUE(solid->has_value());
    // 0.06pt times 12,700 is 762 EMU.
    EXPECT_EQ(**solid, (Border{Length{762}, 0, Length{0}}));

    // Runs of mixed white space count as one separator. Here "auto" ends up as colour 0, the same
    // as black, and "double" gives a value that differs from the solid one above in width alone.
    auto automatic = border("1pt  double\tauto");
    ASSERT_TRUE(automatic.has_value() && automatic->has_value());
    EXPECT_EQ(**automatic, (Border{Length{12'700}, 0, Length{0}}));

    auto coloured = border("\u20030.5mm dashed #ff0000\u2003");
    ASSERT_TRUE(coloured.has_value() && coloured->has_value());
    EXPECT_EQ((*coloured)->color, 0xFF0000u);
    // A millimetre is 36,000 EMU, so half of one is 18,000.
    EXPECT_EQ((*coloured)->width.emu, 18'000);

    auto none = border("none");
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());

    // A wrong number of pieces gives the border's own message. With three pieces, a faulty width
    // or colour is reported in the words of the length or colour parser.
    const std::pair<std::string, std::string> refused[] = {
        {"none ", "неверная граница ODT"},
        {"0.06pt solid", "неверная граница ODT"},
        {"0.06pt solid #000000 x", "неверная граница ODT"},
        {"", "неверная граница ODT"},
        {"0.06PT solid #000000", "неподдерживаемая единица длины: 0.06PT"},
        {"1e9pt solid #000000", "длина ODT вне допустимого диапазона"},
        {"0.06pt solid black", "неверный цвет ODT"},
    };
    for (const auto& [text, message] : refused) {
        auto got = border(text);
        ASSERT_FALSE(got.has_value()) << text;
        EXPECT_EQ(got.error().message, message) << text;
    }
}

TEST(CountTest, DigitsWithinOneToMaximum) {
    const std::string name = "table:number-columns-repeated";
    // A missing attribute counts as 1, whereas one that is present but empty is refused below.
    EXPECT_EQ(count({}, name, 4096), 1u);
    struct Case {
        std::string value;
        std::uint64_t max;
        // Empty when the value must be refused. The maximum itself is allowed: 4096 passes and
        // 4097 does not.
        std::optional<std::uint64_t> count;
    };
    const Case cases[] = {
        {"4096", 4096, 4096},
        {"+12", 4096, 12},
        {"1", 1, 1},
        {"007", 4096, 7},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
        {"4097", 4096, std::nullopt},
        {"0", 4096, std::nullopt},
        {"-1", 4096, std::nullopt},
        {"1.5", 4096, std::nullopt},
        {"", 4096, std::nullopt},
        {"+", 4096, std::nullopt},
        {"++1", 4096, std::nullopt},
        {"+-1", 4096, std::nullopt},
        {" 3", 4096, std::nullopt},
        {"3 ", 4096, std::nullopt},
        {"18446744073709551616", UINT64_MAX, std::nullopt},
    };
    for (const Case& c : cases) {
        // The attribute under test sits between one of another name and a duplicate holding "2".
        // The expected counts therefore hold only if names are compared and the first match wins.
        tavrinel_xml::Element::Attribute attrs[] = {{"text:x", "9"}, {name, c.value}, {name, "2"}};
        auto got = count(attrs, name, c.max);
        if (c.count) {
            ASSERT_TRUE(got.has_value()) << c.value;
            EXPECT_EQ(*got, *c.count) << c.value;
        } else {
            ASSERT_FALSE(got.has_value()) << c.value;
            EXPECT_EQ(got.error().message, "неверное или слишком большое " + name) << c.value;
        }
    }
}

TEST(BooleanTest, FourSpellingsExactCase) {
    const std::string name = "text:continue-numbering";
    // Absence means false, but an empty value is an error.
    EXPECT_EQ(boolean({}, name), false);
    const std::pair<std::string, std::optional<bool>> cases[] = {
        {"1", true},        {"true", true},          {"0", false},
        {"false", false},   {"True", std::nullopt},  {"yes", std::nullopt},
        {"", std::nullopt}, {" true", std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        tavrinel_xml::Element::Attribute attrs[] = {{name, value}};
        auto got = boolean(attrs, name);
        if (expected) {
            ASSERT_TRUE(got.has_value()) << value;
            EXPECT_EQ(*got, *expected) << value;
        } else {
            ASSERT_FALSE(got.has_value()) << value;
            EXPECT_EQ(got.error().message, "неверное логическое " + name);
        }
    }
}

// URIs are compared character by character, so a missing final slash or an upper-case "URN" finds
// nothing. The prefix need not resemble the URI: "datastyle" maps to "number".
TEST(PrefixTest, ExactUrisOnly) {
    EXPECT_EQ(prefix("urn:oasis:names:tc:opendocument:xmlns:text:1.0"), "text");
    EXPECT_EQ(prefix("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"), "number");
    EXPECT_EQ(prefix("http://www.w3.org/1999/xlink"), "xlink");
    EXPECT_EQ(prefix("http://purl.org/dc/elements/1.1/"), "dc");
    EXPECT_EQ(prefix("http://purl.org/dc/elements/1.1"), std::nullopt);
    EXPECT_EQ(prefix("URN:oasis:names:tc:opendocument:xmlns:text:1.0"), std::nullopt);
    EXPECT_EQ(prefix(""), std::nullopt);
}

// The content binds its own prefixes o, t and f, so names can come out canonical only through
// their URIs.
TEST(PrefixTest, OtherPrefixesReadAsCanonicalNamesAndForeignNamesMatchNothing) {
    const std::string content =
        R"(<o:document-content xmlns:o="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
        R"( xmlns:t="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:f="urn:example:foreign">)"
        R"(<o:body><o:text><t:p t:style-name="P1">a</t:p><f:p t:style-name="P2">b</f:p></o:text></o:body>)"
        R"(</o:document-content>)";
    auto root = tavrinel_xml::parse_complete(content, prefix_mapper());
    ASSERT_TRUE(root.has_value()) << root.error();
    EXPECT_EQ(root->name, "office:document-content");
    // The element lies inside office:body, so find has to look deeper than the root's direct
    // children.
    const tavrinel_xml::Element* text = root->find("office:text");
    ASSERT_NE(text, nullptr);
    std::vector<std::string> names;
    for (const auto& e : text->elements()) names.push_back(e.name.str());
    // A name from an unknown namespace keeps its URI in braces, which stops f:p from passing for
    // text:p.
    EXPECT_EQ(names, (std::vector<std::string>{"text:p", "{urn:example:foreign}p"}));
    auto paragraphs = text->children_named("text:p");
    EXPECT_EQ(std::ranges::distance(paragraphs), 1);
    // Attribute names are mapped as well: t:style-name is found under its canonical name.
    EXPECT_EQ(text->elements().front().attr("text:style-name"), "P1");
    // A bare local name matches neither of the two p elements.
    EXPECT_EQ(root->find("p"), nullptr);
}

}  // namespace TAVRINEL_FILE_LOCAL
