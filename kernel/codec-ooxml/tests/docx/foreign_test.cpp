/*
 * Checks how content that the document model does not interpret survives reading and saving.
 * foreign_of turns an XML element into kept text plus a list of renamed relationships,
 * foreign_targets lists the parts such items point to, and foreign_parts copies parts out of the
 * package, following relationships until a size or count limit stops it. Most tests call one of
 * these on a small element or an in-memory package. The others go through read_docx and
 * write_docx_checked, where kept XML has to parse again and dropped parts have to surface as
 * notices.
 */
#include "codec-ooxml/docx/foreign.h"

#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "drawing_snippets.h"
#include "packages.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using codec_ooxml::docx::foreign_of;
using codec_ooxml::docx::foreign_parts;
using codec_ooxml::opc::Package;
using packages::Parts;

// Relationship types under this prefix are stored by their short ending, so T + "chart" is
// expected back as "chart". A type outside it, such as "urn:other", is kept whole.
const std::string T = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Types under this prefix are not shortened: the core properties part below is expected with its
// full type as rel_kind.
const std::string P = "http://schemas.openxmlformats.org/package/2006/relationships/";

using packages::open;
using packages::rels;

TEST(ForeignOf, RenamesReferencesInWalkOrder) {
    snippets::Reader r({{"rId5", T + "chart", "word/charts/chart1.xml"},
                        {"rId9", "urn:other", "word/x.bin"},
                        {"rId7", T + "image", "http://example.org/a.png", true}});
    // rId5 and rId9 are each used twice, by a chart and by x:y, so both uses have to receive the
    // same new name. rId404 has no relationship behind it.
    const auto e = drawing_snippets::element(
        "<w:drawing><wp:inline><a:graphic><a:graphicData><c:chart r:id=\"rId9\"/><c:chart r:id=\"rId5\"/>"
        "</a:graphicData></a:graphic><x:y xmlns:x=\"urn:x\" r:id=\"rId5\" x:ref=\"rId9\"/><a:blip r:link=\"rId7\" "
        "r:embed=\"rId404\"/></wp:inline></w:drawing>");
    const auto f = foreign_of(e, ForeignKind::Chart, r.ctx, Length{5}, Length{6}, std::nullopt, {});
    ASSERT_TRUE(f);
    // Depth first, the last child of each element visited next.
    ASSERT_EQ(f->rels.size(), 3u);
    // The walk meets a:blip first, so rId7 becomes rIdF1. Next comes x:y, whose attributes turn
    // rId5 into rIdF2 and rId9 into rIdF3. The charts are reached last and reuse those names.
    // Visiting the first child first would have given rIdF1 to rId9.
    EXPECT_EQ(f->rels[0], (ForeignRel{"rIdF1", "image", "http://example.org/a.png", true}));
    EXPECT_EQ(f->rels[1], (ForeignRel{"rIdF2", "chart", "word/charts/chart1.xml", false}));
    EXPECT_EQ(f->rels[2], (ForeignRel{"rIdF3", "urn:other", "word/x.bin", false}));
    EXPECT_EQ(f->xml.find("\"rId5\""), std::string::npos) << f->xml;
    EXPECT_EQ(f->xml.find("\"rId9\""), std::string::npos) << f->xml;
    EXPECT_NE(f->xml.find("r:embed=\"rId404\""), std::string::npos) << "a reference to nothing stays";
    EXPECT_NE(f->xml.find("ref=\"rIdF3\""), std::string::npos) << "any attribute with the value follows";
    EXPECT_EQ(f->width.emu, 5);
}

