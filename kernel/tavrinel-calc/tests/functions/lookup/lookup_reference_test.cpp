// Lookups, references, sorting, filtering and shaping as whole formulas on
// generated sheets, checked against HyperFormula (npm) under node.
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

using Cells = std::vector<std::pair<std::string, std::string>>;

// A1:A25 keys of mixed kinds (numbers with repeats, texts differing in case,
// a text holding a wildcard character, blanks), B1:B25 numbers, C1:C25 texts,
// D1:D25 ascending numbers with repeats, E1:E25 descending numbers; A27:Y28
// the first two columns laid on their side.
Cells sheet(std::mt19937& rng) {
    const char* texts[] = {"apple", "Apple", "pear", "kiwi", "a*b", "plum", "fig"};
    Cells cells;
    double up = 0, down = 1000;
    for (int r = 1; r <= 25; ++r) {
        std::string row = std::to_string(r);
        switch (rng() % 6) {
            case 0:
                cells.push_back({"A" + row, texts[rng() % 7]});
                break;
            case 1:
                cells.push_back({"A" + row, texts[rng() % 7]});
                break;
            case 2:
                break;
            default:
                cells.push_back({"A" + row, std::to_string(1 + rng() % 12)});
        }
        cells.push_back({"B" + row, std::to_string(int(rng() % 200) - 50)});
        cells.push_back({"C" + row, texts[rng() % 7]});
        up += double(rng() % 3);
        down -= double(rng() % 40);
        cells.push_back({"D" + row, std::to_string(int(up))});
        cells.push_back({"E" + row, std::to_string(int(down))});
    }
    // A27:Y28: A1:B25 laid on its side, for HLOOKUP.
    Cells side;
    for (const auto& [where, text] : cells) {
        int r = std::stoi(where.substr(1));
        if (where[0] == 'A' || where[0] == 'B')
            side.push_back({std::string(1, char('A' + r - 1)) + (where[0] == 'A' ? "27" : "28"), text});
    }
    cells.insert(cells.end(), side.begin(), side.end());
    return cells;
}

struct Case {
    std::string formula, read;  // the formula goes in H1; `read` is the cell compared
};

std::vector<Case> formulas(std::mt19937& rng) {
    std::vector<Case> out;
    auto add = [&](std::string f, std::string read = "H1") { out.push_back({std::move(f), std::move(read)}); };
    const char* keys[] = {"3",       "7",       "12",       "13",     "\"apple\"", "\"APPLE\"",
                          "\"pe*\"", "\"?ig\"", "\"a~*b\"", "\"zz\"", "\"3\""};
    for (const char* k : keys) {
        std::string K = k;
        add("=VLOOKUP(" + K + ",A1:C25,2,FALSE)");
        add("=VLOOKUP(" + K + ",A1:C25,3,FALSE)");
        add("=MATCH(" + K + ",A1:A25,0)");
        add("=INDEX(B1:B25,MATCH(" + K + ",A1:A25,0))");
        add("=XLOOKUP(" + K + ",A1:A25,B1:B25,\"none\")");
        add("=XLOOKUP(" + K + ",A1:A25,B1:B25,\"none\",0,-1)");
        add("=XLOOKUP(" + K + ",A1:A25,C1:C25,\"none\",2)");
        add("=XLOOKUP(" + K + ",A1:A25,C1:C25,\"none\",2,-1)");
        add("=HLOOKUP(" + K + ",A27:Y28,2,FALSE)");
    }
    for (int i = 0; i < 6; ++i) {
        std::string x = std::to_string(int(rng() % 60) - 5);
        std::string y = std::to_string(int(rng() % 1100) - 50);
        add("=VLOOKUP(" + x + ",D1:E25,2,TRUE)");
        add("=VLOOKUP(" + x + ",D1:E25,2)");
        add("=MATCH(" + x + ",D1:D25,1)");
        add("=MATCH(" + x + ",D1:D25)");
        add("=MATCH(" + y + ",E1:E25,-1)");
        add("=XLOOKUP(" + x + ",D1:D25,E1:E25,\"none\",-1)");
        add("=XLOOKUP(" + x + ",D1:D25,E1:E25,\"none\",1)");
        add("=XLOOKUP(" + x + ",D1:D25,E1:E25,\"none\",0,2)");
        add("=XLOOKUP(" + x + ",D1:D25,E1:E25,\"none\",-1,2)");
        add("=XLOOKUP(" + y + ",E1:E25,D1:D25,\"none\",1,-2)");
        add("=XLOOKUP(" + x + ",B1:B25,C1:C25,\"none\",1)");
        add("=XLOOKUP(" + x + ",B1:B25,C1:C25,\"none\",-1,-1)");
        add("=XLOOKUP(D" + std::to_string(1 + rng() % 25) + ",D1:D25,D1:E25)", "I1");
    }
    for (int i = 0; i < 8; ++i) {
        int r = 1 + int(rng() % 25), c = 1 + int(rng() % 3), h = 1 + int(rng() % 5);
        std::string R = std::to_string(r), C = std::to_string(c), H = std::to_string(h);
        add("=INDEX(A1:C25," + R + "," + C + ")");
        add("=INDEX(B1:D25," + R + ",0)", "J1");
        add("=SUBTOTAL(9,INDEX(B1:D25,0," + C + "))");
        add("=SUBTOTAL(9,OFFSET(B1," + std::to_string(r - 1) + ",0," + H + ",2))");
        add("=OFFSET(A1," + std::to_string(r - 1) + "," + std::to_string(c - 1) + ")");
        add("=ADDRESS(" + R + "," + C + "," + std::to_string(1 + rng() % 4) + ")");
        add("=ADDRESS(" + R + "," + C + "," + std::to_string(1 + rng() % 4) + ",FALSE)");
    }
    for (const char* read : {"H1", "I1", "H2", "I7", "H13", "I25"}) {
        add("=SORT(B1:C25)", read);
        add("=SORT(B1:C25,1,-1)", read);
        add("=SORT(C1:D25,2,1)", read);
        add("=SORT(C1:D25,{1,2},{1,-1})", read);
        add("=SORT(B1:E1,1,1,TRUE)", read[0] == 'H' ? "I1" : "J1");
    }
    for (const char* read : {"H1", "H2", "H3", "H5", "H8", "H12"}) {
        add("=UNIQUE(C1:C25)", read);
        add("=UNIQUE(D1:D25)", read);
        add("=UNIQUE(D1:D25,FALSE,TRUE)", read);
        add("=FILTER(B1:B25,B1:B25>20)", read);
        add("=FILTER(C1:D25,D1:D25>5,\"none\")", read);
        add("=TRANSPOSE(B1:C4)", std::string(1, char('H' + (read[1] - '1') % 4)) + "2");
        add("=VSTACK(B1:C2,D1:E3)", read[1] <= '5' ? read : "I4");
        add("=HSTACK(B1:B4,D1:E4)", "J" + std::string(1, char('1' + (read[1] - '1') % 4)));
    }
    add("=FILTER(B1:B25,B1:B25>1000)");
    add("=FILTER(B1:B25,B1:B25>1000,\"none\")");
    add("=CHOOSE(2,B1,C1,D1)");
    add("=SUBTOTAL(9,B1:B25)");
    add("=SUBTOTAL(1,B1:B25)");
    add("=SUBTOTAL(4,D1:E25)");
    add("=SUBTOTAL(3,A1:A25)");
    add("=SUMX2MY2(B1:B25,D1:D25)");
    add("=SUMXMY2(B1:B25,E1:E25)");
    add("=MMULT(TRANSPOSE(B1:B25),D1:E25)", "I1");
    return out;
}

