// The style registry's identifiers, parent chains and merged properties.
#include "codec-odf/read/namespaces.h"
#include "codec-odf/read/styles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::read::styles;
using tavrinel_xml::Element;

// Parses one element written without namespace declarations. A parse error is recorded as a test
// failure and an empty element is returned, so the calling test runs on to its own checks.
Element parse(std::string xml) {
    // The declarations go in right after the tag name, where the first blank, closing bracket or
    // slash stands. Only the style and fo prefixes are declared, so a fragment may use no others.
    xml.insert(xml.find_first_of(" >/"), R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
                                         R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")");
    auto root = tavrinel_xml::parse_complete(xml, codec_odf::read::prefix_mapper());
    EXPECT_TRUE(root.has_value()) << root.error() << "\n" << xml;
    return root ? *root : Element();
}

// Without a parent the attribute is left out altogether. The inner text is raw XML and may hold
// property elements.
Element style(const std::string& family, const std::string& name, std::optional<std::string> parent,
              const std::string& inner = "") {
    std::string xml = "<style:style style:name=\"" + name + "\" style:family=\"" + family + "\"";
    if (parent) xml += " style:parent-style-name=\"" + *parent + "\"";
    return parse(xml + ">" + inner + "</style:style>");
}

// Keeps the order of the chain, so that a comparison checks order as well as membership. An
// element without a name shows up as a question mark.
std::vector<std::string> names(const std::vector<Element>& chain) {
    std::vector<std::string> out;
    for (const Element& e : chain) out.emplace_back(e.attr("style:name").value_or("?"));
    return out;
}

TEST(StyleRegistryTest, Identifiers) {
    Styles s;
    // Automatic styles are kept per part and common ones in a single map; within each map the key
    // is the pair of family and name.
    s.automatic[CONTENT_PART][{"paragraph", "P1"}] = style("paragraph", "P1", std::nullopt);
    s.common[{"paragraph", "P1"}] = style("paragraph", "P1", std::nullopt);
    EXPECT_EQ(s.id(CONTENT_PART, "paragraph", "P1"), "odt:0:paragraph:P1");
    // The styles part has no automatic P1 yet, so the name falls through to the common style. Once
    // one is added below, the same call gives the id with part number 1.
    EXPECT_EQ(s.id(STYLES_PART, "paragraph", "P1"), "odt:paragraph:P1");
    s.automatic[STYLES_PART][{"paragraph", "P1"}] = style("paragraph", "P1", std::nullopt);
    EXPECT_EQ(s.id(STYLES_PART, "paragraph", "P1"), "odt:1:paragraph:P1");
    // No Standard is registered at all: an id is formed for an unknown name too, in the form used
    // for common styles.
    EXPECT_EQ(s.id(CONTENT_PART, "paragraph", "Standard"), "odt:paragraph:Standard");
    // The family takes part in the lookup, so the automatic paragraph style P1 does not answer for
    // a text style of that name.
    EXPECT_EQ(s.id(CONTENT_PART, "text", "P1"), "odt:text:P1");
}

TEST(StyleRegistryTest, Chains) {
    Styles s;
    s.common[{"paragraph", "Standard"}] = style("paragraph", "Standard", std::nullopt);
    s.common[{"paragraph", "Body"}] = style("paragraph", "Body", "Standard");
    s.common[{"text", "Body"}] = style("text", "Body", std::nullopt);
    s.automatic[CONTENT_PART][{"paragraph", "P1"}] = style("paragraph", "P1", "Body");
    s.automatic[CONTENT_PART][{"paragraph", "P2"}] = style("paragraph", "P2", "P1");
    // The only Standard is a paragraph style, so this parent cannot be found in the text family.
    s.automatic[CONTENT_PART][{"text", "T1"}] = style("text", "T1", "Standard");
    s.common[{"paragraph", "Lost"}] = style("paragraph", "Lost", "Nowhere");

    // The chain starts at the farthest ancestor and ends with the style asked for, the order in
    // which later properties override earlier ones.
    EXPECT_EQ(names(*s.chain(CONTENT_PART, "paragraph", "P1")), (std::vector<std::string>{"Standard", "Body", "P1"}));
    // A parent is never an automatic style, and always of the same family.
    EXPECT_EQ(names(*s.chain(CONTENT_PART, "paragraph", "P2")), std::vector<std::string>{"P2"});
    EXPECT_EQ(names(*s.chain(CONTENT_PART, "text", "T1")), std::vector<std::string>{"T1"});
    // A parent that does not exist just ends the chain; only the style asked for must exist.
    EXPECT_EQ(names(*s.chain(CONTENT_PART, "paragraph", "Lost")), std::vector<std::string>{"Lost"});
    // The styles part does not see the content part's automatic styles.
    auto missing = s.chain(STYLES_PART, "paragraph", "P1");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "не найден стиль paragraph/P1");
    EXPECT_EQ(s.chain(CONTENT_PART, "graphic", "x").error().message, "не найден стиль graphic/x");

    s.common[{"paragraph", "A"}] = style("paragraph", "A", "B");
    s.common[{"paragraph", "B"}] = style("paragraph", "B", "A");
    // A circle and a chain that is too long share one message. A style that names itself is the
    // shortest circle.
    EXPECT_EQ(s.chain(CONTENT_PART, "paragraph", "A").error().message, "цикл или слишком длинная цепочка стилей");
    s.common[{"paragraph", "Self"}] = style("paragraph", "Self", "Self");
    EXPECT_EQ(s.chain(CONTENT_PART, "paragraph", "Self").error().message, "цикл или слишком длинная цепочка стилей");
}

