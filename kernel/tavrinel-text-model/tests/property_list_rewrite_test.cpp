/*
 * Rewrites keyword and custom property lists inside small ODF and native XML documents and
 * compares the complete resulting text. The rows of both tests go through rewritten(), which
 * parses the source, lets edit::list collect replacements and new markup, appends that markup to
 * the container and applies the collected edits in one pass. The comparison is byte for byte, so
 * whitespace, comments, quotes and prefixes around an edited entry are part of the expectation.
 * Successful results are also handed to xmllint, while refused rows compare the bilingual error
 * text.
 */
#include "tavrinel-text-model/properties/property_lists.h"

#include "property_tools.h"

#include <gtest/gtest.h>

namespace props = tavrinel_text_model::properties;
namespace edit = props::edit;
using props::CustomProperty;
using tavrinel_xml::source::SourceDocument;
using Keyword = props::PropertyEntryUpdate<std::string>;
using Custom = props::PropertyEntryUpdate<CustomProperty>;

namespace TAVRINEL_FILE_LOCAL {

// Left open on purpose, since odf() supplies the closing tags. Both prefixes are bound on the
// root, so new meta: elements in the expected texts need no declaration of their own.
constexpr std::string_view ODF_OPEN =
    "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
    "xmlns:meta='urn:oasis:names:tc:opendocument:xmlns:meta:1.0'>";
constexpr std::string_view NATIVE_OPEN = "<m:meta xmlns:m='urn:quobrix:core:1'>";

// office:meta is the first child of the root here, and rewritten() relies on that to find the
// container.
std::string odf(std::string_view meta_content) {
    return std::string(ODF_OPEN) + "<office:meta>" + std::string(meta_content) +
           "</office:meta></office:document-meta>";
}
std::string native(std::string_view content) {
    return std::string(NATIVE_OPEN) + std::string(content) + "</m:meta>";
}

// Runs one rewrite the way an update does: replacements, then the new markup
// appended to the container.
template <typename T>
std::expected<std::string, std::string> rewritten(std::string_view source, bool is_native, std::string_view wrapper,
                                                  const std::vector<props::PropertyEntryUpdate<T>>& updates,
                                                  const std::vector<T>& current) {
    auto doc = SourceDocument::parse(source);
    if (!doc) return std::unexpected(doc.error().display());
    // Element 0 is the root. Native lists sit in a wrapper directly under it, while ODF entries
    // are direct children of office:meta. Taking children.front() needs a root with at least one
    // child, which odf() provides.
    std::size_t container = is_native ? 0 : doc->elements[0].children.front();
    edit::Replacements out;
    std::string markup;
    // Gathers prefixes that occur inside values and text, where a rename could not follow them, so
    // that a generated prefix does not collide with one of them.
    auto reserved = edit::opaque_prefixes(*doc);
    if (auto r = edit::list(*doc, container, is_native, wrapper, updates, current, reserved, out, markup); !r)
        return std::unexpected(r.error().text);
    // Must follow edit::list, which fills markup. Both steps add to the same replacement list, and
    // an empty markup string adds nothing to the container.
    edit::append(*doc, container, markup, out);
    // The spans refer to the parsed source, so the edits are applied together here and not one
    // after another, which would shift the later offsets.
    auto bytes = doc->with_replacements(out);
    if (!bytes) return std::unexpected(bytes.error().display());
    return *bytes;
}

TEST(PropertyListRewrite, KeywordsMoveAsTextBetweenSlots) {
    // The lists as a reader would have reported them. Keep and Replace indexes count positions in
    // these, from zero.
    const std::vector<std::string> abc{"a", "b", "c"};
    const std::vector<std::string> ab{"a", "b"};
    // The three keywords are written differently so that a moved one can be recognised: a is
    // plain, b uses its own prefix k for the same namespace, and c has a space before the closing
    // bracket. The newline, comment and space between them must stay where they are.
    auto odf3 =
        odf("<meta:keyword>a</meta:keyword>\n<!--x--><k:keyword "
            "xmlns:k='urn:oasis:names:tc:opendocument:xmlns:meta:1.0'>b</k:keyword> <meta:keyword "
            ">c</meta:keyword><dc:title xmlns:dc='http://purl.org/dc/elements/1.1/'/>");
    // The trailing x element tells apart an insert after the last keyword and an insert at the end
    // of office:meta; the expected text has the latter.
    auto odf2 = odf("<meta:keyword>a</meta:keyword><meta:keyword>b</meta:keyword><x/>");
    // The title after the wrapper shows that a native insert lands inside m:keywords and not at
    // the end of the root.
    auto nat2 = native("<m:keywords> <m:keyword>a</m:keyword> <m:keyword>b</m:keyword> </m:keywords><m:title/>");
    struct Case {
        const char* what;
        std::string source;
        bool native;
        // Entry i of the new order is written into stored slot i. Keep{2}, Keep{0}, Keep{1} over
        // a, b, c therefore puts c in the first slot, a in the second and b in the third. Entries
        // beyond the last slot become new elements, and slots without an entry lose their element
        // but not the whitespace around it, which is why the emptied native wrapper still holds
        // three spaces.
        std::vector<Keyword> updates;
        // Has to agree with what the document stores. odf3 holds three keywords, so passing the
        // two-item list is refused as a mismatch, and so is a non-empty list when the native
        // wrapper is absent.
        std::vector<std::string> current;
        // Either the whole document or the error text. New text is escaped on the way in: d& is
        // expected as d&amp; and B< as B&lt;.
        std::expected<std::string, std::string> expected;
    } cases[] = {
        {"reorder keeps slots, moves texts with their own markup",
         odf3,
         false,
         {{Keyword::Keep{2}}, {Keyword::Keep{0}}, {Keyword::Keep{1}}},
         abc,
         odf("<meta:keyword >c</meta:keyword>\n<!--x--><meta:keyword>a</meta:keyword> <k:keyword "
             "xmlns:k='urn:oasis:names:tc:opendocument:xmlns:meta:1.0'>b</k:keyword><dc:title "
             "xmlns:dc='http://purl.org/dc/elements/1.1/'/>")},
        {"insert over a dropped slot rewrites it, nothing appended",
         odf2,
         false,
         {{Keyword::Keep{0}}, {Keyword::Insert{"d"}}},
         ab,
         odf("<meta:keyword>a</meta:keyword><meta:keyword>d</meta:keyword><x/>")},
        {"ODF insert beyond goes to the end of office:meta",
         odf2,
         false,
         {{Keyword::Keep{0}}, {Keyword::Keep{1}}, {Keyword::Insert{"d&"}}},
         ab,
         odf("<meta:keyword>a</meta:keyword><meta:keyword>b</meta:keyword><x/><meta:keyword>d&amp;</meta:keyword>")},
        {"native insert goes to the end of the wrapper",
         nat2,
         true,
         {{Keyword::Keep{0}}, {Keyword::Keep{1}}, {Keyword::Insert{""}}},
         ab,
         native("<m:keywords> <m:keyword>a</m:keyword> <m:keyword>b</m:keyword> "
                "<m:keyword></m:keyword></m:keywords><m:title/>")},
        {"replace patches the text only",
         nat2,
         true,
         {{Keyword::Keep{0}}, {Keyword::Replace{"B<", 1}}},
         ab,
         native("<m:keywords> <m:keyword>a</m:keyword> <m:keyword>B&lt;</m:keyword> </m:keywords><m:title/>")},
        {"replace at another slot patches the moved text",
         nat2,
         true,
         {{Keyword::Replace{"z", 1}}, {Keyword::Keep{0}}},
         ab,
         native("<m:keywords> <m:keyword>z</m:keyword> <m:keyword>a</m:keyword> </m:keywords><m:title/>")},
        {"empty list empties ODF", odf2, false, {}, ab, odf("<x/>")},
        {"empty list leaves the native wrapper, empty",
         nat2,
         true,
         {},
         ab,
         native("<m:keywords>   </m:keywords><m:title/>")},
        {"native without a wrapper gets one at the end of the root",
         native("<m:title/>"),
         true,
         {{Keyword::Insert{"k"}}},
         {},
         native("<m:title/><m:keywords><m:keyword>k</m:keyword></m:keywords>")},
        {"empty-element wrapper is opened",
         native("<m:keywords/>"),
         true,
         {{Keyword::Insert{"k"}}},
         {},
         native("<m:keywords><m:keyword>k</m:keyword></m:keywords>")},
        {"more stored items than the list knows",
         odf3,
         false,
         {{Keyword::Keep{0}}},
         ab,
         std::unexpected(
             std::string("список свойств не совпадает с исходным / Property list source/projection mismatch"))},
        {"missing native wrapper with a non-empty list",
         native(""),
         true,
         {{Keyword::Keep{0}}},
         {"a"},
         std::unexpected(
             std::string("список свойств не совпадает с исходным / Property list source/projection mismatch"))},
        {"two native wrappers",
         native("<m:keywords/><m:keywords/>"),
         true,
         {{Keyword::Insert{"k"}}},
         {},
         std::unexpected(
             std::string("свойство документа задано дважды: keywords / Ambiguous document property: keywords"))},
        {"keyword holding markup",
         odf("<meta:keyword>a<b/></meta:keyword>"),
         false,
         {{Keyword::Replace{"x", 0}}},
         {"a"},
         std::unexpected(std::string("вложенная разметка в свойстве документа: meta:keyword / Opaque content in "
                                     "document property: meta:keyword"))},
    };
    for (const auto& c : cases) {
        // The wrapper name is passed for ODF rows too, although their expected output contains no
        // wrapper element.
        auto got = rewritten(c.source, c.native, "keywords", c.updates, c.current);
        // Compares the expected objects whole, so a success where an error is due fails the row,
        // and so does the reverse.
        EXPECT_EQ(got, c.expected) << c.what;
        // A refused row yields no document to check.
        if (got) {
            EXPECT_EQ(property_tools::xmllint_complaints("list.xml", *got), "") << c.what;
        }
    }
}

// A custom property carries a name, an optional type and a value, each of which can change alone.
// The rows check that an edit touches just the part that differs, and that a type word is checked
// against the format when it is new or changed.
TEST(PropertyListRewrite, CustomPropertiesPatchNameTypeAndValue) {
    // Single quotes here and double quotes below make the quoting visible: renaming n to it's
    // gives it&apos;s in the ODF document, because the stored single quotes are kept.
    auto odf1 = odf("<meta:user-defined meta:name='n' meta:value-type='float'>5</meta:user-defined>");
    auto nat1 = native("<m:custom><m:property name=\"n\" type=\"percentage\">5</m:property></m:custom>");
    std::vector<CustomProperty> odf_current{{"n", "float", "5"}};
    // percentage is a stored type that the native format does not accept as a new one. It may stay
    // while the value goes from 5 to 7, but changing an untyped property to it is refused.
    std::vector<CustomProperty> nat_current{{"n", "percentage", "5"}};
    struct Case {
        const char* what;
        std::string source;
        bool native;
        // Replace holds the complete new property and then the source index. A nullopt type
        // removes the stored attribute, leaving the space that stood before it, hence the gap
        // before the bracket in the rename row.
        std::vector<Custom> updates;
        std::vector<CustomProperty> current;
        // The accepted words depend on the format: int and uuid are refused for ODF, whereas int
        // and uri are accepted in native documents. A property without a type passes in both
        // wrapper rows that insert or open, since there is no word to check.
        std::expected<std::string, std::string> expected;
    } cases[] = {
        {"unchanged replace comes back byte for byte",
         odf1,
         false,
         {{Custom::Replace{{"n", "float", "5"}, 0}}},
         odf_current,
         odf1},
        {"value only",
         odf1,
         false,
         {{Custom::Replace{{"n", "float", "6"}, 0}}},
         odf_current,
         odf("<meta:user-defined meta:name='n' meta:value-type='float'>6</meta:user-defined>")},
        {"rename in its own quotes, type removed",
         odf1,
         false,
         {{Custom::Replace{{"it's", std::nullopt, "5"}, 0}}},
         odf_current,
         odf("<meta:user-defined meta:name='it&apos;s' >5</meta:user-defined>")},
        {"ODF type change to a native word",
         odf1,
         false,
         {{Custom::Replace{{"n", "uuid", "5"}, 0}}},
         odf_current,
         std::unexpected(std::string("тип пользовательского свойства не поддерживается этим форматом / Unsupported "
                                     "custom property type for source format"))},
        {"ODF new item",
         odf(""),
         false,
         {{Custom::Insert{{"a\"b", "boolean", "true"}}}},
         {},
         odf("<meta:user-defined meta:name=\"a&quot;b\" meta:value-type=\"boolean\">true</meta:user-defined>")},
        {"ODF new item with a native word",
         odf(""),
         false,
         {{Custom::Insert{{"a", "int", "1"}}}},
         {},
         std::unexpected(std::string("тип пользовательского свойства не поддерживается этим форматом / Unsupported "
                                     "custom property type for source format"))},
        {"stored unsupported type kept while the value changes",
         nat1,
         true,
         {{Custom::Replace{{"n", "percentage", "7"}, 0}}},
         nat_current,
         native("<m:custom><m:property name=\"n\" type=\"percentage\">7</m:property></m:custom>")},
        {"native type changed to an unsupported word",
         native("<m:custom><m:property name='n'>5</m:property></m:custom>"),
         true,
         {{Custom::Replace{{"n", "percentage", "5"}, 0}}},
         {{"n", std::nullopt, "5"}},
         std::unexpected(std::string("тип пользовательского свойства не поддерживается этим форматом / Unsupported "
                                     "custom property type for source format"))},
        {"native type added",
         native("<m:custom><m:property name='n'>5</m:property></m:custom>"),
         true,
         {{Custom::Replace{{"n", "int", "5"}, 0}}},
         {{"n", std::nullopt, "5"}},
         native("<m:custom><m:property name='n' type=\"int\">5</m:property></m:custom>")},
        {"native without wrapper gets one",
         native("<m:title/>"),
         true,
         {{Custom::Insert{{"x", "uri", "u"}}}},
         {},
         native("<m:title/><m:custom><m:property name=\"x\" type=\"uri\">u</m:property></m:custom>")},
        {"absent type is never checked",
         native("<m:custom/>"),
         true,
         {{Custom::Insert{{"x", std::nullopt, "u"}}}},
         {},
         native("<m:custom><m:property name=\"x\">u</m:property></m:custom>")},
    };
    for (const auto& c : cases) {
        // Same route as the keyword test with a different wrapper name; T is deduced as
        // CustomProperty from the two vectors.
        auto got = rewritten(c.source, c.native, "custom", c.updates, c.current);
        EXPECT_EQ(got, c.expected) << c.what;
        if (got) {
            EXPECT_EQ(property_tools::xmllint_complaints("custom.xml", *got), "") << c.what;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
