/*
 * Applies property updates to small ODF, DOCX core and native XML sources and compares the patched
 * bytes, or the error text, with literals. Most scenarios are rows of a Case table that check()
 * runs: it reads the source, calls with_updates, compares the result and passes it to xmllint.
 * Small wrappers supply the root element and its namespace declarations, so a row shows just the
 * content that matters. Tests that need a state from_xml would not produce fill DocumentProperties
 * by hand. The last test hands a patched file to a separate Python reader.
 */
#include "tavrinel-text-model/properties/property_updates.h"

#include "property_tools.h"

#include <gtest/gtest.h>
#include "testing/reference.h"

// Cases name only the fields they set; the rest stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace props = tavrinel_text_model::properties;
using props::cleared;
using props::CustomProperty;
using props::DocumentProperties;
using props::DocumentTemplate;
using props::PropertySource;
using props::PropertyUpdates;
using props::set_to;
using Keyword = props::PropertyEntryUpdate<std::string>;
using Custom = props::PropertyEntryUpdate<CustomProperty>;

namespace TAVRINEL_FILE_LOCAL {

// The opening stops before office:meta, so that cases can supply an empty-element office:meta or
// leave it out altogether. The four bindings are those that new ODF elements and link attributes
// can reuse; with them in place no mp prefix is generated.
constexpr std::string_view ODF_OPEN =
    "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
    "xmlns:meta='urn:oasis:names:tc:opendocument:xmlns:meta:1.0' xmlns:dc='http://purl.org/dc/elements/1.1/' "
    "xmlns:xlink='http://www.w3.org/1999/xlink'>";
constexpr std::string_view ODF_CLOSE = "</office:document-meta>";

std::string odf(std::string_view meta) {
    return std::string(ODF_OPEN) + "<office:meta>" + std::string(meta) + "</office:meta>" + std::string(ODF_CLOSE);
}
// Native content sits directly under the root, with no inner wrapper like office:meta, so new
// elements land just before the closing m:meta tag.
std::string native(std::string_view content) {
    return "<m:meta xmlns:m='urn:quobrix:core:1' xmlns:dc='http://purl.org/dc/elements/1.1/'>" + std::string(content) +
           "</m:meta>";
}
// Neither dcterms nor xsi is bound here. A case that touches a date therefore shows which
// declarations the patch has to add.
std::string core(std::string_view content) {
    return "<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
           "xmlns:dc='http://purl.org/dc/elements/1.1/'>" +
           std::string(content) + "</cp:coreProperties>";
}

// A failed read is recorded as a test failure but does not stop the caller, which goes on with
// default properties. The source is printed because several tests share this helper.
DocumentProperties read(PropertySource format, std::string_view source) {
    auto p = DocumentProperties::from_xml(format, source);
    EXPECT_TRUE(p.has_value()) << source << "\n" << (p ? std::string() : p.error().text);
    return p.value_or(DocumentProperties());
}

// Dereferences the source pointer, so it is only for properties that have a source. The bytes are
// copied as stored, in whatever encoding they use.
std::string text_of(const DocumentProperties& p) {
    return std::string(p.source->begin(), p.source->end());
}

struct Case {
    const char* what;
    PropertySource format;
    std::string source;
    PropertyUpdates updates;
    // Holds either the complete patched text or the complete error text; which of the two is
    // present decides the branch that check() takes.
    std::expected<std::string, std::string> expected;
    std::string_view edited = {};  // a unique part of the source; every byte outside it is kept
};

// Runs one row. A row that expects an error ends after the message is compared; the others go
// through the exact text, the format, the kept bytes and xmllint.
void check(const Case& c) {
    auto before = read(c.format, c.source);
    auto after = before.with_updates(c.updates);
    if (!c.expected) {
        ASSERT_FALSE(after.has_value()) << c.what;
        EXPECT_EQ(after.error(), c.expected.error()) << c.what;
        return;
    }
    ASSERT_TRUE(after.has_value()) << c.what << ": " << after.error();
    auto patched = text_of(*after);
    EXPECT_EQ(patched, *c.expected) << c.what;
    EXPECT_EQ(after->source_format, c.format) << c.what;
    if (!c.edited.empty()) {
        // Splits the source around the edited part. In the first ODF row the part is Old, so
        // everything up to and including the opening dc:title tag must start the result, and
        // everything from its closing tag on must end it.
        auto at = c.source.find(c.edited);
        ASSERT_NE(at, std::string::npos) << c.what;
        // The search above takes the first match, so a second one would make the kept ranges
        // meaningless. Starting at + 1 also catches a repeat that overlaps the first.
        ASSERT_EQ(c.source.find(c.edited, at + 1), std::string::npos) << c.what << ": edited span not unique";
        auto after_edit = std::string_view(c.source).substr(at + c.edited.size());
        EXPECT_TRUE(patched.starts_with(std::string_view(c.source).substr(0, at))) << c.what;
        EXPECT_TRUE(patched.ends_with(after_edit)) << c.what;
        // The prefix and suffix checks could both succeed on the same bytes. With source aXa and
        // edited part X, a result of just a starts and ends correctly, but its size 1 is below 1 +
        // 1, so it fails here.
        EXPECT_GE(patched.size(), at + after_edit.size()) << c.what;
    }
    // The exact comparison can't tell whether the expected literal is itself well-formed; this
    // check covers that.
    EXPECT_EQ(property_tools::xmllint_complaints("patched.xml", patched), "") << c.what;
}

// Begins with the three UTF-8 byte order mark bytes and has comments inside and outside the root,
// so a patch that rewrote the document instead of editing it would show. Building it at namespace
// scope works because the constants odf() joins are constexpr and thus ready before this
// initializer runs.
const std::string TITLED = "\xEF\xBB\xBF<?xml version='1.0'?><!-- a -->" +
                           odf("\n  <dc:title>Old</dc:title><!-- b -->\n  <meta:generator>g</meta:generator>\n");

// Covers four requests that change nothing although their fields are present: a title equal to the
// stored one, a subject and a template cleared where none exist, and an empty keyword list where
// none are stored.
TEST(PropertyUpdates, NothingToChangeKeepsTheSameSharedValue) {
    auto p = read(PropertySource::Odf, TITLED);
    PropertyUpdates same;
    same.title = set_to<std::string>("Old");
    same.subject = cleared<std::string>();
    same.keywords = std::vector<Keyword>{};
    same.template_ = cleared<DocumentTemplate>();
    // The empty request goes through the same expectations as the one with redundant fields.
    for (const auto& updates : {PropertyUpdates{}, same}) {
        auto q = p.with_updates(updates);
        ASSERT_TRUE(q.has_value());
        // The source is a shared_ptr, so this compares addresses: a fresh buffer with equal bytes
        // would fail.
        EXPECT_EQ(q->source, p.source);
        EXPECT_EQ(q->values, p.values);
        EXPECT_EQ(q->source_format, p.source_format);
    }
}

// Clearing an absent subject is recognised from the values alone. If the source were parsed first,
// this text would give an XML error instead of success.
TEST(PropertyUpdates, NothingToChangeDoesNotParseTheSource) {
    DocumentProperties p;
    p.source_format = PropertySource::Odf;
    std::string_view broken = "<not even xml";
    // The source is assigned directly, bypassing from_xml, because these bytes would not get
    // through it.
    p.source = std::make_shared<const props::Bytes>(broken.begin(), broken.end());
    auto q = p.with_updates({.subject = cleared<std::string>()});
    ASSERT_TRUE(q.has_value()) << q.error();
    EXPECT_EQ(q->source, p.source);
}

// New elements go just before the closing office:meta tag in a fixed order, whatever the order of
// the request. With title T and creator C, dc:creator comes first because dc elements are sorted
// by local name. An existing element stays where it is and keeps its prefix. Removing one leaves
// the surrounding white space, so the cleared title of TITLED leaves its line break and indent in
// front of the comment.
TEST(PropertyUpdates, OdfScalarPatches) {
    // Here creator maps to dc:creator, initial_creator to meta:initial-creator and
    // modification_date to dc:date. Setting an empty string differs from clearing: it leaves an
    // element with no text. A doubled title blocks a title change only, and an unrelated subject
    // can still be added beside it.
    Case cases[] = {
        {"title text only; BOM and comments kept",
         PropertySource::Odf,
         TITLED,
         {.title = set_to<std::string>("N&w")},
         "\xEF\xBB\xBF<?xml version='1.0'?><!-- a -->" +
             odf("\n  <dc:title>N&amp;w</dc:title><!-- b -->\n  <meta:generator>g</meta:generator>\n"),
         "Old"},
        {"empty-element office:meta is opened",
         PropertySource::Odf,
         "<!--k-->" + std::string(ODF_OPEN) + "<office:meta/>" + std::string(ODF_CLOSE),
         {.title = set_to<std::string>("T")},
         "<!--k-->" + odf("<dc:title>T</dc:title>"),
         "<office:meta/>"},
        {"title and creator added in one insertion, creator first",
         PropertySource::Odf,
         odf("<meta:generator>g</meta:generator>"),
         {.title = set_to<std::string>("T"), .creator = set_to<std::string>("C")},
         odf("<meta:generator>g</meta:generator><dc:creator>C</dc:creator><dc:title>T</dc:title>"),
         "</office:meta>"},
        {"clearing removes the whole element",
         PropertySource::Odf,
         TITLED,
         {.title = cleared<std::string>()},
         "\xEF\xBB\xBF<?xml version='1.0'?><!-- a -->" + odf("\n  <!-- b -->\n  <meta:generator>g</meta:generator>\n"),
         "<dc:title>Old</dc:title>"},
        {"empty text is a value",
         PropertySource::Odf,
         odf("<dc:title>x</dc:title>"),
         {.title = set_to<std::string>("")},
         odf("<dc:title></dc:title>"),
         ">x<"},
        {"title under another prefix",
         PropertySource::Odf,
         odf("<t:title xmlns:t='http://purl.org/dc/elements/1.1/'>x</t:title>"),
         {.title = set_to<std::string>("y")},
         odf("<t:title xmlns:t='http://purl.org/dc/elements/1.1/'>y</t:title>"),
         ">x<"},
        {"two titles: a title change is ambiguous",
         PropertySource::Odf,
         odf("<dc:title>a</dc:title><dc:title>b</dc:title>"),
         {.title = set_to<std::string>("c")},
         std::unexpected(std::string("свойство документа задано дважды: title / Ambiguous document property: title"))},
        {"two titles: another field still changes",
         PropertySource::Odf,
         odf("<dc:title>a</dc:title><dc:title>b</dc:title>"),
         {.subject = set_to<std::string>("s")},
         odf("<dc:title>a</dc:title><dc:title>b</dc:title><dc:subject>s</dc:subject>"),
         "</office:meta>"},
        {"new elements: dc by local name, then meta, then template, keywords, custom",
         PropertySource::Odf,
         odf("<!--k-->"),
         {.title = set_to<std::string>("t"),
          .subject = set_to<std::string>("s"),
          .description = set_to<std::string>("d"),
          .language = set_to<std::string>("l"),
          .identifier = set_to<std::string>("i"),
          .initial_creator = set_to<std::string>("ic"),
          .creator = set_to<std::string>("c"),
          .creation_date = set_to<std::string>("cd"),
          .modification_date = set_to<std::string>("md"),
          .print_date = set_to<std::string>("pd"),
          .template_ = set_to(DocumentTemplate{"h", "T"}),
          .keywords = std::vector<Keyword>{{Keyword::Insert{"k"}}},
          .custom = std::vector<Custom>{{Custom::Insert{{"n", "float", "1"}}}},
          .editing_cycles = set_to<std::string>("3"),
          .editing_duration = set_to<std::string>("PT1M")},
         odf("<!--k--><dc:creator>c</dc:creator><dc:date>md</dc:date><dc:description>d</dc:description>"
             "<dc:identifier>i</dc:identifier><dc:language>l</dc:language><dc:subject>s</dc:subject>"
             "<dc:title>t</dc:title><meta:creation-date>cd</meta:creation-date>"
             "<meta:editing-cycles>3</meta:editing-cycles><meta:editing-duration>PT1M</meta:editing-duration>"
             "<meta:initial-creator>ic</meta:initial-creator><meta:print-date>pd</meta:print-date>"
             "<meta:template xlink:href=\"h\" xlink:title=\"T\" xlink:type=\"simple\"/>"
             "<meta:keyword>k</meta:keyword>"
             "<meta:user-defined meta:name=\"n\" meta:value-type=\"float\">1</meta:user-defined>"),
         "</office:meta>"},
        {"a new dc element where dc is not bound gets its own declaration",
         PropertySource::Odf,
         "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'><office:meta>"
         "<x a='mp0:reserved'/></office:meta></office:document-meta>",
         {.title = set_to<std::string>("T")},
         "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'><office:meta>"
         "<x a='mp0:reserved'/><mp1:title xmlns:mp1=\"http://purl.org/dc/elements/1.1/\">T</mp1:title>"
         "</office:meta></office:document-meta>",
         "</office:meta>"},
    };
    // In the last row the stored attribute value mp0:reserved makes the patch skip mp0 and declare
    // mp1, so a prefix that appears only inside a value still counts as taken.
    for (const auto& c : cases) check(c);
}

// Native dates live in an at attribute and both editing fields share one m:editing element.
// Clearing the duration must therefore keep the element while cycles is still there, whereas
// clearing a creation date drops the whole m:created.
TEST(PropertyUpdates, NativeScalarPatches) {
    // An edited attribute keeps its stored quotes: y\" goes unescaped into a value held in
    // apostrophes. New attributes are written with double quotes. Removing an attribute leaves the
    // space before it, which explains the gap in front of /> in two expected results.
    Case cases[] = {
        {"clearing duration removes only its attribute",
         PropertySource::Kzx,
         native("<m:editing cycles='3' duration='PT1M'/>"),
         {.editing_duration = cleared<std::string>()},
         native("<m:editing cycles='3' />"),
         "duration='PT1M'"},
        {"clearing the creation date removes the element",
         PropertySource::Kzx,
         native("<m:created at='x'/> <m:title/>"),
         {.creation_date = cleared<std::string>()},
         native(" <m:title/>"),
         "<m:created at='x'/>"},
        {"date in its attribute",
         PropertySource::Kzx,
         native("<m:modified at='x'/>"),
         {.modification_date = set_to<std::string>("y\"")},
         native("<m:modified at='y\"'/>"),
         "'x'"},
        {"shared element created once, cycles before duration",
         PropertySource::Kzx,
         native("<!--k-->"),
         {.editing_cycles = set_to<std::string>("2"), .editing_duration = set_to<std::string>("PT2M")},
         native("<!--k--><m:editing cycles=\"2\" duration=\"PT2M\"/>"),
         "</m:meta>"},
        {"new dates and a native template",
         PropertySource::Kzx,
         native("<dc:title>t</dc:title>"),
         {.creation_date = set_to<std::string>("c"),
          .print_date = set_to<std::string>("p"),
          .template_ = set_to(DocumentTemplate{std::nullopt, "Name"})},
         native("<dc:title>t</dc:title><m:created at=\"c\"/><m:printed at=\"p\"/><m:template name=\"Name\"/>"),
         "</m:meta>"},
        {"native template edits both attributes",
         PropertySource::Kzx,
         native("<m:template ref='a' name='b'/>"),
         {.template_ = set_to(DocumentTemplate{"c", std::nullopt})},
         native("<m:template ref='c' />"),
         "ref='a' name='b'"},
        {"native template removal",
         PropertySource::Kzx,
         native("<dc:title>t</dc:title><m:template ref='a'/>"),
         {.template_ = cleared<DocumentTemplate>()},
         native("<dc:title>t</dc:title>"),
         "<m:template ref='a'/>"},
        {"native keyword insert lands in its wrapper",
         PropertySource::Kzx,
         native("<m:keywords><m:keyword>a</m:keyword></m:keywords><m:x/>"),
         {.keywords = std::vector<Keyword>{{Keyword::Keep{0}}, {Keyword::Insert{"b"}}}},
         native("<m:keywords><m:keyword>a</m:keyword><m:keyword>b</m:keyword></m:keywords><m:x/>"),
         "</m:keywords>"},
    };
    // The template row sets ref to c and has no name, so the stored name b is removed: a template
    // update replaces the pair, it does not merge. The keyword row keeps entry 0 and adds b before
    // the end of m:keywords, not at the end of the root.
    for (const auto& c : cases) check(c);
}

// A changed date must end up with an xsi:type of W3CDTF, and that value is itself a qualified
// name. Its prefix has to be the one bound to dcterms at that element: dcterms, t or the generated
// mp0 in the rows below. A type naming anything else is refused, not overwritten.
TEST(PropertyUpdates, DocxCorePatches) {
    // The author fields map differently than in ODF: initial_creator is dc:creator and creator is
    // cp:lastModifiedBy. When both namespaces are unbound, the new element takes mp0 for dcterms
    // and mp1 for xsi; when dcterms is bound, xsi takes mp0.
    Case cases[] = {
        {"created gains its W3CDTF type and the declarations it needs",
         PropertySource::Docx,
         core("<dcterms:created xmlns:dcterms='http://purl.org/dc/terms/'>old</dcterms:created>"),
         {.creation_date = set_to<std::string>("2024-01-02T03:04:05Z")},
         core("<dcterms:created xmlns:dcterms='http://purl.org/dc/terms/' "
              "xmlns:mp0=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "mp0:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z</dcterms:created>"),
         "<dcterms:created xmlns:dcterms='http://purl.org/dc/terms/'>old</dcterms:created>"},
        {"new modified element carries its type",
         PropertySource::Docx,
         core(""),
         {.modification_date = set_to<std::string>("2024")},
         core("<mp0:modified xmlns:mp0=\"http://purl.org/dc/terms/\" "
              "xmlns:mp1=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "mp1:type=\"mp0:W3CDTF\">2024</mp0:modified>"),
         "</cp:coreProperties>"},
        {"authors map to creator and lastModifiedBy",
         PropertySource::Docx,
         core("<dc:creator>A</dc:creator>"),
         {.initial_creator = set_to<std::string>("A2"), .creator = set_to<std::string>("B")},
         core("<dc:creator>A2</dc:creator><cp:lastModifiedBy>B</cp:lastModifiedBy>"),
         "A</dc:creator>"},
        {"empty-element date opened, type inserted before its text",
         PropertySource::Docx,
         core("<t:modified xmlns:t='http://purl.org/dc/terms/'/>"),
         {.modification_date = set_to<std::string>("2020")},
         core("<t:modified xmlns:t='http://purl.org/dc/terms/' xmlns:mp0=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "mp0:type=\"t:W3CDTF\">2020</t:modified>"),
         "/>"},
        {"a foreign xsi:type is refused",
         PropertySource::Docx,
         core("<dcterms:created xmlns:dcterms='http://purl.org/dc/terms/' "
              "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='dcterms:Other'>x</dcterms:created>"),
         {.creation_date = set_to<std::string>("y")},
         std::unexpected(std::string("неподдерживаемый xsi:type даты DOCX / Unsupported DOCX date xsi:type"))},
    };
    // For the empty-element date the edited part is just />, which occurs once in that source. The
    // declaration, the type and the text all go in at that point, so the stored start of the tag
    // is untouched.
    for (const auto& c : cases) check(c);
}

// Expects the result to compare equal to default-constructed properties, although the request
// started from a document with a stored source.
TEST(PropertyUpdates, ClearingTheLastValueReadsBackAsEmptyProperties) {
    auto p = read(PropertySource::Kzx, native("<m:template ref='a'/>"));
    auto q = p.with_updates({.template_ = cleared<DocumentTemplate>()});
    ASSERT_TRUE(q.has_value()) << q.error();
    EXPECT_EQ(*q, DocumentProperties());
}

// The mere presence of one of these fields is enough for a refusal. An empty keyword list or a
// cleared template would change nothing here, and the ODF test above accepts both as no change,
// but for a DOCX core the check on the field comes before any comparison of values.
TEST(PropertyUpdates, DocxCoreRefusesWhatLivesInOtherParts) {
    auto p = read(PropertySource::Docx, core(""));
    PropertyUpdates requests[5];
    requests[0].keywords = std::vector<Keyword>{};
    requests[1].custom = std::vector<Custom>{};
    requests[2].template_ = cleared<DocumentTemplate>();
    requests[3].editing_cycles = cleared<std::string>();
    requests[4].editing_duration = set_to<std::string>("PT1M");
    // Five separate requests, because a single one holding all the fields would not show which of
    // them caused the refusal.
    for (const auto& r : requests) {
        auto q = p.with_updates(r);
        ASSERT_FALSE(q.has_value());
        EXPECT_EQ(q.error(),
                  "для этого изменения нужны части app и custom DOCX, а не только core / Property update requires DOCX "
                  "app/custom parts, not core XML");
    }
}

// An ODF template needs an href, and absent differs from empty: nullopt is an error while an empty
// string is written as xlink:href=\"\". The title is optional, and leaving it out removes a stored
// one.
TEST(PropertyUpdates, OdfTemplateRules) {
    // A link type is only added where none is stored. The value ' simple ' is accepted despite its
    // spaces and stays as it is, while extended is refused, so an existing link of another kind is
    // not turned into a simple one.
    Case cases[] = {
        {"href absent fails even with a title",
         PropertySource::Odf,
         odf("<!--k-->"),
         {.template_ = set_to(DocumentTemplate{std::nullopt, "T"})},
         std::unexpected(std::string("шаблону ODF нужен явный href; пустой href не равен отсутствующему / ODF template "
                                     "requires an explicit href; an empty href is distinct from absence"))},
        {"empty href is a value",
         PropertySource::Odf,
         odf("<!--k-->"),
         {.template_ = set_to(DocumentTemplate{"", std::nullopt})},
         odf("<!--k--><meta:template xlink:href=\"\" xlink:type=\"simple\"/>"),
         "</office:meta>"},
        {"stored simple type, spaced, is kept",
         PropertySource::Odf,
         odf("<meta:template xlink:type=' simple ' xlink:href='a' xlink:title='t'/>"),
         {.template_ = set_to(DocumentTemplate{"b", std::nullopt})},
         odf("<meta:template xlink:type=' simple ' xlink:href='b' />"),
         "xlink:href='a' xlink:title='t'"},
        {"stored template without type gains it",
         PropertySource::Odf,
         odf("<meta:template xlink:href='a'></meta:template>"),
         {.template_ = set_to(DocumentTemplate{"a", "T"})},
         odf("<meta:template xlink:href='a' xlink:title=\"T\" xlink:type=\"simple\"></meta:template>"),
         "<meta:template xlink:href='a'>"},
        {"other link types are refused",
         PropertySource::Odf,
         odf("<meta:template xlink:type='extended' xlink:href='a'/>"),
         {.template_ = set_to(DocumentTemplate{"b", std::nullopt})},
         std::unexpected(std::string("неподдерживаемый xlink:type шаблона ODF / Unsupported ODF template xlink:type"))},
        {"removal",
         PropertySource::Odf,
         odf("<dc:title/><meta:template xlink:href='a'/>"),
         {.template_ = cleared<DocumentTemplate>()},
         odf("<dc:title/>"),
         "<meta:template xlink:href='a'/>"},
    };
    // In the row that gains a type, the href is already a, so only the title and type are
    // inserted, behind the stored attribute.
    for (const auto& c : cases) check(c);
}

// Keep and Replace refer to entries by their position in the stored list, and the order of the
// request is the order of the result. Keep 1 followed by Keep 0 turns a, b into b, a, while the
// space between the two elements stays in its place.
TEST(PropertyUpdates, ListsInOdf) {
    // An index must exist and may be used once. Index 5 against a single keyword fails the whole
    // request, including the valid title next to it; index 0 given twice fails as a repeat.
    Case cases[] = {
        {"keywords reordered and one custom value replaced",
         PropertySource::Odf,
         odf("<meta:keyword>a</meta:keyword> <meta:keyword>b</meta:keyword>"
             "<meta:user-defined meta:name='n' meta:value-type='float'>1</meta:user-defined>"),
         {.keywords = std::vector<Keyword>{{Keyword::Keep{1}}, {Keyword::Keep{0}}},
          .custom = std::vector<Custom>{{Custom::Replace{{"n", "float", "2"}, 0}}}},
         odf("<meta:keyword>b</meta:keyword> <meta:keyword>a</meta:keyword>"
             "<meta:user-defined meta:name='n' meta:value-type='float'>2</meta:user-defined>"),
         "a</meta:keyword> <meta:keyword>b</meta:keyword><meta:user-defined meta:name='n' meta:value-type='float'>1"},
        {"bad index is found before anything is patched",
         PropertySource::Odf,
         odf("<meta:keyword>a</meta:keyword>"),
         {.title = set_to<std::string>("T"), .keywords = std::vector<Keyword>{{Keyword::Keep{5}}}},
         std::unexpected(std::string(
             "индекс исходного элемента списка свойств вне диапазона / Property list source index out of range"))},
        {"repeated index",
         PropertySource::Odf,
         odf("<meta:keyword>a</meta:keyword>"),
         {.keywords = std::vector<Keyword>{{Keyword::Keep{0}}, {Keyword::Keep{0}}}},
         std::unexpected(std::string(
             "индекс исходного элемента списка свойств повторяется / Repeated property list source index"))},
    };
    for (const auto& c : cases) check(c);
}

// Opaque properties accept a request with no fields and nothing else. Setting the title to a, the
// value it already has, would count as no change on ordinary properties but is refused here, so
// the opaque check must come before values are compared.
TEST(PropertyUpdates, OpaquePropertiesAcceptOnlyAnEmptyRequest) {
    auto p = read(PropertySource::Odf, odf("<dc:title>a</dc:title>"));
    p.opaque = true;
    auto same = p.with_updates({});
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->source, p.source);
    // The flag has to survive an empty update, or a second call could patch what the first one had
    // to leave alone.
    EXPECT_TRUE(same->opaque);
    auto refused = p.with_updates({.title = set_to<std::string>("a")});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(),
              "импортированные непрозрачные свойства можно только заменить целиком / Opaque imported document "
              "properties require explicit whole-source replacement");
}

