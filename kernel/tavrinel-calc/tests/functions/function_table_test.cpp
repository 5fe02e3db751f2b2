/*
 * Guards the function registry, in which a function's id is its row number. A sample of names is
 * looked up by id_of and checked back through def, then the whole table is compared with a pinned
 * text file, and finally the kinds are counted and the names checked for shape. Adding, moving or
 * altering a function therefore needs matching changes here and in the data file.
 */
#include "tavrinel-calc/functions/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tavrinel_calc::functions {
namespace TAVRINEL_FILE_LOCAL {

TEST(FunctionTable, IdsOfListedNames) {
    // An id of -1 marks a name that must not be found. Lookup is exact: lower case, a file-format
    // prefix or a trailing space each make it fail.
    const std::pair<const char*, int> cases[] = {
        {"SUM", 0},
        {"AVERAGE", 65},
        {"IF", 112},
        {"STDEV", 72},
        {"STDEV.S", 73},
        {"FORECAST.ETS.STAT", 496},
        {"SHEETS", 198},
        {"LEN", 132},
        {"VLOOKUP", 199},
        {"DATE", 225},
        {"PV", 250},
        {"BIN2DEC", 305},
        {"NORM.DIST", 359},
        {"CORREL", 432},
        {"DSUM", 457},
        {"REGEXTEST", 486},
        {"FORECAST.ETS", 493},
        {"sum", -1},
        {"_xlfn.STDEV.S", -1},
        {"VIZAZA", -1},
        {"", -1},
        {"SUM ", -1},
    };
    for (auto [name, id] : cases) {
        auto got = id_of(name);
        if (id < 0) {
            EXPECT_FALSE(got) << name;
        } else {
            ASSERT_TRUE(got) << name;
            EXPECT_EQ(*got, id) << name;
            EXPECT_EQ(def(*got).name, name);
        }
    }
}

char kind_letter(const Def& d) {
    // Depends on the order of the alternatives in the variant; reordering them changes the
    // letters.
    switch (d.imp.v.index()) {
        case 0:
            return 'V';
        case 1:
            return 'D';
        case 2:
            return 'T';
        default:
            return 'L';
    }
}

// The whole table, row by row: ids are stored in snapshots, so any
// reordering or change of a row must show up here.
TEST(FunctionTable, MatchesThePinnedTable) {
    std::ifstream in(TAVRINEL_TEST_DATA "/function-table.txt");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        int id, min, max, mask, returns_date;
        std::string name;
        char kind;
        f >> id >> name >> min >> max >> kind >> mask >> returns_date;
        // Rows must be numbered from 0 without gaps; the assertion stops the test before a wrong
        // id is used as an index.
        ASSERT_EQ(id, rows);
        const Def& d = def(uint16_t(id));
        EXPECT_EQ(d.name, name) << id;
        EXPECT_EQ(d.min, min) << name;
        EXPECT_EQ(d.max, max) << name;
        EXPECT_EQ(kind_letter(d), kind) << name;
        auto* dates = std::get_if<Imp::Dates>(&d.imp.v);
        // Kinds other than Dates have no mask, so the file must hold 0 there.
        EXPECT_EQ(dates ? dates->date_args : 0, mask) << name;
        EXPECT_EQ(dates ? int(dates->returns_date) : 0, returns_date) << name;
        EXPECT_EQ(id_of(name), uint16_t(id));
        EXPECT_EQ(shared_name(uint16_t(id)), name);
        ++rows;
    }
    EXPECT_EQ(rows, FUNCTION_COUNT);
}

TEST(FunctionTable, KindCountsAndNameShape) {
    int kinds[4] = {};
    for (uint16_t id = 0; id < FUNCTION_COUNT; ++id) {
        const Def& d = def(id);
        ++kinds[d.imp.v.index()];
        EXPECT_LE(d.name.size(), 24u) << d.name;
        EXPECT_LE(d.min, d.max) << d.name;
        for (char c : d.name) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') << d.name;
    }
    // The four counts add up to 497, the size of the table.
    EXPECT_EQ(kinds[0], 256);
    EXPECT_EQ(kinds[1], 44);
    EXPECT_EQ(kinds[2], 2);
    EXPECT_EQ(kinds[3], 195);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::functions
