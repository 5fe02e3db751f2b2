// Autofilters set through the window's commands, saved: the rows the window
// hides against the rows openpyxl reads hidden in the file, the rows
// LibreOffice Calc shows hidden in it, and the rows Calc's own filter of the
// same data hides (value lists, pairs of conditions, top and bottom items);
// and the advanced filter against Calc's, in place and copied.
// Date groups, dynamic periods and colours have no descriptor field Calc's
// filter reads alike, so only the saved rows are compared for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace bf = book::filter;

constexpr std::uint32_t DATA_ROWS = 30;

// Город over six names (one differing only by case), Число 1..31 without a
// repeat, under a header row; the filter over A1:B31.
App cities() {
    App a = blank_app();
    const char* names[] = {"Омск", "Тула", "Орёл", "Самара", "Казань", "омск"};
    std::vector<app::Edit> edits{app::Edit{.input = "Город"}, app::Edit{.input = "Число", .col = 1}};
    for (std::uint32_t i = 0; i < DATA_ROWS; ++i) {
        edits.push_back(app::Edit{.input = names[i % 6], .row = i + 1});
        edits.push_back(app::Edit{.input = std::to_string(i * 7 % 31 + 1), .row = i + 1, .col = 1});
    }
    EXPECT_FALSE(a.apply(std::move(edits)));
    a.anchor = a.cursor = {1, 0};
    EXPECT_FALSE(a.toggle_filter());
    return a;
}

TEST(OfficeFilter, SavedRowsAndCalcsOwnFilterAgree) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno") && vizaza_test::have_python_module("openpyxl"),
                               "python3-uno, LibreOffice Calc and openpyxl");
    struct Case {
        const char* what;
        std::uint32_t column;
        // How Calc states it: "values|text,...", "num|text,...",
        // "pair|and|or,op,value,op,value" (Calc's operator numbers), "top|op|n",
        // ending "|saved" when Calc's own filter decides otherwise.
        const char* office;
        std::function<std::optional<std::string>(App&)> set;
    } cases[] = {
        {"two texts shown", 0, "values|Тула,Казань",
         [](App& a) {
             return a.set_filter_only(0, {"Тула", "Казань"});
         }},
        {"one text hidden", 0, "values|Тула,Орёл,Самара,Казань,омск",
         [](App& a) { return a.set_filter_value(0, std::string("Омск"), false); }},
        {"numbers shown", 1, "num|5,7,31",
         [](App& a) {
             return a.set_filter_only(1, {"5", "7", "31"});
         }},
        {"greater and at most", 1, "pair|and,4,10,7,20",
         [](App& a) {
             return a.set_filter_cond(1,
                                      bf::Custom{.op1 = 2, .text1 = "10", .op2 = 5, .text2 = "20", .match_all = true});
         }},
        {"below or at least", 1, "pair|or,6,4,5,28",
         [](App& a) { return a.set_filter_cond(1, bf::Custom{.op1 = 4, .text1 = "4", .op2 = 3, .text2 = "28"}); }},
        {"begins or ends with", 0, "pair|or,14,о,16,а",
         [](App& a) { return a.set_filter_cond(0, bf::Custom{.op1 = 6, .text1 = "о", .op2 = 8, .text2 = "а"}); }},
        {"contains and does not equal", 0, "pair|and,12,м,3,самара",
         [](App& a) {
             return a.set_filter_cond(
                 0, bf::Custom{.op1 = 10, .text1 = "м", .op2 = 1, .text2 = "самара", .match_all = true});
         }},
        {"top five items", 1, "top|8|5",
         [](App& a) { return a.set_filter_cond(1, bf::Top10{.top = true, .percent = false, .value = 5}); }},
        // Calc's percentage keeps one row more than the share of the count
        // (7 of 30 at 20 %), so only the saved rows are compared.
        {"bottom twenty percent", 1, "top|11|20|saved",
         [](App& a) { return a.set_filter_cond(1, bf::Top10{.top = false, .percent = true, .value = 20}); }},
    };
    std::string list;
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        App a = cities();
        ASSERT_FALSE(c.set(a)) << c.what;
        const auto file = scratch(".xlsx");
        ASSERT_TRUE(a.book.save_xlsx(file.string())) << c.what;
        files.push_back(file);
        std::string hidden;
        for (const std::uint32_t r : book::hidden_lines(a.book, 0, true, 0, DATA_ROWS))
            hidden += (hidden.empty() ? "" : ",") + std::to_string(r);
        list += std::to_string(i) + "\t" + file.string() + "\t" + std::to_string(c.column) + "\t" + c.office + "\t" +
                (hidden.empty() ? "-" : hidden) + "\n";
    }
    const auto lines = vizaza_test::run_reference("office/office_filter_reference.py", list);
    std::size_t ok = 0;
    for (const auto& line : lines) {
        if (line.rfind("ok\t", 0) == 0)
            ++ok;
        else
            ADD_FAILURE() << line;
    }
    EXPECT_EQ(ok, std::size(cases));
    for (const auto& f : files) fs::remove(f);
}