// Where HyperFormula's answers differ from the engine's rules:
// - MATCH takes "*", "?" and "~" literally, and VLOOKUP and HLOOKUP with such
//   a key may answer a later match than the first.
// - INDEX takes a row or column of 0 as itself, not as the whole column or row.
// - FILTER answers #N/A where nothing is kept (here #CALC!, or the third
//   argument) and for a table of several columns.
bool divergent(const std::string& f) {
    bool wild_key = f.find("(\"") != std::string::npos && f.find_first_of("*?~") < f.find("\",");
    if (wild_key && (f.starts_with("=MATCH") || f.starts_with("=INDEX(B1:B25,MATCH") || f.starts_with("=VLOOKUP") ||
                     f.starts_with("=HLOOKUP")))
        return true;
    if (f.find("INDEX(B1:D25,0,") != std::string::npos || (f.starts_with("=INDEX") && f.ends_with(",0)"))) return true;
    return f.starts_with("=FILTER(C1:D25") || f.find(">1000") != std::string::npos;
}

std::string ours(const Cells& cells, const Case& c) {
    Book b;
    for (const auto& [where, text] : cells) b.set(where, text);
    b.set("H1", c.formula);
    b.recalc();
    auto [r, col] = at(c.read);
    return hyperformula_driver::shown(b.wb.value(0, r, col));
}

bool same(const std::string& a, const std::string& b) {
    // A formula whose value is an empty cell shows 0 here; HyperFormula leaves it empty.
    return (a == "n 0" && b == "x") || hyperformula_driver::same(a, b);
}

TEST(HyperFormulaLookups, GeneratedSheetsAgree) {
    TAVRINEL_REQUIRE_REFERENCE(hyperformula_driver::available(), "node with hyperformula");
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
        std::mt19937 rng(seed);
        Cells cells = sheet(rng);
        auto all = formulas(rng);
        std::string input;
        for (const auto& [where, text] : cells) input += where + "\t" + text + "\n";
        input += "----\n";
        for (const Case& c : all) input += "H1\t" + c.read + "\t" + c.formula + "\n";
        auto theirs = hyperformula_driver::run("hf_formulas.js", input);
        ASSERT_EQ(theirs.size(), all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (divergent(all[i].formula)) continue;
            std::string mine = ours(cells, all[i]);
            EXPECT_TRUE(same(mine, theirs[i])) << all[i].formula << " read at " << all[i].read << " seed " << seed
                                               << ": ours " << mine << ", HyperFormula " << theirs[i];
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
