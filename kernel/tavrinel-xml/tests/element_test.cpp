/*
 * Tests the element tree through parsed documents and through hand-written bytes. The first group
 * covers lookups, equality, deep copies and names, with most trees built by tree(), which parses
 * in complete mode. The Snapshot group pins the binary form byte for byte, checks that it decodes
 * to an equal tree, and checks that bad tags, deep nesting and oversized counts are refused with
 * the expected error.
 */
#include "tavrinel-xml/element.h"
#include "tavrinel-xml/parser.h"

#include "show.h"

#include <gtest/gtest.h>

namespace tx = tavrinel_xml;
namespace tw = tavrinel_wire;
using tx::Element;

namespace TAVRINEL_FILE_LOCAL {

// A failed parse is recorded with its error but does not stop the test, which goes on with an
// empty element.
Element tree(std::string_view xml) {
    auto r = tx::parse_complete(xml);
    EXPECT_TRUE(r) << tx::testing_support::show(r);
    return r ? *r : Element{};
}

TEST(Lookups, FindIsBreadthFirstAndSkipsItself) {
    // The great-grandchild comes first in document order; the grandchild is shallower.
    Element e = tree("<m><a><b><m id=\"deep\"/></b></a><c><m id=\"shallow\"/></c></m>");
    // The "shallow" match lies two levels below the root and "deep" three, so a depth-first search
    // would return the wrong one.
    ASSERT_NE(e.find("m"), nullptr);
    EXPECT_EQ(e.find("m")->attr("id"), "shallow");
    EXPECT_EQ(tree("<m/>").find("m"), nullptr);
    EXPECT_EQ(e.find("zz"), nullptr);
}

TEST(Lookups, TextJoinsOnlyDirectText) {
    Element e = tree("<p>one<b>inner</b>two</p>");
    EXPECT_EQ(e.text(), "onetwo");
    EXPECT_EQ(tree("<p><b/></p>").text(), "");
}

TEST(Lookups, FirstOfRepeatedAttributeAndChildren) {
    // Uses the plain parser, since complete mode rejects the repeated attribute.
    auto r = tx::parse("<a x=\"1\" x=\"2\"><b n=\"1\"/>t<c/><b n=\"2\"/></a>");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->attr("x"), "1");
    EXPECT_EQ(r->attr("y"), std::nullopt);
    EXPECT_EQ(r->child("b")->attr("n"), "1");
    // "t" is a text node here, and child() matches elements by name only.
    EXPECT_EQ(r->child("t"), nullptr);
    std::vector<std::string> names;
    for (const Element& c : r->elements()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "b"}));
    std::vector<std::string> ns;
    for (const Element& b : r->children_named("b")) ns.push_back(std::string(*b.attr("n")));
    EXPECT_EQ(ns, (std::vector<std::string>{"1", "2"}));
}

TEST(Equality, AttributeOrderMattersAndCopiesAreDeep) {
    EXPECT_NE(tree("<a x=\"1\" y=\"2\"/>"), tree("<a y=\"2\" x=\"1\"/>"));
    // The quote character is not part of the tree, so both spellings compare equal.
    EXPECT_EQ(tree("<a x=\"1\"><b>t</b></a>"), tree("<a x='1'><b>t</b></a>"));
    Element original = tree("<a><b>t</b></a>");
    Element copy = original;
    // The change is made two levels down, where a copy that shared its child nodes would alter the
    // original as well.
    copy.children[0].element()->children[0] = tx::Node(std::string("changed"));
    EXPECT_EQ(original.find("b")->text(), "t");
    EXPECT_NE(copy, original);
}

