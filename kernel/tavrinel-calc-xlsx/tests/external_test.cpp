/*
 * Builds small xlsx packages in memory, reads them with read_xlsx and checks what it keeps of
 * links to other workbooks. The workbook's externalReference entries lead through its
 * relationships to link parts, and each link part's own relationships give the path of the other
 * book. Two results come out of one read: external_books, with names, sheets and cached cells, and
 * the passthrough group, which holds the parts themselves. Damage inside a link part costs only
 * its contents, while damaged relationships of a link part fail the read.
 */
#include <gtest/gtest.h>

#include "packages.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace package_test;
using tavrinel_calc::value::ErrorKind;
using tavrinel_calc::value::Value;
using tavrinel_calc_xlsx::read_xlsx;
using tavrinel_calc_xlsx::XlsxBook;

std::string link(std::string_view sheets, std::string_view data) {
    // The book's r:id is rId1, which in path_rels is the xlPathMissing entry and not the one that
    // holds the real path.
    return root_of("externalLink", "<externalBook r:id=\"rId1\"><sheetNames>" + std::string(sheets) +
                                       "</sheetNames><sheetDataSet>" + std::string(data) +
                                       "</sheetDataSet></externalBook>");
}

// Puts an entry of another type with target "x" before the externalLinkPath one, so a reader that
// took the first relationship, or followed rId1, would name the book "x".
std::string path_rels(std::string_view target) {
    return rels(
        "<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2006/relationships/"
        "xlExternalLinkPath/xlPathMissing\" Target=\"x\" TargetMode=\"External\"/>" +
        rel("rId2", "externalLinkPath", target, true));
}

// The ids rId2 to rId4 are taken here, so extra_rels must start at rId5. The target of rId4 is
// external, so it names no part of the package.
Package linked(std::string_view refs, std::string_view extra_rels = "") {
    return book("<sheetData/>", "<externalReferences>" + std::string(refs) + "</externalReferences>",
                rel("rId2", "externalLink", "externalLinks/externalLink1.xml") +
                    rel("rId3", "externalLink", "externalLinks/externalLink2.xml") +
                    rel("rId4", "externalLink", "http://x/y.xml", true) + std::string(extra_rels));
}

XlsxBook read_ok(const Package& p) {
    auto book = read_xlsx(p.bytes());
    // ADD_FAILURE lets the test go on with an empty book, so callers assert the size of
    // external_books before they index it.
    if (!book) ADD_FAILURE() << book.error().message;
    return book ? std::move(*book) : XlsxBook{};
}

