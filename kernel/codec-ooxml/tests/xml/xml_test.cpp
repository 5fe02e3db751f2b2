/*
 * Checks the namespace table, the parser and the writer against one another. The table cases fix
 * which URI maps to which prefix; the parse cases show those prefixes, or a "{uri}local" form for
 * a URI outside the table, in the names of the tree. The writer cases then compare to_xml output
 * with exact strings, or parse it again and compare trees. Two helpers, name_of and parsed, report
 * a parse failure and hand back an empty value, so the calling test runs on.
 */
#include "codec-ooxml/xml/xml.h"
#include "codec-ooxml/xml/ns.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

namespace ns = codec_ooxml::ns;
namespace xml = codec_ooxml::xml;

const std::string W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

TEST(CanonicalPrefix, TransitionalAndStrictShareAPrefix) {
    const std::pair<std::string, std::optional<std::string_view>> cases[] = {
        {W, "w"},
        {"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
        {"http://purl.oclc.org/ooxml/spreadsheetml/main", "x"},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
        {"http://schemas.openxmlformats.org/package/2006/relationships", "rel"},
        {"urn:tavrineloffice:word:alignment:v1", "zq"},
        {"http://www.w3.org/XML/1998/namespace", "xml"},
        {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", "number"},
        {"http://www.w3.org/1999/xlink", "xlink"},
        {W + "/", std::nullopt},
        {"HTTP://schemas.openxmlformats.org/wordprocessingml/2006/main", std::nullopt},
        {"", std::nullopt},
    };
    // The lookup is exact: one added slash, or "HTTP" for "http", is enough to get nullopt.
    for (const auto& [uri, prefix] : cases) EXPECT_EQ(ns::canonical_prefix(uri), prefix) << uri;
}

TEST(CanonicalPrefix, EveryPrefixLeadsBackToItsFirstUri) {
    std::set<std::string_view> seen;
    for (const ns::Binding& row : ns::table()) {
        // insert reports true just for the first row with a prefix. A later Strict row for "w"
        // skips the two inner checks, because uri_of answers with the Transitional URI there.
        if (seen.insert(row.prefix).second) {
            EXPECT_EQ(ns::uri_of(row.prefix), row.uri);
            EXPECT_FALSE(row.uri.starts_with("http://purl.oclc.org/")) << "Strict row first for " << row.prefix;
        }
        // Runs for repeated prefixes too. It also catches a URI listed twice under different
        // prefixes, since the lookup stops at the first of them.
        EXPECT_EQ(ns::canonical_prefix(row.uri), row.prefix) << row.uri;
    }
    EXPECT_EQ(ns::uri_of("w"), W);
    EXPECT_EQ(ns::uri_of("nope"), std::nullopt);
}

// EXPECT rather than ASSERT, because ASSERT returns void and cannot be used in a function with a
// result.
std::string name_of(std::string_view text) {
    auto root = xml::parse(text);
    EXPECT_TRUE(root) << text;
    return root ? std::string(root->name) : std::string();
}

TEST(Parse, NamesTakeTheCanonicalForm) {
    // The prefix in the input plays no part: ns1, a default namespace and a Strict w all give
    // "w:p". An unlisted URI is kept whole inside braces, and a name in no namespace stays bare.
    const std::pair<std::string, std::string> cases[] = {
        {"<ns1:p xmlns:ns1=\"" + W + "\"/>", "w:p"},
        {"<p xmlns=\"" + W + "\"/>", "w:p"},
        {"<w:p xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", "w:p"},
        {"<e:tag xmlns:e=\"urn:example\"/>", "{urn:example}tag"},
        {"<plain/>", "plain"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(name_of(text), name) << text;
}

TEST(Parse, AttributesKeepOrderWithoutDeclarations) {
    auto root = xml::parse("<w:p xmlns:w=\"" + W +
                           "\" xmlns:q=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                           "q:id=\"1\" w:val=\"a&amp;b\" plain=\"x\" xml:space=\"preserve\"/>");
    ASSERT_TRUE(root);
    std::vector<std::pair<std::string, std::string>> attrs;
    for (const auto& [n, v] : root->attrs) attrs.emplace_back(n, v);
    // The outer parentheses keep the commas of the type and the initializer from being read as
    // macro argument separators.
    EXPECT_EQ(attrs, (std::vector<std::pair<std::string, std::string>>{
                         {"r:id", "1"}, {"w:val", "a&b"}, {"plain", "x"}, {"xml:space", "preserve"}}));
}

TEST(Parse, ErrorsCarryMessageAndOffset) {
    // Plain mode reads a start tag cut off by the end of the part, so a
    // mismatched end tag stands for the errors it still reports.
    auto root = xml::parse("<w:p xmlns:w=\"" + W + "\"><w:r></w:p>");
    ASSERT_FALSE(root);
    // The offset is that of the end tag's "<": 14 bytes up to the URI, 60 for the URI, 2 for the
    // closing quote and bracket, 5 for "<w:r>", so 81 counted from zero.
    EXPECT_EQ(root.error().display(), "XML: закрывающий тег не совпадает / mismatched end tag (байт / byte 81)");
}

tavrinel_xml::Element parsed(std::string_view text) {
    auto root = xml::parse(text);
    EXPECT_TRUE(root) << text;
    return root ? *root : tavrinel_xml::Element();
}

// Declarations are gathered on the outermost element, even for a name first used by a child. The
// xml prefix gets none, as XML predefines it.
TEST(ToXml, WritesExactlyTheDeclarationsItsNamesNeed) {
    const std::string wd = " xmlns:w=\"" + W + "\"";
    const std::string rd = " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const std::pair<std::string, std::string> cases[] = {
        {"<w:p" + wd + "><e:tag xmlns:e=\"urn:example\"/></w:p>",
         "<w:p" + wd + " xmlns:ns0=\"urn:example\"><ns0:tag/></w:p>"},
        {"<w:p" + wd + " xml:space=\"preserve\">t</w:p>", "<w:p" + wd + " xml:space=\"preserve\">t</w:p>"},
        {"<w:p" + wd + "/>", "<w:p" + wd + "/>"},
        {"<w:p" + wd + "></w:p>", "<w:p" + wd + "/>"},
        {"<plain a=\"1\">x</plain>", "<plain a=\"1\">x</plain>"},
        // Declarations in prefix order, whatever the order of use.
        {"<w:p" + wd + rd + " r:id=\"1\"/>", "<w:p" + rd + wd + " r:id=\"1\"/>"},
        // Strict input comes out Transitional.
        {"<w:p xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", "<w:p" + wd + "/>"},
        // Only the element and what is under it.
        {"<w:p" + wd + "><w:r/></w:p>", "<w:p" + wd + "><w:r/></w:p>"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(*xml::to_xml(parsed(in)), out) << in;
}

TEST(ToXml, GeneratedPrefixesFollowTheWalkAndDeclareInUriOrder) {
    // The walk meets the root, then the last child before the first.
    const auto e = parsed("<r xmlns:a=\"urn:a\" xmlns:z=\"urn:z\"><a:first/><z:second/></r>");
    // urn:z is met first and takes ns0, urn:a takes ns1; the declarations are then sorted by URI,
    // so ns1 is written before ns0.
    EXPECT_EQ(*xml::to_xml(e), "<r xmlns:ns1=\"urn:a\" xmlns:ns0=\"urn:z\"><ns1:first/><ns0:second/></r>");
    const auto attrs = parsed("<a:r xmlns:a=\"urn:z\" xmlns:b=\"urn:y\" b:x=\"1\"/>");
    // An element's own name is numbered before its attributes: urn:z gets ns0, urn:y gets ns1.
    EXPECT_EQ(*xml::to_xml(attrs), "<ns0:r xmlns:ns1=\"urn:y\" xmlns:ns0=\"urn:z\" ns1:x=\"1\"/>");
}

TEST(ToXml, UnknownPrefixesAreDeclaredPrivately) {
    // Only input that was not namespace-well-formed gives such a name; the
    // parser keeps an undeclared attribute prefix as written.
    EXPECT_EQ(*xml::to_xml(parsed("<a foo:x=\"1\"/>")),
              "<a xmlns:foo=\"urn:quobrix:undeclared-prefix:foo\" foo:x=\"1\"/>");
    // A tree built in code gets the same treatment as a parsed one, here for an element name.
    tavrinel_xml::Element built("foo:bar");
    EXPECT_EQ(*xml::to_xml(built), "<foo:bar xmlns:foo=\"urn:quobrix:undeclared-prefix:foo\"/>");
    // The undeclared ns0 already occupies that prefix, so the generated one for urn:e moves on to
    // ns1. Sharing ns0 would put both names in one namespace.
    EXPECT_EQ(*xml::to_xml(parsed("<a ns0:x=\"1\" xmlns:e=\"urn:e\"><e:b/></a>")),
              "<a xmlns:ns0=\"urn:quobrix:undeclared-prefix:ns0\" xmlns:ns1=\"urn:e\" ns0:x=\"1\"><ns1:b/></a>");
}

TEST(ToXml, EscapesDifferInAttributesAndText) {
    tavrinel_xml::Element e("w:t");
    // The same characters go into both places. A reader turns a raw tab or line feed in an
    // attribute into a space, and a raw carriage return anywhere into a line feed, so those must
    // be references for the tree to survive the round trip.
    e.attrs.emplace_back(tavrinel_xml::Name("a"), "\t\n\r\"&<>'");
    e.children.emplace_back(std::string("\t\n\r\"&<>'"));
    EXPECT_EQ(*xml::to_xml(e),
              "<w:t xmlns:w=\"" + W + "\" a=\"&#9;&#10;&#13;&quot;&amp;&lt;&gt;'\">\t\n&#13;\"&amp;&lt;&gt;'</w:t>");
    const auto parsed_back = parsed(*xml::to_xml(e));
    EXPECT_EQ(parsed_back, e);
}

TEST(ToXml, NamesOfAnyUriReadBack) {
    // A URI may hold "}" (and "{"): the local name, which cannot, follows the last one.
    const std::string cases[] = {
        "<m:oMath xmlns:m=\"urn:example:a}b\"><m:r m:v=\"1\"/></m:oMath>",
        "<r xmlns=\"urn:x}}\"><s/></r>",
        "<e:r xmlns:e=\"}\" e:a=\"1\"/>",
        "<e:r xmlns:e=\"urn:{a}\"><f:s xmlns:f=\"urn:{a}}\"/></e:r>",
    };
    for (const std::string& in : cases) {
        // The first case yields "{urn:example:a}b}oMath"; cutting at the first brace would give
        // the URI "urn:example:a" and a broken local name.
        const auto e = parsed(in);
        const auto written = xml::to_xml(e);
        ASSERT_TRUE(written) << in;
        auto again = xml::parse(*written);
        ASSERT_TRUE(again) << *written;
        // Trees are compared, not text, because the writer replaces the input's prefixes with its
        // own.
        EXPECT_EQ(*again, e) << *written;
    }
}

TEST(ToXml, RefusesNamesNoParserReads) {
    const std::string cases[] = {
        "",         // no name at all
        "{urn:a}",  // no local name
        "p:",
        "{urn:a}b:c",
        ":x",
        "a:b:c",
        "1p:x",
        "{}x",
        "{urn:a",
        "a\xff",  // not UTF-8
        "{urn:a}b\xc3",
        "{urn:\xff}b",
        "p\xe2\x82:x",
    };
    for (const std::string& name : cases) {
        EXPECT_FALSE(xml::to_xml(tavrinel_xml::Element(tavrinel_xml::Name(name)))) << name;
        // The same name is tried again as an attribute of a nested element: one bad name at depth
        // must refuse the whole tree, not just drop that part.
        tavrinel_xml::Element inner("w:r");
        inner.attrs.emplace_back(tavrinel_xml::Name(name), "1");
        tavrinel_xml::Element outer("w:p");
        outer.children.emplace_back(std::move(inner));
        EXPECT_FALSE(xml::to_xml(outer)) << name;
    }
    // Damaged input read in plain mode can give such a name.
    EXPECT_FALSE(xml::to_xml(parsed("<w:p xmlns:w=\"" + W + "\"><w:/></w:p>")));
    // The parser accepts the second colon, so the refusal has to come from to_xml.
    EXPECT_FALSE(xml::to_xml(parsed("<p><e:a:b xmlns:e=\"urn:e\"/></p>")));
}

}  // namespace TAVRINEL_FILE_LOCAL
