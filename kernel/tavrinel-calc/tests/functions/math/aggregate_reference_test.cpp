// SUBTOTAL, AGGREGATE and the database functions checked against python3's
// statistics (with numpy for percentiles) and @formulajs/formulajs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "engine_fixture.h"
#include "reference_script.h"
#include "testing/reference.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

// Equal text passes at once, which is the only way error names and plain texts can match.
// Otherwise both sides must be numbers from first to last character, and may differ by 1e-9 times
// the size of theirs, with 1e-9 as the smallest allowance: against 2000 the slack is 2e-6, against
// 0.001 it is still 1e-9.
bool same(const std::string& mine, const std::string& theirs) {
    if (mine == theirs) return true;
    char* end = nullptr;
    double x = std::strtod(mine.c_str(), &end);
    // An unmoved end pointer means no number was read, as with an empty string; a leftover
    // character means trailing text, as in "12x". Either way the two sides differ.
    if (end == mine.c_str() || *end) return false;
    double y = std::strtod(theirs.c_str(), &end);
    if (end == theirs.c_str() || *end) return false;
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
}

// Seventeen significant digits bring a double back exactly, so the formatting adds no error of its
// own to the comparison. Values that are not numbers go through show and are compared as text.
std::string number_text(const Value& v) {
    if (!v.is_number()) return show(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v.number());
    return buf;
}

// Column A: numbers, texts, errors and nested AGGREGATE cells; rows hidden by
// hand and by the autofilter (a subset of the hidden rows).
TEST(AggregateReference, AllComputationsAndOptionsAgreeWithPythonStatistics) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::python_has("numpy, statistics"), "python3 with numpy (python3-numpy)");
    // The seeds are fixed and the draws use the raw generator with %, not a standard distribution,
    // so a failing seed gives the same sheet again on each run.
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
        std::mt19937 rng(seed);
        Book b;
        b.set("B1", "1");
        b.set("B2", "2");
        std::string rows;
        // A reference, not a copy: the hidden and filtered rows inserted below must land in the
        // workbook that is recalculated.
        auto& sheet = b.wb.sheets[0];
        for (int r = 0; r < 40; ++r) {
            std::string cell = "A" + std::to_string(r + 1), desc;
            switch (rng() % 10) {
                case 0:
                    b.set(cell, "x");
                    desc = "t:x";
                    break;
                case 1:
                    b.set(cell, "#N/A");
                    desc = "e:#N/A";
                    break;
                // A nested cell over B1:B2, outside the tested column. The script gets just the
                // mark "n" for it, without a value.
                case 2:
                    b.set(cell, "=AGGREGATE(9,4,B1:B2)");
                    desc = "n";
                    break;
                default: {
                    // The cast to int comes before the subtraction because the generator is
                    // unsigned: a draw of 3 must give -497 / 8 = -62.125, not a huge wrapped
                    // number. Eighths are exact in binary, so values from -62.5 to 187.375 carry
                    // no rounding.
                    double v = double(int(rng() % 2000) - 500) / 8.0;
                    // About a quarter of the numbers are redrawn from 0 to 5, which also brings in
                    // zeros, and with them products of 0.
                    if (rng() % 4 == 0) v = double(rng() % 6);  // repeats for the mode
                    char buf[32];
                    // The same text goes to the cell and to the script, so both sides start from
                    // the same double.
                    std::snprintf(buf, sizeof buf, "%.17g", v);
                    b.set(cell, buf);
                    desc = buf;
                }
            }
            std::string flags;
            // The row sets count from 0, so r belongs to cell A(r+1). Filtering is drawn only
            // inside the hidden branch, which keeps each filtered row in the hidden set too; the
            // flags are thus "", "h" or "hf".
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
        // Codes 1 to 11 keep rows hidden by hand and drop filtered ones; 101 to 111 drop both. The
        // hidden rows above make the two families give different results.
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}) {
            cases.push_back("S " + std::to_string(n));
            formulas.push_back("=SUBTOTAL(" + std::to_string(n) + ",A1:A40)");
        }
        // With the k lists below this makes 41 argument sets for each of the 8 options, 328
        // formulas, after the 22 SUBTOTAL ones.
        for (int f = 1; f <= 19; ++f)
            for (int o = 0; o <= 7; ++o) {
                // "-" tells the script that there is no k, and the formula then leaves the
                // argument out.
                std::vector<std::string> ks = {"-"};
                // For the k-th largest and smallest, 0 and 99 fall outside the 40 rows and 2.5
                // tests how a fraction is handled.
                if (f == 14 || f == 15) ks = {"1", "2.5", "0", "99"};
                // The ends 0 and 1 matter because the inclusive percentile (16) accepts them and
                // the exclusive one (18) does not; 1.2 is out of range for both.
                if (f == 16 || f == 18) ks = {"0", "0.3", "0.95", "1", "1.2"};
                // Quartile 4 is valid for 17 but not for 19, 5 for neither, and 2.9 tests a
                // fraction.
                if (f == 17 || f == 19) ks = {"0", "1", "2.9", "4", "5"};
                for (const std::string& k : ks) {
                    // Case and formula are pushed together: index i then stands for the formula,
                    // its cell D(i+1) and line i of the script's output. Adding to one list alone
                    // would shift the later comparisons.
                    cases.push_back("A " + std::to_string(f) + " " + std::to_string(o) + " " + k);
                    formulas.push_back("=AGGREGATE(" + std::to_string(f) + "," + std::to_string(o) + ",A1:A40" +
                                       (k == "-" ? "" : "," + k) + ")");
                }
            }
        for (std::size_t i = 0; i < formulas.size(); ++i) b.set("D" + std::to_string(i + 1), formulas[i]);
        // The row sets were filled directly on the sheet, so they have to be complete before this
        // call, and the results are read only after it.
        b.recalc();
        std::string path = testing::TempDir() + "aggregate_rows.txt";
        {
            // The stream lives in its own block so that it is flushed and closed before the script
            // reads the file; otherwise the last lines could still sit in the buffer.
            std::ofstream f(path);
            f << rows << "--\n";
            for (const auto& c : cases) f << c << "\n";
        }
        auto theirs = reference_script::output_lines(
            "/usr/bin/python3 '" TAVRINEL_TEST_DATA "/aggregate_reference.py' < '" + path + "'");
        // A fatal check, since the loop indexes theirs by i and a script that stopped early would
        // leave it too short.
        ASSERT_EQ(theirs.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            auto [r, c] = at("D" + std::to_string(i + 1));
            std::string mine = number_text(b.wb.value(0, r, c));
            EXPECT_TRUE(same(mine, theirs[i]))
                << formulas[i] << " seed " << seed << ": ours " << mine << ", python " << theirs[i];
        }
    }
}

