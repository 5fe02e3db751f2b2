// Go To Special's kinds beside LibreOffice Calc's cell queries over the same
// saved workbook, in one soffice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace app_test;
using tavrinel_vizaza::grid::Range;

// A1:F12: numbers, texts, logical values, formulas of each result kind,
// blanks inside the used range, references across rows, a hidden row and
// a hidden column.
App fixture() {
    // Built once for the saved file and again for each query, so the window and Calc look at the
    // same cells. A changed cell here needs no change in the expected results, which come from
    // Calc.
    App a = blank_app();
    // Row, column and typed text, counted from zero: "1", "3" is D2. The formulas give numbers, a
    // text in B6, a logical value in A7 and an error in E4.
    const char* cells[][3] = {
        {"0", "0", "1"},
        {"0", "1", "2"},
        {"0", "2", "текст"},
        {"1", "0", "ИСТИНА"},
        {"1", "1", "=A1+B1"},
        {"1", "3", "=СУММ(A1:B3)+C5"},
        {"2", "0", "3,5"},
        {"2", "2", "=A3*2"},
        {"3", "4", "=1/0"},
        {"4", "2", "7"},
        {"5", "1", "=C5&\"x\""},
        {"6", "0", "=B2>1"},
        {"7", "5", "хвост"},
        {"8", "3", "=D2+C3"},
        {"9", "1", "ЛОЖЬ"},
        {"11", "5", "=C5*$A$1"},
        {"10", "4", "=СУММ(C1:C12)"},
    };
    for (const auto& c : cells)
        EXPECT_FALSE(a.input_cell(static_cast<std::uint32_t>(std::stoul(c[0])),
                                  static_cast<std::uint32_t>(std::stoul(c[1])), c[2]))
            << c[2];
    EXPECT_TRUE(a.book.set_hidden(0, true, 4, 4, true));
    EXPECT_TRUE(a.book.set_hidden(0, false, 1, 1, true));
    return a;
}

struct Query {
    const char* name;  // the reference's query
    std::uint8_t kind;
    Range selection;  // the cursor at its first corner
};

// The script answers in this order and the answers are matched by position. For example, the
// precedents query at 1,3 starts from D2, which reads A1:B3 and C5 directly, seven cells in all.
const Query QUERIES[] = {
    {"content", 1, {0, 0, 11, 5}},   {"formula", 2, {0, 0, 11, 5}},   {"empty", 3, {0, 0, 11, 5}},
    {"content", 1, {1, 1, 8, 3}},    {"formula", 2, {2, 0, 9, 4}},    {"empty", 3, {3, 2, 7, 5}},
    {"visible", 10, {0, 0, 9, 3}},   {"visible", 10, {3, 1, 6, 2}},   {"precedents", 8, {1, 3, 1, 3}},
    {"precedents", 8, {8, 3, 8, 3}}, {"precedents", 8, {1, 1, 1, 1}}, {"dependents", 9, {4, 2, 4, 2}},
    {"dependents", 9, {0, 0, 0, 0}}, {"dependents", 9, {1, 3, 1, 3}}, {"dependents", 9, {2, 2, 2, 2}},
};

// Writes the areas as single cells, so it does not matter how a selection is cut into ranges. The
// set drops cells that two areas share and orders them by row, then column: 0,0 to 0,1 with 0,1 to
// 1,1 gives "0,0 0,1 1,1".
std::string cells_text(const std::vector<Range>& areas) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> cells;
    for (const Range& r : areas)
        for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) cells.insert({row, col});
    std::string out;
    for (auto [row, col] : cells) {
        if (!out.empty()) out += ' ';
        out += std::to_string(row) + "," + std::to_string(col);
    }
    return out;
}

TEST(OfficeGoSpecial, EachKindSelectsTheCellsCalcFinds) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    const fs::path file = scratch(".xlsx");
    {
        App a = fixture();
        ASSERT_TRUE(a.book.save_xlsx(file.string()));
    }
    std::string input = file.string() + "\n";
    for (const Query& q : QUERIES) {
        const Range& s = q.selection;
        // The whole used range stands for a single cell's scope.
        const bool one = s.first_row == s.last_row && s.first_col == s.last_col && q.kind < 8;
        // Kinds 8 and 9 keep their single cell, because it is the one whose precedents or
        // dependents are asked for.
        const Range asked = one ? Range{0, 0, 11, 5} : s;
        input += std::string(q.name) + "\t" + std::to_string(asked.first_row) + "\t" + std::to_string(asked.first_col) +
                 "\t" + std::to_string(asked.last_row) + "\t" + std::to_string(asked.last_col) + "\n";
    }
    const auto lines = vizaza_test::run_reference("office/office_special_reference.py", input);
    // Calc's answer is one line for each query, an empty line when it finds nothing. The sizes
    // must agree before lines[i] is read below.
    ASSERT_EQ(lines.size(), std::size(QUERIES));
    for (std::size_t i = 0; i < std::size(QUERIES); ++i) {
        const Query& q = QUERIES[i];
        // A new window for each query, since select_special changes the selection that the next
        // one would start from.
        App a = fixture();
        // The anchor takes the first corner of the range and the cursor the last, which together
        // make the selection.
        a.anchor = {q.selection.first_row, q.selection.first_col};
        a.cursor = {q.selection.last_row, q.selection.last_col};
        const auto got = a.select_special(q.kind, true, true, true, true);
        // Nothing found becomes an empty text, which has to match an empty line from Calc. A kind
        // that the window refuses while Calc finds cells therefore fails here.
        const std::string ours = got ? cells_text(a.sel_areas()) : "";
        EXPECT_EQ(ours, lines[i]) << q.name << " from " << q.selection.first_row << "," << q.selection.first_col
                                  << " to " << q.selection.last_row << "," << q.selection.last_col;
    }
    fs::remove(file);
}

}  // namespace TAVRINEL_FILE_LOCAL
