/*
 * Checks how document properties, statistics and comments are stored and recovered. Plain elements
 * in meta.xml hold the readable values, and a carrier beside them holds the source the properties
 * came from in base64, tied to those elements by a digest. While the digest matches, the values
 * come from the source; after an outside edit the plain elements win and a warning is given.
 * Comments live in their own part but name their authors through ids listed in meta.xml, so the
 * two parts must be written and read together.
 */
#include "codec-kzx/parts/comments.h"
#include "codec-kzx/parts/metadata.h"
#include "codec-kzx/parts/statistics.h"
#include "codec-kzx/parts/xml_parts.h"
#include "parts_fixture.h"

#include "tavrinel-cipher/encodings/base64.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx;
using namespace tavrinel_text_model;
using namespace tavrinel_text_model::properties;
using codec_kzx::xml::Element;
using parts_fixture::el;
using parts_fixture::line;

// A minimal source with one value, the subject "S", which the tests use to tell whether values
// came from the source.
constexpr std::string_view ODF_META =
    R"(<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3"><office:meta><dc:subject>S</dc:subject>)"
    R"(</office:meta></office:document-meta>)";

// The metadata part is the first one written, hence `front`.
std::string meta_of(const Document& d, const metadata::MetaOptions& o = {}) {
    return parts::write_xml_parts(d, {}, o).front().bytes;
}

// Empty text gives a paragraph with no items at all, not one holding an empty text.
Paragraph para(std::string text) {
    Paragraph p;
    if (!text.empty()) p.inlines.emplace_back(Inline::Text{std::move(text), {}});
    return p;
}

DocumentProperties odf_source() {
    auto p = DocumentProperties::from_xml(PropertySource::Odf, ODF_META);
    EXPECT_TRUE(p) << (p ? "" : p.error().text);
    return *p;
}

// Returns the one-digit version, or nothing when there is no carrier. The 17 is the length of
// `binding-version="`.
std::string carrier_version(const std::string& meta) {
    auto at = meta.find("binding-version=\"");
    return at == std::string::npos ? "" : meta.substr(at + 17, 1);
}

TEST(KzxMetadata, EmptyDocumentWritesOnlyStatistics) {
    EXPECT_EQ(meta_of(Document{}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<m:meta xmlns:m=\"urn:quobrix:core:1\" "
              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n  <m:statistics words=\"0\" characters=\"0\" "
              "paragraphs=\"0\" tables=\"0\"/>\n</m:meta>\n");
}

TEST(KzxMetadata, Statistics) {
    // Returns words, characters, paragraphs and tables in that order as one string.
    auto counts = [](std::vector<Block> blocks) {
        Document d;
        d.sections.emplace_back();
        d.sections[0].blocks = std::move(blocks);
        auto c = statistics::count(d);
        return std::to_string(c.words) + " " + std::to_string(c.characters) + " " + std::to_string(c.paragraphs) + " " +
               std::to_string(c.tables);
    };
    EXPECT_EQ(counts({Block{para("")}}), "0 0 1 0");
    // The space counts but the paragraph boundary does not: 5 + 1 characters make 6.
    EXPECT_EQ(counts({Block{para("ab cd")}, Block{para("e")}}), "3 6 2 0");
    EXPECT_EQ(counts({Block{para("a\u00A0b\u3000c")}}), "3 5 1 0");  // Unicode white space separates words

    // Counting goes into nested tables: "x" in the inner one and "y" beside it give 2 words, 2
    // characters, 2 paragraphs and 2 tables.
    Table inner;
    inner.rows.push_back(TableRow{.cells = {TableCell{.blocks = {Block{para("x")}}}}});
    Table outer;
    outer.rows.push_back(TableRow{.cells = {TableCell{.blocks = {Block{inner}, Block{para("y")}}}}});
    EXPECT_EQ(counts({Block{outer}}), "2 2 2 2");
}

TEST(KzxMetadata, PlainElementsAndCustomTypes) {
    PropertyValues v;
    v.title = "T";
    // Set but empty, which differs from not set: it is written as an empty dc:creator, while an
    // unset value writes no element.
    v.creator = "";
    v.creation_date = "2024";
    v.template_ = DocumentTemplate{std::nullopt, "Normal"};
    v.keywords = {"k1", "k2"};
    v.editing_duration = "PT1M";
    // Type names are mapped on writing: "boolean" becomes bool, a date with a time part becomes
    // datetime, and "time" falls back to string. "Text" and a missing type are both written
    // without a type attribute.
    v.custom = {{"a", "boolean", "1"},       {"b", "date", "2024-05-01T10:00:00Z"},
                {"c", "date", "2024-05-01"}, {"d", "time", "x"},
                {"e", "Text", "y"},          {"f", std::nullopt, "z"}};
    Document d;
    // The values are shared and const, so a test changes them by building a new object and never
    // in place.
    d.properties.values = std::make_shared<const PropertyValues>(v);
    Element root = metadata::meta_el(d, {});
    EXPECT_EQ(line(root),
              R"(<m:meta><dc:title>T</dc:title><dc:creator/><m:created at="2024"/><m:template name="Normal"/>)"
              R"(<m:keywords><m:keyword>k1</m:keyword><m:keyword>k2</m:keyword></m:keywords>)"
              R"(<m:editing duration="PT1M"/><m:custom><m:property name="a" type="bool">1</m:property>)"
              R"(<m:property name="b" type="datetime">2024-05-01T10:00:00Z</m:property>)"
              R"(<m:property name="c" type="date">2024-05-01</m:property>)"
              R"(<m:property name="d" type="string">x</m:property><m:property name="e">y</m:property>)"
              R"(<m:property name="f">z</m:property></m:custom>)"
              R"(<m:statistics words="0" characters="0" paragraphs="0" tables="0"/></m:meta>)");
}

TEST(KzxMetadata, OptionCharactersXmlCannotCarryFailTheSave) {
    // Writing has no error result to return here. The failure is recorded in the metadata part
    // instead and comes to light when that part is read.
    metadata::MetaOptions bad{.title = "a\x01"};
    auto refused = metadata::read(meta_of(Document{}, bad));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Invalid document property update");
    // The id is given bare and comes back with "urn:uuid:" in front.
    metadata::MetaOptions fine{.document_id = "1234", .title = "caf\u00E9"};
    auto read = metadata::read(meta_of(Document{}, fine));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->properties.values->title, "caf\u00E9");
    EXPECT_EQ(read->properties.values->identifier, "urn:uuid:1234");
}

