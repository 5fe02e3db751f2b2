// SUBTOTAL, AGGREGATE and the database functions checked against python3's
// statistics (with numpy for percentiles) and @formulajs/formulajs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "engine_fixture.h"
#include "testing/reference.h"

using namespace engine_test;

namespace {

// Returns the command's standard output, one element per line without the newline. If popen fails
// the result is empty, which can't match the case count, so the size assertion in both tests stops
// them before they index into it.
std::vector<std::string> run(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[4096];
    // fgets hands over at most 4095 characters at a time, so an answer longer than 4094 plus its
    // newline would arrive as several elements and break the pairing of one line per case.
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        out.push_back(s);
    }
    pclose(p);
    return out;
}

// Equal text settles errors and strings; otherwise both sides must read as numbers in full. The
// tolerance is relative to the reference above 1 and absolute below it: against 2000 a difference
// of 2e-6 passes, against 0.5 one of 1e-9.
bool same(const std::string& mine, const std::string& theirs) {
    if (mine == theirs) return true;
    char* end = nullptr;
    double x = std::strtod(mine.c_str(), &end);
    // strtod leaves end at the start when it reads nothing, so the first half rejects an empty
    // string or a word, and the second rejects trailing text as in "12 x".
    if (end == mine.c_str() || *end) return false;
    double y = std::strtod(theirs.c_str(), &end);
    if (end == theirs.c_str() || *end) return false;
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
}

// Seventeen significant digits bring a double back exactly, so rounding in the text uses up none
// of the tolerance in same.
std::string number_text(const Value& v) {
    if (!v.is_number()) return show(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v.number());
    return buf;
}

bool have_python_numpy() { return std::system("/usr/bin/python3 -c 'import numpy, statistics' > /dev/null 2>&1") == 0; }

// Column A: numbers, texts, errors and nested AGGREGATE cells; rows hidden by
// hand and by the autofilter (a subset of the hidden rows).
TEST(AggregateReference, AllComputationsAndOptionsAgreeWithPythonStatistics) {
    TAVRINEL_REQUIRE_REFERENCE(have_python_numpy(), "python3 with numpy (python3-numpy)");
    // mt19937 gives the same sequence for a seed on each platform, so a failure can be repeated
    // from the seed in its message. An extra rng() call anywhere in the loop changes the data that
    // follows it.
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
        std::mt19937 rng(seed);
        Book b;
        b.set("B1", "1");
        b.set("B2", "2");
        std::string rows;
        auto& sheet = b.wb.sheets[0];
        for (int r = 0; r < 40; ++r) {
            std::string cell = "A" + std::to_string(r + 1), desc;
            switch (rng() % 10) {
            case 0: b.set(cell, "x"); desc = "t:x"; break;
            case 1: b.set(cell, "#N/A"); desc = "e:#N/A"; break;
            // The cell's value is 3 (1 + 2), but the script is told just that the row is a nested
            // aggregate, because the function or option under test decides whether it counts.
            case 2: b.set(cell, "=AGGREGATE(9,4,B1:B2)"); desc = "n"; break;
            default: {
                // Runs from -62.5 (draw 0) to 187.375 (draw 1999) in steps of an eighth, which
                // binary doubles hold exactly.
                double v = double(int(rng() % 2000) - 500) / 8.0;
                if (rng() % 4 == 0) v = double(rng() % 6);  // repeats for the mode
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.17g", v);
                b.set(cell, buf);
                desc = buf;
            }
            }
            std::string flags;
            // The row sets count from 0 while cell names count from 1, so r = 0 hides A1.
            // Filtering is drawn inside this branch to keep filtered rows a subset of hidden ones;
            // the flags are thus empty, "h" or "hf".
            if (rng() % 5 == 0) {
                sheet.hidden_rows.insert(r);
                flags += "h";
                if (rng() % 2) {
                    sheet.filtered_rows.insert(r);
                    flags += "f";
                }
            }
            rows += desc + "\t" + flags + "\n";
        }
        std::vector<std::string> cases, formulas;
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}) {
            cases.push_back("S " + std::to_string(n));
            formulas.push_back("=SUBTOTAL(" + std::to_string(n) + ",A1:A40)");
        }
        for (int f = 1; f <= 19; ++f)
            for (int o = 0; o <= 7; ++o) {
                // "-" stands for no fourth argument. The other lists mix valid values with
                // fractions (2.5, 2.9) and values out of range: rank 0 or 99 for at most 40
                // numbers, percentile 1.2, quartile 5. For the exclusive forms 18 and 19 the end
                // points 0 and 1, or 0 and 4, are out of range too.
                std::vector<std::string> ks = {"-"};
                if (f == 14 || f == 15) ks = {"1", "2.5", "0", "99"};
                if (f == 16 || f == 18) ks = {"0", "0.3", "0.95", "1", "1.2"};
                if (f == 17 || f == 19) ks = {"0", "1", "2.9", "4", "5"};
                for (const std::string& k : ks) {
                    cases.push_back("A " + std::to_string(f) + " " + std::to_string(o) + " " + k);
                    formulas.push_back("=AGGREGATE(" + std::to_string(f) + "," + std::to_string(o) + ",A1:A40" +
                                       (k == "-" ? "" : "," + k) + ")");
                }
            }
        // Case i sits in row i + 1 of column D, and the same i indexes cases, formulas and the
        // script's answers. The 22 SUBTOTAL and 328 AGGREGATE cases fill D1:D350.
        for (std::size_t i = 0; i < formulas.size(); ++i) b.set("D" + std::to_string(i + 1), formulas[i]);
        b.recalc();
        std::string path = testing::TempDir() + "aggregate_rows.txt";
        {
            // The inner block closes the stream, so the file is complete before the shell feeds it
            // to the script. The "--" line divides the rows from the cases.
            std::ofstream f(path);
            f << rows << "--\n";
            for (const auto& c : cases) f << c << "\n";
        }
        auto theirs = run("/usr/bin/python3 '" + std::string(TAVRINEL_TEST_DATA) + "/aggregate_reference.py' < '" + path + "'");
        ASSERT_EQ(theirs.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            auto [r, c] = at("D" + std::to_string(i + 1));
            std::string mine = number_text(b.wb.value(0, r, c));
            EXPECT_TRUE(same(mine, theirs[i])) << formulas[i] << " seed " << seed << ": ours " << mine << ", python "
                                               << theirs[i];
        }
    }
}