// A list in A1:C12 with wildcard characters in its texts; criteria from F1.
App adv_list(const std::vector<std::vector<std::string>>& criteria) {
    App a = blank_app();
    const std::vector<std::vector<std::string>> list = {
        {"Город", "цена", "Код"}, {"Москва", "150", "a"}, {"Москва", "50", "b"}, {"Мосты", "200", "c"},
        {"Тверь", "10", "d"},     {"Тверь", "300", "e"},  {"*звезда", "5", "f"}, {"Казань", "7", "g"},
        {"Омск", "120", "h"},     {"Москва", "150", "a"}, {"Томск", "60", "i"},  {"Орёл", "80", "j"}};
    std::vector<app::Edit> edits;
    const auto add = [&](const std::vector<std::vector<std::string>>& block, std::uint32_t col0) {
        for (std::uint32_t r = 0; r < block.size(); ++r)
            for (std::uint32_t c = 0; c < block[r].size(); ++c)
                if (!block[r][c].empty()) edits.push_back(app::Edit{.input = block[r][c], .row = r, .col = col0 + c});
    };
    add(list, 0);
    add(criteria, 5);
    EXPECT_FALSE(a.apply(std::move(edits)));
    return a;
}

// Calc's advanced filter over the window's saved list and criteria, its
// patterns handed over as the same anchored regular expressions (Calc's
// descriptor has no wildcard switch): in place the rows it hides, copied the
// first column it writes. Plain texts are left out: the window reads them
// as "begins with", Calc as equality.
TEST(OfficeFilter, AdvancedFilterAgreesWithCalcOnPatternsAndOrRows) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno") && vizaza_test::have_python_module("openpyxl"),
                               "python3-uno, LibreOffice Calc and openpyxl");
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> criteria;
        bool copy;
        bool unique;
    } cases[] = {
        {"a prefix pattern", {{"Город"}, {"Мос*"}}, false, false},
        {"two rows are OR", {{"Город"}, {"Т?ерь"}, {"*ск*"}}, false, false},
        {"two columns are AND", {{"Город", "цена"}, {"Мос*", ">100"}}, false, false},
        {"a number bound OR a pattern", {{"цена", "Город"}, {"<=10", ""}, {"", "К*"}}, false, false},
        {"a literal star by its escape", {{"Город"}, {"~**"}}, false, false},
        {"copied", {{"Город"}, {"*о*"}}, true, false},
        {"copied without repeats", {{"цена"}, {">=100"}}, true, true},
    };
    std::string list;
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        App a = adv_list(c.criteria);
        app::AdvFilterDialog d;
        d.list.text = "A1:C12";
        const std::size_t width = c.criteria.front().size();
        d.criteria.text =
            "F1:" + grid::col_name(static_cast<std::uint32_t>(5 + width - 1)) + std::to_string(c.criteria.size());
        d.copy = c.copy;
        d.unique = c.unique;
        if (c.copy) d.destination.text = "J1";
        ASSERT_TRUE(a.run_adv_filter(d)) << c.what;
        const auto file = scratch(".xlsx");
        ASSERT_TRUE(a.book.save_xlsx(file.string())) << c.what;
        files.push_back(file);
        list += "adv\t" + std::to_string(i) + "\t" + file.string() + "\t" + d.criteria.text + "\t" +
                (c.copy ? "1" : "0") + "\t" + (c.unique ? "1" : "0") + "\n";
    }
    const auto lines = vizaza_test::run_reference("office/office_filter_reference.py", list);
    std::size_t ok = 0;
    for (const auto& line : lines) {
        if (line.rfind("ok\t", 0) == 0)
            ++ok;
        else
            ADD_FAILURE() << line;
    }
    EXPECT_EQ(ok, std::size(cases));
    for (const auto& f : files) fs::remove(f);
}

}  // namespace TAVRINEL_FILE_LOCAL
