/*
 * Reads document properties from ODF, native and DOCX sources and compares the whole set of
 * values, so a field that was filled unexpectedly fails as well. DOCX arrives in two shapes: a
 * single core properties document, or several parts that travel together in one envelope. The
 * import constructors may keep unreadable parts as opaque bytes, while the strict ones refuse
 * them. Other tests fix what counts as empty, the size limit, the exact error texts and the
 * agreement between the import check and the actual reading.
 */
#include "tavrinel-text-model/properties/property_read.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/properties/docx_envelope.h"
#include "tavrinel-text-model/properties/docx_values.h"

#include <gtest/gtest.h>

using namespace tavrinel_text_model::properties;
using docx_parts::DocxPropertyPart;
using docx_parts::DocxPropertyRole;

namespace TAVRINEL_FILE_LOCAL {

// Carries office:version 1.3. The default-content test accepts this version or none at all, but
// treats 1.2 as content worth keeping.
constexpr std::string_view ODF_OPEN =
    "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
    "xmlns:meta='urn:oasis:names:tc:opendocument:xmlns:meta:1.0' xmlns:dc='http://purl.org/dc/elements/1.1/' "
    "xmlns:xlink='http://www.w3.org/1999/xlink' office:version='1.3'><office:meta>";
constexpr std::string_view ODF_CLOSE = "</office:meta></office:document-meta>";
// Binds dc and meta as well, because native documents borrow elements from those namespaces for
// titles and creators.
constexpr std::string_view NATIVE_OPEN =
    "<m:meta xmlns:m='urn:quobrix:core:1' xmlns:dc='http://purl.org/dc/elements/1.1/' "
    "xmlns:meta='urn:oasis:names:tc:opendocument:xmlns:meta:1.0'>";
constexpr std::string_view CORE_OPEN =
    "<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
    "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:dcterms='http://purl.org/dc/terms/'>";

std::string odf(std::string_view body) {
    return std::string(ODF_OPEN) + std::string(body) + std::string(ODF_CLOSE);
}
std::string native(std::string_view body) {
    return std::string(NATIVE_OPEN) + std::string(body) + "</m:meta>";
}
std::string core(std::string_view body) {
    return std::string(CORE_OPEN) + std::string(body) + "</cp:coreProperties>";
}

Bytes bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// What the system writes for empty properties reads back as no properties;
// anything more, down to a comment, keeps the source.
TEST(PropertyRead, DefaultContentIsEmpty) {
    // The generator element in exactly the form that counts as default. A trailing space, a CDATA
    // section or an attribute on it makes the document non-empty.
    const std::string gen = "<meta:generator>Quobrix</meta:generator>";
    struct Case {
        PropertySource format;
        std::string source;
        // True when reading gives default properties and drops the source. Native statistics
        // qualify while their counts fit 64 unsigned bits: 18446744073709551615 is accepted with
        // an optional plus sign allowed, one more is not. An author must have id and name, with no
        // further attribute or text.
        bool empty;
    } cases[] = {
        {PropertySource::Odf, odf(gen), true},
        {PropertySource::Odf, odf(gen + gen), true},
        {PropertySource::Odf, odf("\n " + gen + "\n"), true},
        {PropertySource::Odf, odf(""), true},
        {PropertySource::Odf, odf(gen + "<!-- c -->"), false},
        {PropertySource::Odf, odf("<meta:generator>Quobrix </meta:generator>"), false},
        {PropertySource::Odf, odf("<meta:generator><![CDATA[Quobrix]]></meta:generator>"), false},
        {PropertySource::Odf, odf(gen + "<dc:title/>"), false},
        {PropertySource::Odf, odf("<meta:generator meta:x='1'>Quobrix</meta:generator>"), false},
        {PropertySource::Odf,
         "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
         "office:version='1.2'><office:meta/></office:document-meta>",
         false},
        {PropertySource::Odf,
         "<?xml version='1.0'?><office:document-meta "
         "xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'><office:meta/></office:document-meta>",
         true},
        {PropertySource::Odf, odf("") + "<?pi x?>", false},
        {PropertySource::Kzx, native(""), true},
        {PropertySource::Kzx, native("<m:statistics words='12' characters='+80'/>"), true},
        {PropertySource::Kzx, native("<m:statistics words='18446744073709551615'/>"), true},
        {PropertySource::Kzx, native("<m:statistics words='18446744073709551616'/>"), false},
        {PropertySource::Kzx, native("<m:statistics words='-1'/>"), false},
        {PropertySource::Kzx, native("<m:statistics words=''/>"), false},
        {PropertySource::Kzx, native("<m:statistics pages='1'/>"), false},
        {PropertySource::Kzx, native("<m:statistics><m:x/></m:statistics>"), false},
        {PropertySource::Kzx, native("<m:authors> <m:author id='1' name='A'/> </m:authors>"), true},
        {PropertySource::Kzx, native("<m:authors><m:author name='A'/></m:authors>"), false},
        {PropertySource::Kzx, native("<m:authors><m:author id='1' name='A' x='2'/></m:authors>"), false},
        {PropertySource::Kzx, native("<m:authors><m:author id='1' name='A'>t</m:author></m:authors>"), false},
        {PropertySource::Kzx, native("<m:authors a='1'/>"), false},
        {PropertySource::Kzx, native("<m:keywords/>"), false},
        {PropertySource::Kzx, native("x"), false},
    };
    for (const auto& c : cases) {
        auto read = DocumentProperties::from_xml(c.format, c.source);
        ASSERT_TRUE(read) << c.source << ": " << read.error();
        EXPECT_EQ(*read == DocumentProperties{}, c.empty) << c.source;
        // Anything beyond the default keeps the exact source bytes, even when no value was
        // extracted from them, so that unknown content is not lost.
        if (!c.empty) {
            EXPECT_EQ(read->source_format, c.format);
            EXPECT_EQ(*read->source, bytes(c.source));
            EXPECT_FALSE(read->opaque);
        }
    }
}

// Covers the ODF fields together with their edge cases: the first of two titles wins, a foreign
// prefix bound to the right namespace is honoured, and entities are decoded.
TEST(PropertyRead, OdfFields) {
    auto read = DocumentProperties::from_xml(
        PropertySource::Odf, odf("<dc:title>First</dc:title><dc:title>Second</dc:title><dc:subject/>"
                                 "<x:description xmlns:x='http://purl.org/dc/elements/1.1/'>D &amp; d</x:description>"
                                 "<dc:language>ru</dc:language><dc:identifier>id</dc:identifier>"
                                 "<meta:initial-creator>I</meta:initial-creator><dc:creator>C</dc:creator>"
                                 "<meta:creation-date>2020</meta:creation-date><dc:date>2021</dc:date>"
                                 "<meta:print-date>2022</meta:print-date><meta:editing-cycles>3</meta:editing-cycles>"
                                 "<meta:editing-duration>PT1M</meta:editing-duration>"
                                 "<meta:template xlink:title='T'/>"
                                 "<meta:keyword>a</meta:keyword><meta:keyword/><meta:keyword> b </meta:keyword>"
                                 "<meta:user-defined meta:name='n' meta:value-type='float'>1.5</meta:user-defined>"
                                 "<meta:user-defined>v</meta:user-defined>"));
    ASSERT_TRUE(read) << read.error();
    PropertyValues expected;
    expected.title = "First";
    // An empty element is a present but empty value, which differs from an absent one.
    expected.subject = "";
    expected.description = "D & d";
    expected.language = "ru";
    expected.identifier = "id";
    expected.initial_creator = "I";
    expected.creator = "C";
    expected.creation_date = "2020";
    expected.modification_date = "2021";
    expected.print_date = "2022";
    // The first member is the template's reference and the second its title; ODF supplies just the
    // title here.
    expected.template_ = DocumentTemplate{std::nullopt, "T"};
    // Keywords are kept as written, with empty entries and surrounding spaces.
    expected.keywords = {"a", "", " b "};
    // A missing name becomes an empty string, whereas a missing type stays nullopt.
    expected.custom = {{"n", "float", "1.5"}, {"", std::nullopt, "v"}};
    expected.editing_cycles = "3";
    expected.editing_duration = "PT1M";
    EXPECT_EQ(*read->values, expected);
}

TEST(PropertyRead, NativeFields) {
    auto read = DocumentProperties::from_xml(
        PropertySource::Kzx,
        native("<dc:title>T</dc:title><meta:initial-creator>I</meta:initial-creator><dc:creator>C</dc:creator>"
               "<m:created at='c'/><m:modified/><m:printed at='p'/><m:editing cycles='4' duration='PT2M'/>"
               "<m:template ref='r.ott'/><m:keywords><m:keyword>k</m:keyword><m:keyword/></m:keywords>"
               "<m:keywords><m:keyword>ignored</m:keyword></m:keywords>"
               "<m:custom><m:property name='n' type='string'>v</m:property><m:property/></m:custom>"));
    ASSERT_TRUE(read) << read.error();
    PropertyValues expected;
    expected.title = "T";
    expected.initial_creator = "I";
    // The modification date is left unset below, because m:modified has no at attribute.
    expected.creator = "C";
    expected.creation_date = "c";
    expected.print_date = "p";
    expected.editing_cycles = "4";
    expected.editing_duration = "PT2M";
    expected.template_ = DocumentTemplate{"r.ott", std::nullopt};
    // Just the first m:keywords wrapper is read. A keyword without text still yields an entry.
    expected.keywords = {"k", ""};
    // A bare m:property is kept as an entry with an empty name, no type and an empty value.
    expected.custom = {{"n", "string", "v"}, {"", std::nullopt, ""}};
    EXPECT_EQ(*read->values, expected);
}

TEST(PropertyRead, CoreFieldsLeaveListsAndStatisticsEmpty) {
    auto read = DocumentProperties::from_xml(
        PropertySource::Docx,
        core("<dc:creator>A</dc:creator><cp:lastModifiedBy>B</cp:lastModifiedBy>"
             "<dcterms:created xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
             "xsi:type='dcterms:W3CDTF'>2020-01-01T00:00:00Z</dcterms:created><dcterms:modified>m</dcterms:modified>"
             "<cp:lastPrinted>p</cp:lastPrinted><cp:keywords>a, b</cp:keywords><cp:revision>7</cp:revision>"));
    ASSERT_TRUE(read) << read.error();
    // Keywords and revision are present in the source, yet they stay unset when a lone core
    // document is read. As a part of a DOCX set the same keywords element does give a value.
    PropertyValues expected;
    // The names cross over: dc:creator is the first author, and the last person to modify the
    // document becomes creator.
    expected.initial_creator = "A";
    expected.creator = "B";
    expected.creation_date = "2020-01-01T00:00:00Z";
    expected.modification_date = "m";
    expected.print_date = "p";
    EXPECT_EQ(*read->values, expected);
    EXPECT_EQ(read->source_format, PropertySource::Docx);
}

TEST(PropertyRead, Refusals) {
    struct Case {
        PropertySource format;
        std::string source;
        // The root is matched by namespace and not just by local name, so the same names without a
        // namespace are refused. Byte offsets count from zero: in the mismatched sample the wrong
        // end tag starts at byte 6, after two three-byte start tags.
        std::string error;
    } cases[] = {
        {PropertySource::Odf, native(""), "ожидался office:document-meta / Expected office:document-meta"},
        {PropertySource::Odf,
         "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'>"
         "<office:meta/><office:meta/></office:document-meta>",
         "ожидался один office:meta / Expected one office:meta"},
        {PropertySource::Odf, "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'/>",
         "ожидался один office:meta / Expected one office:meta"},
        {PropertySource::Odf, "<document-meta><meta/></document-meta>",
         "ожидался office:document-meta / Expected office:document-meta"},
        {PropertySource::Kzx, "<m:meta xmlns:m='urn:quobrix:core:2'/>", "ожидался m:meta / Expected m:meta"},
        {PropertySource::Docx, odf(""), "ожидался cp:coreProperties / Expected cp:coreProperties"},
        {PropertySource::Docx, "<coreProperties/>", "ожидался cp:coreProperties / Expected cp:coreProperties"},
        {PropertySource::Docx, "<a><b></a>", "XML: закрывающий тег не совпадает / mismatched end tag (байт / byte 6)"},
        {PropertySource::Odf, "", "XML: нет корневого элемента / no root element (байт / byte 0)"},
    };
    for (const auto& c : cases) {
        auto read = DocumentProperties::from_xml(c.format, c.source);
        ASSERT_FALSE(read) << c.source;
        EXPECT_EQ(read.error(), c.error) << c.source;
    }
}

TEST(PropertyRead, SizeBoundIsInclusive) {
    std::string head = std::string(CORE_OPEN) + "<dc:title>";
    std::string tail = "</dc:title></cp:coreProperties>";
    // Pads the title so that head, padding and tail add up to the limit exactly.
    std::string source = head + std::string(MAX_PROPERTY_SOURCE - head.size() - tail.size(), 'x') + tail;
    // 32 times 1024 times 1024 bytes, the largest size that is still read.
    ASSERT_EQ(source.size(), 33'554'432u);
    auto read = DocumentProperties::from_xml(PropertySource::Docx, source);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->values->title->size(), MAX_PROPERTY_SOURCE - head.size() - tail.size());
    // One more byte inside the title keeps the XML well formed, so the size is the only thing that
    // can be refused.
    source.insert(head.size(), "x");
    // The document is a core properties one, yet the formats with a different root report the size
    // too, which shows that the limit is checked before the content.
    for (auto format : {PropertySource::Odf, PropertySource::Kzx, PropertySource::Docx, PropertySource::DocxParts}) {
        auto refused = DocumentProperties::from_xml(format, source);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "свойства документа больше 32 МиБ / Document properties exceed 32 MiB");
    }
}

