/*
 * Pins down the text forms of the package's XML vocabulary: extension attributes, scalar values,
 * style and local ids, serialised markup and namespace declarations. Elements are built through
 * Attrs or by hand, then compared as one serialised line or read back through Reader, which holds
 * writer and reader to the same rules. The map given to set_style_ids outlives the call, so the
 * test that fills it empties it again at its end.
 */
#include "codec-kzx/parts/vocabulary.h"
#include "parts_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx::xml;
using parts_fixture::el;
using parts_fixture::line;

TEST(KzxVocabulary, ExtensionEntriesAreTheLastAttributeAndEscapeValuesOnly) {
    Attrs plain;
    plain.set("a", "1");
    EXPECT_EQ(line(std::move(plain).into_el("t:r")), R"(<t:r a="1"/>)");

    Attrs a;
    // The extension entry is added first, yet m:x-attrs is written after z. The separators and the
    // escape sign are escaped in the value, so "a;b=c%" is stored as "a%3Bb%3Dc%25".
    a.x("k", "a;b=c%");
    a.set("z", "2");
    Element e = std::move(a).into_el("t:r");
    EXPECT_EQ(line(e), R"(<t:r z="2" m:x-attrs="k=a%3Bb%3Dc%25"/>)");
    EXPECT_EQ(Reader(e).x("k"), "a;b=c%");
}

TEST(KzxVocabulary, ExtensionEntriesDecode) {
    // Empty entries between semicolons are skipped, a name without "=" has an empty value, the
    // last of two equal names wins, and only the first "=" splits. Unescaping runs once: "%253D"
    // gives "%3D", not "=".
    struct Case {
        std::string_view stored;
        std::string_view name;
        std::optional<std::string_view> value;
    } cases[] = {
        {";;k;;", "k", ""},
        {"k=1;k=2", "k", "2"},
        {"k=%253D", "k", "%3D"},
        {"k=a=b", "k", "a=b"},
        {"k=%41", "k", "A"},    // any escaped byte, as the writer escapes control characters
        {"k=%FF", "k", "%FF"},  // not UTF-8 afterwards: only the three escapes apply
        {"other=1", "k", std::nullopt},
    };
    for (const auto& c : cases) {
        Element e{"t:r"};
        e.attrs.emplace_back("m:x-attrs", std::string(c.stored));
        EXPECT_EQ(Reader(e).x(c.name), c.value) << c.stored;
    }
}

TEST(KzxVocabulary, ValueSyntaxes) {
    EXPECT_EQ(parse_bool(" on "), true);
    EXPECT_EQ(parse_bool("off"), false);
    EXPECT_EQ(parse_bool("TRUE"), std::nullopt);
    EXPECT_EQ(parse_bool(""), std::nullopt);

    EXPECT_EQ(parse_int<std::uint8_t>("+7"), 7);
    EXPECT_EQ(parse_int<std::uint8_t>("255"), 255);
    EXPECT_EQ(parse_int<std::uint8_t>("256"), std::nullopt);
    EXPECT_EQ(parse_int<std::uint8_t>("-1"), std::nullopt);
    EXPECT_EQ(parse_int<std::uint8_t>("+"), std::nullopt);
    EXPECT_EQ(parse_int<std::uint32_t>("4294967295"), 4294967295u);
    EXPECT_EQ(parse_int<std::uint32_t>("4294967296"), std::nullopt);

    // A bare whole number is taken as EMU, but a bare number with a fraction as points: 12.5 *
    // 12700 = 158750. A decimal comma works too, so "1,5cm" is 1.5 * 360000 = 540000.
    struct LenCase {
        std::string_view text;
        std::optional<std::int64_t> emu;
    } lens[] = {
        {"914400", 914400}, {"1in", 914400},       {"-12", -12},       {"12.5", 158750},  {"12pt", 152400},
        {" 7 ", 7},         {"abc", std::nullopt}, {"", std::nullopt}, {"1,5cm", 540000},
    };
    for (const auto& c : lens) {
        auto got = parse_len(c.text);
        EXPECT_EQ(got ? std::optional(got->emu) : std::nullopt, c.emu) << c.text;
    }

    EXPECT_EQ(parse_color("#00ff7f"), 0x00FF7Fu);
    // Of eight digits the last two are dropped; color_out likewise keeps only the low 24 bits.
    EXPECT_EQ(parse_color("#00FF7F80"), 0x00FF7Fu);
    EXPECT_EQ(parse_color("00ff7f"), std::nullopt);
    EXPECT_EQ(parse_color("#0f7"), std::nullopt);
    EXPECT_EQ(parse_color("#00ff7g"), std::nullopt);
    EXPECT_EQ(color_out(0x1ABCDEF), "#ABCDEF");

    for (std::string_view ok : {"ru-RU", "zh-Hant-TW", "en", "x-1"}) EXPECT_TRUE(is_language(ok)) << ok;
    for (std::string_view bad : {"ru_RU", "ru-", "", "-ru", "1ru", "ru--RU", "abcdefghi"})
        EXPECT_FALSE(is_language(bad)) << bad;
}

