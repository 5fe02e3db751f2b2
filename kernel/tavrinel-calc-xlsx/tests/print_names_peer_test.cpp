// Print areas and titles written as the defined names of a fixture package
// (tests/data/make_books.py's "hand" book, its sheet renamed per case) read
// in openpyxl (tests/data/peer_layout.py) as the same ranges.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/print_ranges.h"
#include "tools.h"

namespace print_ranges = tavrinel_calc_xlsx::print_ranges;
using print_ranges::PrintRanges;
using Pair = std::pair<std::uint32_t, std::uint32_t>;
namespace fs = sheet_test::fs;

namespace TAVRINEL_FILE_LOCAL {

// Writes print areas and title ranges as defined names into copies of a fixture workbook and
// checks that openpyxl reports the same ranges. For each case the test builds a new workbook part,
// swaps it into a copy of the package and then has one script run read all copies. The expected
// lines come from openpyxl_lines(), which spells the ranges on its own with column() and does not
// use the code under test.
std::string column(std::uint32_t c) {
    std::string s;
    // Letters have no zero digit, hence n - 1 in both steps. 27 starts as n = 28, gives B, then n
    // = 1 gives A: AB. 16383 gives D, F, X from the right: XFD. The 64-bit counter keeps c + 1
    // from wrapping.
    for (std::uint64_t n = std::uint64_t{c} + 1; n; n = (n - 1) / 26) s.insert(s.begin(), char('A' + (n - 1) % 26));
    return s;
}

// What peer_layout.py prints of the ranges: openpyxl gives them without the sheet.
std::vector<std::string> openpyxl_lines(const PrintRanges& r) {
    std::vector<std::string> out;
    // Without areas there is no line at all, not an empty one.
    if (!r.areas.empty()) {
        std::string line = "printarea ";
        for (std::size_t i = 0; i < r.areas.size(); ++i) {
            const auto& a = r.areas[i];
            // Rows gain one, columns become letters: {0, 0, 9, 2} reads $A$1:$C$10. Further areas
            // follow after a comma, in the order given.
            line += (i ? "," : "") + ("$" + column(a.first_col) + "$" + std::to_string(a.first_row + 1)) + ":$" +
                    column(a.last_col) + "$" + std::to_string(a.last_row + 1);
        }
        out.push_back(line);
    }
    // A single column is still spelled as a range, $A:$A. Columns come before rows because the
    // lines are compared in order.
    if (r.title_cols) out.push_back("titlecols $" + column(r.title_cols->first) + ":$" + column(r.title_cols->second));
    if (r.title_rows)
        out.push_back("titlerows $" + std::to_string(r.title_rows->first + 1) + ":$" +
                      std::to_string(r.title_rows->second + 1));
    return out;
}

TEST(PrintNamesPeer, OpenpyxlReadsTheWrittenNames) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    fs::path dir = sheet_test::scratch() / "print-names";
    fs::create_directories(dir);
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("make_books.py")) + " " +
                                sheet_test::quote(dir.string())))
        << sheet_test::last_stderr();
    // Ends inside the open name attribute; each case appends its escaped sheet name and closes it.
    const std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"";
    // Covers sheet names with an apostrophe, spaces, an ampersand and Cyrillic letters, several
    // areas, absent parts and the last cell of a sheet, XFD1048576.
    struct Case {
        const char* sheet;
        PrintRanges ranges;
    } cases[] = {
        {"Hand", {{{0, 0, 9, 2}}, std::nullopt, std::nullopt}},
        {"Hand", {{}, Pair{0, 0}, Pair{0, 0}}},
        {"Hand", {{{0, 0, 9, 2}}, Pair{0, 1}, Pair{1, 3}}},
        {"O'Brien", {{{4, 27, 4, 27}, {0, 0, 1, 1}}, std::nullopt, Pair{1, 3}}},
        {"O'Brien", {{}, Pair{2, 4}, std::nullopt}},
        {"Two words & more", {{{0, 0, 0, 0}}, Pair{9, 9}, std::nullopt}},
        {"Лист", {{{1048575, 16383, 1048575, 16383}}, std::nullopt, Pair{16383, 16383}}},
    };
    std::string files;
    std::vector<fs::path> copies;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // An empty string means there is nothing to define, and that name is then left out.
        // localSheetId is the zero-based position of the sheet, so it is 0 although sheetId is 1.
        auto [area, titles] = cases[i].ranges.names(cases[i].sheet);
        std::string names;
        if (!area.empty())
            names += "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">" +
                     tavrinel_calc_xlsx::cond::esc(area) + "</definedName>";
        if (!titles.empty())
            names += "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">" +
                     tavrinel_calc_xlsx::cond::esc(titles) + "</definedName>";
        // Numbered by case, since several cases share a sheet name.
        fs::path part = dir / ("workbook" + std::to_string(i) + ".xml");
        sheet_test::write_file(part, workbook + tavrinel_calc_xlsx::cond::esc(cases[i].sheet) +
                                         "\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>" + names +
                                         "</definedNames></workbook>");
        fs::path copy = dir / ("case" + std::to_string(i) + ".xlsx");
        ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("replace_parts.py")) +
                                    " " + sheet_test::quote((dir / "hand.xlsx").string()) + " " +
                                    sheet_test::quote(copy.string()) + " " +
                                    sheet_test::quote("xl/workbook.xml=" + part.string())))
            << sheet_test::last_stderr();
        files += " " + sheet_test::quote(copy.string());
        copies.push_back(copy);
    }
    fs::path out = dir / "peer.txt";
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("peer_layout.py")) + files +
                                " >" + sheet_test::quote(out.string())))
        << sheet_test::last_stderr();
    std::map<std::string, std::vector<std::string>> seen;
    std::istringstream in(sheet_test::read_file(out));
    // Points into the map; this stays valid while further files are added, because std::map does
    // not move its elements. Lines before the first file line are dropped.
    std::vector<std::string>* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("file "))
            current = &seen[line.substr(5)];
        else if (current && (line.starts_with("printarea ") || line.starts_with("title")))
            current->push_back(line);
    }
    // A file the script did not report yields an empty list here, which fails, as every case
    // expects at least one line.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(seen[copies[i].filename().string()], openpyxl_lines(cases[i].ranges))
            << cases[i].sheet << " " << cases[i].ranges.names(cases[i].sheet).first << " "
            << cases[i].ranges.names(cases[i].sheet).second;
}

}  // namespace TAVRINEL_FILE_LOCAL