// Default properties have no source, so the patch starts from a new ODF document that already
// contains a generator. It also binds dc, which is why the title needs no declaration of its own
// and simply follows the generator.
TEST(PropertyUpdates, WithoutSourceTheFreshOdfMetaIsPatched) {
    DocumentProperties p;
    auto q = p.with_updates({.title = set_to<std::string>("T")});
    ASSERT_TRUE(q.has_value()) << q.error();
    EXPECT_EQ(q->source_format, PropertySource::Odf);
    EXPECT_EQ(
        text_of(*q),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.3\"><office:meta>"
        "<meta:generator>Quobrix</meta:generator><dc:title>T</dc:title></office:meta></office:document-meta>\n");
    EXPECT_EQ(q->values->title, "T");
}

// The title is 32 * 1024 * 1024 = 33,554,432 characters, exactly the limit, so the markup around
// it pushes the result over.
TEST(PropertyUpdates, ResultOverTheSizeLimitLeavesTheInputAlone) {
    auto p = read(PropertySource::Odf, odf("<dc:title>a</dc:title>"));
    // Copied before the call, so the final comparison would notice a change made to the shared
    // bytes.
    auto before = text_of(p);
    auto q = p.with_updates({.title = set_to(std::string(33'554'432, 'x'))});
    ASSERT_FALSE(q.has_value());
    EXPECT_EQ(q.error(), "свойства документа больше 32 МиБ / Document properties exceed 32 MiB");
    EXPECT_EQ(text_of(p), before);
}

