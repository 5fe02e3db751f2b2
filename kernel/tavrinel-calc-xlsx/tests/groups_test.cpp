/*
 * Small packages are built in memory, opened through the real reader, and used to check two
 * things: how a part name gets its content type, and which parts are gathered by following
 * relationships from a sheet or a drawing. The group tests share one fixture and then drop or
 * replace parts to reach the missing cases. Content types are read from the opened package first,
 * because the gathering step takes them as an argument to label the parts it returns. The last
 * test checks the size limit at its exact edge.
 */
#include <gtest/gtest.h>

#include "../../codec-ooxml/tests/zip_builder.h"
#include "packages.h"
#include "tavrinel-calc-xlsx/package/content_types.h"
#include "tavrinel-calc-xlsx/package/groups.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace package_test;
namespace drawing = tavrinel_calc_xlsx::drawing;
using codec_ooxml::opc::Package;

// Plain Package is the reader's type here, since the using-declaration hides the builder type of
// the same name, which must be written package_test::Package. A package that fails to open throws,
// so a broken fixture ends the test with the reader's message. The result is moved out of its
// wrapper rather than copied.
Package open(const package_test::Package& p) {
    auto opened = Package::open(p.bytes());
    if (!opened) throw std::runtime_error(opened.error().display());
    return std::move(*opened);
}

std::string types(std::string_view inner) {
    return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" + std::string(inner) +
           "</Types>";
}

// Keeps the order of the parts, because the tests compare the order of traversal as well as the
// set.
std::vector<std::string> names(const std::vector<drawing::Part>& parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.push_back(p.name);
    return out;
}

