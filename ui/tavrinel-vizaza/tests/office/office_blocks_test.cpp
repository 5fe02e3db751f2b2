// Moving, copying and filling blocks beside LibreOffice Calc doing the same
// on the same workbook, both files read back through openpyxl.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using grid::Range;
namespace kind = app::fill_kind;

// input_cell gives back an error when it refuses the text. A failed ASSERT here leaves only this
// helper; the calling test goes on.
void set(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// Values, formulas inside and outside the block, a merge, a note, a link
// and a validation rule.
App block_fixture() {
    App a = blank_app();
    set(a, 0, 0, "1");
    set(a, 0, 1, "=A1*10");
    set(a, 1, 0, "x");
    set(a, 1, 1, "=СУММ(A1:B1)");
    set(a, 0, 3, "=B1+1");
    set(a, 3, 0, "merged");
    // Merges A4:B4, the last row of the block A1:B4 that the first job moves. EXPECT is used
    // because ASSERT can't return from a function that yields an App.
    EXPECT_TRUE(book::merge(a.book, 0, 3, 0, 3, 1));
    EXPECT_TRUE(a.book.set_comment(0, 0, 0, "заметка", "автор"));
    EXPECT_TRUE(a.book.set_hyperlink(0, 1, 1, "https://example.org/", ""));
    EXPECT_TRUE(a.book.add_validation(0, {1, 0, 1, 0}, 1, 0, "1", "9", ""));
    // The edits above went straight to the book, so the window's layout of the sheet is loaded
    // again.
    a.load_layout(0);
    return a;
}

// Swaps a saved book into a blank app, then resets the view, which was set up for the blank book.
App opened(const fs::path& file) {
    App a = blank_app();
    auto book = book::Book::open(file.string());
    EXPECT_TRUE(book) << book.error();
    a.book = std::move(*book);
    a.reset_view();
    return a;
}

// The same operation told twice: op, source and target go to the reference script as text, while
// ours performs it in the application and returns an error text, or nothing on success.
struct Job {
    std::string op;
    std::function<App()> fixture;
    Range source, target;
    std::function<std::optional<std::string>(App&)> ours;
    // Why the office suite's result differs, where it does.
    const char* differs = nullptr;
};

TEST(OfficeBlocks, MovesCopiesAndFillsEqualTheOfficeSuites) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno") && have_openpyxl(),
                               "python3-uno, LibreOffice Calc and openpyxl");
    // Returns a fixture to be run later, so it captures the inputs and the format by value. The
    // inputs go down column A from A1, and an empty format leaves the cells as typed.
    const auto numbers = [](std::vector<std::string> inputs, std::string format) {
        return [inputs, format] {
            App a = blank_app();
            for (std::uint32_t i = 0; i < inputs.size(); ++i) {
                EXPECT_FALSE(a.input_cell(i, 0, inputs[i]));
                if (!format.empty()) EXPECT_TRUE(a.book.set_format(0, i, 0, format));
            }
            return a;
        };
    };
    // Takes the kind and unit first and the ranges second, and ends in the function a Job stores;
    // each layer copies what it needs, as the call comes after these arguments are gone.
    const auto fill = [](std::uint8_t k, std::uint8_t unit) {
        return [k, unit](const Range& s, const Range& t) {
            return [k, unit, s, t](App& a) { return a.fill_drop(s, t, k, unit); };
        };
    };
    const Range a1a2{0, 0, 1, 0}, a1{0, 0, 0, 0}, a1a8{0, 0, 7, 0};
    const std::vector<Job> jobs = {
        {"move",
         block_fixture,
         {0, 0, 3, 1},
         {4, 4, 7, 5},
         [](App& a) {
             return a.move_range({0, 0, 3, 1}, {4, 4, 7, 5}, false);
         }},
        {"move",
         block_fixture,
         {0, 0, 1, 1},
         {0, 2, 1, 3},
         [](App& a) {
             // Lands on C1:D2 and so overwrites D1, the outside formula that refers to B1 in the
             // moved block.
             return a.move_range({0, 0, 1, 1}, {0, 2, 1, 3}, false);
         }},
        {"copy",
         block_fixture,
         {0, 0, 1, 1},
         {4, 3, 5, 4},
         [](App& a) {
             return a.move_range({0, 0, 1, 1}, {4, 3, 5, 4}, true);
         }},
        {"fill", numbers({"1", "3"}, ""), a1a2, a1a8, fill(kind::AUTO, 0)(a1a2, a1a8)},
        {"fill", numbers({"10", "8", "6"}, ""), {0, 0, 2, 0}, a1a8, fill(kind::AUTO, 0)({0, 0, 2, 0}, a1a8)},
        {"fill", numbers({"Item 9"}, ""), a1, a1a8, fill(kind::AUTO, 0)(a1, a1a8)},
        {"fill", numbers({"=B1*2"}, ""), a1, a1a8, fill(kind::AUTO, 0)(a1, a1a8)},
        {"fill:linear:1", numbers({"4"}, ""), a1, a1a8, fill(kind::SERIES, 0)(a1, a1a8)},
        {"fill:linear:-2", numbers({"5", "3"}, ""), a1a2, a1a8, fill(kind::SERIES, 0)(a1a2, a1a8)},
        {"fill:day:1", numbers({"31.01.2024"}, "dd.mm.yyyy"), a1, a1a8, fill(kind::DATES, 0)(a1, a1a8)},
        {"fill:weekday:1", numbers({"05.01.2024"}, "dd.mm.yyyy"), a1, a1a8, fill(kind::DATES, 1)(a1, a1a8)},
        {"fill:month:1", numbers({"31.01.2024"}, "dd.mm.yyyy"), a1, a1a8, fill(kind::DATES, 2)(a1, a1a8)},
        {"fill:year:1", numbers({"29.02.2024"}, "dd.mm.yyyy"), a1, a1a8, fill(kind::DATES, 3)(a1, a1a8),
         "a year on from 29 February stays in February (the 28th, and the 29th in a leap year), as a month step "
         "keeps the day within its month; the office suite rolls over to 1 March"},
    };
    std::string input;
    std::vector<fs::path> files;
    for (const Job& job : jobs) {
        App made = job.fixture();
        const fs::path fixture = scratch("-fixture.xlsx"), ours = scratch("-ours.xlsx");
        ASSERT_TRUE(made.book.save_xlsx(fixture.string()));
        // The application starts from the saved fixture, not from the app that built it, so both
        // programs work on the same file.
        App a = opened(fixture);
        // Selects the source block, as it would be before a drag.
        a.anchor = {job.source.first_row, job.source.first_col};
        a.cursor = {job.source.last_row, job.source.last_col};
        const auto error = job.ours(a);
        ASSERT_FALSE(error) << job.op << " " << *error;
        ASSERT_TRUE(a.book.save_xlsx(ours.string()));
        input += job.op + "\t" + fixture.string() + "\t" + ours.string() + "\t" + job.source.a1() + "\t" +
                 job.target.a1() + "\n";
        files.push_back(fixture);
        files.push_back(ours);
    }
    const auto lines = vizaza_test::run_reference("office/office_blocks_reference.py", input);
    // Removed once the script has read them and before the checks, so a failed comparison leaves
    // no files behind.
    for (const auto& f : files) fs::remove(f);
    ASSERT_FALSE(lines.empty());
    // The last line is a count, which catches a script that stopped before the last job; the lines
    // before it are differences.
    EXPECT_EQ(lines.back(), "compared " + std::to_string(jobs.size()));
    std::set<std::string> explained;
    for (const Job& job : jobs)
        if (job.differs) explained.insert(job.op + " " + job.source.a1() + " ");
    std::set<std::string> seen;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto known = std::find_if(explained.begin(), explained.end(),
                                        [&](const std::string& prefix) { return lines[i].starts_with(prefix); });
        if (known == explained.end())
            ADD_FAILURE() << lines[i];
        else
            seen.insert(*known);
    }
    // A listed difference that went away is news too.
    EXPECT_EQ(seen, explained);
}

