// The repair over books other programs wrote (tests/data/make_repair_books.py):
// what each plan holds or why it is refused, and copies made with the
// suggestions that our reader, python's zipfile and difflib, and openpyxl
// accept as changed only where the plan said.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/repair/repair.h"
#include "tavrinel-calc-xlsx/repair/spans.h"
#include "tavrinel-calc/formula/address.h"
#include "tools.h"

namespace repair = tavrinel_calc_xlsx::repair;
namespace msg = repair::msg;
namespace import = tavrinel_calc_xlsx::import;
namespace fs = std::filesystem;

namespace TAVRINEL_FILE_LOCAL {

// Turns the file's chars into unsigned bytes, the form Plan::make takes.
std::vector<std::uint8_t> bytes_of(const fs::path& path) {
    std::string s = sheet_test::read_file(path);
    return {s.begin(), s.end()};
}

// For example, "shared" becomes books/repair-shared.xlsx under the test data folder.
fs::path book(std::string_view name) {
    return fs::path(TAVRINEL_TEST_DATA) / "books" / ("repair-" + std::string(name) + ".xlsx");
}

// The suggestion where there is one, else the stored formula.
std::vector<std::string> suggested(const repair::Plan& plan) {
    std::vector<std::string> out;
    // Keeps the order of the changes and gives one text for each, as apply matches texts to
    // changes by index.
    for (const auto& c : plan.changes) out.push_back(c.suggestion.value_or(c.issue.formula));
    return out;
}

// Escapes quotes and backslashes and passes UTF-8 through unchanged. Control characters are not
// escaped, so the text must hold none to be valid JSON.
std::string json_text(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The byte ranges the copy may differ in: each change's, and the workbook's
// calcPr element or the place a new one goes.
std::string allowed_json(const repair::Plan& plan) {
    std::map<std::string, std::vector<repair::Range>> allowed;
    for (const auto& c : plan.changes) {
        // Ranges are byte offsets into the stored part, not into the copy, whose later offsets
        // shift as soon as one edit changes length.
        allowed[c.part].push_back(c.range);
        if (c.cached) allowed[c.part].push_back(*c.cached);
    }
    const auto& wb_bytes = plan.parts.at(plan.workbook);
    // The view borrows the plan's bytes, so no text is copied for parsing.
    auto wb = repair::xml(std::string_view(reinterpret_cast<const char*>(wb_bytes.data()), wb_bytes.size()));
    if (!wb) throw std::runtime_error(wb.error());
    // Elements and spans share one index, with the root at 0. That is why the loops start at 1 and
    // test for parent 0.
    const auto elements = repair::nodes(wb->root);
    std::optional<repair::Range> calc;
    // Looks at direct children of the root. Books with two calcPr elements do not get this far,
    // since apply has refused them.
    for (std::size_t i = 1; i < elements.size(); ++i)
        if (wb->spans[i].parent == std::optional<std::size_t>(0) && std::string_view(elements[i]->name) == "x:calcPr")
            calc = repair::Range{wb->spans[i].start, wb->spans[i].end};
    // None stored: the only insertion is at some root child's start or the
    // root's end; allow any of them, the diff shows which one was used.
    if (calc) {
        // The whole element is open to change, because its attributes are rewritten together.
        allowed[plan.workbook].push_back(*calc);
    } else {
        for (std::size_t i = 1; i < elements.size(); ++i)
            if (wb->spans[i].parent == std::optional<std::size_t>(0))
                allowed[plan.workbook].push_back({wb->spans[i].start, wb->spans[i].start});
        // Start and end are equal, which marks an insertion point: new bytes may appear there but
        // no stored byte may vanish. This one lies just before the root's end tag.
        allowed[plan.workbook].push_back({wb->spans[0].inner_end, wb->spans[0].inner_end});
    }
    // Builds an object of part names to range lists, such as {"p":[[10,20],[30,30]]}. A length
    // above 1 means a part has already been written and a comma is due.
    std::string out = "{";
    for (const auto& [part, ranges] : allowed) {
        if (out.size() > 1) out += ",";
        out += json_text(part) + ":[";
        for (std::size_t i = 0; i < ranges.size(); ++i)
            out += (i ? ",[" : "[") + std::to_string(ranges[i].start) + "," + std::to_string(ranges[i].end) + "]";
        out += "]";
    }
    return out + "}";
}

// Returns two members without outer braces, since the caller places them inside a larger object.
// The texts must be as many as the changes, because both are read with the same index.
std::string formulas_json(const repair::Plan& plan, const std::vector<std::string>& texts) {
    std::string cells, names;
    for (std::size_t i = 0; i < plan.changes.size(); ++i) {
        const auto& loc = plan.changes[i].issue.location;
        if (const auto* c = std::get_if<import::CellPlace>(&loc)) {
            // Places count from zero and references from one, so column 1 in row 0 becomes B1.
            std::string ref = tavrinel_calc::ast::col_name(c->col) + std::to_string(c->row + 1);
            cells += std::string(cells.empty() ? "" : ",") + "[" + json_text(c->sheet) + "," + json_text(ref) + "," +
                     json_text(texts[i]) + "]";
        } else {
            const auto& n = std::get<import::NamePlace>(loc);
            // A name that belongs to no sheet is written with an empty sheet name.
            names += std::string(names.empty() ? "" : ",") + "[" + json_text(n.sheet.value_or("")) + "," +
                     json_text(n.name) + "," + json_text(texts[i]) + "]";
        }
    }
    return "\"cells\":[" + cells + "],\"names\":[" + names + "]";
}

// One expected change. An empty suggestion means that the plan should offer none.
struct Planned {
    std::string place;
    std::optional<std::string> suggestion;
};

// A book ends in one of three ways: refused when planned, planned but refused by apply, or copied
// and read back. Copies are also listed in a manifest for one run of the Python check at the end.
TEST(RepairBooks, PlansAndRefusals) {
    struct Case {
        std::string_view book;
        std::string message;             // the refusal, or empty
        std::vector<Planned> changes{};  // checked when not empty
        std::string applied{};           // apply's refusal with the suggestions, or empty
    };
    // Defined names come before cells. In "decimal" the (1,5) inside a string literal stays as it
    // is while the one outside becomes (2.5) from its own digits. In "shared" the followers get
    // the group's formula moved to their row, so A3 refers to B3. The pair 2048 and 2049 pins the
    // limit on issues: the first is still planned, one more is refused. An apostrophe in a sheet
    // name is doubled in a cell's place but not in a name's.
    const std::vector<Case> cases = {
        {"decimal",
         "",
         {{"имя 'O'Neil'!Local", "(4.5)*2"},
          {"имя Rate", "(1.5)"},
          {"'Данные'!B1", "SUM((1.5))"},
          {"'Данные'!C1", "A1*(2.5)"},
          {"'Данные'!D1", "(-1.5)+(2.25)"},
          {"'Данные'!E1", "\"x(1,5)\"&(2.5)"},
          {"'O''Neil'!A1", "SUM((3.5))"}}},
        {"shared",
         "",
         {{"'Sheet1'!A1", "SUM((1.5))"},
          {"'Sheet1'!A2", "SUM((1.5))+B2"},
          {"'Sheet1'!A3", "SUM((1.5))+B3"},
          {"'Sheet1'!A4", "SUM((1.5))+B4"}}},
        {"calc-twice", "", {{"'Sheet1'!A1", "SUM((1.5))"}}, std::string(msg::REPEATED_CALC)},
        {"scope-plus", "", {{"имя 'Sheet2'!Part", "(2.5)"}, {"'Sheet1'!A1", "SUM((1.5))"}}},
        {"scope-bad", std::string(msg::BAD_SCOPE)},
        {"scope-out", std::string(msg::SCOPE_OUTSIDE)},
        {"signed-entry", std::string(msg::SIGNED)},
        {"signed-rel", std::string(msg::SIGNATURE_RELATIONSHIP)},
        {"utf16", std::string(repair::spans::msg::NOT_UTF8)},
        {"doctype", std::string(repair::spans::msg::DTD)},
        {"two-v", std::string(msg::REPEATED_CACHE)},
        {"2048", ""},
        {"2049", std::string(msg::TOO_MANY_ISSUES)},
    };
    std::string manifest = "[";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        const auto source = bytes_of(book(c.book));
        // Stops on an empty source here, so it is not mistaken for one of the refusals below.
        ASSERT_FALSE(source.empty());
        auto plan = repair::Plan::make(source);
        if (!c.message.empty()) {
            ASSERT_FALSE(plan);
            EXPECT_EQ(plan.error(), c.message);
            continue;
        }
        ASSERT_TRUE(plan) << plan.error();
        if (!c.changes.empty()) {
            // The counts must agree before the loop, which indexes both lists together.
            ASSERT_EQ(plan->changes.size(), c.changes.size());
            for (std::size_t i = 0; i < c.changes.size(); ++i) {
                EXPECT_EQ(plan->changes[i].issue.place(), c.changes[i].place);
                EXPECT_EQ(plan->changes[i].suggestion, c.changes[i].suggestion) << c.changes[i].place;
            }
        }
        const auto texts = suggested(*plan);
        auto copy = plan->apply(texts);
        // The plan itself was fine; the refusal appears once the texts are applied.
        if (!c.applied.empty()) {
            ASSERT_FALSE(copy);
            EXPECT_EQ(copy.error(), c.applied);
            continue;
        }
        ASSERT_TRUE(copy) << copy.error();
        auto read = tavrinel_calc_xlsx::read_xlsx(*copy);
        ASSERT_TRUE(read);
        auto checked = import::to_workbook_checked(*read);
        EXPECT_TRUE(checked) << checked.error().display();
        fs::path out = sheet_test::scratch() / ("repaired-" + std::string(c.book) + ".xlsx");
        // The copy stays on disk because the Python script opens it after the loop, by the path in
        // the manifest.
        sheet_test::write_file(out, std::string(copy->begin(), copy->end()));
        if (c.book == "2048") continue;  // checked by our reader; too many edits for a quick diff
        if (manifest.size() > 1) manifest += ",";
        // Gives the script what it needs to judge a copy: both files, the byte ranges that may
        // differ, and the formulas it should find.
        manifest += "{\"source\":" + json_text(book(c.book).string()) + ",\"repaired\":" + json_text(out.string()) +
                    ",\"allowed\":" + allowed_json(*plan) + "," + formulas_json(*plan, texts) + "}";
    }
    manifest += "]";

    // Stands after the loop, so the checks by our own reader have already run whether or not
    // openpyxl is there.
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "openpyxl (python3-openpyxl)");
    fs::path list = sheet_test::scratch() / "repairs.json";
    sheet_test::write_file(list, manifest);
    EXPECT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("check_repairs.py") + " " +
                                sheet_test::quote(list.string())))
        << sheet_test::last_stderr();
}

TEST(RepairBooks, DeclaredSizesAtTheCapAndOneByteOver) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("xlsxwriter"), "python3-xlsxwriter");
    // The large books are generated into the scratch folder during the test by the script's --big
    // option.
    const fs::path folder = sheet_test::scratch() / "big";
    fs::create_directories(folder);
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("make_repair_books.py") + " --big " +
                                sheet_test::quote(folder.string())))
        << sheet_test::last_stderr();
    {
        // The inner block ends this plan's life before the second book is loaded, so the two large
        // plans are not in memory together.
        auto plan = repair::Plan::make(bytes_of(folder / "repair-256mib.xlsx"));
        ASSERT_TRUE(plan) << plan.error();
        EXPECT_EQ(plan->changes.size(), 1u);
    }
    // Together with the book above, this fixes the boundary as inclusive: a size at the cap is
    // planned, and one byte more is refused when the plan is made.
    auto over = repair::Plan::make(bytes_of(folder / "repair-256mib-over.xlsx"));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), msg::TOO_LARGE);
}

}  // namespace TAVRINEL_FILE_LOCAL