TEST(KzxMetadata, BindingVersions) {
    struct Case {
        std::string name;
        Document doc;
        std::string version;
    } cases[3];
    // The version depends on what the source yields: this one gives a subject to write as a plain
    // element, and the carrier gets version 2.
    cases[0].name = "source and a title";
    cases[0].doc.properties = odf_source();
    cases[0].version = "2";
    cases[1].name = "source only";
    {
        // An empty office:meta gives no values, and the carrier gets version 3.
        auto p = DocumentProperties::from_xml(
            PropertySource::Odf,
            R"(<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
            R"(office:version="1.2"><office:meta/></office:document-meta>)");
        ASSERT_TRUE(p) << p.error();
        cases[1].doc.properties = *p;
    }
    cases[1].version = "3";
    cases[2].name = "source and comment authors";
    // Reuses the previous case's properties, so that case must be filled first. The comment adds
    // an author list to the metadata, which does not change the version.
    cases[2].doc.properties = cases[1].doc.properties;
    cases[2].doc.comments["1"] = Comment{.author = "X"};
    cases[2].version = "3";
    for (const auto& c : cases) {
        ASSERT_TRUE(c.doc.properties.source_format) << c.name;
        std::string meta = meta_of(c.doc);
        EXPECT_EQ(carrier_version(meta), c.version) << c.name;
        auto read = metadata::read(meta);
        ASSERT_TRUE(read) << c.name << ": " << read.error();
        // No warning means that the digest written with the carrier still matches the elements
        // around it.
        EXPECT_EQ(read->warning, std::nullopt) << c.name;
        EXPECT_EQ(*read->properties.source, *c.doc.properties.source) << c.name;
    }
}