TEST(PropertyRead, Utf16SourceIsReadAndKeptAsStored) {
    // Starts with a byte order mark, which lets the parser recognise the encoding without an XML
    // declaration.
    std::u16string text = u"\uFEFF" + std::u16string(
                                          u"<cp:coreProperties xmlns:cp='"
                                          u"http://schemas.openxmlformats.org/package/2006/metadata/"
                                          u"core-properties' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                                          u"<dc:title>Зима</dc:title></cp:coreProperties>");
    std::string source;
    // Writes each unit with the low byte first, giving UTF-16 little endian whatever the byte
    // order of the machine.
    for (char16_t c : text) {
        source += static_cast<char>(c & 0xFF);
        source += static_cast<char>(c >> 8);
    }
    auto read = DocumentProperties::from_xml(PropertySource::Docx, source);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->values->title, "Зима");
    // The value is converted to UTF-8, but the stored source stays in its original encoding.
    EXPECT_EQ(*read->source, bytes(source));
}

std::string core_part(std::string_view body) {
    return core(body);
}
// Binds the namespace as the default, so the app elements are written without a prefix; callers
// add the closing tag.
constexpr std::string_view APP =
    "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'>";
// The vt prefix is needed for the typed value elements inside each property.
constexpr std::string_view CUSTOM =
    "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/custom-properties' "
    "xmlns:vt='http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes'>";