// Two digits a byte keep tabs, line feeds and commas inside a cell from being taken for
// separators: a tab becomes 09. The bytes must be unsigned, as a negative char from UTF-8 text
// would index before the digits.
std::string hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : s) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The clipboard text of a copy opens in the office suite as the cells the
// window shows: tabs, line feeds and quotes inside cells included.
TEST(OfficeBlocks, ACopysClipboardTextImportsToTheShownCells) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    App a = blank_app();
    // A4 holds =A1, so its shown text is the one with the tab, not the formula.
    const std::vector<std::vector<std::string>> cells = {
        {"a\tb", "say \"hi\"", "z"}, {"1\n2", "Ёж", "z"}, {"\"q\"", "x y", "z"}, {"=A1", "1,5", "z"}};
    for (std::uint32_t r = 0; r < cells.size(); ++r)
        for (std::uint32_t c = 0; c < cells[r].size(); ++c) set(a, r, c, cells[r][c]);
    a.anchor = {0, 0};
    a.cursor = {3, 2};
    // Besides returning the text, the copy leaves the shown cells in a.clip, which serve as the
    // expected values below.
    const std::string text = a.copy_selection();
    const auto lines = vizaza_test::run_reference("office/office_tsv_reference.py", text + "\n");
    ASSERT_EQ(lines.size(), a.clip->texts.size());
    for (std::size_t r = 0; r < lines.size(); ++r) {
        std::string want;
        // Builds a line as the script prints it: the cells of a row in hex, joined by commas.
        for (std::size_t c = 0; c < a.clip->texts[r].size(); ++c) want += (c ? "," : "") + hex(a.clip->texts[r][c]);
        EXPECT_EQ(lines[r], want) << "row " << r;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