TEST(KzxMetadata, SaveReopenSave) {
    Document d;
    PropertyValues v;
    v.title = "Title";
    d.properties.values = std::make_shared<const PropertyValues>(v);
    std::string first = meta_of(d);
    // Properties built from values alone have no source, so the first save writes no carrier.
    EXPECT_EQ(first.find("m:x"), std::string::npos);
    auto reopened = metadata::read(first);
    ASSERT_TRUE(reopened);
    // Reading makes the metadata part itself the source, which is why the second save does have a
    // carrier.
    EXPECT_EQ(reopened->properties.source_format, PropertySource::Kzx);

    d.properties = reopened->properties;
    std::string second = meta_of(d);
    // The 28 is the length of the searched text, so `begin` is the first base64 character; the
    // data runs to the next "<".
    auto begin = second.find("base64\" binding-version=\"2\">") + 28;
    auto carried = tavrinel_cipher::base64::decode(second.substr(begin, second.find('<', begin) - begin));
    ASSERT_TRUE(carried);
    // The carrier holds the whole first metadata part, byte for byte.
    EXPECT_EQ(std::string(carried->begin(), carried->end()), first);
    auto again = metadata::read(second);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->properties.values->title, "Title");
    EXPECT_EQ(*again->properties.source, std::vector<std::uint8_t>(first.begin(), first.end()));
}

// The search goes on after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the search would match at every position without
// end.
std::string replaced(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

TEST(KzxMetadata, DigestIgnoresLayoutButNotText) {
    Document d;
    d.properties = odf_source();
    PropertyValues v = *d.properties.values;
    d.properties.values = std::make_shared<const PropertyValues>(v);
    std::string meta = meta_of(d);
    // Makes sure the element edited further down is really there; otherwise that replacement would
    // change nothing.
    ASSERT_NE(meta.find("<dc:subject>S</dc:subject>"), std::string::npos);

    // None of these changes may count as an edit. Renaming the prefix takes two replacements,
    // because the declaration has "=" and not ":" after the "m". Statistics are left out of the
    // digest, so a changed count raises no warning.
    struct Case {
        std::string name;
        std::string text;
    } layout[] = {
        {"re-indented", replaced(meta, "\n  ", "\n\t\t")},
        {"prefix renamed", replaced(replaced(meta, "m:", "x:"), "xmlns:m=", "xmlns:x=")},
        {"statistics changed", replaced(meta, "words=\"0\"", "words=\"9\"")},
    };
    for (const auto& c : layout) {
        auto read = metadata::read(c.text);
        ASSERT_TRUE(read) << c.name << ": " << read.error();
        EXPECT_EQ(read->warning, std::nullopt) << c.name;
        EXPECT_EQ(read->properties.values->subject, "S") << c.name;
    }

    // Edited outside the system: the package still opens, from the plain elements.
    auto edited = metadata::read(replaced(meta, "<dc:subject>S<", "<dc:subject>Edited<"));
    // A digest that no longer matches is not an error. The old ODF source is dropped, and the part
    // as it now stands becomes the source.
    ASSERT_TRUE(edited) << edited.error();
    EXPECT_EQ(edited->warning, std::string(metadata::STALE_WARNING));
    EXPECT_EQ(edited->properties.values->subject, "Edited");
    EXPECT_EQ(edited->properties.source_format, PropertySource::Kzx);
    // Saved again, the plain elements are now the source, with no carrier inside it.
    Document resaved;
    resaved.properties = edited->properties;
    std::string next = meta_of(resaved);
    auto reread = metadata::read(next);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->warning, std::nullopt);
    EXPECT_EQ(reread->properties.values->subject, "Edited");
    std::string source(reread->properties.source->begin(), reread->properties.source->end());
    // The outdated carrier must not be stored inside the new source, or the part would grow by a
    // further copy with each such edit and save.
    EXPECT_EQ(source.find("m:property-source"), std::string::npos);

    auto reordered = metadata::meta_el(Document{}, {});
    Element root{"m:meta"};
    root.children.emplace_back(el(R"(<m:template ref="r" name="n"/>)"));
    Element swapped{"m:meta"};
    swapped.children.emplace_back(el(R"(<m:template name="n" ref="r"/>)"));
    // The order of attributes does not affect the digest.
    EXPECT_EQ(metadata::header_hash(root, 2), metadata::header_hash(swapped, 2));
    Element other{"m:meta"};
    other.children.emplace_back(el(R"(<m:x source="elsewhere"/>)"));
    // An m:x with another source is ordinary content to the digest, so adding one changes it.
    EXPECT_NE(metadata::header_hash(other, 2), metadata::header_hash(Element{"m:meta"}, 2));
}

