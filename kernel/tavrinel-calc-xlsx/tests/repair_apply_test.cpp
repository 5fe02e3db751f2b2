// Applying repair plans: the texts refused and why, the stored XML the
// accepted ones leave, the calculation settings, and the proof by reading
// the copy again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packages.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/repair/repair.h"

namespace repair = tavrinel_calc_xlsx::repair;
namespace msg = repair::msg;
namespace import = tavrinel_calc_xlsx::import;
using package_test::Package;

namespace TAVRINEL_FILE_LOCAL {

// Key of the worksheet both in a plan's parts and in an unzipped copy, so one name serves for the
// stored text and the result.
const std::string SHEET = "xl/worksheets/sheet1.xml";
// Declaration expected on elements the repair writes anew (x:calcPr, x:f). They carry their own
// prefix binding, so they stay valid whatever prefix the surrounding document uses.
const std::string MAIN_NS = " xmlns:x=\"" + std::string(package_test::MAIN) + "\"";

// Wraps the cells in row 1, so references passed in must be A1, B1 and so on.
std::string sheet_data(std::string_view cells) {
    return "<sheetData><row r=\"1\">" + std::string(cells) + "</row></sheetData>";
}

// The inner parentheses make 1,5 a union of two values instead of two arguments, which is what
// gets this cell into a plan. Tests also search the stored sheet for this exact text, so it must
// appear there byte for byte.
constexpr std::string_view BAD_CELL = "<c r=\"A1\"><f>SUM((1,5))</f><v>6</v></c>";

// Throws when no plan can be made, so a test stops with the refusal text instead of reading an
// empty result.
repair::Plan plan_of(const Package& p) {
    auto bytes = p.bytes();
    auto plan = repair::Plan::make(bytes);
    if (!plan) throw std::runtime_error(plan.error());
    return std::move(*plan);
}

// Maps entry names to their unpacked contents. Two entries of one name would leave a single key,
// holding the later contents.
std::map<std::string, std::string> unzip(const std::vector<std::uint8_t>& bytes) {
    auto archive = tavrinel_archive::zip::ZipArchive::open(bytes);
    if (!archive) throw std::runtime_error(archive.error().display());
    std::map<std::string, std::string> out;
    for (const auto& e : archive->entries()) {
        auto data = archive->read(e, 1 << 30);
        if (!data) throw std::runtime_error(data.error().display());
        out[e.name] = std::string(data->begin(), data->end());
    }
    return out;
}

// Copies a stored part as text. A name the plan does not hold throws from at().
std::string part(const repair::Plan& plan, const std::string& name) {
    const auto& bytes = plan.parts.at(name);
    return std::string(bytes.begin(), bytes.end());
}

// Hands a refusal by apply back to the test, while a copy that cannot be unzipped throws, since
// that is never an expected outcome here.
std::expected<std::map<std::string, std::string>, std::string> applied(const repair::Plan& plan,
                                                                       std::vector<std::string> texts) {
    auto bytes = plan.apply(texts);
    if (!bytes) return std::unexpected(bytes.error());
    return unzip(*bytes);
}

TEST(RepairApply, RefusedTexts) {
    // The plan has one change, so exactly one text is the right count and the cases with none or
    // two fail on the count alone.
    const repair::Plan plan = plan_of(package_test::book(sheet_data(BAD_CELL)));
    const std::string place = "'Sheet1'!A1";
    struct Case {
        std::vector<std::string> texts;
        std::string message;
    };
    // Joined to the place with no separator, unlike the two messages below that need ": " added.
    const std::string empty = place + std::string(msg::EMPTY_OR_CONTROL);
    const std::string union_of_values = place + ": " + std::string(import::msg::UNION_OF_VALUES);
    // "=" is empty once its leading sign is taken off, and U+3000 is a space outside ASCII that
    // still counts as blank. U+0085 and 0x7F are control characters above the usual range below
    // 0x20. A bare "1,2" parses as 1 and then stops at the comma, whereas the same comma inside
    // double parentheses is read as a union and gets that message.
    const Case cases[] = {
        {{}, std::string(msg::TEXT_COUNT)},
        {{"1", "2"}, std::string(msg::TEXT_COUNT)},
        {{""}, empty},
        {{"="}, empty},
        {{"   "}, empty},
        {{"\u3000"}, empty},
        {{"A1+1\n"}, empty},
        {{"A1+\t1"}, empty},
        {{"A1+\u00851"}, empty},
        {{"A1\x7F"}, empty},
        {{"SUM("}, place + ": ожидалось значение / expected a value"},
        {{"1,2"}, place + ": лишние символы / unexpected trailing input"},
        {{"SUM((1,5))"}, union_of_values},
        {{"=(A1,\"a\")"}, union_of_values},
    };
    for (const Case& c : cases) {
        auto r = plan.apply(c.texts);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(RepairApply, ACellGetsItsFormulaAndLosesItsCachedValue) {
    // B1 depends on A1 and has a cached value of its own. It is not part of the plan, so its 7
    // must survive in the copy although A1 changes.
    const std::string cells = std::string(BAD_CELL) + "<c r=\"B1\"><f>A1+1</f><v>7</v></c>";
    const repair::Plan plan = plan_of(package_test::book(sheet_data(cells)));
    const std::string stored = part(plan, SHEET);
    struct Case {
        std::string text, stored;
    };
    // One leading "=" is removed, so "==A1*0" is stored as "=A1*0". The characters <, > and & are
    // escaped in element text, while double quotes stay as typed.
    const Case cases[] = {
        {"SUM((1.5))", "<c r=\"A1\"><f>SUM((1.5))</f></c>"},
        {"=SUM((1.5))", "<c r=\"A1\"><f>SUM((1.5))</f></c>"},
        {"==A1*0", "<c r=\"A1\"><f>=A1*0</f></c>"},
        {"IF(B1<2,\"<>&\",B1>1)", "<c r=\"A1\"><f>IF(B1&lt;2,\"&lt;&gt;&amp;\",B1&gt;1)</f></c>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto out = applied(plan, {c.text});
        ASSERT_TRUE(out) << out.error();
        // The expectation starts from the sheet as stored and swaps one cell, so any other changed
        // byte in the part fails the comparison.
        std::string want = stored;
        want.replace(want.find(BAD_CELL), BAD_CELL.size(), c.stored);
        EXPECT_EQ(out->at(SHEET), want);
        // Every part but the two edited ones is carried over as stored.
        EXPECT_EQ(out->size(), plan.parts.size());
        // The workbook part is left out because the calculation settings are written there even
        // when the edited formula is in a sheet.
        for (const auto& [name, bytes] : plan.parts)
            if (name != SHEET && name != plan.workbook)
                EXPECT_EQ(out->at(name), std::string(bytes.begin(), bytes.end())) << name;
    }
    // The texts with and without "=" give one package.
    EXPECT_EQ(plan.apply(std::vector<std::string>{"SUM((1.5))"}), plan.apply(std::vector<std::string>{"=SUM((1.5))"}));
}

TEST(RepairApply, CalculationSettings) {
    // The element expected where the workbook stores no settings: automatic mode and a full
    // recalculation on load, needed because edited cells no longer have a cached value.
    const std::string added = "<x:calcPr" + MAIN_NS + " calcMode=\"auto\" fullCalcOnLoad=\"1\" forceFullCalc=\"1\"/>";
    struct Case {
        std::string name, inner, want;
    };
    // An existing element keeps its other attributes in order, and the three settings follow once
    // each with new values. A new element must respect the schema's order of workbook children:
    // after definedNames, but before oleSize, fileRecoveryPr and extLst. With none of those
    // followers it goes right before the end tag.
    const Case cases[] = {
        {"kept attributes first", "<calcPr calcId=\"191029\" calcMode=\"manual\"/>",
         "<x:calcPr" + MAIN_NS + " calcId=\"191029\" calcMode=\"auto\" fullCalcOnLoad=\"1\" forceFullCalc=\"1\"/>"},
        {"repeated settings replaced", "<calcPr forceFullCalc=\"0\" calcId=\"1\" fullCalcOnLoad=\"0\"></calcPr>",
         "<x:calcPr" + MAIN_NS + " calcId=\"1\" calcMode=\"auto\" fullCalcOnLoad=\"1\" forceFullCalc=\"1\"/>"},
        {"before the end tag", "<definedNames><definedName name=\"K\">1</definedName></definedNames>",
         "<definedNames><definedName name=\"K\">1</definedName></definedNames>" + added},
        {"before the first follower", "<oleSize ref=\"A1\"/><extLst/>", added + "<oleSize ref=\"A1\"/><extLst/>"},
        {"before a later follower", "<definedNames/><fileRecoveryPr/>",
         "<definedNames/>" + added + "<fileRecoveryPr/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const repair::Plan plan = plan_of(package_test::book(sheet_data(BAD_CELL), c.inner));
        auto out = applied(plan, {"1.5"});
        ASSERT_TRUE(out) << out.error();
        std::string want = part(plan, plan.workbook);
        want.replace(want.find(c.inner), c.inner.size(), c.want);
        EXPECT_EQ(out->at(plan.workbook), want);
    }

    // Making the plan succeeds with two calcPr elements; the refusal comes from apply, which has
    // no single element to replace.
    const repair::Plan two = plan_of(package_test::book(sheet_data(BAD_CELL), "<calcPr/><calcPr/>"));
    EXPECT_EQ(two.apply(std::vector<std::string>{"1"}).error(), msg::REPEATED_CALC);
}

TEST(RepairApply, SharedMembersLeaveTheirGroup) {
    // A1 holds the group's text and range, while A2 and A3 store just the group index. A2 lists
    // its attributes in another order, and A3 has no cached value to remove.
    const std::string rows =
        "<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\" aca=\"1\">SUM((1,5))+B1</f>"
        "<v>1</v></c></row><row r=\"2\"><c r=\"A2\"><f si=\"0\" t=\"shared\" ca=\"1\"/><v>2</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/></c></row></sheetData>";
    const repair::Plan plan = plan_of(package_test::book(rows));
    // Followers without text of their own count as changes too, so the texts below go to A1, A2
    // and A3 in that order.
    ASSERT_EQ(plan.changes.size(), 3u);
    auto out = applied(plan, {"1.5+B1", "B1<B2", "B3&\"&\""});
    ASSERT_TRUE(out) << out.error();
    // The attributes t, ref and si tie a cell to its group and must go, or an edited cell would
    // still point at a shared formula. The flags aca and ca are kept. The whole f element is
    // rewritten here, unlike a plain formula, where the tags stay.
    const std::string want = "<sheetData><row r=\"1\"><c r=\"A1\"><x:f" + MAIN_NS +
                             " aca=\"1\">1.5+B1</x:f></c></row><row r=\"2\"><c r=\"A2\"><x:f" + MAIN_NS +
                             " ca=\"1\">B1&lt;B2</x:f></c></row><row r=\"3\"><c r=\"A3\"><x:f" + MAIN_NS +
                             ">B3&amp;\"&amp;\"</x:f></c></row></sheetData>";
    EXPECT_EQ(out->at(SHEET), package_test::sheet(want));
}

TEST(RepairApply, DefinedNamesChangeOnlyTheirText) {
    // Both names are N and differ in scope alone, so an edit that looked its target up by name
    // could hit the wrong one.
    const std::string names =
        "<definedNames><definedName name=\"N\" localSheetId=\"0\">(1,5)</definedName>"
        "<definedName name=\"N\">(2,5)</definedName></definedNames>";
    const repair::Plan plan = plan_of(package_test::book(sheet_data(BAD_CELL), names));
    ASSERT_EQ(plan.changes.size(), 3u);
    // Texts follow the plan's order, names before cells. A comma between two cell references is
    // accepted for a name, which may stand for a list of ranges.
    auto out = applied(plan, {"1.5", "Sheet1!A1,Sheet1!B1", "SUM((1.5))"});
    ASSERT_TRUE(out) << out.error();
    const std::string& wb = out->at(plan.workbook);
    EXPECT_NE(wb.find("<definedName name=\"N\" localSheetId=\"0\">1.5</definedName>"
                      "<definedName name=\"N\">Sheet1!A1,Sheet1!B1</definedName>"),
              std::string::npos)
        << wb;
    // A cell list is no formula of one cell.
    EXPECT_EQ(plan.apply(std::vector<std::string>{"1", "1", "A1,B1"}).error(),
              "'Sheet1'!A1: лишние символы / unexpected trailing input");
}

TEST(RepairApply, TheCopyOpensWithoutIssues) {
    const repair::Plan plan = plan_of(package_test::book(sheet_data(BAD_CELL)));
    auto bytes = plan.apply(std::vector<std::string>{"SUM((1.5))"});
    ASSERT_TRUE(bytes) << bytes.error();
    auto read = tavrinel_calc_xlsx::read_xlsx(*bytes);
    ASSERT_TRUE(read);
    // The checked conversion is the proof: it would return an error if a formula still had an
    // issue.
    auto book = import::to_workbook_checked(*read);
    ASSERT_TRUE(book) << book.error().display();
    EXPECT_EQ(read->sheets[0].cells[0].formula->first, "SUM((1.5))");
    // Applying does not change the plan: a second call gives the same bytes.
    EXPECT_EQ(plan.apply(std::vector<std::string>{"SUM((1.5))"}), bytes);
}

TEST(RepairApply, PlansThatDoNotHold) {
    // Each case copies this valid plan and spoils one thing, so the message can be traced to that
    // one change. B1 holds a plain value for the last case.
    const repair::Plan good =
        plan_of(package_test::book(sheet_data(std::string(BAD_CELL) + "<c r=\"B1\"><v>1</v></c>")));
    struct Case {
        std::string name;
        repair::Plan plan;
        std::string message;
    };
    std::vector<Case> cases;
    {
        repair::Plan p = good;
        p.changes.push_back(p.changes[0]);
        cases.push_back({"two edits of one range", p, std::string(msg::OVERLAPPING)});
    }
    {
        repair::Plan p = good;
        // One past the size is the smallest end that lies outside the part.
        p.changes[0].range.end = p.parts.at(SHEET).size() + 1;
        // The stretched range would also cover the cached value's range, which gives the same
        // message. Dropping the cached range leaves the end as the sole cause.
        p.changes[0].cached.reset();
        cases.push_back({"past the end", p, std::string(msg::OVERLAPPING)});
    }
    {
        repair::Plan p = good;
        // The byte 0xFF cannot occur in UTF-8. Added at the end, it leaves the planned ranges
        // pointing at the same bytes.
        p.parts.at(SHEET).push_back(0xFF);
        cases.push_back({"not UTF-8", p, std::string(msg::PART_NOT_UTF8)});
    }
    {
        // Planned for B1, which reads back with no formula at all.
        repair::Plan p = good;
        // Row 0 and column 1, counted from zero. The byte range still belongs to A1, so the edit
        // itself fits and the mismatch appears when the copy is read again.
        p.changes[0].issue.location = import::CellPlace{"Sheet1", 0, 1};
        cases.push_back({"another cell", p, std::string(msg::READ_BACK)});
    }
    for (Case& c : cases) {
        // One valid text per change, including the duplicated one, so neither the count nor the
        // text checks can refuse first.
        std::vector<std::string> texts(c.plan.changes.size(), "1.5");
        auto r = c.plan.apply(texts);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
