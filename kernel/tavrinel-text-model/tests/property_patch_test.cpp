/*
 * Exercises the building blocks of a property edit: escaping, patching text and attributes,
 * creating and appending elements, cutting out an edited fragment and checking date types. Patches
 * do not alter the parsed document. They add spans and texts to a replacement list, which
 * applied() turns into the final string for comparison. Several cases also fix how prefixes are
 * chosen, because a generated one must not clash with names already used in values or text.
 */
#include "tavrinel-text-model/properties/property_patch.h"

#include <gtest/gtest.h>

namespace edit = tavrinel_text_model::properties::edit;
using tavrinel_xml::source::SourceDocument;

namespace TAVRINEL_FILE_LOCAL {

constexpr std::string_view DC = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view CP = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";

SourceDocument parsed(std::string_view xml) {
    auto doc = SourceDocument::parse(xml);
    EXPECT_TRUE(doc.has_value()) << xml;
    return std::move(*doc);
}

// Applies the collected edits to the source; on failure it records a test failure and returns an
// empty string.
std::string applied(const SourceDocument& doc, const edit::Replacements& r) {
    auto out = doc.with_replacements(r);
    EXPECT_TRUE(out.has_value());
    return out.value_or("");
}

// Looks for the expanded form, a namespace in braces followed by the local name, so the prefix
// used in the source does not matter. The first match wins.
std::size_t find(const SourceDocument& doc, std::string_view expanded) {
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        if (doc.elements[i].expanded == expanded) return i;
    }
    // Marks the test as failed but carries on with the root, because a fatal assertion cannot be
    // used in a function that returns a value.
    ADD_FAILURE() << expanded;
    return 0;
}

TEST(PropertyPatch, EscapingDependsOnTheQuote) {
    struct Case {
        // nullopt stands for element text. Inside an attribute, tab and newline need character
        // references, since an XML parser would otherwise normalise them to spaces, and of the two
        // quotes just the delimiting one is escaped. A carriage return is escaped in all three
        // rows because line-end handling would turn it into a newline.
        std::optional<char> quote;
        std::string expected;
    } cases[] = {
        {std::nullopt, "a&amp;&lt;&gt;&#13;\t\n\"'"},
        {'"', "a&amp;&lt;&gt;&#13;&#9;&#10;&quot;'"},
        {'\'', "a&amp;&lt;&gt;&#13;&#9;&#10;\"&apos;"},
    };
    for (const auto& c : cases) EXPECT_EQ(edit::escaped("a&<>\r\t\n\"'", c.quote), c.expected);
}

// The rows cover an empty element that has to be opened, a start tag whose inner space survives,
// text split by a comment, and a CDATA section replaced by plain text. In the split case the first
// run takes the new text and the second is emptied: one, comment, two becomes new, comment.
TEST(PropertyPatch, TextPatches) {
    struct Case {
        std::string_view source, text, expected;
    } cases[] = {
        {R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title/></m>)", "T",
         R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>T</dc:title></m>)"},
        {R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title ></dc:title></m>)", "a<b",
         R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title >a&lt;b</dc:title></m>)"},
        {R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>one<!--c-->two</dc:title></m>)", "new",
         R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>new<!--c--></dc:title></m>)"},
        {R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><![CDATA[x]]></dc:title></m>)", "l\n\tt",
         "<m xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>l\n\tt</dc:title></m>"},
    };
    for (const auto& c : cases) {
        auto doc = parsed(c.source);
        edit::Replacements r;
        ASSERT_TRUE(edit::text_patch(doc, find(doc, "{http://purl.org/dc/elements/1.1/}title"), c.text, r));
        EXPECT_EQ(applied(doc, r), c.expected);
    }
}

TEST(PropertyPatch, TextPatchRefusesChildElements) {
    auto doc = parsed(R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><b/></dc:title></m>)");
    edit::Replacements r;
    auto result = edit::text_patch(doc, 1, "x", r);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "вложенная разметка в свойстве документа: dc:title / Opaque content in document property: dc:title");
    // A refusal must leave the list untouched, otherwise a caller that shares it between edits
    // would keep half a patch.
    EXPECT_TRUE(r.empty());
}

TEST(PropertyPatch, UniqueFindsOneOrRefusesTwo) {
    auto doc = parsed(R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title/><dc:subject/><dc:subject/></m>)");
    EXPECT_EQ(edit::unique(doc, 0, DC, "title").value(), 1u);
    // Absence is a normal result holding nullopt; just the duplicate below is an error.
    EXPECT_EQ(edit::unique(doc, 0, DC, "creator").value(), std::nullopt);
    EXPECT_EQ(edit::unique(doc, 0, DC, "subject").error(),
              "свойство документа задано дважды: subject / Ambiguous document property: subject");
}