TEST(KzxMetadata, ReadRefusals) {
    constexpr std::string_view open = R"(<m:meta xmlns:m="urn:quobrix:core:1">)";
    // `meta` wraps a body in a valid root, and `carrier` adds an m:x whose encoding is already
    // right, so a case can vary one thing at a time.
    auto meta = [&](std::string_view body) { return std::string(open) + std::string(body) + "</m:meta>"; };
    auto carrier = [&](std::string_view source_attrs, std::string_view text = "") {
        return meta(R"(<m:x source="document-properties"><m:property-source encoding="base64" )" +
                    std::string(source_attrs) + ">" + std::string(text) + "</m:property-source></m:x>");
    };
    // Versions are compared as text: "02" and an empty value are refused, though a missing
    // attribute is allowed. The size limit is checked against the encoded length: 32 MiB is
    // 33554432 bytes, which needs 11184811 groups of 4 characters, 44739244 in all, and the case
    // has one more.
    struct Case {
        std::string name;
        std::string text;
        std::string error;
    } cases[] = {
        {"other root", R"(<m:metadata xmlns:m="urn:quobrix:core:1"/>)", "Expected m:meta"},
        {"not XML", "<m:meta", "XML: "},
        {"failed update", meta(R"(<m:x source="invalid-document-properties">why</m:x>)"),
         "Invalid document property update"},
        {"two carriers", meta(R"(<m:x source="document-properties"/><m:x source="document-properties"/>)"),
         "Duplicate document property source"},
        {"empty carrier", meta(R"(<m:x source="document-properties">text</m:x>)"), "Missing document property source"},
        {"second child",
         meta(R"(<m:x source="document-properties"><m:property-source encoding="base64"/><m:y/></m:x>)"),
         "Invalid document property source"},
        {"not base64", meta(R"(<m:x source="document-properties"><m:property-source/></m:x>)"),
         "Invalid document property source"},
        {"unknown format", carrier(R"(format="rtf")"), "Unknown property source format"},
        {"version 4", carrier(R"(format="odf" binding-version="4")"), "Unknown property source binding version"},
        {"version 02", carrier(R"(format="odf" binding-version="02")"), "Unknown property source binding version"},
        {"empty version", carrier(R"(format="odf" binding-version="")"), "Unknown property source binding version"},
        {"bad base64", carrier(R"(format="odf")", "***"), "Invalid property source encoding"},
        {"too large", carrier(R"(format="odf")", std::string(44'739'245, 'A')),
         "Document property source exceeds32MiB"},
    };
    for (const auto& c : cases) {
        auto r = metadata::read(c.text);
        ASSERT_FALSE(r) << c.name;
        // Compares the start of the message, since "XML: " is followed by the parser's own detail.
        EXPECT_TRUE(r.error().starts_with(c.error)) << c.name << ": " << r.error();
    }
}

TEST(KzxMetadata, VersionOneDigestVerifies) {
    std::string source(ODF_META);
    std::vector<std::uint8_t> bytes(source.begin(), source.end());
    Element root = el(R"(<m:meta><dc:title>T</dc:title></m:meta>)");
    // The digest is computed over a root without the carrier, yet it verifies below with the
    // carrier present, so the carrier itself is no part of what is hashed.
    std::string hash = metadata::binding_hash(root, PropertySource::Odf, bytes, 1);
    // Version 1 is marked by leaving out the binding-version attribute. The plain elements hold
    // just a title, so the subject "S" read back can come from nowhere but the source.
    std::string text = R"(<m:meta xmlns:m="urn:quobrix:core:1" xmlns:dc="http://purl.org/dc/elements/1.1/">)"
                       R"(<dc:title>T</dc:title><m:x source="document-properties" hash=")" +
                       hash + R"("><m:property-source format="odf" encoding="base64">)" +
                       tavrinel_cipher::base64::encode(bytes) + "</m:property-source></m:x></m:meta>";
    auto read = metadata::read(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->warning, std::nullopt);
    EXPECT_EQ(read->properties.values->subject, "S");
}

// Comments --------------------------------------------------------------------