TEST(Names, SharedBuffersKeepValueSemantics) {
    // Elements of one parse share their name's buffer: renaming one leaves
    // the others alone, and equality never depends on the sharing.
    Element e = tree("<r><a:x xmlns:a=\"urn:u\"/><b:x xmlns:b=\"urn:u\"/><x/><x/></r>");
    ASSERT_EQ(e.children.size(), 4u);
    Element& first = *e.children[0].element();
    EXPECT_EQ(first.name, "{urn:u}x");
    EXPECT_EQ(first.name, e.children[1].element()->name);
    first.name = "renamed";
    EXPECT_EQ(e.children[1].element()->name, "{urn:u}x");
    Element& plain = *e.children[2].element();
    plain.name = std::string("y");
    EXPECT_EQ(e.children[3].element()->name, "x");

    struct Case {
        tx::Name a;
        tx::Name b;
        bool equal;
    };
    const Case cases[] = {
        {tx::Name(), tx::Name(""), true},
        {tx::Name("w:p"), tx::Name(std::string("w:p")), true},
        {tx::Name("w:p"), tx::Name("w:pp"), false},
        {tx::Name(), tx::Name("a"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(c.a == std::string_view(c.b), c.equal) << c.a << " / " << c.b;
        // For each pair, exactly one name must sort before the other unless they are equal, so
        // ordering and equality cannot disagree.
        EXPECT_EQ(c.a < c.b || c.b < c.a, !c.equal) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(Element().name.empty());
}

// ---------------------------------------------------------------------------
// Snapshot form.

TEST(Snapshot, ExactBytes) {
    Element e("a");
    e.attrs.emplace_back("k", "v");
    e.children.emplace_back(Element("b"));
    e.children.emplace_back(std::string("t"));
    // name, attrs (count, pairs), children (count, tag + element | tag + text)
    tw::Bytes expected = {0x01, 'a', 0x01, 0x01, 'k', 0x01, 'v', 0x02, 0x00, 0x01, 'b', 0x00, 0x00, 0x01, 0x01, 't'};
    // Read in groups: 01 'a' is the name; 01, 01 'k', 01 'v' the single attribute; 02 the child
    // count; 00, 01 'b', 00 00 the element child without attributes or children; 01, 01 't' the
    // text child.
    EXPECT_EQ(tw::encode(e), expected);
    auto back = tw::decode<Element>(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
}

TEST(Snapshot, RoundTripOfParsedDocument) {
    Element e = tree("<r xmlns=\"urn:u\" a=\"1\"><x>t&amp;<y/>u</x><![CDATA[c]]></r>");
    e.children.emplace_back(Element());  // the empty name
    auto back = tw::decode<Element>(tw::encode(e));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
}

TEST(Snapshot, NodeTagTwoIsInvalid) {
    // Element "a" with no attributes and one child, whose tag is neither 0 (element) nor 1 (text).
    tw::Bytes b = {0x01, 'a', 0x00, 0x01, 0x02};
    EXPECT_EQ(tw::decode<Element>(b).error(), tw::WireError::invalid("variant"));
    // The high bit of 0x80 announces another byte that never comes, so this is a truncated input
    // and not an unknown tag.
    EXPECT_EQ(tw::decode<tx::Node>(tw::Bytes{0x80}).error(), tw::WireError::truncated());
}

// Gives `levels` wrappers around one leaf, so levels + 1 nested elements.
tw::Bytes nested_snapshot(int levels) {
    // Each level: name "e", no attributes, one child element node.
    tw::Bytes b;
    for (int i = 0; i < levels; ++i) b.insert(b.end(), {0x01, 'e', 0x00, 0x01, 0x00});
    b.insert(b.end(), {0x01, 'e', 0x00, 0x00});
    return b;
}

TEST(Snapshot, EachNestingLevelCostsOneDepthLevel) {
    EXPECT_TRUE(tw::decode<Element>(nested_snapshot(500)));
    EXPECT_EQ(tw::decode<Element>(nested_snapshot(600)).error(), tw::WireError::limit("depth"));
    // These two pin the exact edge: 512 nested elements decode and 513 do not.
    EXPECT_TRUE(tw::decode<Element>(nested_snapshot(511)));
    EXPECT_EQ(tw::decode<Element>(nested_snapshot(512)).error(), tw::WireError::limit("depth"));
}

TEST(Snapshot, ForgedCountsFailBeforeAllocating) {
    // The attribute count, at seven bits a byte, reads as 4294967295 with no data behind it, so it
    // must be refused from the number alone.
    tw::Bytes b = {0x01, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    EXPECT_EQ(tw::decode<Element>(b).error(), tw::WireError::limit("length"));
}

}  // namespace TAVRINEL_FILE_LOCAL
