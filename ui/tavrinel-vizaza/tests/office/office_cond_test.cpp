// The window's conditional-format rules as LibreOffice Calc reads our saved
// file: each of the eleven kinds over its own column, the same ranges and
// the kind of rule Calc makes of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cond = tavrinel_vizaza::cond;

TEST(OfficeCond, CalcListsTheSameRulesOverTheSameRanges) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    const std::vector<cond::CondKind> kinds{
        {cond::CellIs{1, "2", "10"}},
        {cond::ContainsText{"чай"}},
        {cond::Duplicates{}},
        {cond::Unique{}},
        {cond::ColorScale{{{0, 0xF8696B, cond::POINT_LOWEST},
                           {50, 0xFFEB84, cond::POINT_PERCENTILE},
                           {0, 0x63BE7B, cond::POINT_HIGHEST}}}},
        {cond::ColorScale{{{1.5, 0xFFFFFF, cond::POINT_NUMBER}, {90, 0x5A8AC6, cond::POINT_PERCENT}}}},
        {cond::DataBar{0x638EC6}},
        {cond::Top10{true, true, 15}},
        {cond::Average{2, true, true}},
        {cond::Expression{"$A1>5"}},
        cond::CondKind::icons("5Quarters"),
        {cond::TimePeriod{5}},
    };
    App a = blank_app();
    std::vector<cond::CondRule> rules;
    for (std::uint32_t c = 0; c < kinds.size(); ++c) {
        cond::CondRule r;
        r.ranges = {{0, c, 9, c}};
        if (c == 0) r.ranges.push_back({20, 0, 20, 3});
        r.kind = kinds[c];
        r.fill = 0xFFC7CE;
        rules.push_back(std::move(r));
    }
    a.store_conds(0, rules);
    const fs::path file = scratch("-cond.xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    std::istringstream lines(command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                            "/ui/tavrinel-vizaza/tests/office/office_cond_reference.py '" +
                                            file.string() + "' 2>&1"));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    std::sort(got.begin(), got.end());
    // Calc's condition operators: 7 not between, 8 duplicate, 9 unique, 13
    // bottom percent, 17 below or equal to the average, 22 contains, 24 a
    // formula; the other entries are scales (1), bars (2), icons (3) and
    // dates (4).
    std::vector<std::string> want{
        "format A1:A10;A21:D21 0/7", "format B1:B10 0/22", "format C1:C10 0/8", "format D1:D10 0/9",
        "format E1:E10 1",           "format F1:F10 1",    "format G1:G10 2",   "format H1:H10 0/13",
        "format I1:I10 0/17",        "format J1:J10 0/24", "format K1:K10 3",   "format L1:L10 4",
    };
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    fs::remove(file);
}

}  // namespace TAVRINEL_FILE_LOCAL
