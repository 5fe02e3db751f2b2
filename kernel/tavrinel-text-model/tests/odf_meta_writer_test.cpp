/*
 * Checks how document properties become ODF meta XML, which happens along two routes. Properties
 * with a stored ODF source give back that source, with direct identifier elements cut out and the
 * remaining bytes kept. Properties with no source, one of another format or a damaged one are
 * written fresh from their values, in a fixed order and without the identifier. The helpers build
 * the properties and the constant frame around the expected body, so a case spells out just the
 * part that differs. Further cases cover the serialiser alone and a round trip through xmllint and
 * odfpy.
 */
#include "tavrinel-text-model/properties/odf_meta_writer.h"
#include "tavrinel-text-model/properties/properties.h"

#include "property_tools.h"

#include <gtest/gtest.h>
#include "testing/reference.h"

// Cases name only the fields they set; the rest stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace props = tavrinel_text_model::properties;
using props::CustomProperty;
using props::DocumentProperties;
using props::DocumentTemplate;
using props::PropertySource;
using props::PropertyValues;

namespace TAVRINEL_FILE_LOCAL {

// Expected strings are compared whole, so this must match the fresh output byte for byte,
// including the order of the namespace declarations. All four are expected even when the body uses
// none of their prefixes.
constexpr std::string_view HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.3\"><office:meta>"
    "<meta:generator>Quobrix</meta:generator>";
constexpr std::string_view TAIL = "</office:meta></office:document-meta>\n";

// The source is copied into bytes owned by the properties, so callers may pass a view of a
// temporary string. Format and values are set independently: nothing here parses the source to
// fill the values, and a case has to keep the two consistent itself.
DocumentProperties with(std::optional<PropertySource> format, std::string_view source, PropertyValues values) {
    DocumentProperties p;
    p.source_format = format;
    p.source = std::make_shared<const props::Bytes>(source.begin(), source.end());
    p.values = std::make_shared<const PropertyValues>(std::move(values));
    return p;
}

// Without a source format there is nothing to hand back, which forces the route that writes from
// the values.
std::string fresh(PropertyValues values) {
    return with(std::nullopt, "", std::move(values)).to_odf_xml();
}

TEST(OdfMetaWriter, EmptyPropertiesGiveTheGeneratorOnly) {
    auto out = DocumentProperties().to_odf_xml();
    EXPECT_EQ(out, std::string(HEAD) + std::string(TAIL));
    EXPECT_EQ(out.find('\n'), 38u) << "the declaration and its line feed are 39 bytes";
}

// Absent and empty values differ: an absent title writes no element, while an empty one writes a
// start and end pair. The values pass through without checks or trimming, so " D ", "007" and even
// the date "d" appear as given.
TEST(OdfMetaWriter, FreshElementsInFixedOrderWithValuesAsStored) {
    struct Case {
        // Printed on failure, since the XML alone does not tell which rule a case stands for.
        const char* what;
        PropertyValues values;
        std::string_view body;
    } cases[] = {
        {"empty title is a start/end pair", {.title = ""}, "<dc:title></dc:title>"},
        {"every scalar, table order, untouched text",
         {.title = "T",
          .subject = "S",
          .description = " D ",
          .language = "de",
          .identifier = "id-1",
          .initial_creator = "IC",
          .creator = "C",
          .creation_date = "2001-02-03T04:05:06",
          .modification_date = "d",
          .print_date = "p",
          .editing_cycles = "007",
          .editing_duration = "PT1H"},
         "<dc:title>T</dc:title><dc:subject>S</dc:subject><dc:description> D </dc:description>"
         "<dc:language>de</dc:language><meta:initial-creator>IC</meta:initial-creator><dc:creator>C</dc:creator>"
         "<meta:creation-date>2001-02-03T04:05:06</meta:creation-date><dc:date>d</dc:date>"
         "<meta:print-date>p</meta:print-date><meta:editing-cycles>007</meta:editing-cycles>"
         "<meta:editing-duration>PT1H</meta:editing-duration>"},
        {"keywords in order, then template, then custom",
         {.template_ = DocumentTemplate{"t.ott", "T"},
          .keywords = {"b", "a", ""},
          .custom = {{"n", std::nullopt, "v"}}},
         "<meta:keyword>b</meta:keyword><meta:keyword>a</meta:keyword><meta:keyword></meta:keyword>"
         "<meta:template xlink:type=\"simple\" xlink:href=\"t.ott\" xlink:title=\"T\"/>"
         "<meta:user-defined meta:name=\"n\">v</meta:user-defined>"},
        {"template without href has an empty one",
         {.template_ = DocumentTemplate{std::nullopt, "Only title"}},
         "<meta:template xlink:type=\"simple\" xlink:href=\"\" xlink:title=\"Only title\"/>"},
        {"template without title has no title attribute",
         {.template_ = DocumentTemplate{"x", std::nullopt}},
         "<meta:template xlink:type=\"simple\" xlink:href=\"x\"/>"},
        {"text and attribute escaping",
         {.title = "a<b & \"c\" 'd'\r\t\n", .custom = {{"q\"'\t\n\r<&>", "string", "x"}}},
         "<dc:title>a&lt;b &amp; \"c\" 'd'&#13;\t\n</dc:title>"
         "<meta:user-defined meta:name=\"q&quot;'&#9;&#10;&#13;&lt;&amp;&gt;\" meta:value-type=\"string\">x"
         "</meta:user-defined>"},
        {"custom with empty name keeps the attribute, no type no attribute",
         {.custom = {{"", std::nullopt, ""}}},
         "<meta:user-defined meta:name=\"\"></meta:user-defined>"},
    };
    for (const auto& c : cases) {
        // The comparison covers the complete document, so a stray element, a changed order or
        // extra white space fails as well as a wrong value. Keywords, for instance, must come
        // before the template although the struct names the template first.
        EXPECT_EQ(fresh(c.values), std::string(HEAD) + std::string(c.body) + std::string(TAIL)) << c.what;
    }
}

// Type words are mapped by exact spelling: int becomes float, uri and uuid become string, datetime
// becomes date. A word outside the mapping, such as "Int" or "percentage", is written as it
// stands.
TEST(OdfMetaWriter, CustomTypeWordsAndBooleanValues) {
    struct Case {
        std::optional<std::string> type;
        std::string value;
        // Starts inside the open tag, right after the name attribute, so that a missing type can
        // be expressed as a bare ">1" with no value-type attribute.
        std::string_view attributes_and_text;
    } cases[] = {
        {"int", "5", " meta:value-type=\"float\">5"},
        {"uri", "u", " meta:value-type=\"string\">u"},
        {"bool", "1", " meta:value-type=\"boolean\">true"},
        {"bool", "0", " meta:value-type=\"boolean\">false"},
        {"bool", "yes", " meta:value-type=\"boolean\">yes"},
        {"bool", "true", " meta:value-type=\"boolean\">true"},
        {"boolean", "1", " meta:value-type=\"boolean\">1"},
        {"uuid", "x", " meta:value-type=\"string\">x"},
        {"datetime", "2020", " meta:value-type=\"date\">2020"},
        {"date", "d", " meta:value-type=\"date\">d"},
        {"time", "PT1H", " meta:value-type=\"time\">PT1H"},
        {"Int", "1", " meta:value-type=\"Int\">1"},
        {"percentage", "1", " meta:value-type=\"percentage\">1"},
        {std::nullopt, "1", ">1"},
    };
    for (const auto& c : cases) {
        // The value is rewritten only for the type "bool", where 1 and 0 become true and false.
        // Under "boolean" a 1 stays 1, and a "yes" under "bool" is kept too.
        auto out = fresh({.custom = {{"n", c.type, c.value}}});
        auto expected = std::string(HEAD) + "<meta:user-defined meta:name=\"n\"" + std::string(c.attributes_and_text) +
                        "</meta:user-defined>" + std::string(TAIL);
        EXPECT_EQ(out, expected) << c.type.value_or("(none)") << " " << c.value;
    }
}

TEST(OdfMetaWriter, SerialiserIsCompactAndWritesEmptyTexts) {
    tavrinel_xml::Element root{"r"};
    root.attrs = {{"a", "1"}, {"b", "\""}};
    tavrinel_xml::Element child{"c"};
    // An empty text child is still a child: it makes the element come out as <c></c>, while "e",
    // which has no children, collapses to <e/>. Fresh output depends on this for empty titles and
    // keywords.
    child.children.emplace_back(std::string());
    root.children.emplace_back(std::move(child));
    root.children.emplace_back(tavrinel_xml::Element{"e"});
    // The spaces around the t must survive, and no indentation may be added, because either would
    // change the text content of the root.
    root.children.emplace_back(std::string(" t "));
    EXPECT_EQ(props::write_source_xml(root),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\" b=\"&quot;\"><c></c><e/> t </r>\n");
    EXPECT_EQ(props::write_source_xml(tavrinel_xml::Element{"x:y"}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:y/>\n");
}

// The byte order mark, single quotes, comment, unusual prefixes and the blank inside the title tag
// would be lost or altered if the source were parsed and written again. Equality therefore shows
// that the stored bytes themselves are returned, even without a final line feed.
TEST(OdfMetaWriter, StoredOdfSourceComesBackAsStored) {
    constexpr std::string_view odd =
        "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- kept -->\n<o:document-meta "
        "xmlns:o='urn:oasis:names:tc:opendocument:xmlns:office:1.0'"
        " xmlns:d='http://purl.org/dc/elements/1.1/'>\n  <o:meta>\n    <d:title >T</d:title>\n  "
        "</o:meta>\n</o:document-meta>";
    auto p = with(PropertySource::Odf, odd, {.title = "T"});
    EXPECT_EQ(p.to_odf_xml(), odd);
}

// An identifier is cut only as a direct child of the first office:meta. The copy nested in x:w
// stays, and so does the one in a second meta element. Matching goes by namespace, so the prefix i
// is recognised like dc.
TEST(OdfMetaWriter, DirectIdentifiersAreCutWithTheirMarkupOnly) {
    struct Case {
        const char* what;
        std::string_view source;
        std::string_view expected;
    } cases[] = {
        {"two direct, one nested",
         "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
         "xmlns:dc='http://purl.org/dc/elements/1.1/'>\n <office:meta>\n  <dc:identifier>a</dc:identifier>\n"
         "  <x:w xmlns:x='urn:x'><dc:identifier>nested</dc:identifier></x:w>\n  <dc:identifier/>\n"
         " </office:meta>\n</office:document-meta>",
         "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
         "xmlns:dc='http://purl.org/dc/elements/1.1/'>\n <office:meta>\n  \n"
         "  <x:w xmlns:x='urn:x'><dc:identifier>nested</dc:identifier></x:w>\n  \n"
         " </office:meta>\n</office:document-meta>"},
        {"identifier under another prefix, a second office:meta untouched",
         "<d xmlns='urn:oasis:names:tc:opendocument:xmlns:office:1.0'><meta><i:identifier "
         "xmlns:i='http://purl.org/dc/elements/1.1/'>a</i:identifier></meta><meta><i:identifier "
         "xmlns:i='http://purl.org/dc/elements/1.1/'>b</i:identifier></meta></d>",
         "<d xmlns='urn:oasis:names:tc:opendocument:xmlns:office:1.0'><meta></meta><meta><i:identifier "
         "xmlns:i='http://purl.org/dc/elements/1.1/'>b</i:identifier></meta></d>"},
    };
    for (const auto& c : cases) {
        auto p = with(PropertySource::Odf, c.source, {.identifier = "a"});
        // Only the element's own markup goes. The line feed and indentation around it remain,
        // which is why the expected text has lines holding just two spaces.
        EXPECT_EQ(p.to_odf_xml(), c.expected) << c.what;
    }
}

TEST(OdfMetaWriter, Utf16SourceStaysUtf16WhenIdentifiersAreCut) {
    std::string_view utf8 =
        "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
        "xmlns:dc='http://purl.org/dc/elements/1.1/'><office:meta><dc:identifier>a</dc:identifier>"
        "<dc:title>t</dc:title></office:meta></office:document-meta>";
    // Pairing a byte with a zero gives valid UTF-16 only for ASCII characters, which is all the
    // sample contains. The leading FF FE is the little-endian byte order mark.
    auto to_utf16le = [](std::string_view s) {
        std::string out = "\xFF\xFE";
        for (char c : s) {
            out += c;
            // Appended as a single character, because a string literal holding just a zero would
            // count as empty and add nothing.
            out += '\0';
        }
        return out;
    };
    auto p = with(PropertySource::Odf, to_utf16le(utf8), {.identifier = "a"});
    std::string expected(utf8);
    // The cut is made on the UTF-8 text and the result converted afterwards, so the expectation
    // does not depend on offsets in the two-byte form.
    expected.erase(expected.find("<dc:identifier>"), std::string_view("<dc:identifier>a</dc:identifier>").size());
    EXPECT_EQ(p.to_odf_xml(), to_utf16le(expected));
}

// The source text is deliberately not ODF: if it reached the output in any of these formats, the
// comparison would fail. The identifier is set but must not appear.
TEST(OdfMetaWriter, OtherSourcesAreWrittenFreshWithoutIdentifier) {
    for (auto format : {PropertySource::Kzx, PropertySource::Docx, PropertySource::DocxParts}) {
        auto p = with(format, "<not-odf/>", {.title = "T", .identifier = "urn:x"});
        EXPECT_EQ(p.to_odf_xml(), std::string(HEAD) + "<dc:title>T</dc:title>" + std::string(TAIL));
    }
}

// The other cases compare with strings written by hand; here independent readers judge the result.
// xmllint must have no complaint, and odfpy must read back the unescaped values, the mapped types
// and the empty keyword.
TEST(OdfMetaWriter, FreshMetaIsWellFormedAndOdfpyReadsTheValues) {
    namespace tools = property_tools;
    // The probe needs the odf Python module, so an import is tried first and must print exactly
    // "1".
    TAVRINEL_REQUIRE_REFERENCE(tools::run("/usr/bin/python3 -c 'import odf; print(1)' 2>/dev/null") == "1\n",
                               "python3-odf");
    PropertyValues values{.title = "A & <B> \"q\"",
                          .identifier = "dropped",
                          .template_ = DocumentTemplate{"t.ott", std::nullopt},
                          .keywords = {"k1", "", "k 3"},
                          .custom = {{"count", "int", "5"},
                                     {"flag", "bool", "1"},
                                     {"link", "uri", "http://x/?a&b"},
                                     {"plain", std::nullopt, "p"}}};
    auto xml = fresh(values);
    EXPECT_EQ(tools::xmllint_complaints("fresh-meta.xml", xml), "");
    auto meta = tools::written("meta.xml", xml);
    auto probe = std::string(TAVRINEL_TEST_DATA) + "/odf_meta_probe.py";
    auto out =
        tools::run("/usr/bin/python3 " + probe + " " + meta.string() + " " + tools::scratch("fresh.odt").string());
    // The identifier was set to "dropped" and has no entry here. The flag given as bool 1 reads as
    // boolean true, and the property without a type reads as null, not as string.
    EXPECT_EQ(out,
              "{\"keywords\": [\"k1\", \"\", \"k 3\"], \"namespaces\": {\"dc\": \"http://purl.org/dc/elements/1.1/\", "
              "\"meta\": \"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\", "
              "\"office\": \"urn:oasis:names:tc:opendocument:xmlns:office:1.0\", \"xlink\": "
              "\"http://www.w3.org/1999/xlink\"}, "
              "\"title\": \"A & <B> \\\"q\\\"\", \"user_defined\": [[\"count\", \"float\", \"5\"], [\"flag\", "
              "\"boolean\", \"true\"], "
              "[\"link\", \"string\", \"http://x/?a&b\"], [\"plain\", null, \"p\"]]}\n");
}

TEST(OdfMetaWriter, DamagedStoredSourceFallsBackToTheValues) {
    // Snapshots carry the source unchecked; a damaged one must not stop the save.
    for (std::string_view damaged :
         {std::string_view("<office:document-meta"),
          std::string_view(
              "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'/>")}) {
        auto p = with(PropertySource::Odf, damaged, {.title = "T", .identifier = "i"});
        EXPECT_EQ(p.to_odf_xml(), std::string(HEAD) + "<dc:title>T</dc:title>" + std::string(TAIL)) << damaged;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