// A1:C31 a table (Name, Qty, Price) whose prices mix numbers, text that reads
// as a number, blanks and errors; E1:F4 the criteria, OR across rows and AND
// across cells, with empty cells and rows among them.
TEST(DatabaseReference, AgreesWithPythonStatistics) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::python_has("numpy, statistics"), "python3 with numpy (python3-numpy)");
    const char* names[] = {"apple", "Pear", "plum"};
    const char* name_criteria[] = {"", "apple", "=pear", "PLUM"};
    const char* qty_criteria[] = {"", ">5", "<=3", "<>4", "7", ">=2"};
    const char* functions[] = {"DSUM", "DAVERAGE", "DCOUNT", "DCOUNTA", "DGET", "DMAX",
                               "DMIN", "DPRODUCT", "DSTDEV", "DSTDEVP", "DVAR", "DVARP"};
    // First the field as the script reads it, then as it is written in the formula. "qty" differs
    // in case from the header, 3 picks Price by position, and the empty text leaves the argument
    // out, as in =DSUM(A1:C5,,E1:F2).
    const char* fields[][2] = {{"Price", "\"Price\""}, {"qty", "\"qty\""}, {"3", "3"}, {"-", ""}};
    std::mt19937 rng(11);
    for (int round = 0; round < 12; ++round) {
        Book b;
        b.set("A1", "Name");
        b.set("B1", "Qty");
        b.set("C1", "Price");
        std::string input;
        int records = 1 + int(rng() % 30);
        for (int r = 2; r <= records + 1; ++r) {
            std::string row = std::to_string(r), name = names[rng() % 3], qty = std::to_string(rng() % 10), price, desc;
            b.set("A" + row, name);
            b.set("B" + row, qty);
            switch (rng() % 8) {
                // The leading apostrophe stores 12 as text, so it must not count as a number; the
                // "t:" mark says the same to the script.
                case 0:
                    b.set("C" + row, "'12");
                    desc = "t:12";
                    break;
                case 1:
                    b.set("C" + row, "#N/A");
                    desc = "e:#N/A";
                    break;
                // No cell is set and desc stays empty, so both sides see a blank price.
                case 2:
                    break;
                default: {
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "%.17g", double(int(rng() % 400) - 100) / 4.0);
                    b.set("C" + row, buf);
                    desc = buf;
                }
            }
            input += name + "\t" + qty + "\t" + desc + "\n";
        }
        input += "--\n";
        b.set("E1", "Name");
        b.set("F1", "Qty");
        // Zero to three criteria rows. With none, the range is just the headers E1:F1, which
        // select every record.
        int rows = int(rng() % 4);
        for (int r = 2; r <= rows + 1; ++r) {
            std::string n = name_criteria[rng() % 4], q = qty_criteria[rng() % 6];
            // set_value counts rows and columns from 0, so sheet row r is r - 1 and column 4 is E.
            if (!n.empty())
                b.wb.set_value(0, std::uint32_t(r - 1), 4, Value::text(n));  // "=pear" is text, not a formula
            if (!q.empty()) b.set("F" + std::to_string(r), q);
            // Written even when both cells are empty: the sheet's range includes that row, and a
            // blank criteria row matches every record, so the script has to see it too.
            input += n + "\t" + q + "\n";
        }
        input += "--\n";
        std::string criteria = "E1:F" + std::to_string(rows + 1), table = "A1:C" + std::to_string(records + 1);
        std::vector<std::string> formulas;
        for (const char* fn : functions)
            for (auto [field, written] : fields) {
                formulas.push_back(std::string("=") + fn + "(" + table + "," + written + "," + criteria + ")");
                input += std::string(fn) + " " + field + "\n";
            }
        for (std::size_t i = 0; i < formulas.size(); ++i) b.set("H" + std::to_string(i + 1), formulas[i]);
        b.recalc();
        std::string path = testing::TempDir() + "database_rows.txt";
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the script starts.
        std::ofstream(path) << input;
        auto theirs = reference_script::output_lines(
            "/usr/bin/python3 '" TAVRINEL_TEST_DATA "/database_reference.py' < '" + path + "'");
        ASSERT_EQ(theirs.size(), formulas.size());
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            auto [r, c] = at("H" + std::to_string(i + 1));
            std::string mine = number_text(b.wb.value(0, r, c));
            EXPECT_TRUE(same(mine, theirs[i]))
                << formulas[i] << " round " << round << ": ours " << mine << ", python " << theirs[i];
        }
    }
}