TEST(ForeignOf, NewNamesNeverCollideWithOldOnes) {
    // A file that already uses "rIdF2" for something else.
    snippets::Reader r({{"rIdF2", T + "image", "word/media/1.png"}, {"rIdF1", T + "image", "word/media/2.png"}});
    const auto e = drawing_snippets::element("<w:p><a:blip r:embed=\"rIdF2\"/><a:blip r:embed=\"rIdF1\"/></w:p>");
    const auto f = foreign_of(e, ForeignKind::Other, r.ctx, {}, {}, std::nullopt, {});
    ASSERT_TRUE(f);
    // The last blip is met first and takes the first new name.
    ASSERT_EQ(f->rels.size(), 2u);
    EXPECT_EQ(f->rels[0], (ForeignRel{"rIdF1", "image", "word/media/2.png", false}));
    EXPECT_EQ(f->rels[1], (ForeignRel{"rIdF2", "image", "word/media/1.png", false}));
    // Each blip must still lead to its own picture. In this order each old name maps to itself, so
    // the markup comes out unchanged.
    EXPECT_NE(f->xml.find("<a:blip r:embed=\"rIdF2\"/><a:blip r:embed=\"rIdF1\"/>"), std::string::npos) << f->xml;
}

// The math of each body, read, saved and read again.
std::vector<std::string> kept_math(const Document& d) {
    std::vector<std::string> out;
    // Looks at paragraphs directly in section bodies. Math in tables, headers or notes would not
    // be found, so test documents must place it at the top level.
    for (const Section& s : d.sections)
        for (const Block& b : s.blocks)
            if (const auto* p = b.paragraph())
                for (const Inline& i : p->inlines)
                    if (const auto* f = i.as<Inline::Foreign>(); f && f->foreign->kind == ForeignKind::Math)
                        out.push_back(f->foreign->xml);
    return out;
}

TEST(ForeignOf, KeptXmlOfAnyNamespaceSavesAndOpensAgain) {
    // The namespace addresses contain "}", which also closes the address in the {address}name
    // notation. Splitting "{urn:example:a}b}box" at the first brace would yield the local name
    // "b}box", which is not valid XML. The first body uses a prefix and a namespaced attribute,
    // the second a default namespace ending in the brace.
    const std::string bodies[] = {
        "<m:oMath><e:box xmlns:e=\"urn:example:a}b\" e:v=\"1\"><m:r/></e:box></m:oMath>",
        "<m:oMath><box xmlns=\"urn:x}\"/></m:oMath>",
    };
    for (const std::string& body : bodies) {
        const Parts parts = {{"_rels/.rels", rels({{"r1", T + "officeDocument", "word/document.xml"}})},
                             {"word/document.xml", "<w:document" + drawing_snippets::NAMESPACES + "><w:body><w:p>" +
                                                       body + "</w:p></w:body></w:document>"}};
        const auto read = codec_ooxml::docx::read_docx(zip_builder::stored(parts));
        ASSERT_TRUE(read) << body;
        // Without this count, the final comparison would also pass if both readings had lost the
        // math, since two empty lists are equal.
        ASSERT_EQ(kept_math(*read).size(), 1u) << body;
        const auto saved = codec_ooxml::docx_write::write_docx_checked(*read);
        ASSERT_TRUE(saved) << body;
        const auto again = codec_ooxml::docx::read_docx(*saved);
        ASSERT_TRUE(again) << body;
        EXPECT_EQ(kept_math(*again), kept_math(*read)) << body;
    }
}

TEST(ForeignOf, NameNoParserReadsIsNotKept) {
    snippets::Reader r;
    tavrinel_xml::Element e("m:oMath");
    // This name has a namespace but an empty local part. It sits on a child, so foreign_of has to
    // refuse the whole element for a bad name anywhere below the root, not just on it.
    e.children.emplace_back(tavrinel_xml::Element(tavrinel_xml::Name("{urn:a}")));
    EXPECT_FALSE(foreign_of(e, ForeignKind::Math, r.ctx, {}, {}, std::nullopt, {}));
}