// Argument order follows the members of DocxPropertyPart, with the text turned into bytes.
DocxPropertyPart part(DocxPropertyRole role, std::string path, std::string_view text) {
    return {role, std::move(path), bytes(text)};
}

// Reads three parts into one set of values and then asks for the parts back.
TEST(PropertyRead, DocxPartsReadSemantically) {
    std::vector<DocxPropertyPart> parts = {
        part(DocxPropertyRole::Core, "docProps/core.xml",
             core_part("<dc:title>T</dc:title><cp:keywords>a; b, c</cp:keywords>")),
        part(DocxPropertyRole::App, "docProps/app.xml",
             std::string(APP) + "<Template>Normal.dotm</Template><TotalTime> 90 </TotalTime></Properties>"),
        part(DocxPropertyRole::Custom, "docProps/custom.xml",
             std::string(CUSTOM) +
                 "<property fmtid='{D5CDD505-2E9C-101B-9397-08002B2CF9AE}' pid='2' name='n'><vt:i4>5</vt:i4></property>"
                 "<property fmtid='x' pid='3' name='v'><vt:vector size='0' baseType='lpwstr'/></property>"
                 "<property fmtid='x' pid='4' name='s'><vt:lpwstr>x&amp;y</vt:lpwstr></property></Properties>"),
    };
    auto read = DocumentProperties::from_docx_parts(parts);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->source_format, PropertySource::DocxParts);
    EXPECT_FALSE(read->opaque);
    PropertyValues expected;
    expected.title = "T";
    // The keywords string is not split at its separators; it becomes a single entry.
    expected.keywords = {"a; b, c"};
    expected.template_ = DocumentTemplate{std::nullopt, "Normal.dotm"};
    // TotalTime is a number of minutes with spaces around it, here 90, and comes out as the
    // duration PT90M.
    expected.editing_duration = "PT90M";
    // The i4 and lpwstr types map to int and string. The vector property v has no counterpart and
    // is left out without failing the read.
    expected.custom = {{"n", "int", "5"}, {"s", "string", "x&y"}};
    EXPECT_EQ(*read->values, expected);
    // The parts come back equal to the input, including the vector property that the values omit.
    EXPECT_EQ(read->docx_parts(), parts);

    // No parts at all is valid and gives plain default properties, with no parts to hand back.
    auto none = DocumentProperties::from_docx_parts({});
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, DocumentProperties{});
    EXPECT_FALSE(none->docx_parts());
}