TEST(DatabaseReference, AgreesWithFormulajsOnWholeTables) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::node_has("@formulajs/formulajs"), "node with @formulajs/formulajs");
    const char* functions[] = {"DSUM", "DAVERAGE", "DCOUNT", "DCOUNTA", "DGET", "DMAX",
                               "DMIN", "DPRODUCT", "DSTDEV", "DSTDEVP", "DVAR", "DVARP"};
    std::mt19937 rng(13);
    std::vector<std::string> cases, formulas;
    for (int table = 0; table < 40; ++table) {
        std::string qty, price, qc, pc;
        for (int n = 1 + int(rng() % 12); n > 0; --n) {
            // Minus binds tighter than |, so the price is (draw - 50) | 1, which is odd and never
            // 0: a draw of 0 gives -49, 50 gives 1 and 199 gives 149.
            std::string q = std::to_string(rng() % 10),
                        p = std::to_string(int(rng() % 200) - 50 | 1);  // formulajs drops zeros
            qty += (qty.empty() ? "" : ",") + q;
            price += (price.empty() ? "" : ",") + p;
            qc += ";" + q;
            pc += ";" + p;
        }
        for (const char* fn : functions) {
            cases.push_back(std::string(fn) + " " + qty + " " + price);
            // The table as an array constant: headers, then one record per row;
            // criteria of a header alone choose every record.
            std::string db = "{\"Qty\",\"Price\"";
            // The first character is the leading semicolon, dropped to avoid an empty first item.
            // Quantities 3 and 7 with prices 5 and -9 become {"Qty","Price";3,5;7,-9}.
            std::stringstream qs(qc.substr(1)), ps(pc.substr(1));
            for (std::string q, p; std::getline(qs, q, ';') && std::getline(ps, p, ';');) db += ";" + q + "," + p;
            formulas.push_back(std::string("=") + fn + "(" + db + "},\"Price\",{\"Qty\"})");
        }
    }
    std::string path = testing::TempDir() + "formulajs_database.txt";
    {
        std::ofstream f(path);
        for (const auto& c : cases) f << c << "\n";
    }
    auto theirs = reference_script::output_lines(
        "DEPS_DIR='" TAVRINEL_DEPS_DIR "' node '" TAVRINEL_TEST_DATA "/formulajs_database.js' < '" + path + "'");
    ASSERT_EQ(theirs.size(), cases.size());
    // The formulas carry their data as array constants, so each can run alone in A1 of a new book.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Book b;
        b.set("A1", formulas[i]);
        b.recalc();
        std::string mine = number_text(b.wb.value(0, 0, 0));
        // formulajs answers the sample deviation of one number with NaN.
        if (theirs[i] == "NaN" && mine == "#DIV/0!") continue;
        EXPECT_TRUE(same(mine, theirs[i])) << formulas[i] << ": ours " << mine << ", formulajs " << theirs[i];
    }
}

