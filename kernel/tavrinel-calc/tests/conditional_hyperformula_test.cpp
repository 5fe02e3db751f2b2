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
#include "testing/reference.h"

using namespace engine_test;

namespace {

// Rows filled and rows read by the aggregates are the same set, 1 to this number.
constexpr int kRows = 40;

// Column A holds what the criteria test (numbers, dates, text, text that
// reads as a number, logicals, gaps); B the values summed; C a second
// criteria column.
std::vector<std::pair<std::string, std::string>> generate_sheet(unsigned seed) {
    // The entries ="10" and ="5" are formulas that result in text, which keeps them apart from the
    // typed numbers 10 and 5. An empty entry means the cell is never set.
    static const char* const kA[] = {
        "0",  "1",     "5",       "9",      "10",   "10.5",       "12",         "20",         "-3",
        "100", "apple", "Apricot", "banana", "a*b",  "*star",      "x~y",        "ab",         "b",
        "=\"10\"", "=\"5\"", "TRUE", "FALSE", "",   "2024-01-04", "2024-01-05", "2024-02-01", "apple pie",
    };
    static const char* const kB[] = {"1", "2.5", "-4", "10", "0", "7", "x", "", "TRUE", "1000"};
    // The second conditions used below, ">0", "<>" and "<3", each accept some of these entries and
    // turn down others.
    static const char* const kC[] = {"0", "1", "2", "3", "-1", "", "y"};
    std::mt19937 rng(seed);
    // A plain modulo on mt19937, whose sequence the standard fixes, gives the same sheet for a
    // seed under any standard library; the standard distributions do not promise that.
    auto pick = [&](const auto& pool) { return std::string(pool[rng() % std::size(pool)]); };
    std::vector<std::pair<std::string, std::string>> cells;
    for (int r = 1; r <= kRows; ++r) {
        // A braced list is evaluated left to right, so a row draws for A, B and C in that order. A
        // gap still uses up its draw and does not shift the cells after it.
        for (auto [col, text] : {std::pair{"A", pick(kA)}, {"B", pick(kB)}, {"C", pick(kC)}})
            if (!text.empty()) cells.push_back({col + std::to_string(r), text});
    }
    return cells;
}

// Each entry is pasted into a formula as written, so the inner quotes belong to it: "10" is a text
// criterion, while 10 and TRUE are passed as a number and a logical.
const char* const kCriteria[] = {
    "\"a*\"",   "\"~*\"",         "\"*~*\"",        "\"a?*\"",       "\">=10\"",  "\"<>\"",    "\"\"",
    "\"=\"",    "\"10\"",         "10",             "\"<>10\"",      "\">=2024-01-05\"", "\"<2024-01-05\"",
    "\"2024-01-05\"", "\"apple\"", "\"APPLE\"",     "\"<>apple\"",   "\">b\"",    "\"<=b\"",   "TRUE",
    "\"TRUE\"", "\"=10\"",        "\"<5\"",         "\"*\"",         "\"?????\"", "\">=10.5\"", "\"<>a*\"",
    "\"*pie\"", "\"=apple\"",
};

// Criteria where the rules here deliberately differ from HyperFormula's:
// - Text that reads as a number is not equal to that number, so "<>10"
//   matches the text "10" (HyperFormula: it does not).
// - Text compares with text under the ordering operators, case ignored
//   (HyperFormula: #VALUE!).
// - "?" is any one character, so "?????" matches five-character texts only
//   (HyperFormula: "?" does not stand for one character).
const std::set<std::string> kDivergent = {"\"<>10\"", "\">b\"", "\"<=b\"", "\"?????\""};

// Must equal the number of formulas that formulas() adds for one criterion, since the test divides
// by it to find the criterion: formula 13 gives 13 / 6 = 2, the third entry of kCriteria.
constexpr std::size_t kPerCriterion = 6;  // formulas written for each criterion

struct Formula {
    std::string ours;
    std::string theirs;  // HyperFormula has no AVERAGEIFS: its sum over its count of numbers
};

// Keeps the formulas of one criterion together and in the order of kCriteria; the test relies on
// both.
std::vector<Formula> formulas() {
    const std::string a = "A1:A" + std::to_string(kRows), b = "B1:B" + std::to_string(kRows),
                      c = "C1:C" + std::to_string(kRows);
    std::vector<Formula> out;
    auto both = [&](const std::string& f) { out.push_back({f, f}); };
    for (const char* k : kCriteria) {
        both("=COUNTIF(" + a + "," + k + ")");
        both("=SUMIF(" + a + "," + k + "," + b + ")");
        both("=AVERAGEIF(" + a + "," + k + "," + b + ")");
        both("=COUNTIFS(" + a + "," + k + "," + c + ",\">0\")");
        both("=SUMIFS(" + b + "," + a + "," + k + "," + c + ",\"<>\")");
        // An average leaves out texts, logicals and gaps in B, so the divisor may count only rows
        // where B is a number. The extra condition ">=-1E308" does that, as the lowest value in
        // the pool is -4.
        out.push_back({"=AVERAGEIFS(" + b + "," + a + "," + k + "," + c + ",\"<3\")",
                       "=SUMIFS(" + b + "," + a + "," + k + "," + c + ",\"<3\")/COUNTIFS(" + a + "," + k + "," + c +
                           ",\"<3\"," + b + ",\">=-1E308\")"});
    }
    return out;
}

// The kind comes first, so the number 10 ("n 10") cannot pass for the text (s "10"). Seventeen
// significant digits are enough to tell any two doubles apart.
std::string shown(const Value& v) {
    char buf[64];
    switch (v.kind()) {
    case Value::Kind::Empty: return "x";
    case Value::Kind::Number: std::snprintf(buf, sizeof buf, "n %.17g", v.number()); return buf;
    case Value::Kind::Bool: return v.boolean() ? "b TRUE" : "b FALSE";
    case Value::Kind::Error: return "e " + std::string(tavrinel_calc::value::error_text(v.error()));
    case Value::Kind::Text: return "s \"" + std::string(v.text_view()) + "\"";
    default: return "array";
    }
}

// Only two numbers get a tolerance: 1e-12 up to a size of 1, then in proportion, so 1000 allows
// 1e-9. Errors, texts and logicals must match exactly.
bool same(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (a.rfind("n ", 0) == 0 && b.rfind("n ", 0) == 0) {
        double x = std::stod(a.substr(2)), y = std::stod(b.substr(2));
        return std::fabs(x - y) <= 1e-12 * std::max(1.0, std::fabs(x));
    }
    return false;
}

// Returns one line of output for each formula, in list order, or nothing when the command cannot
// be started or fails.
std::vector<std::string> hyperformula_results(const std::vector<std::pair<std::string, std::string>>& cells,
                                const std::vector<Formula>& list) {
    std::string path = testing::TempDir() + "hf_sheet_" + std::to_string(getpid()) + ".txt";
    {
        // The inner block closes the stream, so the whole sheet is on disk before node opens it.
        std::ofstream f(path);
        for (const auto& [where, text] : cells) f << where << "\t" << text << "\n";
        f << "----\n";
        for (const Formula& formula : list) f << formula.theirs << "\n";
    }
    std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node '" + std::string(TAVRINEL_TEST_DATA) +
                      "/hf_sheet_eval.js' '" + path + "'";
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        out.push_back(s);
    }
    // A failed run may have printed some answers; dropping them makes the caller's size check
    // fail.
    if (pclose(p) != 0) out.clear();
    std::remove(path.c_str());
    return out;
}