std::string repeat(std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(KzxVocabulary, StyleAndLocalIds) {
    // "u-" marks the hex of the id's UTF-8 bytes. "u-x" is encoded although its characters are
    // plain, or reading it back would take it for hex. The limit is 64 characters: 31 dots give 2
    // + 62 = 64 and stay hex, 32 would give 66 and are hashed.
    struct Case {
        std::string id;
        std::string written;
    } cases[] = {
        {"Heading1", "Heading1"},
        {"Заголовок", "u-d097d0b0d0b3d0bed0bbd0bed0b2d0bed0ba"},
        {"u-x", "u-752d78"},
        {"", "u-"},
        {std::string(64, 'a'), std::string(64, 'a')},
        {std::string(65, 'a'), "h-"},
        {std::string(31, '.'), "u-" + repeat("2e", 31)},
        {std::string(32, '.'), "h-"},
    };
    for (const auto& c : cases) {
        std::string out = style_id_out(c.id);
        if (c.written == "h-") {
            EXPECT_TRUE(out.starts_with("h-")) << c.id;
            // "h-" and 32 characters. A hash cannot be turned back into the id, so no round trip
            // is checked here.
            EXPECT_EQ(out.size(), 34u);
        } else {
            EXPECT_EQ(out, c.written) << c.id;
            EXPECT_EQ(style_id_in(out), c.id);
        }
    }
    // Local ids are not held to 64 characters: 2 + 40 * 2 = 82.
    EXPECT_EQ(local_id_out(std::string(40, '.')).size(), 82u);
    EXPECT_EQ(style_id_in(local_id_out(std::string(40, '.'))), std::string(40, '.'));

    set_style_ids({});
    EXPECT_EQ(style_id_in("u-zz"), "u-zz");
    EXPECT_EQ(style_id_in("u-ff"), "u-ff");  // not UTF-8: used as written
    EXPECT_EQ(style_id_in("h-0123"), "h-0123");
    // A hashed id is resolved only through this map; without an entry it stands for itself.
    set_style_ids({{"h-0123", "full"}});
    EXPECT_EQ(style_id_in("h-0123"), "full");
    set_style_ids({});
}

TEST(KzxVocabulary, SerialiserLayoutAndEscaping) {
    EXPECT_EQ(line(Element{"m:a"}), "<m:a/>");

    Element p = el(R"(<t:p><t:r bold="1">x</t:r><t:r/></t:p>)");
    Element body{"w:body"};
    body.children.emplace_back(p);
    Element root{"w:document"};
    root.children.emplace_back(body);
    EXPECT_EQ(document(root),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:document>\n  <w:body>\n"
              "    <t:p><t:r bold=\"1\">x</t:r><t:r/></t:p>\n  </w:body>\n</w:document>\n");

    // Once an element holds text, line breaks or indents between its children would become part of
    // that text, so none are written.
    Element mixed{"m:a"};
    mixed.children.emplace_back(std::string("t"));
    mixed.children.emplace_back(Element{"m:b"});
    std::string out;
    ser(mixed, out, true, 0);
    EXPECT_EQ(out, "<m:a>t<m:b/></m:a>");

    // XML parsers turn a raw tab or line feed in an attribute into a space, and a raw carriage
    // return in text into a line feed; hence the character references. Characters XML forbids
    // become U+FFFD.
    Element text{"m:t"};
    text.attrs.emplace_back("v", "a&<>\"'\t\n\r\x01");
    text.children.emplace_back(std::string("a&<>\"'\t\n\r\x01\xEF\xBF\xBE"));
    EXPECT_EQ(line(text),
              "<m:t v=\"a&amp;&lt;>&quot;'&#9;&#10;&#13;\xEF\xBF\xBD\">"
              "a&amp;&lt;&gt;\"'\t\n&#13;\xEF\xBF\xBD\xEF\xBF\xBD</m:t>");
}

TEST(KzxVocabulary, FreeTextWithCharactersXmlCannotCarrySurvives) {
    for (std::string text : {std::string("a\x01"
                                         "b"),
                             std::string("\x1F;=%"), std::string("x\xEF\xBF\xBFy"), std::string("plain")}) {
        Attrs a;
        a.text("name", text);
        Element e = std::move(a).into_el("t:bookmark-start");
        constexpr std::string_view m[] = {"m", "t"};
        std::string written = document(with_ns(e, m));
        auto parsed = tavrinel_xml::parse_complete(written, prefix_mapper());
        ASSERT_TRUE(parsed) << written;
        EXPECT_EQ(Reader(*parsed).text("name"), text);
        // Text that XML can't carry needs a second attribute to keep its exact form; plain text
        // does not.
        EXPECT_EQ(parsed->attrs.size(), text == "plain" ? 1u : 2u);
    }
}

TEST(KzxVocabulary, NamespaceDeclarationsInTableOrder) {
    constexpr std::string_view prefixes[] = {"tb", "m", "zz"};
    // The result follows the table's order, not the order asked for, and leaves out the unknown
    // "zz".
    Element e{"m:styles"};
    e.attrs.emplace_back("a", "1");
    EXPECT_EQ(line(with_ns(e, prefixes)),
              R"(<m:styles xmlns:m="urn:quobrix:core:1" xmlns:tb="urn:quobrix:table:1" a="1"/>)");
    EXPECT_EQ(prefix_of("urn:quobrix:text:1"), "t");
    EXPECT_EQ(prefix_of("urn:quobrix:Text:1"), std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