TEST(PropertyPatch, AttributePatches) {
    struct Case {
        std::string_view source;
        // Each edit is a namespace, a local name and a value, where nullopt removes the attribute
        // and leaves the whitespace around it.
        std::vector<edit::AttributeEdit> edits;
        // Text whose prefixes are taken. With mp0:x in it the generated prefix moves on from mp0
        // to mp1.
        std::string_view reserved_text;
        // An attribute without a prefix has no namespace, so a default declaration of urn:n cannot
        // serve and mp0 is declared for it. Two new attributes in one namespace share a single
        // declaration, and a prefix already bound to the namespace is reused instead of a new one.
        std::string_view expected;
    } cases[] = {
        {"<a x='1'/>", {{"", "x", "it's \"q\""}}, "", "<a x='it&apos;s \"q\"'/>"},
        {"<a x=\"1\" y=\"2\"/>", {{"", "x", std::nullopt}}, "", "<a  y=\"2\"/>"},
        {"<a x=\"1\"/>", {{"", "x", "1"}}, "", "<a x=\"1\"/>"},
        {"<a x=\"1\"></a>", {{"", "v", "l\n\t"}}, "", "<a x=\"1\" v=\"l&#10;&#9;\"></a>"},
        {R"(<a xmlns:z="urn:n" xmlns:b="urn:n"/>)",
         {{"urn:n", "k", "v"}},
         "",
         R"(<a xmlns:z="urn:n" xmlns:b="urn:n" b:k="v"/>)"},
        {"<a/>", {{"urn:n", "k", "v"}}, "", R"(<a xmlns:mp0="urn:n" mp0:k="v"/>)"},
        {"<a/>", {{"urn:n", "k", "v"}}, "mp0:x", R"(<a xmlns:mp1="urn:n" mp1:k="v"/>)"},
        {"<a/>", {{"urn:n", "k", "v"}, {"urn:n", "l", "w"}}, "", R"(<a xmlns:mp0="urn:n" mp0:k="v" mp0:l="w"/>)"},
        {R"(<a xmlns="urn:n"/>)", {{"urn:n", "k", "v"}}, "", R"(<a xmlns="urn:n" xmlns:mp0="urn:n" mp0:k="v"/>)"},
    };
    for (const auto& c : cases) {
        auto doc = parsed(c.source);
        edit::Prefixes reserved;
        edit::prefixes(c.reserved_text, reserved);
        edit::Replacements r;
        ASSERT_TRUE(edit::attrs_patch(doc, 0, c.edits, reserved, r));
        EXPECT_EQ(applied(doc, r), c.expected) << c.source;
    }
}

TEST(PropertyPatch, OpaquePrefixesComeFromValuesAndText) {
    auto doc = parsed(R"(<a t="dcterms:W3CDTF :none"><b>x:y:z é:1 ü-a.b:c</b></a>)");
    auto set = edit::opaque_prefixes(doc);
    // The part before the first colon counts: x:y:z gives x, and :none gives nothing. What follows
    // the colon need not be a name, as é:1 shows, and letters outside ASCII, hyphens and dots are
    // accepted.
    EXPECT_EQ(set, (edit::Prefixes{"dcterms", "x", "é", "ü-a.b"}));
}

