// Writing document properties to DOCX: the parts for each kind of source, the
// carrier, and reading all of it back through the DOCX reader.
#include "codec-ooxml/properties/export.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/properties/properties.h"

#include "properties/fixtures.h"
#include "tavrinel-text-model/properties/docx_envelope.h"
#include "tavrinel-xml/parser.h"
#include "testing/reference.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace property_fixtures;
namespace props = codec_ooxml::properties;
namespace tp = tavrinel_text_model::properties;
using tavrinel_text_model::Document;
using tavrinel_text_model::RawPart;
using PartMap = std::map<std::string, RawPart, std::less<>>;

// `declared` is empty for a property without a type; `written` is the type name expected from
// written_type.
struct TypeCase {
    std::optional<std::string> declared;
    std::string value, written;
};

TEST(PropertyExport, WrittenTypes) {
    // A value that does not fit its declared type falls back to "string", so its text is kept and
    // not altered. Limits to note: int spans signed 64 bits, so 9223372036854775807 passes and one
    // more does not. 1900 is no leap year (divisible by 100 but not by 400) while 2000 is. Hour 24
    // passes as 24:00:00 but not as 24:00:01. 1e999 is well formed but too large for a double. A
    // declared type without a counterpart, such as "currency", gives "string" even for "12".
    const std::vector<TypeCase> cases = {
        {std::nullopt, "x", "string"},
        {"int", "12", "int"},
        {"int", "+12", "int"},
        {"int", "-12", "int"},
        {"int", "1.5", "string"},
        {"int", "-", "string"},
        {"int", "", "string"},
        {"int", "9223372036854775807", "int"},
        {"int", "9223372036854775808", "string"},
        {"int", "-9223372036854775808", "int"},
        {"int", " 1", "string"},
        {"boolean", "TRUE", "string"},
        {"boolean", "true", "bool"},
        {"bool", "0", "bool"},
        {"bool", "yes", "string"},
        {"float", "1.5", "float"},
        {"float", "-1.5e10", "float"},
        {"float", ".5", "float"},
        {"float", "5.", "float"},
        {"float", "1E+3", "float"},
        {"float", "INF", "float"},
        {"float", "-INF", "float"},
        {"float", "NaN", "float"},
        // Not valid in a vt:r8, so written as text.
        {"float", "inf", "string"},
        {"float", "nan", "string"},
        {"float", "Infinity", "string"},
        {"float", "+INF", "string"},
        {"float", "0x1p3", "string"},
        {"float", "1e", "string"},
        {"float", "1 ", "string"},
        {"float", "1e999", "string"},
        {"date", "2024-02-29T10:00:00Z", "datetime"},
        {"datetime", "2024-01-31T23:59:59.125+05:30", "datetime"},
        {"datetime", "-0044-03-15T12:00:00", "datetime"},
        {"datetime", "12024-01-01T00:00:00Z", "datetime"},
        {"datetime", "2024-01-01T24:00:00Z", "datetime"},
        {"date", "2023-02-29T10:00:00Z", "string"},
        {"date", "1900-02-29T10:00:00Z", "string"},
        {"date", "2000-02-29T10:00:00Z", "datetime"},
        {"date", "2024-01-01", "string"},
        {"date", "yesterday", "string"},
        {"date", "2024-13-01T00:00:00Z", "string"},
        {"date", "2024-01-01T24:00:01Z", "string"},
        {"date", "2024-01-01T10:00:00+15:00", "string"},
        {"date", "2024-01-01T10:00:00.Z", "string"},
        {"date", "0000-01-01T00:00:00Z", "string"},
        {"string", "12", "string"},
        {"currency", "12", "string"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(props::written_type(c.declared, c.value), c.written)
            << c.declared.value_or("(none)") << " " << c.value;
}

// A package holding the exported parts and a one-paragraph document, its
// relationships and content types written from the entries.
zip_builder::Bytes package_of(const PartMap& parts) {
    // The main document comes first; the loop below adds the exported parts that hang off the
    // package root.
    std::vector<Rel> rels = {{"rDoc", OFFICE_DOCUMENT, "word/document.xml"}};
    // The second member is a view into the entries of `parts`, so the loop must bind them by
    // reference and `parts` must live until types_xml has run.
    std::vector<std::pair<std::string, std::string_view>> overrides;
    Parts files;
    int n = 0;
    for (const auto& [name, part] : parts) {
        // An empty `rel_from` with a `rel_kind` set means a relationship from the package root. A
        // part related from another part is still stored and typed, but gets no relationship here.
        // The counter moves for linked parts alone, so ids run rP1, rP2 in name order.
        if (part.rel_from.empty() && !part.rel_kind.empty())
            rels.push_back({"rP" + std::to_string(++n), part.rel_kind, name});
        overrides.emplace_back(name, part.content_type);
        files.emplace_back(name, std::string(part.data.begin(), part.data.end()));
    }
    // Has to follow the loop, which collects the relationships; the same holds for the content
    // types below.
    files.emplace_back("_rels/.rels", rels_xml(rels));
    overrides.emplace_back("word/document.xml",
                           "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    // The relationship part has no override of its own and takes its type from the "rels" default.
    files.emplace_back("[Content_Types].xml",
                       types_xml(overrides, {"<Default Extension='xml' ContentType='application/xml'/>",
                                             "<Default Extension='rels' ContentType='application/"
                                             "vnd.openxmlformats-package.relationships+xml'/>"}));
    files.emplace_back("word/document.xml",
                       "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                       "<w:body><w:p/></w:body></w:document>");
    return zip_builder::stored(files);
}

// Reads the exported parts through the DOCX reader, so a test covers export and import together.
// The notice check makes a part that the reader drops or complains about fail the test even when
// the properties themselves come back right.
Document read_back(const PartMap& parts) {
    auto read = codec_ooxml::docx::read_docx_with_notices(package_of(parts));
    EXPECT_TRUE(read) << read.error();
    // A function that returns a value cannot use ASSERT, so the failure is recorded above and an
    // empty document is returned here.
    if (!read) return {};
    // The message is evaluated on failure alone, so at(0) is reached just when there is a notice
    // to show.
    EXPECT_TRUE(read->notices.empty()) << read->notices.at(0).text();
    return std::move(read->document);
}

std::string text(const tp::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Builds properties the way an import would, from source XML, so that both the source bytes and
// the parsed values are set.
tp::DocumentProperties from(tp::PropertySource format, const std::string& xml) {
    auto p = tp::DocumentProperties::from_xml(format, xml);
    EXPECT_TRUE(p) << p.error();
    return *p;
}

// Shared by several tests; the report expected from python-docx further down is derived from these
// values, so change them together. The user-defined entries cover different written types: 12
// declared as float is written as r8, "not a date" declared as date falls back to text, the
// untyped note is text, and the valid date and boolean keep their kinds.
const std::string ODF_META =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
    "xmlns:meta='urn:oasis:names:tc:opendocument:xmlns:meta:1.0' xmlns:dc='http://purl.org/dc/elements/1.1/' "
    "office:version='1.3'><office:meta><dc:title>Отчёт</dc:title><dc:subject>S</dc:subject>"
    "<meta:initial-creator>Ann</meta:initial-creator><dc:creator>Bob</dc:creator>"
    "<meta:creation-date>2024-05-01T10:00:00</meta:creation-date><dc:date>2024-05-02T11:00:00</dc:date>"
    "<meta:keyword>a</meta:keyword><meta:keyword>b</meta:keyword><meta:keyword>c</meta:keyword>"
    "<meta:editing-duration>PT1H2M</meta:editing-duration>"
    "<meta:user-defined meta:name='Count' meta:value-type='float'>12</meta:user-defined>"
    "<meta:user-defined meta:name='When' meta:value-type='date'>not a date</meta:user-defined>"
    "<meta:user-defined meta:name='Note'>plain</meta:user-defined>"
    "<meta:user-defined meta:name='Due' meta:value-type='date'>2024-06-01T00:00:00</meta:user-defined>"
    "<meta:user-defined meta:name='Done' meta:value-type='boolean'>true</meta:user-defined>"
    "</office:meta></office:document-meta>";

// An ODF source has no DOCX parts to reuse, so the core part is generated from the values, while
// the original XML travels in the carrier part.
TEST(PropertyExport, OdfSourceProjectsOntoGeneratedParts) {
    Document d;
    d.properties = from(tp::PropertySource::Odf, ODF_META);
    const auto parts = props::export_parts(d);
    ASSERT_TRUE(parts) << parts.error();
    ASSERT_TRUE(parts->contains("docProps/core.xml"));
    ASSERT_TRUE(parts->contains("Quobrix/document-properties.xml"));
    const std::string core = text(parts->at("docProps/core.xml").data);
    // Three keyword elements become one, joined with "; ". The angle brackets in the pattern pin
    // the whole element text, so an extra or missing keyword fails.
    EXPECT_TRUE(core.contains(">a; b; c<")) << core;

    // The package now holds both a generated core part and the carrier. Getting the Odf format and
    // the exact source back shows that the reader took the carrier and not the generated part.
    const Document back = read_back(*parts);
    EXPECT_EQ(back.properties.source_format, tp::PropertySource::Odf);
    EXPECT_EQ(text(*back.properties.source), ODF_META);
    EXPECT_EQ(*back.properties.values, *d.properties.values);
}

TEST(PropertyExport, EachSourceComesBackByteForByte) {
    // The comment and the single-quoted declaration would be likely losses if the XML were parsed
    // and written anew, so they show that the bytes themselves are kept.
    const std::string core = "<?xml version='1.0'?><cp:coreProperties xmlns:cp='" +
                             std::string(tp::docx_parts::CORE_NAMESPACE) +
                             "' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>Core</dc:title>"
                             "<!-- kept --></cp:coreProperties>";
    const std::string env_core = core_xml("Env"), env_app = app_xml();
    const std::vector<DocxPropertyPart> envelope_parts = {
        {tp::docx_parts::DocxPropertyRole::Core, "docProps/core.xml", tp::Bytes(env_core.begin(), env_core.end())},
        {tp::docx_parts::DocxPropertyRole::App, "docProps/app.xml", tp::Bytes(env_app.begin(), env_app.end())},
    };
    // The third kind of source bundles several DOCX property parts into one XML text, here a core
    // and an app part.
    const auto envelope = tp::docx_parts::envelope(envelope_parts, false);
    ASSERT_TRUE(envelope) << envelope.error();
    const std::vector<std::pair<tp::PropertySource, std::string>> cases = {
        {tp::PropertySource::Odf, ODF_META},
        {tp::PropertySource::Docx, core},
        {tp::PropertySource::DocxParts, *envelope},
    };
    for (const auto& [format, source] : cases) {
        Document d;
        d.properties = from(format, source);
        const auto parts = props::export_parts(d);
        ASSERT_TRUE(parts) << parts.error();
        const Document back = read_back(*parts);
        // The format is checked besides the bytes, since the same text read as another kind of
        // source would give other values.
        EXPECT_EQ(back.properties.source_format, format) << source;
        EXPECT_EQ(text(*back.properties.source), source);
        EXPECT_EQ(*back.properties.values, *d.properties.values) << source;
        // With a single core part as the source, the exported part is that source itself and not
        // one generated from the values.
        if (format == tp::PropertySource::Docx) EXPECT_EQ(text(parts->at("docProps/core.xml").data), core);
    }
}

// Starts from a package and not from source XML: the core and app parts read from it must be
// exported byte for byte, next to a carrier that names its format "docx-parts".
TEST(PropertyExport, ReadPartsGoBackUnchangedWithAPartsCarrier) {
    Parts files = with_document(with_app(standard()));
    auto read = codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(files));
    ASSERT_TRUE(read) << read.error();
    const auto parts = props::export_parts(read->document);
    ASSERT_TRUE(parts) << parts.error();
    EXPECT_EQ(text(parts->at("docProps/core.xml").data), core_xml("T"));
    EXPECT_EQ(text(parts->at("docProps/app.xml").data), app_xml());
    const std::string carrier = text(parts->at("Quobrix/document-properties.xml").data);
    // Pins the declaration, namespace, version and format at the start and the closing tag at the
    // end; the payload between them is left open here.
    EXPECT_TRUE(carrier.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<m:source xmlns:m=\"" +
                                    std::string(props::CARRIER_NAMESPACE) + "\" version=\"1\" format=\"docx-parts\""))
        << carrier;
    EXPECT_TRUE(carrier.ends_with("</m:source>\n"));
}

// Without properties the export adds neither property parts nor a carrier, and passes unrelated
// raw parts through.
TEST(PropertyExport, NewDocumentWritesNoPropertyParts) {
    Document d;
    d.raw_parts.emplace("customXml/item1.xml",
                        RawPart{"application/xml", {'<', 'a', '/', '>'}, "word/document.xml", "x"});
    // A leftover carrier from an earlier save. It is known by its relationship kind, as its name
    // differs from the one the export writes, and it must not survive into the new file.
    d.raw_parts.emplace("Quobrix/old.xml", RawPart{"x", {}, "", std::string(props::CARRIER_RELATIONSHIP)});
    const auto parts = props::export_parts(d);
    ASSERT_TRUE(parts) << parts.error();
    // Comparing the whole map proves both that the old carrier is gone and that nothing was added.
    EXPECT_EQ(*parts, (PartMap{{"customXml/item1.xml", d.raw_parts.at("customXml/item1.xml")}}));
}

TEST(PropertyExport, NamesTakenByOtherData) {
    Document conflict;
    conflict.properties = from(tp::PropertySource::Odf, ODF_META);
    // Differs from the core part's name in case alone, and package part names are compared without
    // regard to case. It hangs off the main document, so it is unrelated data and not a core part
    // to replace.
    conflict.raw_parts.emplace("docprops/core.xml", RawPart{"application/xml", {}, "word/document.xml", "x"});
    const auto failed = props::export_parts(conflict);
    ASSERT_FALSE(failed);
    // The core part keeps its fixed name, so a clash is an error and not a reason to rename or
    // overwrite.
    EXPECT_TRUE(failed.error().ends_with("Property part conflicts with unrelated document data: docProps/core.xml"))
        << failed.error();

    // The carrier, unlike the core part, may move to another name. The plain name is taken by a
    // raw part and "-1" by a media entry in lower case, so the first free one is "-2". Both maps
    // have to be searched, again ignoring case.
    Document busy;
    busy.properties = from(tp::PropertySource::Odf, ODF_META);
    busy.raw_parts.emplace("Quobrix/document-properties.xml", RawPart{"application/xml", {}, "", ""});
    busy.media.emplace("quobrix/document-properties-1.xml", tavrinel_text_model::Media{});
    const auto parts = props::export_parts(busy);
    ASSERT_TRUE(parts) << parts.error();
    EXPECT_EQ(parts->at("Quobrix/document-properties-2.xml").rel_kind, props::CARRIER_RELATIONSHIP);
}

TEST(PropertyExport, UnreadablePartsAreDroppedAndTheCarrierReturns) {
    // The custom part is not XML: the reader leaves it out with a notice, so
    // no save writes a part another program refuses, and with it gone
    // nothing keeps the carrier out.
    Parts files = with_document(standard());
    files = with_part(
        "_rels/.rels",
        rels_xml(
            {core_rel(), {"rC", CUSTOM_REL, "docProps/custom.xml"}, {"rDoc", OFFICE_DOCUMENT, "word/document.xml"}}),
        files);
    // The tag is never closed, so parsing fails.
    files.emplace_back("docProps/custom.xml", "<Properties");
    auto read = codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(files));
    ASSERT_TRUE(read) << read.error();
    // The size is asserted first because the next check indexes the list; of the two notices, just
    // the first is pinned.
    ASSERT_EQ(read->notices.size(), 2u);
    EXPECT_EQ(read->notices[0],
              (codec_ooxml::docx::Notice{codec_ooxml::docx::Notice::Kind::KeptPartDropped, "docProps/custom.xml"}));
    // No properties are taken over from the package, yet its core part is not lost: further down
    // it is exported with its original bytes.
    EXPECT_EQ(read->document.properties, tp::DocumentProperties{});
    EXPECT_FALSE(read->document.raw_parts.contains("docProps/custom.xml"));
    const auto parts = props::export_parts(read->document);
    ASSERT_TRUE(parts) << parts.error();
    EXPECT_FALSE(parts->contains("docProps/custom.xml"));
    EXPECT_EQ(text(parts->at("docProps/core.xml").data), core_xml("T"));
    // Checks that a carrier is there by its folder alone, leaving the exact name open.
    EXPECT_TRUE(std::ranges::any_of(*parts, [](const auto& e) { return e.first.starts_with("Quobrix/"); }));
}

// python-docx sees the generated core part as the document holds it, every
// custom value parses as its written type, and once python-docx has edited the
// package its parts win over the carrier.
TEST(PropertyExport, PythonDocxReadsAndEditsTheParts) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("/usr/bin/python3 -c 'import docx' >/dev/null"), "python3-docx");
    Document d;
    d.properties = from(tp::PropertySource::Odf, ODF_META);
    const auto parts = props::export_parts(d);
    ASSERT_TRUE(parts) << parts.error();
    const auto in = offcrypto_test::scratch() / "props-in.docx";
    const auto edited = offcrypto_test::scratch() / "props-edited.docx";
    offcrypto_test::write_file(in, package_of(*parts));
    const std::string report_path = (offcrypto_test::scratch() / "props-report.txt").string();
    const std::string script =
        (std::filesystem::path(TAVRINEL_SOURCE_DIR) / "kernel/codec-ooxml/tests/data/properties/check_export.py")
            .string();
    // Standard error goes into the report as well, so a Python traceback shows up in the failure
    // message. It also means that a warning from the script would break the exact comparison
    // below.
    const int status = std::system(("/usr/bin/python3 " + offcrypto_test::quote(script) + " " +
                                    offcrypto_test::quote(in.string()) + " " + offcrypto_test::quote(edited.string()) +
                                    " > " + offcrypto_test::quote(report_path) + " 2>&1")
                                       .c_str());
    // Read before the status is checked, so that the report can be printed when the script fails.
    const auto report = offcrypto_test::read_file(report_path);
    ASSERT_EQ(status, 0) << std::string(report.begin(), report.end());
    // The two creators trade places by meaning: the ODF initial-creator, Ann, becomes the author,
    // and dc:creator, Bob, the last modifier. Likewise creation-date gives "created" and dc:date
    // gives "modified".
    EXPECT_EQ(std::string(report.begin(), report.end()),
              "title Отчёт\n"
              "subject S\n"
              "author Ann\n"
              "last_modified_by Bob\n"
              "keywords a; b; c\n"
              "created 2024-05-01T10:00:00\n"
              "modified 2024-05-02T11:00:00\n"
              "custom Count r8 ok\n"
              "custom When lpwstr ok\n"
              "custom Note lpwstr ok\n"
              "custom Due filetime ok\n"
              "custom Done bool ok\n");

    auto back = codec_ooxml::docx::read_docx_with_notices(offcrypto_test::read_file(edited));
    ASSERT_TRUE(back) << back.error();
    // Passing over the outdated carrier is an ordinary case and raises no notice.
    EXPECT_TRUE(back->notices.empty());
    EXPECT_EQ(back->document.properties.values->title, "Edited elsewhere");
    // Unedited, the same properties come back as Odf, as an earlier test shows; after the edit the
    // package's own parts are the source.
    EXPECT_EQ(back->document.properties.source_format, tp::PropertySource::DocxParts);
}

}  // namespace TAVRINEL_FILE_LOCAL
