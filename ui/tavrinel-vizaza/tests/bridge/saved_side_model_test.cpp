// The side model as another reader sees it in the saved file.
#include <algorithm>
#include <cstring>

#include "book_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Builds a rule that colours cells of column B, from the first row to last_row, whose value is
// greater than the given one.
TavrinelCondRule greater_than(std::uint32_t last_row, const char* value) {
    TavrinelCondRule r{};
    r.kind = 0;
    r.param = 4;
    r.range_count = 1;
    // A range is first row, first column, last row, last column, all zero-based and inclusive.
    // With last_row 4 and both columns 1 this is B1:B5.
    r.ranges[0][2] = last_row;
    r.ranges[0][1] = r.ranges[0][3] = 1;
    r.flags = 1u << 6;
    r.fill_color = 0xFFC7CE;
    // The struct is zeroed above and the copy stops one byte early, so the text stays terminated
    // even when a long value is cut.
    std::strncpy(r.text1, value, sizeof r.text1 - 1);
    return r;
}

// Sets one or more of each kind of sheet feature in a single book, then compares the complete list
// of lines, so an extra entry in the file fails the test as much as a missing one.
TEST(BookSaved, SideModelReadsTheSameInOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    Book b = fresh();
    const char* rows[][2] = {{"Имя", "Число"}, {"а", "1"}, {"б", "20"}, {"в", "3"}, {"г", "40"}};
    for (std::uint32_t r = 0; r < 5; ++r)
        for (std::uint32_t c = 0; c < 2; ++c) ASSERT_TRUE(b.set_input(0, r, c, rows[r][c]));
    ASSERT_EQ(tavrinel_book_set_autofilter(b.handle(), 0, 1, 0, 0, 4, 1), 0) << last_error();
    ASSERT_TRUE(b.set_filter_values(0, 0, std::vector<std::string>{"а", "в"}));
    // Read back as at least 2 and at most 30; the final true joins the two conditions with "and".
    ASSERT_TRUE(b.set_filter_cond(0, 1, filter::Custom{3, "2", 5, "30", true}));
    ASSERT_TRUE(b.set_comment(0, 1, 0, "Проверить", "Иван"));
    ASSERT_TRUE(b.set_hyperlink(0, 2, 0, "https://example.org/", ""));
    ASSERT_TRUE(b.set_hyperlink(0, 3, 0, "", "'Лист1'!B2"));
    const std::vector<TavrinelCondRule> rules{greater_than(4, "10")};
    ASSERT_TRUE(b.set_cond_rules(0, rules));
    // The flag 1 means rows and 0 columns. Indexes 1 to 3 are rows 2 to 4 in the file, and columns
    // 3 to 4 below become 4 to 5.
    ASSERT_EQ(tavrinel_book_set_outline_level(b.handle(), 0, 1, 1, 3, 1), 0) << last_error();
    ASSERT_EQ(tavrinel_book_set_outline_level(b.handle(), 0, 0, 3, 4, 1), 0) << last_error();
    const char* goods[][2] = {{"Товар", "Цена"}, {"чай", "10"}, {"сок", "5"}};
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t c = 0; c < 2; ++c) ASSERT_TRUE(b.set_input(0, 10 + r, 4 + c, goods[r][c]));
    auto table = b.add_table(0, tavrinel_vizaza::grid::Range::make(10, 4, 12, 5), true, "TableStyleLight9");
    ASSERT_TRUE(table) << table.error();
    // The empty style option leaves TableStyleLight9 in place, and the four flags appear as 1001
    // in the expected line.
    ASSERT_TRUE(b.set_table_style(*table, std::nullopt, true, false, false, true));
    // The totals row extends the table by one: E11:F13 as created becomes E11:F14.
    ASSERT_TRUE(b.set_table_totals(*table, true));
    // No name was passed when the table was added, so the expected line is built from the one the
    // book reports.
    const std::string table_name = b.tables().at(0).name;
    ASSERT_TRUE(b.add_validation(0, tavrinel_vizaza::grid::Range::make(1, 1, 4, 1), 1, 0, "1", "100", "от 1 до 100"));
    // The list separator is typed as a semicolon and is expected as a comma in the file.
    ValidationRule list{"да;нет", "", "", "Выберите", "", "", 3, 0, 1};
    ASSERT_TRUE(b.add_validation_rule(0, tavrinel_vizaza::grid::Range::make(6, 0, 8, 0), list));
    ASSERT_TRUE(b.protect_sheet(0, "", 0));
    ASSERT_TRUE(b.protect_workbook(true, ""));

    TempDir dir;
    const auto path = dir / "side.xlsx";
    ASSERT_TRUE(b.save_xlsx(path.string()));
    auto lines = vizaza_test::run_reference("bridge/saved_side_model.py", read_file(path));
    // Both lists are sorted, so the order in which the script prints does not matter, nor does the
    // table line being appended last.
    std::ranges::sort(lines);
    std::vector<std::string> expected{
        "workbook lock 1",
        "Лист1 protected 1",
        "Лист1 autofilter A1:B5",
        "Лист1 values 0 а в",
        "Лист1 custom 1 and greaterThanOrEqual:2 lessThanOrEqual:30",
        "Лист1 note A2 Проверить|Иван",
        "Лист1 link A3 https://example.org/|",
        "Лист1 link A4 |'Лист1'!B2",
        "Лист1 rule B1:B5 cellIs greaterThan 10",
        "Лист1 validation B2:B5 whole between 1 100 stop от 1 до 100 -",
        "Лист1 validation A7:A9 list between \"да,нет\" - warning - Выберите",
        "Лист1 row level 2 1",
        "Лист1 row level 3 1",
        "Лист1 row level 4 1",
        "Лист1 col level 4 5 1",
    };
    expected.push_back("Лист1 table " + table_name + " E11:F14 TableStyleLight9 1001 header totals");
    std::ranges::sort(expected);
    EXPECT_EQ(lines, expected);
}

}  // namespace TAVRINEL_FILE_LOCAL
