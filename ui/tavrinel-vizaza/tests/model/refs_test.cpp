/*
 * Checks how cell, column, row and range references are read from text and written back. Tables
 * fix the strict cell parser, the lenient one, single lines, line pairs and ranges, where rows and
 * columns count from zero and the row comes first. Two further tests take openpyxl as the
 * reference, one for the name of every column and one for random texts near the accepted shapes.
 * There openpyxl judges the shape, while the test applies the sheet's bounds itself.
 */
#include "tavrinel-vizaza/model/refs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza;
using namespace tavrinel_vizaza::refs;
using grid::Range;

// The fields are row, column, row absolute, column absolute, so "$a$3" is {2, 0, true, true}.
// Nothing is trimmed here, and a space on either side refuses the text. Since "A01" and "a1" are
// accepted, writing a parsed reference back need not give the same text.
TEST(CellRefParse, Table) {
    struct Case {
        const char* shows;
        const char* text;
        std::optional<CellRef> want;
    } cases[] = {
        {"lower case letters", "a1", CellRef{0, 0, false, false}},
        {"the last cell", "XFD1048576", CellRef{1'048'575, 16'383, false, false}},
        {"column past XFD", "XFE1", std::nullopt},
        {"row 0", "A0", std::nullopt},
        {"row past the sheet", "A1048577", std::nullopt},
        {"four letters", "ABCD1", std::nullopt},
        {"a lone dollar", "$", std::nullopt},
        {"no letters", "$1", std::nullopt},
        {"no digits", "A$", std::nullopt},
        {"space after", "A1 ", std::nullopt},
        {"space before", " A1", std::nullopt},
        {"leading zero", "A01", CellRef{0, 0, false, false}},
        {"both dollars, lower case", "$a$3", CellRef{2, 0, true, true}},
        {"row does not fit 32 bits", "A99999999999", std::nullopt},
        {"sign", "A+1", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CellRef::parse(c.text), c.want) << c.shows;
}

TEST(CellRefText, DollarsWhereFlagged) {
    EXPECT_EQ(CellRef::text({0, 0, false, false}), "A1");
    EXPECT_EQ(CellRef::text({0, 0, true, true}), "$A$1");
    EXPECT_EQ(CellRef::text({0, 0, true, false}), "A$1");
    EXPECT_EQ(CellRef::text({0, 0, false, true}), "$A1");
}

// Unlike CellRef::parse, this drops dollars wherever they stand and trims outer spaces, the
// no-break space included. A space inside still refuses the text, and the result is a bare
// position with no dollar flags.
TEST(ParseRef, Lenient) {
    struct Case {
        const char* shows;
        const char* text;
        std::optional<CellPos> want;
    } cases[] = {
        {"spaces and a dollar", " b$7 ", CellPos{6, 1}},
        {"dollars anywhere", "$$A1$", CellPos{0, 0}},
        {"no-break space trimmed", "\u00a0C3\u00a0", CellPos{2, 2}},
        {"a range", "A1:B2", std::nullopt},
        {"digit first", "1A", std::nullopt},
        {"four letters", "ABCD5", std::nullopt},
        {"inner space", "A 1", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_ref(c.text), c.want) << c.shows;
}

// The second argument of parse says whether a column or a row is expected, and a text of the other
// kind is refused. In text the order is index, absolute, column.
TEST(LineParse, Table) {
    EXPECT_EQ(Line::parse("", true), std::nullopt);
    EXPECT_EQ(Line::parse("$", false), std::nullopt);
    EXPECT_EQ(Line::parse("$B", true), (Line{1, true}));
    EXPECT_EQ(Line::parse("7", false), (Line{6, false}));
    EXPECT_EQ(Line::parse("B", false), std::nullopt);
    EXPECT_EQ(Line::parse("7", true), std::nullopt);
    EXPECT_EQ(Line::parse("XFE", true), std::nullopt);
    EXPECT_EQ(Line::parse("1048577", false), std::nullopt);
    EXPECT_EQ(Line::text(1, true, true), "$B");
    EXPECT_EQ(Line::text(6, false, false), "7");
}

// The fields are first index, its dollar, whether these are columns, second index, its dollar. The
// ends are not sorted: "$C:A" keeps 2 before 0, so that each dollar stays with its own end.
TEST(ParseLines, Table) {
    struct Case {
        const char* shows;
        const char* text;
        std::optional<LineRange> want;
    } cases[] = {
        {"columns", "A:C", LineRange{0, false, true, 2, false}},
        {"ends stay as written", "$C:A", LineRange{2, true, true, 0, false}},
        {"rows unsorted", "3:1", LineRange{2, false, false, 0, false}},
        {"mixed", "A:3", std::nullopt},
        {"no right end", "A:", std::nullopt},
        {"no left end", ":B", std::nullopt},
        {"four letters", "AAAA:B", std::nullopt},
        {"no colon", "A", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_lines(c.text), c.want) << c.shows;
}

// Here the corners are sorted, so "D4:B2" becomes rows 1..3 and columns 1..3. Whole columns span
// every row of the sheet and whole rows every column. A single cell is a range with equal corners,
// and its dollars are dropped.
TEST(ParseRange, Table) {
    struct Case {
        const char* shows;
        const char* text;
        std::optional<Range> want;
    } cases[] = {
        {"whole columns sorted", "C:A", Range{0, 0, grid::ROWS - 1, 2}},
        {"one whole row", "2:2", Range{1, 0, 1, grid::COLS - 1}},
        {"corners sorted", "D4:B2", Range{1, 1, 3, 3}},
        {"cell and column", "A1:B", std::nullopt},
        {"one cell", "$B$5", Range{4, 1, 4, 1}},
        {"three parts", "A1:B2:C3", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_range(c.text), c.want) << c.shows;
}

TEST(ColName, AgreesWithOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "openpyxl (python3-openpyxl)");
    std::string input;
    for (std::uint32_t c = 0; c < grid::COLS; ++c) input += "col " + std::to_string(c) + "\n";
    auto lines = vizaza_test::run_reference("a1_reference.py", input);
    ASSERT_EQ(lines.size(), grid::COLS);
    for (std::uint32_t c = 0; c < grid::COLS; ++c) {
        auto name = grid::col_name(c);
        ASSERT_EQ(lines[c], name + " " + std::to_string(c));
        // The name is also parsed back, so both directions are checked for all columns.
        ASSERT_EQ(Line::parse(name, true), (Line{c, false}));
    }
}

// Texts near the shapes a parser accepts: letters, digits, "$" and ":" in
// every order, with out-of-range values.
std::string random_range_text(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto end = [&] {
        std::string s;
        if (pick(3) == 0) s += '$';
        // Up to four letters and eight digits go past the three letters and the last row that the
        // sheet allows, and either part may be missing altogether.
        int letters = pick(5);
        int digits = pick(9);
        for (int i = 0; i < letters; ++i) s += static_cast<char>((pick(2) ? 'A' : 'a') + pick(26));
        // openpyxl also takes "$$7" and "$G$"; no form here writes a dollar
        // that nothing follows or two in a row.
        if (pick(3) == 0 && letters > 0 && digits > 0) s += '$';
        for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + pick(10));
        return s;
    };
    std::string t = end();
    // About a third of the texts stay without a colon, which covers single cells and lone lines.
    if (pick(3) != 0) t += ":" + end();
    return t;
}

TEST(ParseRange, AgreesWithOpenpyxlBoundaries) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "openpyxl (python3-openpyxl)");
    std::mt19937 rng(119);
    std::vector<std::string> texts;
    std::string input;
    for (int i = 0; i < 100'000; ++i) {
        texts.push_back(random_range_text(rng));
        input += "range " + texts.back() + "\n";
    }
    auto lines = vizaza_test::run_reference("a1_reference.py", input);
    ASSERT_EQ(lines.size(), texts.size());
    int accepted = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // openpyxl checks the shape only; the sheet's bounds are ours.
        std::optional<Range> want;
        // openpyxl also reads a lone "A" or "7" as a whole column or row;
        // here those need their ":".
        bool lone_line = texts[i].find(':') == std::string::npos && lines[i].find('N') != std::string::npos;
        // For "ERR" and for a lone line, want stays empty and parse_range has to refuse the text
        // too.
        if (lines[i] != "ERR" && !lone_line) {
            std::istringstream in(lines[i]);
            std::string v[4];
            in >> v[0] >> v[1] >> v[2] >> v[3];
            // "N" stands for a bound that the text leaves out: a missing start becomes 1 and a
            // missing end the sheet's last column or row. The fields run column, row, column, row,
            // so "2 N 3 N" gives columns 2 to 3 over all rows.
            auto num = [](const std::string& s, long none) { return s == "N" ? none : std::stol(s); };
            long c1 = num(v[0], 1), r1 = num(v[1], 1), c2 = num(v[2], grid::COLS), r2 = num(v[3], grid::ROWS);
            auto in_sheet = [](long c, long r) { return c >= 1 && c <= grid::COLS && r >= 1 && r <= grid::ROWS; };
            // These numbers count from one, so 0 is already off the sheet. One corner outside is
            // enough to refuse the whole range, and the subtraction below must follow this check
            // because 0 would wrap around in an unsigned type.
            if (in_sheet(c1, r1) && in_sheet(c2, r2))
                want = Range::make(static_cast<std::uint32_t>(r1 - 1), static_cast<std::uint32_t>(c1 - 1),
                                   static_cast<std::uint32_t>(r2 - 1), static_cast<std::uint32_t>(c2 - 1));
        }
        ASSERT_EQ(parse_range(texts[i]), want) << texts[i] << " -> " << lines[i];
        if (want) ++accepted;
    }
    // The generator has to reach both outcomes for the comparison to mean anything.
    EXPECT_GT(accepted, 1000);
}

}  // namespace TAVRINEL_FILE_LOCAL