TEST(AggregateReference, AgreesWithFormulajsOnPlainLists) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::node_has("@formulajs/formulajs"), "node with @formulajs/formulajs");
    std::mt19937 rng(7);
    std::vector<std::string> cases, formulas;
    for (int list = 0; list < 12; ++list) {
        std::string csv;
        for (int n = 2 + int(rng() % 9); n > 0; --n) {
            int v = int(rng() % 40) - 10;
            csv += (csv.empty() ? "" : ",") + std::to_string(v);
        }
        // An array constant has no rows to hide, so codes 101 to 111 would add nothing here.
        for (int n = 1; n <= 11; ++n) {
            cases.push_back("S " + std::to_string(n) + " " + csv);
            formulas.push_back("=SUBTOTAL(" + std::to_string(n) + ",{" + csv + "})");
        }
        for (int f = 1; f <= 19; ++f) {
            // Each list has at least two values, so a second largest or smallest exists for k = 2.
            std::string k = f < 14 ? "-" : f == 14 || f == 15 ? "2" : f == 16 || f == 18 ? "0.4" : "1";
            cases.push_back("A " + std::to_string(f) + " 6 " + k + " " + csv);
            formulas.push_back("=AGGREGATE(" + std::to_string(f) + ",6,{" + csv + "}" + (k == "-" ? "" : "," + k) +
                               ")");
        }
    }
    std::string path = testing::TempDir() + "formulajs_aggregate.txt";
    {
        std::ofstream f(path);
        for (const auto& c : cases) f << c << "\n";
    }
    auto theirs = reference_script::output_lines(
        "DEPS_DIR='" TAVRINEL_DEPS_DIR "' node '" TAVRINEL_TEST_DATA "/formulajs_aggregate.js' < '" + path + "'");
    ASSERT_EQ(theirs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Book b;
        b.set("A1", formulas[i]);
        b.recalc();
        // The rfind from position 0 below is a starts-with test, so the exception covers just
        // function 13 of AGGREGATE; any other #N/A is still compared.
        std::string mine = number_text(b.wb.value(0, 0, 0));
        // formulajs answers the mode of a list without repeats with a value; it is #N/A here.
        if (cases[i].rfind("A 13 ", 0) == 0 && mine == "#N/A") continue;
        EXPECT_TRUE(same(mine, theirs[i])) << formulas[i] << ": ours " << mine << ", formulajs " << theirs[i];
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
