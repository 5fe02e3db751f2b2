// Reference shifting against LibreOffice's own copy of formula cells. A
// program of its own, so that its soffice holds the "libreoffice" lock.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "oracle.h"
#include "tavrinel-vizaza/model/grid.h"
#include "tavrinel-vizaza/model/refs.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::refs;

// LibreOffice's own copy of the same cells agrees everywhere, off the sheet
// included: its "#REF!" stands where ours says "#ССЫЛКА!".
TEST(ShiftFormula, AgreesWithTheOfficeSuitesCopy) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    std::ifstream in(std::string(TAVRINEL_TEST_DATA) + "/formulas.txt");
    std::vector<std::string> formulas;
    // Every tenth formula: Calc keeps a listener per referenced area, and the
    // whole table's copies take it gigabytes.
    std::size_t n = 0;
    for (std::string line; std::getline(in, line); ++n)
        if (n % 10 == 0) formulas.push_back(line);
    ASSERT_FALSE(formulas.empty());
    const std::pair<std::int64_t, std::int64_t> offsets[] = {
        {0, 1}, {1, 0},    {-1, 0},   {0, -1}, {1, 1},  {5, -3}, {-4, 7}, {100, 0}, {0, 100}, {-100, -100},
        {3, 3}, {1000, 0}, {0, 1000}, {-2, 2}, {2, -2}, {17, 0}, {0, 26}, {-26, 0}, {7, -7},  {50, 50},
    };
    std::string input;
    std::size_t rows = 0;
    for (const auto& f : formulas)
        for (auto [dr, dc] : offsets) {
            std::string ours = shift_formula(f, dr, dc);
            input += std::to_string(dr) + "\t" + std::to_string(dc) + "\t" + f + "\t" + ours + "\n";
            ++rows;
        }
    const auto lines = vizaza_test::run_reference("office/office_copy_reference.py", input);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "compared " + std::to_string(rows));
    for (std::size_t i = 0; i + 1 < lines.size() && i < 20; ++i) ADD_FAILURE() << lines[i];
    EXPECT_EQ(lines.size(), 1u) << "formulas whose copies differ";
}

std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : s) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// LibreOffice opens our CSV text (";", double quotes, UTF-8) to the same
// cells: one file of many random blocks, every column imported as text.
TEST(ToCsv, OpensInTheOfficeSuiteToTheSameCells) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    using tavrinel_vizaza::grid::to_csv;
    std::mt19937 rng(321);
    const char* pieces[] = {"a", "b", "\t", "\"", ";", "\n", "Ёж", "я", " ", "1,5", "x", "''", "=1+1"};
    std::vector<std::vector<std::string>> rows;
    std::string text;
    for (int i = 0; i < 300; ++i) {
        std::vector<std::vector<std::string>> block(1 + rng() % 3);
        for (auto& row : block) {
            row.resize(1 + rng() % 6);
            for (auto& cell : row) {
                const int n = static_cast<int>(rng() % 4);
                for (int k = 0; k < n; ++k) cell += pieces[rng() % std::size(pieces)];
            }
            // Calc gives a row of empty cells no cells, and its last empty
            // row ends the sheet: end every row on a filled cell.
            row.back() += "z";
        }
        text += to_csv(block);
        rows.insert(rows.end(), block.begin(), block.end());
    }
    const auto lines = vizaza_test::run_reference("office/office_csv_reference.py", text);
    ASSERT_EQ(lines.size(), rows.size());
    int differ = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string want;
        for (std::size_t c = 0; c < rows[r].size(); ++c) want += (c ? "," : "") + hex(rows[r][c]);
        if (lines[r] != want && differ++ < 10) ADD_FAILURE() << "row " << r << ": " << to_csv({rows[r]});
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