TEST(KzxComments, AuthorsAndAttributes) {
    // Author ids follow the order of the comment ids and are reused: X is a1 for comments 1 and 3,
    // Y is a2. XML cannot hold the bell character, so the list shows U+FFFD in its place and the
    // comment keeps the exact name as author-text=Bell%07.
    Document d;
    d.comments["1"] = Comment{.author = "X", .initials = "", .date = "2024-01-01"};
    d.comments["2"] = Comment{.author = "Y", .initials = "YY", .blocks = {Block{para("text")}}, .resolved = true};
    d.comments["3"] = Comment{.author = "X", .parent = "c 1"};
    d.comments["c 1"] = Comment{.author = "Bell\x07"};
    EXPECT_EQ(line(comments::authors_el(comments::authors(d))),
              R"(<m:authors><m:author id="a1" name="X"/><m:author id="a2" name="Y"/>)"
              "<m:author id=\"a3\" name=\"Bell\xEF\xBF\xBD\"/></m:authors>");
    // Empty initials write no attribute. The id "c 1" is encoded in the same way wherever it
    // occurs, as id and as parent, so the reply still finds its comment.
    Element root = comments::comments_el(d, {});
    EXPECT_EQ(line(root),
              R"(<m:comments><m:comment id="1" author="a1" date="2024-01-01"/>)"
              R"(<m:comment id="2" author="a2" resolved="1" initials="YY"><t:p><t:r>text</t:r></t:p></m:comment>)"
              R"(<m:comment id="3" author="a1" parent="u-632031"/><m:comment id="u-632031" author="a3" )"
              R"(m:x-attrs="author-text=Bell%07"/></m:comments>)");

    auto parts = parts::write_xml_parts(d, {});
    ASSERT_EQ(parts.size(), 5u);
    Document back;
    // Passes the metadata along with the comments, because the author ids are resolved from it.
    // The parts not given are left empty.
    auto report = parts::read_xml_parts({.meta = parts[0].bytes, .comments = parts[4].bytes}, back);
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(back.comments, d.comments);
}

TEST(KzxComments, ReadsAs) {
    auto read = [](std::string_view body, const comments::AuthorMap& authors = {}) {
        return comments::read_comments(el("<m:comments>" + std::string(body) + "</m:comments>"), authors);
    };
    // The value is matched exactly and by case; anything else here reads as not resolved.
    for (auto [value, resolved] : {std::pair{"true", true}, {"1", true}, {"on", false}, {"TRUE", false}})
        EXPECT_EQ(read(R"(<m:comment id="c" resolved=")" + std::string(value) + R"("/>)").at("c").resolved, resolved)
            << value;

    // Nested comments come out in one flat map. A nested one takes the enclosing comment as its
    // parent unless it names its own.
    auto nested =
        read(R"(<m:comment id="outer"><m:comment id="answer"/><m:comment id="other" parent="x"/></m:comment>)");
    EXPECT_EQ(nested.at("answer").parent, "outer");
    EXPECT_EQ(nested.at("other").parent, "x");
    EXPECT_EQ(nested.at("outer").parent, std::nullopt);

    // An author that is not in the map is taken as the name itself, and a missing one is looked up
    // under the empty id.
    EXPECT_EQ(read(R"(<m:comment id="c" author="Автор"/>)").at("c").author, "Автор");
    EXPECT_EQ(read(R"(<m:comment id="c" author="a1"/>)", {{"a1", "Named"}}).at("c").author, "Named");
    EXPECT_EQ(read(R"(<m:comment id="c"/>)", {{"", "Nobody"}}).at("c").author, "Nobody");
    // A later comment with the same id replaces the earlier one whole, so the initials are gone. A
    // comment without an id is left out.
    EXPECT_EQ(read(R"(<m:comment id="c" initials="A"/><m:comment id="c"/>)").at("c").initials, "");
    EXPECT_EQ(read(R"(<m:comment author="x"/>)").size(), 0u);

    // An author without a name is skipped, and for a repeated id the last name counts.
    auto authors = comments::read_authors(el(R"(<m:meta><m:authors><m:author id="a1" name="A"/><m:author id="a2"/>)"
                                             R"(<m:author id="a1" name="B"/></m:authors></m:meta>)"));
    EXPECT_EQ(authors, (comments::AuthorMap{{"a1", "B"}}));
}

// Without comments the comments part is left out altogether, which leaves four parts.
TEST(KzxComments, NoCommentsNoPartNoAuthors) {
    auto parts = parts::write_xml_parts(Document{}, {});
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].bytes.find("m:authors"), std::string::npos);
}

}  // namespace TAVRINEL_FILE_LOCAL