TEST(PropertyRead, ImportFallsBackToOpaqueParts) {
    auto app =
        part(DocxPropertyRole::App, "docProps/app.xml", std::string(APP) + "<TotalTime>abc</TotalTime></Properties>");
    // A value type that cannot be mapped is not a reason to go opaque: the property is skipped and
    // the read stays semantic.
    auto unsupported =
        part(DocxPropertyRole::Custom, "docProps/custom.xml",
             std::string(CUSTOM) + "<property pid='2' name='b'><vt:blob>AA==</vt:blob></property></Properties>");

    auto semantic = DocumentProperties::from_docx_import_parts({unsupported});
    ASSERT_TRUE(semantic) << semantic.error();
    EXPECT_FALSE(semantic->opaque);
    EXPECT_TRUE(semantic->values->custom.empty());

    // The same part that the import accepts as opaque is refused by the strict constructor,
    // because abc is not a number.
    EXPECT_FALSE(DocumentProperties::from_docx_parts({app}));
    auto opaque = DocumentProperties::from_docx_import_parts({app});
    ASSERT_TRUE(opaque) << opaque.error();
    EXPECT_TRUE(opaque->opaque);
    // Opaque properties expose no values; just the bytes survive.
    EXPECT_EQ(*opaque->values, PropertyValues{});
    // The second argument marks the envelope as opaque. The stored source must equal it byte for
    // byte, and the parts must still be recoverable from it.
    auto envelope = docx_parts::envelope({app}, true);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(*opaque->source, bytes(*envelope));
    EXPECT_EQ(opaque->docx_parts(), std::vector{app});

    // Parts the recovery check refuses are not kept at all.
    auto wrong_root = part(DocxPropertyRole::App, "docProps/app.xml", core_part(""));
    auto refused = DocumentProperties::from_docx_import_parts({wrong_root});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "неверное пространство имён или корень части свойств app / Wrong app property namespace/root");
    // The unreadable TotalTime sends this part to the opaque route, where a path that belongs to
    // the main document is refused.
    auto reserved =
        part(DocxPropertyRole::App, "word/document.xml", std::string(APP) + "<TotalTime>x</TotalTime></Properties>");
    refused = DocumentProperties::from_docx_import_parts({reserved});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "неверный или совпадающий путь непрозрачной части свойств DOCX / Invalid or colliding opaque DOCX "
              "property path");
}

