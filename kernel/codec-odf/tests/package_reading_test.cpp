// Parts by name, the styles part, and the side parts' checks.
#include "codec-odf/package/compatibility.h"
#include "codec-odf/package/reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::package;
using tavrinel_archive::zip::ZipArchive;
using tavrinel_archive::zip::ZipWriter;

// Packs small archives in memory with ZipWriter, opens them with ZipArchive and checks what the
// part-level functions return. Success and failure both travel in an expected-like result, so the
// tests look at the value or at the exact message, which starts with or contains the part's name.
// The later tests need no archive: they call the text, public identifier and prefix helpers
// directly, and walk MissingParents over a hand-made map of styles.
std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Writes the parts in the order given, which a vector of pairs keeps and a map would not. A
// refused part is reported at once through EXPECT_TRUE. finish is called on the moved writer, so
// the writer is spent afterwards.
std::vector<std::uint8_t> package(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& parts) {
    ZipWriter zip;
    for (const auto& [name, data] : parts) EXPECT_TRUE(zip.add(name, data, false).has_value());
    return std::move(zip).finish();
}

// Binds the office namespace to the prefix o rather than to the usual one, so a reader that
// matched literal prefixes would not recognise the root.
const std::string STYLES = R"(<o:document-styles xmlns:o="urn:oasis:names:tc:opendocument:xmlns:office:1.0">)"
                           R"(<o:styles/></o:document-styles>)";

TEST(PackagePartsTest, ExtractAndLoadStyles) {
    auto file =
        package({{"mimetype", bytes("application/vnd.oasis.opendocument.text")}, {"styles.xml", bytes(STYLES)}});
    auto zip = ZipArchive::open(file);
    ASSERT_TRUE(zip.has_value());
    EXPECT_EQ(extract_part(*zip, "mimetype"), bytes("application/vnd.oasis.opendocument.text"));
    auto missing = extract_part(*zip, "content.xml");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "нет части content.xml");
    // Names are exact bytes.
    EXPECT_EQ(extract_part(*zip, "Styles.xml").error().message, "нет части Styles.xml");
    auto styles = load_styles_part(*zip);
    ASSERT_TRUE(styles.has_value()) << styles.error();
    // The source spells it o:document-styles; the office: prefix expected here can come only from
    // resolving the namespace URI.
    EXPECT_EQ(styles->name, "office:document-styles");
    EXPECT_NE(styles->child("office:styles"), nullptr);
}

TEST(PackagePartsTest, MalformedStylesNameThePart) {
    // The root element is never closed, so the archive is readable but the part is not
    // well-formed.
    auto file = package({{"styles.xml", bytes("<office:document-styles>")}});
    auto zip = ZipArchive::open(file);
    auto styles = load_styles_part(*zip);
    ASSERT_FALSE(styles.has_value());
    // Checks the prefix alone, which leaves the XML parser free to word the rest.
    EXPECT_TRUE(styles.error().message.starts_with("styles.xml: XML: ")) << styles.error();
    EXPECT_EQ(styles.error().kind, codec_odf::OdtError::Kind::Xml);
    auto none = ZipArchive::open(package({{"content.xml", bytes("<a/>")}}));
    EXPECT_EQ(load_styles_part(*none).error().message, "нет части styles.xml");
}

TEST(PackagePartsTest, PartOverSixtyFourMegabytesIsRefused) {
    // One byte over the limit, the smallest size that has to be refused.
    std::vector<std::uint8_t> big(MAX_PART_BYTES + 1, ' ');
    auto file = package({{"content.xml", big}});
    auto zip = ZipArchive::open(file);
    auto got = extract_part(*zip, "content.xml");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, "content.xml: запись больше предела / entry too large");
}

TEST(PackageTextsTest, FixedTextsAndPrefixes) {
    EXPECT_EQ(NO_BODY, "нет office:body/office:text");
    EXPECT_EQ(PACKAGE_TOO_LARGE, "превышен размер пакета");
    EXPECT_EQ(metadata_failure("x"), "meta.xml: x");
    EXPECT_EQ(compatibility_failure("unknown VididadoDedude compatibility field"),
              "VididadoDedude/compatibility.xml: unknown VididadoDedude compatibility field");
}

TEST(PublicIdTest, XmlPublicIdentifierCharacters) {
    EXPECT_TRUE(public_id(""));
    EXPECT_TRUE(public_id("-//Example//DTD Manifest 1.0//EN"));
    EXPECT_TRUE(public_id("azAZ09 \r\n-'()+,./:=?;!*#@$_%"));
    // Each string is appended to a valid "a", so a refusal can be due to the added character
    // alone. The null is built with std::string(1, '\0') because a plain "\0" literal would
    // convert to an empty string, leaving just the accepted "a".
    for (const std::string& bad :
         std::vector<std::string>{"\t", "<", "ж", "\"", "&", ">", "[", "~", "{", std::string(1, '\0')}) {
        EXPECT_FALSE(public_id("a" + bad)) << bad;
    }
}

TEST(SidePartPrefixesTest, CompatibilityExactAndMetadataNone) {
    EXPECT_EQ(codec_odf::compatibility::prefix("urn:tavrineloffice:compatibility:v1"), "c");
    // One trailing slash makes another URI: the match is on the whole string, not on its
    // beginning.
    EXPECT_EQ(codec_odf::compatibility::prefix("urn:tavrineloffice:compatibility:v1/"), std::nullopt);
    EXPECT_EQ(codec_odf::compatibility::prefix(""), std::nullopt);
    EXPECT_EQ(metadata_prefix("urn:oasis:names:tc:opendocument:xmlns:meta:1.0"), std::nullopt);
}

TEST(MissingParentsTest, InKeyOrderByTheChildsFamily) {
    using codec_odf::read::styles::StyleKey;
    // The map sorts by family and then name, so the entries added below out of order are walked as
    // A, B, C, Standard, then T.
    std::map<StyleKey, tavrinel_xml::Element, std::less<>> styles;
    auto add = [&](std::string family, std::string name, std::optional<std::string> parent) {
        tavrinel_xml::Element e("style:style");
        if (parent) e.attrs.push_back({"style:parent-style-name", *parent});
        styles[{family, name}] = e;
    };
    add("paragraph", "B", "Standard");
    add("paragraph", "A", "Gone");
    add("paragraph", "Standard", std::nullopt);
    add("text", "T", "Standard");  // Standard is a paragraph style only
    add("paragraph", "C", "Gone");
    MissingParents search(styles, [&](const StyleKey& k) { return styles.contains(k); });
    std::vector<StyleKey> found;
    while (auto k = search.next()) found.push_back(*k);
    // A lacks Gone, B's parent exists, C lacks Gone again and is not merged with A, Standard has
    // no parent, and T looks for Standard in its own family, text, where there is none.
    EXPECT_EQ(found, (std::vector<StyleKey>{{"paragraph", "Gone"}, {"paragraph", "Gone"}, {"text", "Standard"}}));
    // An exhausted search keeps answering with nothing when it is asked again.
    EXPECT_EQ(search.next(), std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