TEST(WriteDocx, APartThatDoesNotReadBackIsAFailedSave) {
    // Kept XML that bypassed the reader: the save refuses it instead of writing it.
    Document d;
    d.sections.emplace_back();
    Foreign f;
    f.kind = ForeignKind::Math;
    // "}" cannot occur in an XML name, so this text is malformed. It is what a split at the wrong
    // brace would leave for the namespace "urn:example:a}b".
    f.xml = "<ns0:b}oMath xmlns:ns0=\"urn:example:a\"/>";
    Paragraph p;
    p.inlines.push_back(Inline::Foreign{f});
    d.sections[0].blocks.push_back(std::move(p));
    const auto saved = codec_ooxml::docx_write::write_docx_checked(d);
    ASSERT_FALSE(saved);
    // The error has to name the part that failed, in both the Russian and the English half of the
    // message.
    EXPECT_NE(saved.error().find("часть word/document.xml записана с ошибкой"), std::string::npos) << saved.error();
    EXPECT_NE(saved.error().find(" / part word/document.xml was written malformed"), std::string::npos);
}

TEST(ContentType, ByExtension) {
    // The rows pin the edges of the lookup: letter case is ignored, the last dot counts ("a.b.svg"
    // is svg), and a bare "png" is taken as an extension. A dot in a folder name does not help:
    // "dir.png/file" falls back to the generic type, as does an empty name.
    const std::pair<std::string, std::string> cases[] = {
        {"media/picture.JPEG", "image/jpeg"},
        {"a.jpg", "image/jpeg"},
        {"x.Png", "image/png"},
        {"a.b.svg", "image/svg+xml"},
        {"a.emf", "image/x-emf"},
        {"a.wmf", "image/x-wmf"},
        {"a.tif", "image/tiff"},
        {"data.bin", "application/octet-stream"},
        {"png", "image/png"},
        {"dir.png/file", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(codec_ooxml::docx::content_type_of(name), type) << name;
}

// The letter case differs from the package on purpose of matching: the default is for "XML" and
// the override names "Item1.xml", while the parts are spelled in lower case. No default covers
// jpeg, so the thumbnail's type must come from its extension.
const std::string CONTENT_TYPES =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Override PartName=\"/customXml/Item1.xml\" ContentType=\"application/custom+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/core\"/></Types>";

// [Content_Types].xml has to stay the first entry, because another test erases parts.begin() to
// get a package without it. The glossary links back to word/document.xml, which gives the walk a
// cycle, and r4 points at nothing inside the package.
Parts package_with_seeds() {
    return {
        {"[Content_Types].xml", CONTENT_TYPES},
        {"_rels/.rels", rels({{"r1", T + "officeDocument", "word/document.xml"},
                              {"r2", P + "metadata/core-properties", "docProps/core.xml"},
                              {"r3", P + "metadata/thumbnail", "docProps/thumbnail.jpeg"},
                              {"r4", T + "extended-properties", "http://example.org/app.xml"}})},
        {"word/document.xml", "<w:document/>"},
        {"word/_rels/document.xml.rels", rels({{"a", T + "customXml", "../customXml/item1.xml"},
                                               {"b", T + "glossaryDocument", "glossary/document.xml"},
                                               {"c", T + "styles", "styles.xml"}})},
        {"docProps/core.xml", "<core/>"},
        {"docProps/thumbnail.jpeg", "JPEG"},
        {"customXml/item1.xml", "<item/>"},
        {"word/glossary/document.xml", "<g/>"},
        {"word/glossary/_rels/document.xml.rels",
         rels({{"s", T + "styles", "styles.xml"}, {"m", T + "officeDocument", "../document.xml"}})},
        {"word/glossary/styles.xml", "<gs/>"},
        {"word/styles.xml", "<s/>"},
    };
}

TEST(ForeignParts, SeedsAndWhatTheyReach) {
    const Package p = open(package_with_seeds());
    const auto kept = foreign_parts(p, "word/document.xml", {});
    EXPECT_FALSE(kept.left_out);
    std::vector<std::string> names;
    for (const auto& [name, part] : kept.parts) names.push_back(name);
    // The glossary brings along its relationships file and its own styles. Missing from the list
    // are word/document.xml, although the glossary links to it, and word/styles.xml, which the
    // main document reaches through an ordinary styles relationship.
    EXPECT_EQ(names, (std::vector<std::string>{"customXml/item1.xml", "docProps/core.xml", "docProps/thumbnail.jpeg",
                                               "word/glossary/_rels/document.xml.rels", "word/glossary/document.xml",
                                               "word/glossary/styles.xml"}));
    const auto& m = kept.parts;
    // The RawPart fields are content type, bytes, rel_from and rel_kind. An empty rel_from
    // together with a filled rel_kind marks a part attached to the package root.
    EXPECT_EQ(m.at("docProps/core.xml"),
              (RawPart{"application/core", zip_builder::bytes("<core/>"), "", P + "metadata/core-properties"}));
    EXPECT_EQ(m.at("docProps/thumbnail.jpeg").content_type, "image/jpeg");
    EXPECT_EQ(m.at("customXml/item1.xml").content_type, "application/custom+xml");
    EXPECT_EQ(m.at("customXml/item1.xml").rel_from, "word/document.xml");
    EXPECT_EQ(m.at("customXml/item1.xml").rel_kind, "customXml");
    EXPECT_EQ(m.at("word/glossary/document.xml").rel_kind, "glossaryDocument");
    EXPECT_EQ(m.at("word/glossary/document.xml").content_type, "application/xml") << "from the lowered default";
    // A part reached through another kept part has both fields empty. Its link already lives in
    // the kept relationships file of the glossary, so none has to be recreated for it.
    EXPECT_EQ(m.at("word/glossary/styles.xml").rel_from, "");
    EXPECT_EQ(m.at("word/glossary/styles.xml").rel_kind, "");
    EXPECT_EQ(m.at("word/glossary/_rels/document.xml.rels").content_type,
              "application/vnd.openxmlformats-package.relationships+xml");
}

TEST(ForeignParts, ExtraTargetsWithoutContentTypes) {
    Parts parts = package_with_seeds();
    // Drops [Content_Types].xml, and with it the overrides and defaults. Types then come from the
    // extension alone, and since xml is not in that table, core.xml ends up as
    // application/octet-stream.
    parts.erase(parts.begin());
    parts.push_back({"word/embeddings/o.bin", "OLE"});
    const Package p = open(parts);
    // A target the package does not contain is skipped and gets no entry in the result.
    const auto kept = foreign_parts(p, "word/document.xml", {"word/embeddings/o.bin", "word/missing.bin"});
    ASSERT_TRUE(kept.parts.contains("word/embeddings/o.bin"));
    EXPECT_EQ(kept.parts.at("word/embeddings/o.bin").content_type, "application/octet-stream");
    EXPECT_EQ(kept.parts.at("docProps/core.xml").content_type, "application/octet-stream");
    EXPECT_FALSE(kept.parts.contains("word/missing.bin"));
}

TEST(ForeignParts, ByteLimitKeepsWhatCameBefore) {
    const std::string mib(1 << 20, 'x');
    Parts parts = {{"[Content_Types].xml", CONTENT_TYPES},
                   {"_rels/.rels", rels({{"r1", T + "officeDocument", "word/document.xml"}})},
                   {"word/document.xml", "<w:document/>"}};
    std::vector<std::string> targets;
    // Three parts of 30 MiB each: the first two, 60 MiB together, fit, and the third would bring
    // the total to 90 MiB. Targets are taken in the given order, so big2 is the one dropped and
    // reported.
    for (int i = 0; i < 3; ++i) {
        targets.push_back("word/big" + std::to_string(i) + ".bin");
        parts.push_back({targets.back(), std::string(size_t{30} << 20, 'a' + i)});
    }
    const Package p = open(parts);
    const auto kept = foreign_parts(p, "word/document.xml", targets);
    EXPECT_EQ(kept.parts.size(), 2u);
    EXPECT_FALSE(kept.parts.contains("word/big2.bin"));
    EXPECT_EQ(kept.left_out, "word/big2.bin");
}

TEST(ForeignParts, CountLimit) {
    Parts parts = {{"_rels/.rels", rels({{"r1", T + "officeDocument", "word/document.xml"}})},
                   {"word/document.xml", "<w:document/>"}};
    std::vector<std::string> targets;
    // One part more than the limit of 4096. Numbering from 10000 keeps the names at five digits,
    // so text order equals numeric order, and the last one, i = 4096, is "p/14096", the name
    // expected in left_out.
    for (int i = 0; i < 4097; ++i) {
        targets.push_back("p/" + std::to_string(10000 + i));
        parts.push_back({targets.back(), "x"});
    }
    const Package p = open(parts);
    const auto kept = foreign_parts(p, "word/document.xml", targets);
    EXPECT_EQ(kept.parts.size(), 4096u);
    EXPECT_EQ(kept.left_out, "p/14096");
}

// Runs the size limit through the whole reader. Each embedding is 40 MiB, so a.bin fits and adding
// b.bin would make 80 MiB.
TEST(ForeignParts, DriverNamesThePartLeftOut) {
    Parts parts = {{"_rels/.rels", rels({{"r1", T + "officeDocument", "word/document.xml"}})},
                   {"word/document.xml", "<w:document" + drawing_snippets::NAMESPACES + "><w:body><w:p><w:r>" +
                                             "<w:object><o:OLEObject r:id=\"o1\"/><o:x r:id=\"o2\"/></w:object>" +
                                             "</w:r></w:p></w:body></w:document>"},
                   {"word/_rels/document.xml.rels",
                    rels({{"o1", T + "oleObject", "embeddings/a.bin"}, {"o2", T + "oleObject", "embeddings/b.bin"}})},
                   {"word/embeddings/a.bin", std::string(size_t{40} << 20, 'a')},
                   {"word/embeddings/b.bin", std::string(size_t{40} << 20, 'b')}};
    // Exceeding the limit does not fail the read: the document is returned without the part, and
    // one notice says which part is gone.
    const auto read = codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(parts));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->document.raw_parts.contains("word/embeddings/a.bin"));
    EXPECT_FALSE(read->document.raw_parts.contains("word/embeddings/b.bin"));
    ASSERT_EQ(read->notices.size(), 1u);
    EXPECT_EQ(read->notices[0].kind, codec_ooxml::docx::Notice::Kind::PartsLeftOut);
    EXPECT_EQ(read->notices[0].part, "word/embeddings/b.bin");
    EXPECT_NE(read->notices[0].text().find(" / part word/embeddings/b.bin"), std::string::npos);
}

