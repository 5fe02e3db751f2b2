/*
 * Checks how blocks of cells become CSV and TSV text, and how a number is written in Russian form
 * with a limit on its decimals. Tables pin the single rules first. Then 10,000 random blocks are
 * written both ways and read back by a Python script, and hex_block turns the original cells into
 * the form its answers are compared in. The last test uses the cell formatter as its reference, so
 * the two roundings cannot drift apart unnoticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "oracle.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/format/render.h"
#include "tavrinel-vizaza/model/grid.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::grid;

// CR LF ends each row, the last one too, and a row without cells still gives its line end. A
// semicolon, a quote, CR or LF makes a cell quoted.
TEST(ToCsv, Table) {
    struct Case {
        const char* shows;
        Block rows;
        const char* want;
    } cases[] = {
        {"semicolon and quote quoted", {{"a;b", "x\"y"}}, "\"a;b\";\"x\"\"y\"\r\n"},
        {"CR LF between rows and at the end", {{"1"}, {"2"}}, "1\r\n2\r\n"},
        {"a tab is no trigger", {{"a\tb"}}, "a\tb\r\n"},
        {"line breaks quoted", {{"a\nb", "c\rd"}}, "\"a\nb\";\"c\rd\"\r\n"},
        {"an empty block is one line end", {}, "\r\n"},
        {"rows of different lengths", {{"a", "b"}, {}, {"c"}}, "a;b\r\n\r\nc\r\n"},
        {"Cyrillic as it is", {{"Ёлка", ""}}, "Ёлка;\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_csv(c.rows), c.want) << c.shows;
}

// Here LF only separates rows, so nothing follows the last one and an empty block gives no text.
// The tab takes the semicolon's place as a trigger for quotes.
TEST(ToTsv, Table) {
    struct Case {
        const char* shows;
        Block rows;
        const char* want;
    } cases[] = {
        {"two rows of two", {{"a", "b"}, {"c", "d"}}, "a\tb\nc\td"},
        {"a tab quoted", {{"a\tb"}}, "\"a\tb\""},
        {"a semicolon is no trigger", {{"a;b"}}, "a;b"},
        {"quote doubled", {{"say \"hi\""}}, "\"say \"\"hi\"\"\""},
        {"an empty block is empty", {}, ""},
        {"CR quoted", {{"a\rb"}}, "\"a\rb\""},
    };
    for (const auto& c : cases) EXPECT_EQ(to_tsv(c.rows), c.want) << c.shows;
}

// Rounding goes by the exact value of the double: 0.125 is a true half and moves away from zero to
// 0,13, while 1.005 is stored slightly below the half and gives 1. Grouping has to follow
// rounding, since 999.996 gains a fourth digit.
TEST(FormatRuPlaces, Table) {
    struct Case {
        const char* shows;
        double x;
        std::uint16_t places;
        const char* want;
    } cases[] = {
        {"groups and comma", 1234567.891, 2, "1\u00a0234\u00a0567,89"},
        {"trailing zero dropped", 8.5, 2, "8,5"},
        {"no fraction left", 8.0, 2, "8"},
        {"no places", 1000, 0, "1\u00a0000"},
        {"negative rounding to zero has no sign", -0.001, 2, "0"},
        {"negative keeps its hyphen", -1.26, 1, "-1,3"},
        {"fewer decimals than places", 0.5, 3, "0,5"},
        {"exact halfway goes away from zero", 0.125, 2, "0,13"},
        {"negative halfway", -2.5, 0, "-3"},
        {"just below half stays down", 1.005, 2, "1"},
        {"carry through nines", 999.996, 2, "1\u00a0000"},
        {"negative zero", -0.0, 2, "0"},
        {"three digits need no group", 999, 0, "999"},
        {"largest double", std::numeric_limits<double>::max(), 0, nullptr},
        {"smallest subnormal", 5e-324, 2, "0"},
        {"infinity", std::numeric_limits<double>::infinity(), 2, "#ЧИСЛО!"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), 2, "#ЧИСЛО!"},
        {"not a number", std::nan(""), 2, "#ЧИСЛО!"},
    };
    for (const auto& c : cases) {
        auto got = format_ru_places(c.x, c.places);
        // A null want marks the largest double, where only the length is checked: 102 separators
        // of two UTF-8 bytes each bring 309 digits to 513 bytes.
        if (c.want != nullptr) {
            EXPECT_EQ(got, c.want) << c.shows;
        } else {
            // 309 digits in groups of three.
            EXPECT_EQ(got.size(), 309u + 102u * 2) << c.shows;
        }
    }
}

// Cells as hex, with commas between cells and bars between rows, so {{"a", "b"}, {"c"}} gives
// 61,62|63. Line breaks and separators inside cells thus cannot upset a comparison made line by
// line.
std::string hex_block(const Block& rows) {
    static const char* HEX = "0123456789abcdef";
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out += '|';
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0) out += ',';
            for (unsigned char b : rows[r][c]) {
                out += HEX[b >> 4];
                out += HEX[b & 15];
            }
        }
    }
    return out;
}

TEST(BlockText, ReadsBackThroughPythonCsv) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("csv"), "python3");
    std::mt19937 rng(123);
    const char* pieces[] = {"a", "b", "\t", "\"", ";", "\r", "\n", "Ёж", "я", " ", "1,5", "\r\n", "x"};
    std::vector<Block> blocks;
    std::string input;
    for (int i = 0; i < 10'000; ++i) {
        Block b(1 + rng() % 4);
        for (auto& row : b) {
            row.resize(1 + rng() % 4);
            for (auto& cell : row) {
                int n = static_cast<int>(rng() % 5);
                for (int k = 0; k < n; ++k) cell += pieces[rng() % std::size(pieces)];
            }
            // A row of one empty cell reads back as no cells at all.
            if (row.size() == 1 && row[0].empty()) row[0] = "e";
        }
        blocks.push_back(b);
        auto csv = to_csv(b);
        auto tsv = to_tsv(b);
        // The byte count goes first because the text holds line breaks of its own, so a newline
        // cannot mark its end.
        input += "csv " + std::to_string(csv.size()) + "\n" + csv;
        input += "tsv " + std::to_string(tsv.size()) + "\n" + tsv;
    }
    auto lines = vizaza_test::run_reference("csv_reference.py", input);
    ASSERT_EQ(lines.size(), blocks.size() * 2);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        auto want = hex_block(blocks[i]);
        ASSERT_EQ(lines[2 * i], want) << "csv of block " << i << ": " << to_csv(blocks[i]);
        ASSERT_EQ(lines[2 * i + 1], want) << "tsv of block " << i << ": " << to_tsv(blocks[i]);
    }
}

TEST(BlockText, LargestCopyIsOneString) {
    Block b(1000, std::vector<std::string>(200, "12,5"));
    auto tsv = to_tsv(b);
    // A row is 200 cells of four bytes and 199 tabs, 999 bytes; 1000 rows and the 999 LFs between
    // them make 999,999.
    EXPECT_EQ(tsv.size(), 1000u * (200 * 5 - 1) + 999);
}

// The status bar and a cell showing "# ##0,00" must agree on halfway values.
TEST(FormatRuPlaces, HalfwayAsTheCellFormatsRound) {
    using namespace tavrinel_calc::numfmt;
    const NumberLocale russian{U',', U'\u00A0', true};
    for (double whole : {0.0, 1.0, 7.0, 999.0, 12345.0, 1e9}) {
        for (double eighth : {0.125, 0.375, 0.625, 0.875}) {
            for (double sign : {1.0, -1.0}) {
                double x = sign * (whole + eighth);
                auto cell = format_number_in(x, "#,##0.00", russian, tavrinel_calc::date::DateSystem::Date1900);
                // The cell format keeps two decimals where format_ru_places drops trailing zeros.
                // Without a comma the zeros belong to the whole part and must stay.
                if (cell.find(',') != std::string::npos) {
                    while (cell.back() == '0') cell.pop_back();
                    if (cell.back() == ',') cell.pop_back();
                }
                // Eighths are exact halves of a hundredth.
                EXPECT_EQ(format_ru_places(x, 2), cell) << x;
            }
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