TEST(StyleRegistryTest, ThirtyOneAncestorsAndNoMore) {
    Styles s;
    // S0 names S1 as parent, ..., S30 names S31.
    for (int i = 0; i <= 31; ++i) {
        std::optional<std::string> parent;
        // S31 gets no parent, which makes S0 and its ancestors exactly 32 styles.
        if (i < 31) parent = "S" + std::to_string(i + 1);
        s.common[{"paragraph", "S" + std::to_string(i)}] = style("paragraph", "S" + std::to_string(i), parent);
    }
    auto ok = s.chain(CONTENT_PART, "paragraph", "S0");
    ASSERT_TRUE(ok.has_value()) << ok.error();
    EXPECT_EQ(ok->size(), 32u);
    EXPECT_EQ(names(*ok).front(), "S31");
    // The 31st ancestor naming any parent fails, whether it exists or not.
    s.common[{"paragraph", "S31"}] = style("paragraph", "S31", "Gone");
    // A missing parent normally ends a chain quietly, as with Lost above. Here the limit is
    // reached first, so the mere presence of a parent name is an error.
    EXPECT_EQ(s.chain(CONTENT_PART, "paragraph", "S0").error().message, "цикл или слишком длинная цепочка стилей");
}

TEST(StyleRegistryTest, MergedProperties) {
    Styles s;
    // The parent has two paragraph-properties elements. The second must be ignored, which is why a
    // margin-top of 9cm never appears in the result.
    s.common[{"paragraph", "Parent"}] =
        style("paragraph", "Parent", std::nullopt,
              R"(<style:paragraph-properties fo:margin-left="1cm" fo:margin-right="2cm"><style:tab-stops/>)"
              R"(</style:paragraph-properties><style:paragraph-properties fo:margin-top="9cm"/>)");
    s.automatic[CONTENT_PART][{"paragraph", "P1"}] =
        style("paragraph", "P1", "Parent",
              R"(<style:text-properties fo:color="#ff0000"/><style:paragraph-properties fo:margin-left="3cm"/>)");
    s.automatic[CONTENT_PART][{"paragraph", "P2"}] =
        style("paragraph", "P2", "Parent", R"(<style:paragraph-properties>x</style:paragraph-properties>)");

    auto merged = s.props(CONTENT_PART, "paragraph", "P1", "style:paragraph-properties");
    ASSERT_TRUE(merged.has_value()) << merged.error();
    EXPECT_EQ(merged->name, "style:paragraph-properties");
    ASSERT_EQ(merged->attrs.size(), 2u);
    // An overridden attribute moves to the end: the parent gives left and right, the child's left
    // replaces the first one and is put after right. The checks go by index and depend on that.
    EXPECT_EQ(merged->attrs[0], (Element::Attribute{"fo:margin-right", "2cm"}));
    EXPECT_EQ(merged->attrs[1], (Element::Attribute{"fo:margin-left", "3cm"}));
    // P1's own properties element has no children, so the parent's tab stops come through.
    ASSERT_EQ(merged->children.size(), 1u);
    EXPECT_EQ(merged->children[0].element()->name, "style:tab-stops");

    // The nearest style with children gives them all.
    auto replaced = s.props(CONTENT_PART, "paragraph", "P2", "style:paragraph-properties");
    ASSERT_EQ(replaced->children.size(), 1u);
    EXPECT_EQ(*replaced->children[0].text(), "x");

    // No style name at all gives an empty element of the requested name, while a name that is not
    // defined is an error, as checked last.
    auto bare = s.props(CONTENT_PART, "paragraph", std::nullopt, "style:paragraph-properties");
    EXPECT_EQ(*bare, Element(tavrinel_xml::Name("style:paragraph-properties")));
    auto none = s.props(CONTENT_PART, "paragraph", "P1", "style:graphic-properties");
    EXPECT_TRUE(none->attrs.empty());
    EXPECT_EQ(s.props(CONTENT_PART, "paragraph", "Nope", "style:paragraph-properties").error().message,
              "не найден стиль paragraph/Nope");
}

}  // namespace TAVRINEL_FILE_LOCAL
