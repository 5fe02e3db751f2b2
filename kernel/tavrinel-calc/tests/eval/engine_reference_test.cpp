// Operator, coercion and array results checked against HyperFormula (npm),
// an independent spreadsheet engine, run under node.
#include <gtest/gtest.h>
#include "testing/reference.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "engine_fixture.h"
#include "hyperformula_driver.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

using hyperformula_driver::same;

struct Case {
    std::vector<std::pair<const char*, const char*>> cells;  // the cells; the formula cell among them
    const char* read;                                        // the cell to compare
};

// Where the engine's rules deliberately differ from HyperFormula's:
// - 0^0 is #NUM! and 0^-1 is #DIV/0! here (HyperFormula: 1 and #NUM!).
// - Every non-finite result is #NUM! and an underflow is 0 here; HyperFormula
//   answers both 1E308*10 and 1E-300*1E-300 with its own #ERROR! kind.
// - Empty text is no number here: ""+1 is #VALUE! (HyperFormula: 1).
// - Text reads as a number here with thousands groups and parentheses;
//   HyperFormula reads only plain decimals, currency and dates.
// - Numbers compare equal within 2^-48 of the larger here (HyperFormula:
//   its own epsilon of 1e-13), so 1 = 1 + 1E-14 is FALSE here.
const std::set<std::string> DIVERGENT = {
    "=0^0", "=0^-1", "=1E308*10", "=1E-300*1E-300", "=\"\"+1", "=\"(12)\"+0", "=\"1,234.5\"+0", "=1=1+1E-14",
};

std::vector<Case> cases() {
    std::vector<Case> out;
    const char* formulas[] = {
        "=1/0",
        "=0^0",
        "=0^-1",
        "=(-8)^(1/3)",
        "=(-8)^3",
        "=1E308*10",
        "=-0",
        "=0*-1",
        "=\"a\"&1",
        "=\"x\"&1/0",
        "=\"abc\"+1",
        "=\"a\"<\"B\"",
        "=\"A\"=\"a\"",
        "=\"b\">\"a\"",
        "=TRUE+TRUE",
        "=\"\"+1",
        "=\" 12 \"+0",
        "=\"(12)\"+0",
        "=\"50%\"+0",
        "=\"$5\"+0",
        "=\"1,234.5\"+0",
        "=\"2024-01-05\"+0",
        "=\"1e5\"+0",
        "=5&TRUE",
        "=1&\"\"",
        "=0.1+0.2",
        "=1/3",
        "=2/3",
        "=3>\"2\"",
        "=TRUE>1",
        "=2^0.5",
        "=-2^2",
        "=2^-1",
        "=10/4",
        "=7-10",
        "=1E-300*1E-300",
        "=1=1+1E-14",
        "=\"abc\"=\"ABC\"",
        "=\"a\"&\"b\"&\"c\"",
        "=1+\"2\"",
        "=\"3\"*\"4\"",
        "=2*TRUE",
        "=FALSE-1",
        "=\"1 000\"+0",
        "=50%",
        "=200%*3",
        "=1<>1",
        "=1<=2",
        "=\"x\">=\"x\"",
        "=(1+2)*3",
        "=1+2*3",
    };
    for (const char* f : formulas) out.push_back({{{"A1", f}}, "A1"});
    // Empty cells and references.
    for (const char* f : {"=B1+1", "=B1&\"x\"", "=B1=0", "=B1=\"\"", "=-B1", "=B1*C1"})
        out.push_back({{{"A1", f}}, "A1"});
    // Arrays: broadcasting and spills.
    const std::pair<const char*, const char*> arrays[] = {
        {"={1,2,3}+{10;20}", "B2"},   {"={1,2,3}+{10;20}", "C1"}, {"={1,2,3}+{10,20}", "B1"},
        {"={1,2;3,4}*{10,20}", "B2"}, {"=-{1,2}", "B1"},          {"={1,2}&\"x\"", "B1"},
        {"={1;2;3}={1;2;4}", "A3"},   {"={1,2,3}*2", "C1"},       {"={1,2;3,4}+{1;2}", "B2"},
        {"={1,2}/{0,2}", "A1"},
    };
    for (auto [f, read] : arrays) out.push_back({{{"A1", f}}, read});
    out.push_back({{{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"C1", "=A1:A3*2"}}, "C3"});
    out.push_back({{{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "10"}, {"B2", "20"}, {"C1", "=A1:A3+B1:B2"}}, "C2"});
    out.push_back({{{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "10"}, {"B2", "20"}, {"C1", "=A1:A3+B1:B2"}}, "C3"});
    out.push_back({{{"A1", "1"}, {"B1", "2"}, {"C1", "=A1:B1*A1:B1"}}, "D1"});
    return out;
}

std::string ours(const Case& c) {
    Book b;
    for (auto [where, text] : c.cells) b.set(where, text);
    b.recalc();
    auto [r, col] = at(c.read);
    return hyperformula_driver::shown(b.wb.value(0, r, col));
}

TEST(HyperFormula, OperatorCoercionAndArrayTables) {
    TAVRINEL_REQUIRE_REFERENCE(hyperformula_driver::available(), "node and hyperformula");
    auto all = cases();
    std::vector<hyperformula_driver::Sheet> sheets;
    for (const Case& c : all) {
        hyperformula_driver::Sheet& sheet = sheets.emplace_back();
        for (auto [where, text] : c.cells) sheet.cells.emplace_back(where, text);
        sheet.reads.push_back(c.read);
    }
    auto theirs = hyperformula_driver::evaluate(sheets);
    ASSERT_EQ(theirs.size(), all.size());
    int agreed = 0, divergent = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string formula = all[i].cells.back().second;
        std::string mine = ours(all[i]);
        if (DIVERGENT.contains(formula)) {
            ++divergent;
            EXPECT_FALSE(same(mine, theirs[i])) << formula << " now agrees: drop it from the divergence list";
            continue;
        }
        ++agreed;
        EXPECT_TRUE(same(mine, theirs[i]))
            << formula << " read at " << all[i].read << ": ours " << mine << ", HyperFormula " << theirs[i];
    }
    EXPECT_GT(agreed, 50);
}

}  // namespace TAVRINEL_FILE_LOCAL
