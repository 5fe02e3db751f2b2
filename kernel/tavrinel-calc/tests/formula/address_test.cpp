/*
 * Checks how A1 addresses are read and how column letters are written. parse_cell must take the
 * whole string or nothing, giving zero-based indices and a dollar flag for each axis. col_name is
 * tested against fixed names first, then through parse_cell, so the two must be inverses over
 * every column.
 */
#include "tavrinel-calc/formula/address.h"

#include <gtest/gtest.h>

namespace tavrinel_calc::ast {
namespace TAVRINEL_FILE_LOCAL {

// A rejected address gives only its text and ok; the defaulted fields are not compared, since the
// loop moves on before it would dereference an empty result.
struct CellCase {
    const char* text;
    bool ok;
    uint32_t row = 0;
    bool row_abs = false;
    uint32_t col = 0;
    bool col_abs = false;
};

TEST(ParseCell, AcceptsOnlyWholeA1Addresses) {
    const CellCase cases[] = {
        {"A1", true, 0, false, 0, false},
        {"$a$1", true, 0, true, 0, true},
        {"XFD1048576", true, 1048575, false, 16383, false},
        {"b$7", true, 6, true, 1, false},
        {"$AA10", true, 9, false, 26, true},
        {"A0", false},
        {"A01", false},
        {"XFE1", false},
        {"AAAA1", false},
        {"A10000000", false},
        {"A1048577", false},
        {"A1 ", false},
        {"$$A1", false},
        {"A$$1", false},
        {"1A", false},
        {"A", false},
        {"$", false},
        {"", false},
        {"A1B", false},
        {"Ж1", false},
    };
    for (const auto& c : cases) {
        auto got = parse_cell(c.text);
        ASSERT_EQ(got.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(got->row, (Coord{c.row, c.row_abs})) << c.text;
        EXPECT_EQ(got->col, (Coord{c.col, c.col_abs})) << c.text;
    }
}

TEST(ColName, LettersOfIndices) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"},
    };
    for (auto [i, s] : cases) EXPECT_EQ(col_name(i), s) << i;
}

TEST(ColName, RoundTripsEveryColumn) {
    for (uint32_t i = 0; i < MAX_COLS; ++i) {
        // The row digit makes the letters a whole address: index 26 becomes AA1 and must come back
        // as 26.
        auto a = parse_cell(col_name(i) + "1");
        ASSERT_TRUE(a) << i;
        ASSERT_EQ(a->col.index, i);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::ast