// The import's check gives the reading's outcome on every route: parts read
// from themselves, through the envelope (a path outside printable ASCII),
// kept opaque, and refused.
TEST(PropertyRead, ImportCheckAgreesWithTheReading) {
    // Closes the root that CUSTOM opens, so a row may pass a body that is itself malformed, as the
    // last one does.
    const auto custom = [](std::string path, std::string_view body) {
        return part(DocxPropertyRole::Custom, std::move(path),
                    std::string(CUSTOM) + std::string(body) + "</Properties>");
    };
    const auto app = [](std::string path, std::string_view body) {
        return part(DocxPropertyRole::App, std::move(path), std::string(APP) + std::string(body) + "</Properties>");
    };
    // Contains escaped markup characters, which must survive being wrapped in the envelope and
    // unwrapped again.
    const std::string value = "<property pid='2' name='a'><vt:lpwstr>&lt;x&gt; &amp;</vt:lpwstr></property>";
    // The rows vary content and path: no parts, ordinary parts, a Cyrillic path, one with a quote,
    // ampersand and bracket, one with a tab, odd pid values, an unreadable time, a wrong root, a
    // reserved path and an unclosed property. Outcomes are not listed, because the test asks only
    // that check and reading agree.
    const std::vector<std::vector<DocxPropertyPart>> cases = {
        {},
        {part(DocxPropertyRole::Core, "docProps/core.xml", core_part("<dc:title>t</dc:title>")),
         custom("docProps/custom.xml", value), app("docProps/app.xml", "<TotalTime>5</TotalTime>")},
        {custom("docProps/свойства.xml", value)},
        {custom("docProps/it's&<.xml", value)},
        {custom("docProps/custom.xml", "<property pid='1' name='a'/>")},
        {custom("docProps/custom.xml", value + "<property pid='+2' name='b'/>")},
        {app("docProps/app.xml", "<TotalTime>abc</TotalTime>")},
        {part(DocxPropertyRole::App, "docProps/app.xml", core_part(""))},
        {app("word/document.xml", "<TotalTime>x</TotalTime>")},
        {custom("docProps/c\tx.xml", value)},
        {custom("docProps/custom.xml", "<property pid='2' name='a'><vt:lpwstr>x</vt:lpwstr>")},
    };
    for (const auto& parts : cases) {
        // The empty row has no first part to take a path from.
        const std::string where = parts.empty() ? "no parts" : parts.front().path;
        const auto read = DocumentProperties::from_docx_import_parts(parts);
        const auto checked = docx_parts::check_import_parts(parts);
        // The check answers in advance whether the import will succeed, so a disagreement in
        // either direction is a failure.
        ASSERT_EQ(checked.has_value(), read.has_value()) << where;
        if (!read) {
            EXPECT_EQ(checked.error().text, read.error().text) << where;
            // For a refused row the matching error text is the whole comparison, as there is
            // nothing further to read.
            continue;
        }
        // With no parts there is no stored envelope to compare, and opaque properties would need
        // an envelope marked as such.
        if (parts.empty() || read->opaque) continue;
        // Parts read from themselves give what their envelope gives.
        const auto envelope = docx_parts::envelope(parts, false);
        ASSERT_TRUE(envelope) << where;
        const auto via = DocumentProperties::from_xml(PropertySource::DocxParts, *envelope);
        ASSERT_TRUE(via) << where;
        EXPECT_EQ(*via, *read) << where;
        // Dereferenced on both sides, so the bytes are compared and not the pointers.
        EXPECT_EQ(*via->source, *read->source) << where;
    }
}