TEST(ConditionalAggregates, AgreeWithHyperFormulaOnGeneratedSheets) {
    std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/hyperformula/package.json";
    TAVRINEL_REQUIRE_REFERENCE(std::ifstream(module) && std::system("node --version > /dev/null 2>&1") == 0,
                               "node and hyperformula (npm)");
    const auto list = formulas();
    std::map<std::string, int> differences;
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto cells = generate_sheet(seed);
        Book b;
        for (const auto& [where, text] : cells) b.set(where, text);
        // Column AA lies outside the ranges in A to C, so no formula reads another's result.
        // Formula i sits in row i + 1, read back below as row i, column 26, counted from zero.
        for (std::size_t i = 0; i < list.size(); ++i) b.set("AA" + std::to_string(i + 1), list[i].ours);
        b.recalc();
        const auto other = hyperformula_results(cells, list);
        // Has to stop the test here, because the loop below indexes the answers by formula.
        ASSERT_EQ(other.size(), list.size()) << "HyperFormula did not answer every formula";
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string mine = shown(b.wb.value(0, std::uint32_t(i), 26));
            std::string criterion = kCriteria[i / kPerCriterion];
            if (kDivergent.contains(criterion)) {
                // Counted over the three sheets together, as a single sheet may hold no cell that
                // brings the difference out.
                differences[criterion] += !same(mine, other[i]);
                continue;
            }
            EXPECT_TRUE(same(mine, other[i])) << "sheet " << seed << ": " << list[i].ours << ": ours " << mine
                                              << ", HyperFormula " << other[i];
        }
    }
    // An entry that is not spelled exactly as in kCriteria also ends with a count of zero and
    // fails here.
    for (const std::string& criterion : kDivergent)
        EXPECT_GT(differences[criterion], 0) << criterion << " now agrees: drop it from the divergence list";
}

}  // namespace