TEST(PropertyPatch, NewElements) {
    struct Case {
        std::string_view source, ns, local;
        std::vector<edit::AttributeEdit> attrs;
        // An empty string produces a start and an end tag, whereas nullopt produces an
        // empty-element tag.
        std::optional<std::string> text;
        // Adds the xsi:type attribute. Its value is itself a qualified name, so it must use the
        // prefix chosen for the element's namespace: mp0 for both, with mp1 for the schema
        // instance.
        bool date;
        std::string_view expected;
    } cases[] = {
        {R"(<m xmlns="urn:n"/>)",
         "urn:n",
         "e",
         {{"urn:n", "k", "v"}},
         "",
         false,
         R"(<e xmlns:mp0="urn:n" mp0:k="v"></e>)"},
        {R"(<m xmlns:dc="http://purl.org/dc/elements/1.1/"/>)",
         DC,
         "title",
         {{"", "skip", std::nullopt}},
         std::nullopt,
         false,
         "<dc:title/>"},
        {R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"/>)",
         "http://purl.org/dc/terms/",
         "created",
         {},
         "2024-01-01T00:00:00Z",
         true,
         R"(<mp0:created xmlns:mp0="http://purl.org/dc/terms/" xmlns:mp1="http://www.w3.org/2001/XMLSchema-instance" mp1:type="mp0:W3CDTF">2024-01-01T00:00:00Z</mp0:created>)"},
    };
    for (const auto& c : cases) {
        auto doc = parsed(c.source);
        // Element 0 supplies the declarations in scope. The default namespace can name the new
        // element e but not its attribute, which is why the first row declares mp0 for the same
        // namespace.
        auto markup = edit::new_element(doc, 0, c.ns, c.local, c.attrs, c.text, {}, c.date);
        ASSERT_TRUE(markup);
        EXPECT_EQ(*markup, c.expected);
    }
}

TEST(PropertyPatch, AppendOpensEmptyElements) {
    auto doc = parsed(R"(<o:m xmlns:o="urn:o"/>)");
    edit::Replacements r;
    edit::append(doc, 0, "<x/>", r);
    EXPECT_EQ(applied(doc, r), R"(<o:m xmlns:o="urn:o"><x/></o:m>)");
    auto open = parsed("<m> </m>");
    // The old spans belong to the other document and would be meaningless in this one.
    r.clear();
    edit::append(open, 0, "<x/>", r);
    // Empty markup must not change the output.
    edit::append(open, 0, "", r);
    EXPECT_EQ(applied(open, r), "<m> <x/></m>");
}

TEST(PropertyPatch, FragmentsSortAndRefuseOverlaps) {
    auto doc = parsed("<m><p>abcdef</p></m>");
    const auto& p = doc.elements[1];
    // Spans are offsets into the whole document, not into the fragment, so they are built from the
    // start of the text inside p.
    auto base = p.content.start;
    // Given out of order on purpose: offset 4 is e and offset 0 is a, and both must be applied to
    // give AbcdEf.
    edit::Replacements r{{{base + 4, base + 5}, "E"}, {{base, base + 1}, "A"}};
    EXPECT_EQ(edit::fragment(doc, 1, r).value(), "<p>AbcdEf</p>");
    // Covers offsets 4 to 6 and so meets the existing edit at 4 to 5.
    r.push_back({{base + 4, base + 6}, "x"});
    EXPECT_EQ(edit::fragment(doc, 1, r).error(),
              "замены в свойствах перекрываются / Overlapping property entry replacements");
    // A span before the element is refused with the same message as an overlap.
    edit::Replacements outside{{{0, 1}, ""}};
    EXPECT_EQ(edit::fragment(doc, 1, outside).error(),
              "замены в свойствах перекрываются / Overlapping property entry replacements");
}

TEST(PropertyPatch, DateTypes) {
    // Ends inside the start tag so that each row can add its own namespace declarations.
    constexpr std::string_view head =
        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )";
    struct Case {
        std::string rest;
        // The type is compared as a qualified name. Spaces around it are ignored, and W3CDTF
        // without a prefix is accepted when the default namespace is the terms one but refused
        // when only dcterms is bound to it.
        std::optional<std::string> error;
        // Empty when the stored type is already right and no edit is expected; otherwise the
        // attribute to be added.
        std::string_view inserted;
    } cases[] = {
        {R"(xmlns:dcterms="http://purl.org/dc/terms/"><dcterms:created xsi:type=" dcterms:W3CDTF ">x</dcterms:created></cp:coreProperties>)",
         std::nullopt, ""},
        {R"(xmlns="http://purl.org/dc/terms/"><created xsi:type="W3CDTF">x</created></cp:coreProperties>)",
         std::nullopt, ""},
        {R"(xmlns:dcterms="http://purl.org/dc/terms/"><dcterms:created xsi:type="W3CDTF">x</dcterms:created></cp:coreProperties>)",
         "неподдерживаемый xsi:type даты DOCX / Unsupported DOCX date xsi:type", ""},
        {R"(xmlns:dcterms="http://purl.org/dc/terms/"><dcterms:created xsi:type="dcterms:Date">x</dcterms:created></cp:coreProperties>)",
         "неподдерживаемый xsi:type даты DOCX / Unsupported DOCX date xsi:type", ""},
        {R"(xmlns:dcterms="http://purl.org/dc/terms/"><dcterms:created>x</dcterms:created></cp:coreProperties>)",
         std::nullopt, R"( xsi:type="dcterms:W3CDTF")"},
    };
    for (const auto& c : cases) {
        auto doc = parsed(std::string(head) + c.rest);
        edit::Replacements r;
        auto result = edit::date_type(doc, 1, edit::opaque_prefixes(doc), r);
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), *c.error);
            continue;
        }
        ASSERT_TRUE(result) << result.error();
        if (c.inserted.empty()) {
            EXPECT_TRUE(r.empty());
        } else {
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].text, c.inserted);
            // The insertion point is the closing bracket of the start tag, one before its
            // exclusive end.
            EXPECT_EQ(r[0].span.start, doc.elements[1].start_tag.end - 1);
        }
    }
    (void)CP;
}

// A prefix is reused only if it can start an XML name. A leading colon, digit or hyphen leads to a
// generated mp0, while _x is fine.
TEST(PropertyPatch, StoredPrefixesThatAreNoNamesAreNotReused) {
    struct Case {
        std::string_view stored;
        std::string_view expected;
    } cases[] = {
        {":x", "mp0:title"}, {"1x", "mp0:title"},
        {"-x", "mp0:title"}, {"", "title"},  // the default namespace needs no prefix
        {"dc", "dc:title"},  {"_x", "_x:title"},
    };
    for (const auto& c : cases) {
        edit::Prefixes reserved;
        edit::Names names({{std::string(c.stored), std::string(DC)}}, reserved);
        EXPECT_EQ(names.name(DC, "title", false), c.expected) << c.stored;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