TEST(PropertyRead, OpaqueEnvelopeMustNeedRecovery) {
    // TotalTime 7 is readable, so nothing here calls for the opaque form.
    auto app =
        part(DocxPropertyRole::App, "docProps/app.xml", std::string(APP) + "<TotalTime>7</TotalTime></Properties>");
    auto envelope = docx_parts::envelope({app}, true);
    ASSERT_TRUE(envelope);
    // The envelope itself is well made; the refusal comes from its opaque mark, since accepting it
    // would hide values that can be read.
    auto read = DocumentProperties::from_xml(PropertySource::DocxParts, *envelope);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(),
              "непрозрачный конверт DOCX допустим, только если свойства нельзя прочитать / Opaque DOCX envelope must "
              "require semantic recovery");
}

TEST(PropertyRead, RawPartsAreClassifiedInMapOrder) {
    std::map<std::string, tavrinel_text_model::RawPart, std::less<>> raw;
    raw["docProps/app.xml"] = {
        "", bytes(std::string(APP) + "<TotalTime>3</TotalTime></Properties>"), "",
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"};
    raw["docProps/core.xml"] = {
        "", bytes(core_part("<dc:title>T</dc:title>")), "",
        "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"};
    // Not picked up as a property part: it hangs off word/document.xml and its type is not the
    // full relationship address used by the others. The size check below expects two parts.
    raw["word/media/x.xml"] = {"", bytes("<x/>"), "word/document.xml", "custom-properties"};
    auto read = DocumentProperties::from_docx_import_raw_parts(raw);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->values->title, "T");
    EXPECT_EQ(read->values->editing_duration, "PT3M");
    auto parts = read->docx_parts();
    ASSERT_TRUE(parts);
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].path, "docProps/app.xml");
    EXPECT_EQ((*parts)[1].role, DocxPropertyRole::Core);
}