TEST(ExternalBooks, PathsSheetsAndCachedValuesByType) {
    // Of the three references only the last gives a book: rId4 points outside the package and the
    // second has no id. The expected size of 1 shows that neither leaves an empty entry behind.
    Package p = linked("<externalReference r:id=\"rId4\"/><externalReference/><externalReference r:id=\"rId2\"/>",
                       rel("rId5", "sharedStrings", "sharedStrings.xml"));
    p.set("xl/sharedStrings.xml", root_of("sst", "<si><t>shared</t></si>"));
    p.set("xl/externalLinks/_rels/externalLink1.xml.rels", path_rels("file:///C:/data/other.xlsx"));
    // Cells go by their own reference and must agree with the row when it has a number: B2 in row
    // 3 is dropped, and A1 in row 0 does not replace the TRUE read before. A row without a number
    // takes B2 as it stands. The sheetId counts from 0 into the two names, so 2 and -1 match no
    // sheet.
    p.set("xl/externalLinks/externalLink1.xml",
          link("<sheetName val=\"One\"/><sheetName/>",
               "<sheetData sheetId=\"0\"><row r=\"1\">"
               "<cell r=\"A1\" t=\"b\"><v> TRUE </v></cell><cell r=\"B1\" t=\"b\"><v>yes</v></cell>"
               "<cell r=\"C1\" t=\"e\"><v>#DIV/0!</v></cell><cell r=\"D1\" t=\"e\"><v>#what</v></cell>"
               "<cell r=\"E1\" t=\"s\"><v>0</v></cell><cell r=\"F1\" t=\"s\"><v>1</v></cell>"
               "<cell r=\"G1\" t=\"s\"><v></v></cell><cell r=\"H1\" t=\"str\"><v> a b </v></cell>"
               "<cell r=\"I1\"><v> 2.5 </v></cell><cell r=\"J1\"><v>1e999</v></cell><cell r=\"K1\"><v></v></cell>"
               "<cell r=\"L1\" t=\"inlineStr\"><v>in</v></cell><cell r=\"M1\"/><cell r=\"bad\"><v>1</v></cell>"
               "</row><row r=\"3\"><cell r=\"B2\"><v>9</v></cell><cell r=\"B3\"><v>3</v></cell></row>"
               "<row r=\"0\"><cell r=\"A1\"><v>0</v></cell></row>"
               "<row><cell r=\"B2\"><v>4</v></cell></row></sheetData>"
               "<sheetData sheetId=\"2\"><row><cell r=\"A1\"><v>1</v></cell></row></sheetData>"
               "<sheetData sheetId=\"-1\"><row><cell r=\"A1\"><v>1</v></cell></row></sheetData>"
               "<sheetData sheetId=\"1\"><row><cell r=\"A1\"><v>1</v></cell></row></sheetData>"
               "<sheetData sheetId=\"1\"><row><cell r=\"A1\"><v>2</v></cell><cell r=\"A2\"><v>5</v></cell></row>"
               "</sheetData>"));
    XlsxBook b = read_ok(p);
    ASSERT_EQ(b.external_books.size(), 1u);
    const auto& book = b.external_books[0];
    EXPECT_EQ(book.name, "file:///C:/data/other.xlsx");
    // A sheetName without val still takes its place in the list, otherwise sheetId 1 would have no
    // sheet to fill.
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].name, "One");
    EXPECT_EQ(book.sheets[1].name, "");
    // Keys are zero-based row and column, so B3 is {2, 1}. The whole map is compared, which also
    // proves absences: F1 has a shared string index past the table, and G1, K1 and M1 have no
    // value. 1e999 overflows a double and becomes an error value.
    const std::map<std::pair<std::uint32_t, std::uint32_t>, Value> first = {
        {{0, 0}, Value::boolean(true)},
        {{0, 1}, Value::boolean(false)},
        {{0, 2}, Value(ErrorKind::Div0)},
        {{0, 3}, Value(ErrorKind::Value)},
        {{0, 4}, Value::text("shared")},
        {{0, 7}, Value::text(" a b ")},
        {{0, 8}, Value(2.5)},
        {{0, 9}, Value(ErrorKind::Value)},
        {{0, 11}, Value::text("in")},
        {{2, 1}, Value(3.0)},
        {{1, 1}, Value(4.0)},
    };
    EXPECT_EQ(book.sheets[0].cells, first);
    // Two blocks carry sheetId 1 and the later A1 wins, 2 over 1.
    const std::map<std::pair<std::uint32_t, std::uint32_t>, Value> second = {{{0, 0}, Value(2.0)},
                                                                             {{1, 0}, Value(5.0)}};
    EXPECT_EQ(book.sheets[1].cells, second);
    ASSERT_TRUE(b.passthrough.external_links);
    EXPECT_EQ(b.passthrough.external_links->name, "xl/externalLinks/externalLink1.xml");
    ASSERT_EQ(b.passthrough.external_links->parts.size(), 2u);
    EXPECT_EQ(b.passthrough.external_links->parts[1].name, "xl/externalLinks/_rels/externalLink1.xml.rels");
}

TEST(ExternalBooks, DamagedLinkPartsKeepWhatCouldBeRead) {
    Package p = linked("<externalReference r:id=\"rId2\"/><externalReference r:id=\"rId3\"/>");
    // Only the relationships of externalLink1.xml are set here, and they are enough for the book's
    // name.
    p.set("xl/externalLinks/_rels/externalLink1.xml.rels", path_rels("missing.xlsx"));
    // The mismatched closing tag makes the part unreadable, yet its reference still yields an
    // entry, so the list stays in step with the references.
    p.set("xl/externalLinks/externalLink2.xml", "<externalLink></externalBook>");
    XlsxBook b = read_ok(p);
    ASSERT_EQ(b.external_books.size(), 2u);
    EXPECT_EQ(b.external_books[0].name, "missing.xlsx");
    EXPECT_TRUE(b.external_books[0].sheets.empty());
    EXPECT_EQ(b.external_books[1].name, "");
    EXPECT_TRUE(b.external_books[1].sheets.empty());

    // Keeping the parts for a save walks their relationships, and that
    // walk is the one failure the whole read shares.
    p.set("xl/externalLinks/_rels/externalLink2.xml.rels", "<Relationships></x>");
    // Calls read_xlsx directly because read_ok would report the expected error as a test failure.
    auto fails = read_xlsx(p.bytes());
    ASSERT_FALSE(fails);
    EXPECT_EQ(fails.error().kind, tavrinel_calc_xlsx::ReadError::Kind::Package);
}

TEST(ExternalBooks, NoReferenceLeavesThePassThroughGroupAbsent) {
    // With its only reference pointing outside the package there is no part to keep, so the group
    // is absent and not merely empty.
    XlsxBook b = read_ok(linked("<externalReference r:id=\"rId4\"/>"));
    EXPECT_TRUE(b.external_books.empty());
    EXPECT_FALSE(b.passthrough.external_links);
}

}  // namespace TAVRINEL_FILE_LOCAL