TEST(ContentTypes, LookupsByOverrideThenExtension) {
    // Names and extensions match without regard to case, and xl/a.bin takes the type of /XL/A.BIN
    // although an entry for //xl/a.bin comes first. The extension is whatever follows the last
    // dot, even across a slash: xl/media.v2/file has v2/file, and xl/name. has an empty one. A
    // default declared as .jpeg with its dot therefore never matches jpeg. Entries lacking a name,
    // extension or type have no effect.
    package_test::Package p;
    p.set("[Content_Types].xml", types("<Override PartName=\"/XL/Charts/Chart1.XML\" ContentType=\"chart\"/>"
                                       "<Override PartName=\"//xl/a.bin\" ContentType=\"first\"/>"
                                       "<Override PartName=\"/XL/A.BIN\" ContentType=\"second\"/>"
                                       "<Default Extension=\"PNG\" ContentType=\"image/png\"/>"
                                       "<Default Extension=\".jpeg\" ContentType=\"dotted\"/>"
                                       "<Default Extension=\"v2/file\" ContentType=\"folder\"/>"
                                       "<Default Extension=\"\" ContentType=\"empty\"/>"
                                       "<Override ContentType=\"no name\"/><Default ContentType=\"no extension\"/>"
                                       "<Override PartName=\"/xl/none.xml\"/>"));
    const auto ct = drawing::ContentTypes::read(open(p));
    const std::pair<std::string, std::string> cases[] = {
        {"xl/charts/chart1.xml", "chart"},
        {"/xl/charts/chart1.xml", "chart"},
        {"xl/a.bin", "second"},
        {"xl/media/image1.png", "image/png"},
        {"xl/media/image1.jpeg", "application/octet-stream"},
        {"xl/media.v2/file", "folder"},
        {"xl/name.", "empty"},
        {"xl/none.xml", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(ct.of(name), type) << name;
}

TEST(ContentTypes, MissingOrMalformedGivesOctetStream) {
    package_test::Package none;
    none.set("a.xml", "<a/>");
    EXPECT_EQ(drawing::ContentTypes::read(open(none)).of("a.xml"), "application/octet-stream");
    package_test::Package bad;
    // The closing tag does not match, so the document is malformed. The xml default before the
    // error must not be used, or a.xml would get x.
    bad.set("[Content_Types].xml", "<Types><Default Extension=\"xml\" ContentType=\"x\"/></x>");
    EXPECT_EQ(drawing::ContentTypes::read(open(bad)).of("a.xml"), "application/octet-stream");
}

// sheet -> drawing -> (chart, image, missing image); chart -> drawing again.
package_test::Package drawing_package() {
    package_test::Package p;
    // Drawing parts have neither an override nor a default for xml, so they fall back to
    // octet-stream. The default for rels is a decoy that must lose to the fixed relationships
    // type.
    p.set("[Content_Types].xml",
          types("<Default Extension=\"png\" ContentType=\"image/png\"/>"
                "<Override PartName=\"/xl/charts/chart1.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>"
                "<Default Extension=\"rels\" ContentType=\"not this\"/>"));
    p.set("xl/worksheets/sheet1.xml", "<worksheet/>");
    // Only rId3 should be chosen: vmlDrawing is another type despite its similar ending, rId2 is
    // external, and rId4 comes after the first match.
    p.set(
        "xl/worksheets/_rels/sheet1.xml.rels",
        rels(rel("rId1", "vmlDrawing", "../drawings/vml1.vml") + rel("rId2", "drawing", "http://x/d.xml", true) +
             rel("rId3", "drawing", "../drawings/drawing1.xml") + rel("rId4", "drawing", "../drawings/drawing2.xml")));
    p.set("xl/drawings/vml1.vml", "<xml/>");
    p.set("xl/drawings/drawing1.xml", "<wsDr/>");
    p.set("xl/drawings/drawing2.xml", "<wsDr/>");
    // The missing image and the external hyperlink must both be passed over without an error.
    p.set("xl/drawings/_rels/drawing1.xml.rels",
          rels(rel("rId1", "chart", "../charts/chart1.xml") + rel("rId2", "image", "../media/image1.png") +
               rel("rId3", "image", "../media/missing.png") + rel("rId4", "hyperlink", "https://x/", true)));
    p.set("xl/charts/chart1.xml", "<chart/>");
    // Points back to the drawing in different letter case, so the walk must recognise a visited
    // part regardless of case, or it would list it twice.
    p.set("xl/charts/_rels/chart1.xml.rels", rels(rel("rId1", "drawing", "../drawings/DRAWING1.xml")));
    p.set("xl/media/image1.png", "PNG");
    return p;
}

TEST(Groups, SheetDrawingIsTheFirstDrawingRelationshipBreadthFirst) {
    const Package package = open(drawing_package());
    const auto ct = drawing::ContentTypes::read(package);
    // The result has two layers: the outer one reports failure, and the inner one is empty when
    // the sheet has no drawing. Both are checked before use.
    auto d = drawing::read(package, "xl/worksheets/sheet1.xml", ct);
    ASSERT_TRUE(d) << d.error().message;
    ASSERT_TRUE(*d);
    EXPECT_EQ((*d)->name, "xl/drawings/drawing1.xml");
    EXPECT_EQ(
        names((*d)->parts),
        (std::vector<std::string>{"xl/drawings/drawing1.xml", "xl/drawings/_rels/drawing1.xml.rels",
                                  "xl/charts/chart1.xml", "xl/charts/_rels/chart1.xml.rels", "xl/media/image1.png"}));
    // Indexes follow the order checked above, where each part is followed directly by its own rels
    // file.
    EXPECT_EQ((*d)->parts[1].content_type, "application/vnd.openxmlformats-package.relationships+xml");
    EXPECT_EQ((*d)->parts[2].content_type, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    EXPECT_EQ((*d)->parts[4].content_type, "image/png");
    EXPECT_EQ((*d)->parts[0].content_type, "application/octet-stream");
}

TEST(Groups, MissingPartsGiveNoneOrAnEmptyNamedGroup) {
    package_test::Package p = drawing_package();
    // The relationship to drawing1 remains while its part is gone. The reader does not move on to
    // drawing2, which still exists, but reports no drawing.
    p.drop("xl/drawings/drawing1.xml");
    const Package package = open(p);
    const auto ct = drawing::ContentTypes::read(package);
    auto d = drawing::read(package, "xl/worksheets/sheet1.xml", ct);
    ASSERT_TRUE(d);
    EXPECT_FALSE(*d);

    // Selects relationships by the end of their type, and the leading slash keeps the match to a
    // whole last segment.
    auto related = drawing::read_related(package, "xl/worksheets/sheet1.xml", ct, "/vmlDrawing");
    ASSERT_TRUE(related && *related);
    EXPECT_EQ((*related)->name, "xl/drawings/vml1.vml");

    package_test::Package q = drawing_package();
    q.set("xl/worksheets/_rels/sheet1.xml.rels",
          rels(rel("rId1", "pivotTable", "../pivotTables/a.xml") + rel("rId2", "pivotTable", "../pivotTables/b.xml")));
    const Package missing = open(q);
    auto pivots = drawing::read_related(missing, "xl/worksheets/sheet1.xml", ct, "/pivotTable");
    ASSERT_TRUE(pivots && *pivots);
    // All matching targets are joined into the name with a bar, even though neither part exists.
    // The group is thus present with no parts, unlike the printerSettings query below, where no
    // relationship matches and there is no group at all.
    EXPECT_EQ((*pivots)->name, "xl/pivotTables/a.xml|xl/pivotTables/b.xml");
    EXPECT_TRUE((*pivots)->parts.empty());
    auto nothing = drawing::read_related(missing, "xl/worksheets/sheet1.xml", ct, "/printerSettings");
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(*nothing);
    // A type shorter than the suffix does not match.
    auto longer = drawing::read_related(missing, "xl/worksheets/sheet1.xml", ct, "/relationships/pivotTable2");
    ASSERT_TRUE(longer);
    EXPECT_FALSE(*longer);
}

TEST(Groups, TotalUpToTheCapIsKeptOneByteMoreFails) {
    const std::uint64_t cap = drawing::GROUP_CAP;
    // Tries the limit itself and one byte above it, so an off-by-one in the comparison fails one
    // of the two passes.
    for (const std::uint64_t total : {cap, cap + 1}) {
        std::vector<zip_builder::Entry> entries;
        auto text = [](std::string_view s) { return zip_builder::Bytes(s.begin(), s.end()); };
        entries.push_back({.name = "xl/drawings/drawing1.xml", .data = text("<wsDr/>")});  // 7 bytes
        entries.push_back({.name = "xl/drawings/_rels/drawing1.xml.rels",
                           .data = text(rels(rel("rId1", "image", "../media/big.png")))});
        // The 7 bytes of the drawing plus total - 7 here add up to total exactly. The rels file is
        // returned as a third part, yet its bytes do not count, or the first pass would already be
        // over the limit.
        entries.push_back({.name = "xl/media/big.png", .zeros = total - 7});
        auto package = Package::open(zip_builder::build(entries));
        ASSERT_TRUE(package);
        const std::string start[] = {"xl/drawings/drawing1.xml"};
        auto parts = drawing::collect(*package, start, {});
        if (total == cap) {
            ASSERT_TRUE(parts) << parts.error().message;
            EXPECT_EQ(parts->size(), 3u);
        } else {
            ASSERT_FALSE(parts);
            // The message is compared in full, in both languages, so changing its wording means
            // changing this line too.
            EXPECT_EQ(parts.error().message, "рисунки листа больше предела / sheet drawings exceed the limit");
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