// A DocxParts source that arrives by snapshot was never read through the
// constructors: its parts are handed out only when every name is one a
// property part may have.
TEST(PropertyRead, PartsOfAnUncheckedSourceAreWithheld) {
    auto app_bytes = bytes(std::string(APP) + "</Properties>");
    struct Case {
        std::vector<DocxPropertyPart> parts;
        // One unacceptable name withholds the whole list. In the last row the first path is the
        // one accepted on its own, but the second differs from it only in letter case.
        bool handed_out;
    } cases[] = {
        {{{DocxPropertyRole::App, "docProps/app.xml", app_bytes}}, true},
        {{{DocxPropertyRole::App, "word/document.xml", app_bytes}}, false},
        {{{DocxPropertyRole::App, "../x.xml", app_bytes}}, false},
        {{{DocxPropertyRole::App, "_rels/.rels", app_bytes}}, false},
        {{{DocxPropertyRole::App, "docProps/app.xml", app_bytes}, {DocxPropertyRole::Custom, "docProps/APP.xml", {}}},
         false},
    };
    for (const auto& c : cases) {
        // The envelope is built even for unacceptable paths, so the refusal expected below has to
        // come from docx_parts().
        auto text = docx_parts::envelope(c.parts, false);
        ASSERT_TRUE(text);
        // Setting the fields directly bypasses the constructors and their checks.
        DocumentProperties forged;
        forged.source_format = PropertySource::DocxParts;
        forged.source = std::make_shared<const Bytes>(bytes(*text));
        EXPECT_EQ(forged.docx_parts().has_value(), c.handed_out) << *text;
    }
    DocumentProperties broken;
    broken.source_format = PropertySource::DocxParts;
    // Well-formed XML that is not an envelope must give no parts instead of failing in some other
    // way.
    broken.source = std::make_shared<const Bytes>(bytes("<x/>"));
    EXPECT_FALSE(broken.docx_parts());
}

}  // namespace TAVRINEL_FILE_LOCAL