// A missing office:meta is an error, whereas an empty-element one is opened and filled. The patch
// does not create the container in an existing document.
TEST(PropertyUpdates, SourceWithoutOfficeMetaIsRefused) {
    DocumentProperties p;
    p.source_format = PropertySource::Odf;
    auto text = std::string(ODF_OPEN) + std::string(ODF_CLOSE);
    p.source = std::make_shared<const props::Bytes>(text.begin(), text.end());
    auto q = p.with_updates({.title = set_to<std::string>("T")});
    ASSERT_FALSE(q.has_value());
    EXPECT_EQ(q.error(), "нет office:meta / Missing office:meta");
}

// The inner b is closed by the wrong tag. The title is a real change, so unlike the request that
// changes nothing, this one has to parse the source.
TEST(PropertyUpdates, UnparsableSourceReportsTheXmlError) {
    DocumentProperties p;
    p.source_format = PropertySource::Odf;
    std::string_view broken = "<a><b></a>";
    p.source = std::make_shared<const props::Bytes>(broken.begin(), broken.end());
    auto q = p.with_updates({.title = set_to<std::string>("T")});
    ASSERT_FALSE(q.has_value());
    // The message is the parser's text between an XML prefix and a byte position in brackets. Just
    // this frame is checked, leaving the wording and the offset free.
    EXPECT_TRUE(q.error().text.starts_with("XML: ")) << q.error();
    EXPECT_TRUE(q.error().text.ends_with(")")) << q.error();
    EXPECT_NE(q.error().text.find(" (байт / byte "), std::string::npos) << q.error();
}

