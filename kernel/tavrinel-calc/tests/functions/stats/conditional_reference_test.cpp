// Conditional aggregates over generated sheets, checked against HyperFormula
// (npm), an independent spreadsheet engine, run under node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "engine_fixture.h"
#include "hyperformula_driver.h"
#include "testing/reference.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

using hyperformula_driver::same;
using hyperformula_driver::shown;

constexpr int ROWS = 40;

// Column A holds what the criteria test (numbers, dates, text, text that
// reads as a number, logicals, gaps); B the values summed; C a second
// criteria column.
std::vector<std::pair<std::string, std::string>> generate_sheet(unsigned seed) {
    static const char* const COLUMN_A[] = {
        "0",       "1",      "5",       "9",      "10",  "10.5",       "12",         "20",         "-3",
        "100",     "apple",  "Apricot", "banana", "a*b", "*star",      "x~y",        "ab",         "b",
        "=\"10\"", "=\"5\"", "TRUE",    "FALSE",  "",    "2024-01-04", "2024-01-05", "2024-02-01", "apple pie",
    };
    static const char* const COLUMN_B[] = {"1", "2.5", "-4", "10", "0", "7", "x", "", "TRUE", "1000"};
    static const char* const COLUMN_C[] = {"0", "1", "2", "3", "-1", "", "y"};
    std::mt19937 rng(seed);
    auto pick = [&](const auto& pool) { return std::string(pool[rng() % std::size(pool)]); };
    std::vector<std::pair<std::string, std::string>> cells;
    for (int r = 1; r <= ROWS; ++r) {
        for (auto [col, text] : {std::pair{"A", pick(COLUMN_A)}, {"B", pick(COLUMN_B)}, {"C", pick(COLUMN_C)}})
            if (!text.empty()) cells.push_back({col + std::to_string(r), text});
    }
    return cells;
}

const char* const CRITERIA[] = {
    "\"a*\"",
    "\"~*\"",
    "\"*~*\"",
    "\"a?*\"",
    "\">=10\"",
    "\"<>\"",
    "\"\"",
    "\"=\"",
    "\"10\"",
    "10",
    "\"<>10\"",
    "\">=2024-01-05\"",
    "\"<2024-01-05\"",
    "\"2024-01-05\"",
    "\"apple\"",
    "\"APPLE\"",
    "\"<>apple\"",
    "\">b\"",
    "\"<=b\"",
    "TRUE",
    "\"TRUE\"",
    "\"=10\"",
    "\"<5\"",
    "\"*\"",
    "\"?????\"",
    "\">=10.5\"",
    "\"<>a*\"",
    "\"*pie\"",
    "\"=apple\"",
};

// Criteria where the rules here deliberately differ from HyperFormula's:
// - Text that reads as a number is not equal to that number, so "<>10"
//   matches the text "10" (HyperFormula: it does not).
// - Text compares with text under the ordering operators, case ignored
//   (HyperFormula: #VALUE!).
// - "?" is any one character, so "?????" matches five-character texts only
//   (HyperFormula: "?" does not stand for one character).
const std::set<std::string> DIVERGENT = {"\"<>10\"", "\">b\"", "\"<=b\"", "\"?????\""};

constexpr std::size_t PER_CRITERION = 6;  // formulas written for each criterion

struct Formula {
    std::string ours;
    std::string theirs;  // HyperFormula has no AVERAGEIFS: its sum over its count of numbers
};

std::vector<Formula> formulas() {
    const std::string a = "A1:A" + std::to_string(ROWS), b = "B1:B" + std::to_string(ROWS),
                      c = "C1:C" + std::to_string(ROWS);
    std::vector<Formula> out;
    auto both = [&](const std::string& f) { out.push_back({f, f}); };
    for (const char* k : CRITERIA) {
        both("=COUNTIF(" + a + "," + k + ")");
        both("=SUMIF(" + a + "," + k + "," + b + ")");
        both("=AVERAGEIF(" + a + "," + k + "," + b + ")");
        both("=COUNTIFS(" + a + "," + k + "," + c + ",\">0\")");
        both("=SUMIFS(" + b + "," + a + "," + k + "," + c + ",\"<>\")");
        out.push_back({"=AVERAGEIFS(" + b + "," + a + "," + k + "," + c + ",\"<3\")",
                       "=SUMIFS(" + b + "," + a + "," + k + "," + c + ",\"<3\")/COUNTIFS(" + a + "," + k + "," + c +
                           ",\"<3\"," + b + ",\">=-1E308\")"});
    }
    return out;
}

TEST(ConditionalAggregates, AgreeWithHyperFormulaOnGeneratedSheets) {
    TAVRINEL_REQUIRE_REFERENCE(hyperformula_driver::available(), "node and hyperformula (npm)");
    const auto list = formulas();
    std::map<std::string, int> differences;
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto cells = generate_sheet(seed);
        Book b;
        for (const auto& [where, text] : cells) b.set(where, text);
        for (std::size_t i = 0; i < list.size(); ++i) b.set("AA" + std::to_string(i + 1), list[i].ours);
        b.recalc();
        // The formulas in column AA, to the right of every range they read.
        hyperformula_driver::Sheet sheet{cells, {}};
        for (std::size_t i = 0; i < list.size(); ++i) {
            sheet.cells.emplace_back("AA" + std::to_string(i + 1), list[i].theirs);
            sheet.reads.push_back("AA" + std::to_string(i + 1));
        }
        const auto other = hyperformula_driver::evaluate({&sheet, 1});
        ASSERT_EQ(other.size(), list.size()) << "HyperFormula did not answer every formula";
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string mine = shown(b.wb.value(0, std::uint32_t(i), 26));
            std::string criterion = CRITERIA[i / PER_CRITERION];
            if (DIVERGENT.contains(criterion)) {
                differences[criterion] += !same(mine, other[i]);
                continue;
            }
            EXPECT_TRUE(same(mine, other[i]))
                << "sheet " << seed << ": " << list[i].ours << ": ours " << mine << ", HyperFormula " << other[i];
        }
    }
    for (const std::string& criterion : DIVERGENT)
        EXPECT_GT(differences[criterion], 0) << criterion << " now agrees: drop it from the divergence list";
}

}  // namespace TAVRINEL_FILE_LOCAL
