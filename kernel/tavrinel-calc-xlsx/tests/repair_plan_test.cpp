// Repair plans of small packages: the changes they tie to the stored XML,
// each refusal by its message, and the decimal-comma suggestion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packages.h"
#include "tavrinel-calc-xlsx/repair/repair.h"

namespace repair = tavrinel_calc_xlsx::repair;
namespace msg = repair::msg;
namespace import = tavrinel_calc_xlsx::import;
using package_test::Package;
using repair::Range;

namespace TAVRINEL_FILE_LOCAL {

// The tests use this path both to store the sheet and as the expected Change::part, so it has to
// match the path the package helper gives its first sheet.
constexpr std::string_view SHEET = "xl/worksheets/sheet1.xml";

// The row number defaults to 1 and is not checked against the addresses inside `cells`. A test
// that builds several rows must pass each later number itself, as row(cells, 2) does.
std::string row(std::string_view cells, int r = 1) {
    return "<row r=\"" + std::to_string(r) + "\">" + std::string(cells) + "</row>";
}

std::string sheet_data(std::string_view rows) {
    return "<sheetData>" + std::string(rows) + "</sheetData>";
}

// A book whose only formula the engine refuses, plus whatever the test adds.
constexpr std::string_view BAD_CELL = "<c r=\"A1\"><f>SUM((1,5))</f><v>6</v></c>";

// A second sheet needs three things that agree: the relationship rId2, a sheet entry in the
// workbook that uses it, and the part it leads to. The entry goes in just before </sheets>, so
// "Second" has index 1 and localSheetId may be 0 or 1. The refused formula stays in A1 of the
// first sheet, so a plan made from this package also has that cell to deal with.
Package two_sheets(std::string_view names) {
    Package p = package_test::book(sheet_data(row(BAD_CELL)), "<definedNames>" + std::string(names) + "</definedNames>",
                                   package_test::rel("rId2", "worksheet", "worksheets/sheet2.xml"));
    std::string wb = p.parts["xl/workbook.xml"];
    wb.replace(wb.find("</sheets>"), 0, "<sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/>");
    p.set("xl/workbook.xml", wb);
    p.set("xl/worksheets/sheet2.xml", package_test::sheet("<sheetData/>"));
    return p;
}

// The bytes live only until this function returns, while the tests go on reading the plan. A plan
// must therefore own whatever text and parts it offers.
std::expected<repair::Plan, std::string> plan_of(const Package& p) {
    auto bytes = p.bytes();
    return repair::Plan::make(bytes);
}

// The offsets of the n-th occurrence of `what` in the part.
Range span_of(std::string_view text, std::string_view what, std::size_t skip = 0) {
    // Gives a half-open range of byte offsets: span_of("<v>6</v>", "6") is {3, 4}. `skip` is the
    // number of earlier occurrences to pass over, so 1 finds the second. The text must occur at
    // least skip + 1 times, since a failed search is not reported here.
    std::size_t at = text.find(what);
    while (skip-- > 0) at = text.find(what, at + 1);
    return {at, at + what.size()};
}

// Every package but the first holds a refused formula, so a lack of issues cannot be what stops
// those plans. The whole message is compared, which makes a refusal for a different reason fail
// the case.
TEST(RepairPlan, Refused) {
    struct Case {
        std::string name;
        Package package;
        std::string message;
    };
    Package unsigned_rels = package_test::book(sheet_data(row(BAD_CELL)));
    // The officeDocument link is kept, so the workbook can still be found and the extra
    // relationship is the only difference. No signature entry is added to the package, which
    // separates this case from the one expecting SIGNED.
    unsigned_rels.set("_rels/.rels",
                      package_test::rels(package_test::rel("rId1", "officeDocument", "xl/workbook.xml") +
                                         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/"
                                         "2006/relationships/digital-signature/origin\" "
                                         "Target=\"_xmlsignatures/origin.psdsor\"/>"));
    Package other_case = package_test::book(sheet_data(row(BAD_CELL)));
    // The part is stored as xl/workbook.xml, so the target differs from it in one letter's case
    // only. The expected NO_WORKBOOK shows that part names are matched exactly.
    other_case.set("_rels/.rels", package_test::rels(package_test::rel("rId1", "officeDocument", "xl/Workbook.xml")));
    Package unnamed = package_test::book(sheet_data(row(BAD_CELL)));
    // The second sheet has a link that works and lacks only the name, so the missing name alone
    // decides the message.
    unnamed.set("xl/workbook.xml", package_test::workbook("<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                                          "<sheet sheetId=\"2\" r:id=\"rId1\"/></sheets>"));
    Package unlinked = package_test::book(sheet_data(row(BAD_CELL)));
    // Here the name is present and the r:id attribute is absent. The next package has the
    // attribute but with an id that leads to no part, and that gets a different message.
    unlinked.set("xl/workbook.xml",
                 package_test::workbook("<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                        "<sheet name=\"S2\" sheetId=\"2\"/></sheets>"));
    Package no_link = package_test::book(sheet_data(row(BAD_CELL)));
    no_link.set("xl/workbook.xml", package_test::workbook("<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                                          "<sheet name=\"S2\" sheetId=\"2\" r:id=\"rId7\"/></sheets>"));
    // The reader lists only "sheet" elements; the plan takes every child.
    Package foreign = package_test::book(sheet_data(row(BAD_CELL)));
    foreign.set("xl/workbook.xml", package_test::workbook("<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                                          "<chart name=\"Extra\" r:id=\"rId1\"/></sheets>"));
    // The element <x/> splits the formula's text in two. This cell is placed beside the refused
    // A1, so the package has a formula to repair as well as one that cannot be handled as plain
    // text.
    const std::string nested = "<c r=\"B1\"><f>1+<x/>1</f></c>";

    // The scope cases separate values that are no index from an index that is too large. With two
    // sheets, 2 is the first index outside and gives SCOPE_OUTSIDE. The value 18446744073709551616
    // is 2^64, one more than 64 bits can hold, and counts as BAD_SCOPE like -1 and the empty text.
    // In the last three cases the message names A1, though the address there is given twice, left
    // out or written as A0.
    std::vector<Case> cases = {
        {"every formula imports", package_test::book(sheet_data(row("<c r=\"A1\"><f>1+1</f><v>2</v></c>"))),
         std::string(msg::NO_ISSUES)},
        {"a signature entry", package_test::book(sheet_data(row(BAD_CELL))).set("_xmlsignatures/origin.sigs", ""),
         std::string(msg::SIGNED)},
        {"a digital-signature relationship", unsigned_rels, std::string(msg::SIGNATURE_RELATIONSHIP)},
        {"the workbook named in another case", other_case, std::string(msg::NO_WORKBOOK)},
        {"a name holding an element", two_sheets("<definedName name=\"N\">1<b/></definedName>"),
         std::string(msg::NAME_CHILDREN)},
        {"scope -1", two_sheets("<definedName name=\"N\" localSheetId=\"-1\">1</definedName>"),
         std::string(msg::BAD_SCOPE)},
        {"empty scope", two_sheets("<definedName name=\"N\" localSheetId=\"\">1</definedName>"),
         std::string(msg::BAD_SCOPE)},
        {"scope past the 64-bit range",
         two_sheets("<definedName name=\"N\" localSheetId=\"18446744073709551616\">1</definedName>"),
         std::string(msg::BAD_SCOPE)},
        {"scope equal to the sheet count", two_sheets("<definedName name=\"N\" localSheetId=\"2\">1</definedName>"),
         std::string(msg::SCOPE_OUTSIDE)},
        {"a sheet without a name", unnamed, std::string(msg::SHEET_WITHOUT_NAME)},
        {"a sheet without a link", unlinked, std::string(msg::SHEET_WITHOUT_LINK)},
        {"a sheet whose link is missing", no_link, std::string(msg::NO_SHEET_PART)},
        {"a sheet the reader does not list", foreign, std::string(msg::NO_READ_SHEET)},
        {"an element inside a formula", package_test::book(sheet_data(row(std::string(BAD_CELL) + nested))),
         std::string(msg::FORMULA_CHILDREN)},
        {"two cached values", package_test::book(sheet_data(row("<c r=\"A1\"><f>SUM((1,5))</f><v>6</v><v>6</v></c>"))),
         std::string(msg::REPEATED_CACHE)},
        {"one cell given twice", package_test::book(sheet_data(row(std::string(BAD_CELL) + std::string(BAD_CELL)))),
         "'Sheet1'!A1" + std::string(msg::NO_SINGLE_PLACE)},
        {"a cell without an address", package_test::book(sheet_data(row("<c><f>SUM((1,5))</f></c>"))),
         "'Sheet1'!A1" + std::string(msg::NO_SINGLE_PLACE)},
        {"an address that is no cell", package_test::book(sheet_data(row("<c r=\"A0\"><f>SUM((1,5))</f></c>"))),
         "'Sheet1'!A1" + std::string(msg::NO_SINGLE_PLACE)},
    };
    for (const Case& c : cases) {
        auto plan = plan_of(c.package);
        // Stops at the first package that gets a plan, because reading error() from an expected
        // that holds a value is undefined. The message check below only records a failure and lets
        // the remaining cases run.
        ASSERT_FALSE(plan) << c.name;
        EXPECT_EQ(plan.error(), c.message) << c.name;
    }
}

// B1 holds a formula that imports, so the single change shows that sound formulas next to a
// refused one are left out of the plan.
TEST(RepairPlan, ACellWithItsCachedValue) {
    const std::string text =
        package_test::sheet(sheet_data(row(std::string(BAD_CELL) + "<c r=\"B1\"><f>A1+1</f></c>")));
    // The same string is stored in the package and searched for the expected offsets, so the
    // ranges below are positions in the part exactly as stored.
    auto plan = plan_of(package_test::book().set(std::string(SHEET), text));
    ASSERT_TRUE(plan) << plan.error();
    ASSERT_EQ(plan->changes.size(), 1u);
    const repair::Change& c = plan->changes[0];
    EXPECT_EQ(c.issue.formula, "SUM((1,5))");
    EXPECT_EQ(c.issue.message, import::msg::UNION_OF_VALUES);
    // Row and column count from zero, so {"Sheet1", 0, 0} is A1.
    EXPECT_EQ(c.issue.location, import::Location(import::CellPlace{"Sheet1", 0, 0}));
    EXPECT_EQ(c.part, SHEET);
    EXPECT_EQ(c.suggestion, "SUM((1.5))");
    // For a plain formula the range covers only the text between the <f> tags, while `cached`
    // covers the whole <v> element with its tags. Members of a shared group differ: their range
    // takes in the whole <f> element.
    EXPECT_EQ(c.range, span_of(text, "SUM((1,5))"));
    EXPECT_EQ(c.cached, span_of(text, "<v>6</v>"));
    EXPECT_FALSE(c.shared);
    EXPECT_EQ(plan->workbook, "xl/workbook.xml");
    EXPECT_EQ(plan->parts.size(), 5u);
    // The plan keeps the sheet byte for byte. The offsets in its changes would mean nothing
    // against a part that had been rewritten.
    EXPECT_EQ(std::string(plan->parts.at(std::string(SHEET)).begin(), plan->parts.at(std::string(SHEET)).end()), text);
}

TEST(RepairPlan, NamesTakeTheirScopeAndComeFirst) {
    struct Case {
        std::string_view scope_attr;
        std::optional<std::string> scope;
    };
    // A name without the attribute belongs to the whole workbook and has no scope. The other rows
    // show how the index is read: "+1" and "01" both count as 1 and give the second sheet.
    const Case cases[] = {
        {"", std::nullopt},
        {" localSheetId=\"0\"", "Sheet1"},
        {" localSheetId=\"+1\"", "Second"},
        {" localSheetId=\"01\"", "Second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope_attr);
        // The name "Skip" has the formula 1, which imports, and stands ahead of "N" with the same
        // scope. The change must therefore be tied to the second definedName, not simply to the
        // first one found.
        Package p =
            two_sheets("<definedName name=\"Skip\"" + std::string(c.scope_attr) +
                       ">1</definedName><definedName name=\"N\"" + std::string(c.scope_attr) + ">(1,5)</definedName>");
        auto plan = plan_of(p);
        ASSERT_TRUE(plan) << plan.error();
        // The two changes are the name N and the cell A1 that two_sheets puts in the first sheet.
        // The name is expected at index 0 although the cell is refused as well.
        ASSERT_EQ(plan->changes.size(), 2u);
        const repair::Change& name = plan->changes[0];
        EXPECT_EQ(name.issue.location, import::Location(import::NamePlace{"N", c.scope}));
        EXPECT_EQ(name.part, "xl/workbook.xml");
        EXPECT_EQ(name.range, span_of(p.parts["xl/workbook.xml"], "(1,5)"));
        // A defined name has no stored result, so there is no cached range to report.
        EXPECT_FALSE(name.cached);
        EXPECT_EQ(name.suggestion, "(1.5)");
        EXPECT_EQ(plan->changes[1].part, SHEET);
    }
}

// A group of three in A1:A3, each member refused for its union of values.
std::string group_of_three(std::string_view extra = "") {
    // Only A1 carries the formula text and the group's area; A2 and A3 refer to it through si="0".
    // The reference B1 is relative, so the members stand for formulas with B2 and B3. A3 has no
    // <v>, which gives the test one member without a cached value.
    return sheet_data(row("<c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">SUM((1,5))+B1</f><v>1</v></c>") +
                      row("<c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>2</v></c>", 2) +
                      row("<c r=\"A3\"><f t=\"shared\" si=\"0\"/></c>" + std::string(extra), 3));
}

TEST(RepairPlan, EveryMemberOfAFailingGroupIsAChange) {
    const std::string text = package_test::sheet(group_of_three());
    auto plan = plan_of(package_test::book().set(std::string(SHEET), text));
    ASSERT_TRUE(plan) << plan.error();
    ASSERT_EQ(plan->changes.size(), 3u);
    const std::string f1 = "<f t=\"shared\" ref=\"A1:A3\" si=\"0\">SUM((1,5))+B1</f>";
    const std::string member = "<f t=\"shared\" si=\"0\"/>";
    // The ranges take in whole <f> elements, because A2 and A3 have no formula text that could be
    // replaced. The two member elements are spelled alike, so A3 is found as the second
    // occurrence.
    const Range ranges[] = {span_of(text, f1), span_of(text, member), span_of(text, member, 1)};
    const std::optional<Range> cached[] = {span_of(text, "<v>1</v>"), span_of(text, "<v>2</v>"), std::nullopt};
    for (std::size_t i = 0; i < 3; ++i) {
        const repair::Change& c = plan->changes[i];
        SCOPED_TRACE(i);
        // Each member reports the formula it stands for, shifted to its own row: at i = 2 that is
        // SUM((1,5))+B3, although A3 stores no text.
        EXPECT_EQ(c.issue.formula, "SUM((1,5))+B" + std::to_string(i + 1));
        EXPECT_EQ(c.issue.message, std::string(import::msg::UNION_OF_VALUES) + std::string(msg::GROUP_NOTE));
        EXPECT_EQ(c.range, ranges[i]);
        EXPECT_EQ(c.cached, cached[i]);
        ASSERT_TRUE(c.shared);
        EXPECT_EQ(c.shared->group, 0u);
        EXPECT_EQ(c.shared->f.attr("t"), "shared");
        // The suggestion is made from the shifted formula, so for A2 it is SUM((1.5))+B2 and not a
        // copy of the text stored in A1.
        EXPECT_EQ(c.suggestion, "SUM((1.5))+B" + std::to_string(i + 1));
    }
}

TEST(RepairPlan, MembersTheEngineDidNotRefuseAreAddedWithTheGroupNote) {
    // The array formula at B2 covers B2:C3, so the engine passes over the
    // two lower members of the group C1:C3 and refuses only C1.
    const std::string cells = row("<c r=\"C1\"><f t=\"shared\" ref=\"C1:C3\" si=\"4\">SUM((1,5))+A1</f></c>") +
                              row("<c r=\"B2\"><f t=\"array\" ref=\"B2:C3\">1+1</f></c>"
                                  "<c r=\"C2\"><f t=\"shared\" si=\"4\"/></c>",
                                  2) +
                              row("<c r=\"C3\"><f t=\"shared\" si=\"4\"/></c>", 3);
    auto plan = plan_of(package_test::book(sheet_data(cells)));
    ASSERT_TRUE(plan) << plan.error();
    ASSERT_EQ(plan->changes.size(), 3u);
    EXPECT_EQ(plan->changes[0].issue.message, std::string(import::msg::UNION_OF_VALUES) + std::string(msg::GROUP_NOTE));
    // Starts at 1 because C1 was refused by the engine and keeps the engine's message, checked
    // above. C2 and C3 are there only because their group is, and their message says so.
    for (std::size_t i = 1; i < 3; ++i) {
        const repair::Change& c = plan->changes[i];
        EXPECT_EQ(c.issue.message, std::string(msg::GROUP_MEMBER) + std::string(msg::GROUP_NOTE));
        EXPECT_EQ(c.issue.formula, "SUM((1,5))+A" + std::to_string(i + 1));
        EXPECT_EQ(c.issue.location, import::Location(import::CellPlace{"Sheet1", std::uint32_t(i), 2}));
        ASSERT_TRUE(c.shared);
        // The group is identified by its si value, not by its position among the groups: this
        // sheet has one group and the number is still 4.
        EXPECT_EQ(c.shared->group, 4u);
    }
}

TEST(RepairPlan, FormulasWithoutATarget) {
    // Cells the repair cannot address and empty plain formulas are passed
    // over; the refused formula next to them is planned alone.
    const std::string cells =
        row(std::string(BAD_CELL) + "<c r=\"B1\"><f></f><v>1</v></c>" + "<c r=\"C1\"><f>1+1</f></c>");
    // B1 has an empty formula with a cached value and C1 a formula that imports. Neither may stop
    // the plan or appear in it.
    auto plan = plan_of(package_test::book(sheet_data(cells)));
    ASSERT_TRUE(plan) << plan.error();
    ASSERT_EQ(plan->changes.size(), 1u);
    EXPECT_EQ(plan->changes[0].issue.location, import::Location(import::CellPlace{"Sheet1", 0, 0}));
}

// Writes one refused formula per row in column A, so the count passed in is also the number of
// issues: refused_cells(2) fills A1 and A2. Cells added by a test must use other rows, since a
// repeated row number would describe the same row twice.
std::string refused_cells(std::size_t n, std::size_t first_row = 1) {
    std::string rows;
    for (std::size_t i = 0; i < n; ++i) {
        std::string r = std::to_string(first_row + i);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><f>SUM((1,5))</f></c></row>";
    }
    return rows;
}

TEST(RepairPlan, IssueAndChangeLimits) {
    // 2048 issues are still accepted and 2049 are not, which fixes the limit from both sides.
    auto at_limit = plan_of(package_test::book(sheet_data(refused_cells(2048))));
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->changes.size(), 2048u);

    auto over = plan_of(package_test::book(sheet_data(refused_cells(2049))));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), msg::TOO_MANY_ISSUES);

