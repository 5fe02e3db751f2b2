// The comparison with another workbook: the kinds of difference, the
// compared area, the limits, opening the file, and selecting the cells.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "app/app_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cmp = tavrinel_vizaza::compare;

// The failure check is an EXPECT because the function returns a value. The book is moved out of
// the result to the caller.
book::Book fresh() {
    auto b = book::Book::make();
    EXPECT_TRUE(b) << b.error();
    return std::move(*b);
}

// A failed ASSERT here ends only this helper, and the calling test goes on with the cell not
// written.
void put(book::Book& b, std::uint32_t sheet, std::uint32_t row, std::uint32_t col, std::string_view text) {
    const auto done = b.set_input(sheet, row, col, text);
    ASSERT_TRUE(done) << text << ": " << done.error();
}

TEST(Compare, KindsOfDifference) {
    book::Book file = fresh(), self = fresh();
    const std::string sheet = self.sheet_name(0);
    put(file, 0, 0, 0, "1");  // constant against formula
    // Both cells show 1, but a formula against a constant still counts as a difference, of kind 1.
    put(self, 0, 0, 0, "=1");
    put(file, 0, 0, 1, "a");  // constants
    put(self, 0, 0, 1, "b");
    // A2 holds the same formula in both books, and the differing C1 below makes its results 5 and
    // 6. Such a pair is kind 2 and reports the values instead of the formula text.
    put(file, 0, 1, 0, "=C1");  // equal formulas over different values
    put(self, 0, 1, 0, "=C1");
    put(file, 0, 0, 2, "5");
    put(self, 0, 0, 2, "6");
    put(self, 0, 1, 1, "=\"\"");  // empty in the file, an empty-looking result here
    put(file, 0, 2, 1, "=\"\"");  // and the other way round
    // The names differ only in case and are not paired: each is reported as a sheet that one book
    // has alone, kind 5 for the open workbook's and kind 6 for the file's.
    ASSERT_TRUE(self.add_sheet("Итоги"));
    ASSERT_TRUE(file.add_sheet("итоги"));
    const cmp::Result r = cmp::compare(file, self);
    // Each entry gives the sheet, the file's text, this workbook's text, row, column and kind.
    // Cells come row by row, and the unpaired sheets follow them.
    const std::vector<cmp::Diff> want = {
        {sheet, "1", "=1", 0, 0, 1}, {sheet, "a", "b", 0, 1, 0},    {sheet, "5", "6", 0, 2, 0},
        {sheet, "5", "6", 1, 0, 2},  {sheet, "", "=\"\"", 1, 1, 3}, {sheet, "=\"\"", "", 2, 1, 4},
        {"Итоги", "", "", 0, 0, 5},  {"итоги", "", "", 0, 0, 6},
    };
    EXPECT_EQ(r.diffs, want);
    EXPECT_FALSE(r.truncated);
    EXPECT_TRUE(r.too_large.empty());
}

TEST(Compare, AreaOfTheLargerUsedRanges) {
    book::Book file = fresh(), self = fresh();
    put(file, 0, 0, 0, "x");
    put(file, 0, 3, 0, "far down");
    // The equal A1 gives no entry. The file reaches down to row 3 and this workbook right to
    // column 4, so the area must take the larger extent in each direction to find both lone cells.
    put(self, 0, 0, 0, "x");
    put(self, 0, 0, 4, "far right");
    const cmp::Result r = cmp::compare(file, self);
    ASSERT_EQ(r.diffs.size(), 2u);
    EXPECT_EQ(r.diffs[0].row, 0u);
    EXPECT_EQ(r.diffs[0].col, 4u);
    EXPECT_EQ(r.diffs[0].kind, 3);
    EXPECT_EQ(r.diffs[1].row, 3u);
    EXPECT_EQ(r.diffs[1].kind, 4);
}

