// Patched property sources must stay namespace-well-formed for an independent
// reader, whatever prefixes the stored file chose: expat with namespace
// processing refuses what strict readers refuse.
#include "tavrinel-text-model/properties/property_updates.h"

#include <expat.h>

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace props = tavrinel_text_model::properties;
using props::PropertySource;
using props::set_to;

namespace TAVRINEL_FILE_LOCAL {

// The parser is namespace-aware, so an undeclared prefix counts as an error just like broken
// nesting. The \x01 argument only separates namespace from local name in reported names and has no
// part in the verdict.
bool expat_accepts(std::string_view xml) {
    XML_Parser p = XML_ParserCreateNS(nullptr, '\x01');
    // The final 1 marks this as the last chunk, so a document that stops early is an error too.
    bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok;
}

// The ODF cases bind no meta prefix and the core properties case binds no dcterms one, so the
// creation date needs a new declaration there even where dc is already usable. In the mp0 case
// that prefix occurs only inside element text.
TEST(PropertyUpdateOutput, ReadsInExpatWhateverTheStoredPrefixes) {
    const std::string office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
    const std::string dc = "http://purl.org/dc/elements/1.1/";
    struct Case {
        const char* what;
        PropertySource format;
        std::string source;
    } cases[] = {
        {"no dc binding", PropertySource::Odf, "<o:document-meta xmlns:o='" + office + "'><o:meta/></o:document-meta>"},
        {"dc bound to a non-ASCII prefix", PropertySource::Odf,
         "<o:document-meta xmlns:o='" + office + "' xmlns:\xD0\xB4='" + dc + "'><o:meta/></o:document-meta>"},
        {"dc as the default namespace", PropertySource::Odf,
         "<o:document-meta xmlns:o='" + office + "'><o:meta xmlns='" + dc + "'/></o:document-meta>"},
        {"mp0 taken by a value", PropertySource::Odf,
         "<o:document-meta xmlns:o='" + office + "'><o:meta><o:x>mp0:y</o:x></o:meta></o:document-meta>"},
        {"core properties, dc under an underscore prefix", PropertySource::Docx,
         "<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
         "xmlns:_d='" +
             dc + "'/>"},
        {"native meta", PropertySource::Kzx, "<m:meta xmlns:m='urn:quobrix:core:1'/>"},
    };
    for (const auto& c : cases) {
        // Checking the input first means that a later refusal by expat can only come from the
        // patch.
        ASSERT_TRUE(expat_accepts(c.source)) << c.what;
        auto read = props::DocumentProperties::from_xml(c.format, c.source);
        ASSERT_TRUE(read.has_value()) << c.what << ": " << read.error();
        auto updated = read->with_updates(
            {.title = set_to<std::string>("T"), .creation_date = set_to<std::string>("2024-01-02T03:04:05Z")});
        ASSERT_TRUE(updated.has_value()) << c.what << ": " << updated.error();
        // The view borrows bytes owned by updated, which outlives it.
        std::string_view out(reinterpret_cast<const char*>(updated->source->data()), updated->source->size());
        EXPECT_TRUE(expat_accepts(out)) << c.what << "\n" << out;
        EXPECT_EQ(updated->values->title, "T") << c.what;
    }
}

// No element uses the declared prefix, so the declaration alone causes the refusal. It comes from
// from_xml, before an update is possible. The empty string yields the attribute name xmlns: with
// nothing after the colon.
TEST(PropertyUpdateOutput, SourcesDeclaringInvalidPrefixesAreRefused) {
    const std::string dc = "http://purl.org/dc/elements/1.1/";
    for (std::string prefix : {":x", "1x", "-x", ""}) {
        auto source = "<o:document-meta xmlns:o='urn:oasis:names:tc:opendocument:xmlns:office:1.0' xmlns:" + prefix +
                      "='" + dc + "'><o:meta/></o:document-meta>";
        auto read = props::DocumentProperties::from_xml(PropertySource::Odf, source);
        ASSERT_FALSE(read.has_value()) << prefix;
        EXPECT_EQ(read.error().kind, props::PropertyError::Kind::Xml) << prefix;
        // Only the start is compared, which leaves the rest of the message free.
        EXPECT_TRUE(read.error().text.starts_with("XML: неверный префикс пространства имён / invalid namespace prefix"))
            << prefix << ": " << read.error();
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