// updated_docx_core takes an optional core part and returns three kinds of result: new text, an
// empty optional when the part can stay as it is, or an error. Unlike with_updates on a DOCX core,
// it passes over keywords and editing fields instead of refusing them.
TEST(PropertyUpdates, DocxCoreBranchOfTheEnvelope) {
    namespace edit = props::edit;
    // The empty core binds only its own namespace, so a title added to it must bring a dc
    // declaration, as the first case below expects.
    EXPECT_EQ(edit::empty_docx_core(),
              "<c:coreProperties xmlns:c='http://schemas.openxmlformats.org/package/2006/metadata/core-properties'/>");
    // One request serves every case: the title belongs to the core, the other three fields do not.
    PropertyUpdates title_and_lists{.title = set_to<std::string>("T"),
                                    .keywords = std::vector<Keyword>{},
                                    .editing_cycles = set_to<std::string>("4"),
                                    .editing_duration = set_to<std::string>("PT1M")};
    // Hides the outer Case inside this test, since here both the input part and the result may be
    // absent.
    struct Case {
        const char* what;
        std::optional<std::string> core;
        PropertyUpdates updates;
        std::expected<std::optional<std::string>, std::string> expected;
    } cases[] = {
        {"no core part: the empty core gets the title; list and editing changes are not the core's", std::nullopt,
         title_and_lists,
         std::optional<std::string>(
             "<c:coreProperties xmlns:c='http://schemas.openxmlformats.org/package/2006/metadata/core-properties'>"
             "<mp0:title xmlns:mp0=\"http://purl.org/dc/elements/1.1/\">T</mp0:title></c:coreProperties>")},
        {"same title: nothing to replace", core("<dc:title>T</dc:title>"), title_and_lists,
         std::optional<std::string>()},
        {"a core part that is not one", std::optional<std::string>("<x/>"), title_and_lists,
         std::unexpected(std::string("ожидался cp:coreProperties / Expected cp:coreProperties"))},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> core_view;
        // The view points into the string held by the case, so that string must outlive the call.
        // Left unset, it stands for a package with no core part, which differs from an empty text.
        if (c.core) core_view = *c.core;
        EXPECT_EQ(edit::updated_docx_core(core_view, c.updates), c.expected) << c.what;
    }
}