TEST(ForeignTargets, EveryStoryAndNestedContainer) {
    // Builds a block list with one paragraph holding one foreign item. Targets starting with
    // "http" are marked external, as links out of the package are.
    const auto kept = [](std::vector<std::string> targets) {
        Foreign f;
        for (const auto& t : targets) f.rels.push_back({"rIdF", "x", t, t.starts_with("http")});
        Paragraph p;
        p.inlines.emplace_back(Inline::Foreign{std::move(f)});
        return std::vector<Block>{Block(std::move(p))};
    };
    Document d;
    d.sections.resize(1);
    d.sections[0].blocks = kept({"b", "http://ext"});
    d.sections[0].headers.even_page = kept({"h"});
    d.sections[0].footers.first_page = kept({"f", "b"});
    // The shape sits in a paragraph, in a table cell, in a footnote, so "s" is found only if the
    // search descends through all of these containers.
    Shape shape;
    shape.blocks = kept({"s"});
    Paragraph with_shape;
    with_shape.inlines.emplace_back(Inline::Shape{std::move(shape)});
    Table table;
    table.rows.resize(1);
    table.rows[0].cells.resize(1);
    table.rows[0].cells[0].blocks = {Block(std::move(with_shape))};
    d.footnotes["1"] = {Block(std::move(table))};
    d.endnotes["1"] = kept({"e"});
    d.comments["1"].blocks = kept({"a"});
    // The result is sorted and free of duplicates: "a" comes first although the comment holding it
    // was added last.
    EXPECT_EQ(codec_ooxml::docx::foreign_targets::of(d), (std::vector<std::string>{"a", "b", "e", "f", "h", "s"}));
}

}  // namespace TAVRINEL_FILE_LOCAL