    // 1,999 refused cells and a group of 50 with one refused member (the
    // array formula covers the others): 2,049 changes once they join.
    std::string group =
        "<row r=\"2001\"><c r=\"B2001\"><f t=\"shared\" ref=\"B2001:B2050\" si=\"0\">SUM((1,5))+C2001</f></c>"
        "</row><row r=\"2002\"><c r=\"A2002\"><f t=\"array\" ref=\"A2002:B2050\">1</f></c>"
        "<c r=\"B2002\"><f t=\"shared\" si=\"0\"/></c></row>";
    // Together with B2002 this adds the 49 members B2002 to B2050. The engine refuses the 1,999
    // cells and B2001, which is 2,000 issues and within the issue limit. Joining the members gives
    // 2000 + 49 = 2049 changes, so this plan is stopped by the second limit and not by the first.
    for (int r = 2003; r <= 2050; ++r)
        group += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) +
                 "\"><f t=\"shared\" si=\"0\"/></c></row>";
    auto grown = plan_of(package_test::book(sheet_data(refused_cells(1999) + group)));
    ASSERT_FALSE(grown);
    EXPECT_EQ(grown.error(), msg::TOO_MANY_CHANGES);
}

TEST(RepairPlan, DecimalSuggestion) {
    struct Case {
        std::string_view formula;
        std::optional<std::string> want;
    };
    // A pair is changed only where its parenthesis groups a value. After a name, as in SUM(1,5) or
    // x.(1,5), the comma separates arguments and stays, and text inside quotes is passed over,
    // including a doubled quote. Pairs with a blank, a missing side or a third number are left
    // alone. The last two rows hold a pair that fits and still want no suggestion; "(1.5)+", for
    // one, would still lack an operand.
    const Case cases[] = {
        {"(1,5)", "(1.5)"},
        {"A1*(2,5)", "A1*(2.5)"},
        {"(-1,5)+(2,25)", "(-1.5)+(2.25)"},
        {"(+1,5)", "(+1.5)"},
        {"SUM((1,5))", "SUM((1.5))"},
        {"SUM(1,5)", std::nullopt},
        {"F1(1,5)", std::nullopt},
        {"x.(1,5)", std::nullopt},
        {"_(1,5)", std::nullopt},
        // A value applied to arguments parses; the ")" keeps the second.
        {"(1,5)(2,5)", "(1.5)(2,5)"},
        {"A1:(1,5)", "A1:(1.5)"},
        {"\"(1,5)\"&(2,5)", "\"(1,5)\"&(2.5)"},
        {"\"a\"\"(1,5)\"&(2,5)", "\"a\"\"(1,5)\"&(2.5)"},
        {"'(1,5)'!A1+(2,5)", "'(1,5)'!A1+(2.5)"},
        {"(1,)", std::nullopt},
        {"(,5)", std::nullopt},
        {"(1,5", std::nullopt},
        {"(1,5,6)", std::nullopt},
        {"(1, 5)", std::nullopt},
        {"", std::nullopt},
        {"(1,5)+", std::nullopt},
        {"((1,5),\"a\")", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(repair::decimal_suggestion(c.formula), c.want) << c.formula;
}

}  // namespace TAVRINEL_FILE_LOCAL