TEST(Compare, Limits) {
    book::Book file = fresh(), self = fresh();
    // One filled cell is enough, since the size of the compared area counts and not the number of
    // filled cells. The sheet is then listed as too large and adds no differences.
    put(self, 0, 1'000, 2'000, "x");  // 1,001 rows of 2,001 columns: 2,003,001 cells
    ASSERT_TRUE(self.add_sheet("Много"));
    ASSERT_TRUE(file.add_sheet("Много"));
    // These cells exist only here, so each one is a difference. The report stops at MAX_DIFFS and
    // sets truncated, and the too large sheet before this one does not keep it from being
    // compared.
    for (std::uint32_t r = 0; r < 5'001; ++r) put(self, 1, r, 0, "d");
    const cmp::Result r = cmp::compare(file, self);
    EXPECT_EQ(r.too_large, std::vector<std::string>{self.sheet_name(0)});
    EXPECT_EQ(r.diffs.size(), cmp::MAX_DIFFS);
    EXPECT_TRUE(r.truncated);
}

TEST(Compare, OpeningTheFileAndSelecting) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "1"));
    ASSERT_TRUE(a.book.set_input(0, 0, 1, "2"));
    ASSERT_TRUE(a.book.set_input(0, 1, 1, "3"));
    const fs::path same = scratch("same.xlsx");
    ASSERT_TRUE(a.book.save_xlsx(same.string()));
    auto done = a.compare_with(same.string());  // the open workbook itself
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, 0u);
    // The saved file keeps the old state, so the three edits are the only differences: B1 and B2
    // changed, and A2 filled where the file has nothing.
    ASSERT_TRUE(a.book.set_input(0, 0, 1, "9"));
    ASSERT_TRUE(a.book.set_input(0, 1, 1, "8"));
    ASSERT_TRUE(a.book.set_input(0, 1, 0, "7"));
    done = a.compare_with(same.string());
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, 3u);
    ASSERT_TRUE(a.compare_report);
    EXPECT_EQ(a.compare_report->name, same.filename().string());
    EXPECT_EQ(a.select_differences(*a.compare_report), 3u);
    const auto areas = a.sel_areas();
    // The selection may split the cells into areas in more than one way, so the areas are spread
    // into single cells before comparing.
    std::set<std::pair<std::uint32_t, std::uint32_t>> cells;
    for (const auto& r : areas)
        for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) cells.emplace(row, col);
    EXPECT_EQ(cells, (std::set<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {1, 0}, {1, 1}}));

    // The content starts like a zip archive but is no workbook. The temporary stream closes at the
    // end of its statement, so the text is written before the comparison opens the file.
    const fs::path broken = scratch("broken.xlsx");
    { std::ofstream(broken) << "PK not a workbook"; }
    const auto failed = a.compare_with(broken.string());
    EXPECT_FALSE(failed);
    ASSERT_TRUE(a.compare_report);
    EXPECT_EQ(a.compare_report->diffs.size(), 3u);  // the old report stays
    fs::remove(same);
    fs::remove(broken);
}

TEST(Compare, SelectingOnAOneSidedSheetSelectsNothing) {
    App a = blank_app();
    // Neither entry names a cell to select: the first concerns the active sheet as a whole, kind
    // 5, and the second is a cell on a different sheet. The count is 0 and the selection stays on
    // H8.
    cmp::CompareDialog report{
        "x.xlsx", {{a.book.sheet_name(0), "", "", 0, 0, 5}, {"Другой", "1", "2", 3, 3, 0}}, {}, 0, false};
    a.anchor = a.cursor = {7, 7};
    EXPECT_EQ(a.select_differences(report), 0u);
    EXPECT_EQ(a.selection(), (grid::Range{7, 7, 7, 7}));
}

// Pairs edited by the openpyxl script, each compared here and there.
TEST(Compare, SameReportAsTheTranscriptionOverEditedPairs) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const fs::path dir = scratch("pairs");
    fs::create_directories(dir);
    constexpr int PAIRS = 60;
    // The script has to run before the loop, as it writes the book and file pairs into the
    // directory. What it prints is the expected report.
    const std::string expected = command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                                "/ui/tavrinel-vizaza/tests/app/data_tools/compare_books.py '" +
                                                dir.string() + "' " + std::to_string(PAIRS));
    std::string got;
    for (int n = 0; n < PAIRS; ++n) {
        App a = blank_app();
        auto own = book::Book::open((dir / ("book-" + std::to_string(n) + ".xlsx")).string());
        ASSERT_TRUE(own) << own.error();
        a.book = std::move(*own);
        a.reset_view();
        const auto done = a.compare_with((dir / ("file-" + std::to_string(n) + ".xlsx")).string());
        ASSERT_TRUE(done) << done.error();
        got += "pair " + std::to_string(n) + "\n";
        // The fields are joined by tabs in the script's order, with rows and columns counted from
        // zero. Any change to this layout must be made in the script too.
        for (const cmp::Diff& d : a.compare_report->diffs)
            got += d.sheet + "\t" + std::to_string(d.row) + "\t" + std::to_string(d.col) + "\t" +
                   std::to_string(d.kind) + "\t" + d.old_text + "\t" + d.new_text + "\n";
        // Selecting takes exactly the report's cells of the active sheet.
        std::set<std::pair<std::uint32_t, std::uint32_t>> want, selected;
        // Kinds above 4 speak of whole sheets and have no cell to select.
        for (const cmp::Diff& d : a.compare_report->diffs)
            if (d.sheet == a.book.sheet_name(a.active_sheet) && d.kind <= 4) want.emplace(d.row, d.col);
        EXPECT_EQ(a.select_differences(*a.compare_report), want.size());
        // When there is nothing to select, the earlier selection stays, so its areas would not
        // match an empty set.
        if (!want.empty())
            for (const auto& r : a.sel_areas())
                for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
                    for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) selected.emplace(row, col);
        if (!want.empty()) EXPECT_EQ(selected, want) << "pair " << n;
    }
    // One comparison over the text of all pairs checks the order of the differences as well as
    // their content.
    EXPECT_EQ(got, expected);
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