// The new title is passed as ordinary text and must come out as two-byte units, with the byte
// order mark and the rest of the document unchanged.
TEST(PropertyUpdates, Utf16SourceIsPatchedInItsOwnEncoding) {
    // Handles ASCII only: each character becomes one little-endian unit, so a turns into the bytes
    // 61 00 after the leading FF FE.
    auto utf16 = [](std::string_view ascii) {
        std::string out = "\xFF\xFE";
        for (char c : ascii) {
            out += c;
            out += '\0';
        }
        return out;
    };
    auto p = read(PropertySource::Odf, utf16(odf("<dc:title>a</dc:title>")));
    auto q = p.with_updates({.title = set_to<std::string>("bc")});
    ASSERT_TRUE(q.has_value()) << q.error();
    EXPECT_EQ(text_of(*q), utf16(odf("<dc:title>bc</dc:title>")));
    EXPECT_EQ(q->values->title, "bc");
}

// The stored file uses the prefixes o and mt and binds neither dc nor xlink, so the title has to
// bring its own declaration. The lists mix a replacement of entry 0 with an insertion, which must
// show up in that order when read back.
TEST(PropertyUpdates, PatchedOdfMetaLoadsInOdfpy) {
    namespace tools = property_tools;
    TAVRINEL_REQUIRE_REFERENCE(tools::run("/usr/bin/python3 -c 'import odf; print(1)' 2>/dev/null") == "1\n",
                               "python3-odf");
    auto source =
        "<?xml version='1.0' encoding='UTF-8'?>\n<!-- stored -->\n"
        "<o:document-meta xmlns:o='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
        "xmlns:mt='urn:oasis:names:tc:opendocument:xmlns:meta:1.0' o:version='1.2'>\n <o:meta>\n"
        "  <mt:generator>Other/1.0</mt:generator>\n  <mt:keyword>old</mt:keyword>\n"
        "  <mt:user-defined mt:name='Pages' mt:value-type='float'>3</mt:user-defined>\n "
        "</o:meta>\n</o:document-meta>\n";
    auto p = read(PropertySource::Odf, source);
    auto q =
        p.with_updates({.title = set_to<std::string>("Title & <more>"),
                        .keywords = std::vector<Keyword>{{Keyword::Replace{"renamed", 0}}, {Keyword::Insert{"new"}}},
                        .custom = std::vector<Custom>{{Custom::Replace{{"Pages", "float", "4"}, 0}},
                                                      {Custom::Insert{{"Checked", "boolean", "true"}}}}});
    ASSERT_TRUE(q.has_value()) << q.error();
    auto xml = text_of(*q);
    EXPECT_EQ(tools::xmllint_complaints("patched-meta.xml", xml), "");
    // Written here again because the xmllint helper only creates the file when xmllint is
    // installed.
    auto meta = tools::written("patched-meta.xml", xml);
    auto probe = std::string(TAVRINEL_TEST_DATA) + "/odf_meta_probe.py";
    auto out =
        tools::run("/usr/bin/python3 " + probe + " " + meta.string() + " " + tools::scratch("patched.odt").string());
    auto at = out.find("\"title\"");
    // Must stop the test when the key is missing, because substr with npos as its start would
    // throw.
    ASSERT_NE(at, std::string::npos) << out;
    // Compares the output before the namespaces entry, and the next check compares it from the
    // title on. The part in between is left out. If namespaces were missing, the whole output
    // would be taken and the comparison would fail.
    EXPECT_EQ(out.substr(0, out.find("\"namespaces\"")), "{\"keywords\": [\"renamed\", \"new\"], ");
    EXPECT_EQ(out.substr(at),
              "\"title\": \"Title & <more>\", \"user_defined\": [[\"Pages\", \"float\", \"4\"], "
              "[\"Checked\", \"boolean\", \"true\"]]}\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