TEST(AggregateReference, AgreesWithFormulajsOnPlainLists) {
    std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/@formulajs/formulajs/package.json";
    TAVRINEL_REQUIRE_REFERENCE(std::ifstream(module) && std::system("node --version > /dev/null 2>&1") == 0,
                               "node with @formulajs/formulajs");
    std::mt19937 rng(7);
    std::vector<std::string> cases, formulas;
    for (int list = 0; list < 12; ++list) {
        std::string csv;
        // Each list has 2 to 10 whole numbers from -10 to 29.
        for (int n = 2 + int(rng() % 9); n > 0; --n) {
            int v = int(rng() % 40) - 10;
            csv += (csv.empty() ? "" : ",") + std::to_string(v);
        }
        for (int n = 1; n <= 11; ++n) {
            cases.push_back("S " + std::to_string(n) + " " + csv);
            formulas.push_back("=SUBTOTAL(" + std::to_string(n) + ",{" + csv + "})");
        }
        for (int f = 1; f <= 19; ++f) {
            // The arguments suit even the shortest list: rank 2 exists among two values, and
            // exclusive percentile 0.4 of two values falls at position 0.4 * 3 = 1.2, between the
            // first and the second.
            std::string k = f < 14 ? "-" : f == 14 || f == 15 ? "2" : f == 16 || f == 18 ? "0.4" : "1";
            cases.push_back("A " + std::to_string(f) + " 6 " + k + " " + csv);
            formulas.push_back("=AGGREGATE(" + std::to_string(f) + ",6,{" + csv + "}" + (k == "-" ? "" : "," + k) + ")");
        }
    }
    std::string path = testing::TempDir() + "formulajs_aggregate.txt";
    {
        std::ofstream f(path);
        for (const auto& c : cases) f << c << "\n";
    }
    auto theirs = run("DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node '" + std::string(TAVRINEL_TEST_DATA) +
                      "/formulajs_aggregate.js' < '" + path + "'");
    ASSERT_EQ(theirs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Book b;
        b.set("A1", formulas[i]);
        b.recalc();
        std::string mine = number_text(b.wb.value(0, 0, 0));
        // formulajs answers the mode of a list without repeats with a value; it is #N/A here.
        if (cases[i].rfind("A 13 ", 0) == 0 && mine == "#N/A") continue;
        EXPECT_TRUE(same(mine, theirs[i])) << formulas[i] << ": ours " << mine << ", formulajs " << theirs[i];
    }
}

}  // namespace
