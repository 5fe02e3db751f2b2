// What LibreOffice makes of the packages we write: every sheet as CSV after
// its own recalculation on load (set to always in the profile), the comments
// kept in ODS (python3-odf counts them), and its own XLSX of our package
// readable by openpyxl.
//
// Values LibreOffice computes or shows its own way:
//
// | Cell | Ours                | LibreOffice's CSV | Why                                       |
// |------|---------------------|-------------------|-------------------------------------------|
// | C3   | -2 (XLOOKUP)        | #NAME?            | LibreOffice 7.4 has no XLOOKUP            |
// | C4   | 6 (LET)             | #NAME?            | nor LET                                   |
// | F1:F3| 1, 2, 3 (SORT)      | #NAME?            | nor SORT                                  |
// | G1   | 3 (LAMBDA)          | Err:509           | nor LAMBDA                                |
// | A3   | 0.30000000000000004 | 0.3               | it shows at most 15 significant digits    |
//
// CONCAT, TEXTJOIN, IFS and MAXIFS, which it has, prove the "_xlfn." prefixes.
//
// Beside them, copies the repair made of two books with a decimal comma taken
// for a union (a plain one and a shared group), with the suggested formulas.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/repair/repair.h"
#include "tavrinel-calc/formula/address.h"
#include "tools.h"
#include "written_books.h"

namespace compat = tavrinel_calc_xlsx::compat;
namespace fs = sheet_test::fs;

namespace TAVRINEL_FILE_LOCAL {

// Recalculate on load, always, for both file kinds; no first-start dialogs.
constexpr std::string_view PROFILE =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="FirstStartWizardCompleted" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)";

// Does the slow work once for the whole suite: books are written, repaired and converted to three
// formats under one directory, and the tests then read the results. A new input has to be added to
// files_ before the conversions start.
class LibreOffice : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Without the tools dir_ stays null, so each test has to ask have_tools() before it
        // touches the directory.
        if (!have_tools()) return;
        dir_ = new fs::path(sheet_test::scratch() / "lo");
        fs::create_directories(*dir_ / "profile/user");
        // Must be in place before the first start, as LibreOffice reads this file from the "user"
        // directory of the profile named on its command line.
        sheet_test::write_file(*dir_ / "profile/user/registrymodifications.xcu", std::string(PROFILE));
        // The same rich content in both package kinds, so the tests can run one set of
        // expectations over "book" and "macro".
        for (auto [flavor, name] : {std::pair{compat::Flavor::Workbook, "book.xlsx"},
                                    std::pair{compat::Flavor::MacroWorkbook, "macro.xlsm"}}) {
            auto b = written_books::rich_book(flavor);
            auto bytes = tavrinel_calc_xlsx::write::write_xlsx_with(b->wb, b->extras);
            sheet_test::write_file(*dir_ / name, std::string(bytes.begin(), bytes.end()));
            // Each name is preceded by a space, so the list can be appended directly to a command.
            files_ += " " + sheet_test::quote((*dir_ / name).string());
        }
        for (std::string stem : {"decimal", "shared"}) {
            std::string source =
                sheet_test::read_file(fs::path(TAVRINEL_TEST_DATA) / "books" / ("repair-" + stem + ".xlsx"));
            auto plan = tavrinel_calc_xlsx::repair::Plan::make(std::vector<std::uint8_t>(source.begin(), source.end()));
            // A book that gives no plan, or no copy below, is left out of the conversion;
            // OpensRepairedCopies then finds no CSV for it and fails with the file name.
            if (!plan) continue;
            std::vector<std::string> texts;
            // One text per change, in the order of the plan. Where there is no suggestion the
            // formula is passed on as it is, so the list keeps the length of the changes.
            for (const auto& c : plan->changes) texts.push_back(c.suggestion.value_or(c.issue.formula));
            auto copy = plan->apply(texts);
            if (!copy) continue;
            fs::path name = *dir_ / ("repaired-" + stem + ".xlsx");
            sheet_test::write_file(name, std::string(copy->begin(), copy->end()));
            files_ += " " + sheet_test::quote(name.string());
        }
        // One start per target over the whole set.
        for (std::string target :
             {"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", "ods", "xlsx"}) {
            // The directory is named after the part before the colon, "csv" for the first target.
            // For "ods" and "xlsx" find gives npos, and substr then returns the whole text.
            std::string out = target.substr(0, target.find(':'));
            fs::create_directories(*dir_ / out);
            // The outcome is not checked here. A failed conversion shows in the tests, which look
            // for its output files.
            sheet_test::run("soffice -env:UserInstallation=file://" + (*dir_ / "profile").string() +
                            " --headless --norestore --convert-to " + sheet_test::quote(target) + " --outdir " +
                            sheet_test::quote((*dir_ / out).string()) + files_ + " >/dev/null");
        }
    }
    // Deleting a null pointer does nothing, so this also holds when the setup returned early.
    static void TearDownTestSuite() { delete dir_; }

    static bool have_tools() {
        // Probed once per process; the setup and the tests share the answer, so they cannot
        // disagree about whether dir_ was made.
        static const bool present = sheet_test::run("command -v soffice >/dev/null") &&
                                    sheet_test::have_python_module("odf") && sheet_test::have_python_module("openpyxl");
        return present;
    }

    static fs::path* dir_;
    static std::string files_;
};

fs::path* LibreOffice::dir_ = nullptr;
std::string LibreOffice::files_;

// The cells of one CSV file by reference.
std::map<std::string, std::string> csv_cells(const fs::path& file) {
    // Empty cells are not stored. Looking one up with [] gives an empty string, which fails any
    // comparison with a real value.
    std::map<std::string, std::string> out;
    std::istringstream in(sheet_test::read_file(file));
    std::string line;
    // One line of text is one row, and the quoting state starts afresh with it, so the sheets read
    // here must not hold cells with line breaks.
    for (std::uint32_t row = 0; std::getline(in, line); ++row) {
        std::uint32_t col = 0;
        std::string cell;
        bool quoted = false;
        // Ends a cell and stores it under its reference: column 2 in row 4, both from zero,
        // becomes "C5". The column advances for an empty cell too, or the cells after it would get
        // the wrong letters.
        auto flush = [&] {
            if (!cell.empty()) out[tavrinel_calc::ast::col_name(col) + std::to_string(row + 1)] = cell;
            cell.clear();
            ++col;
        };
        for (std::size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (quoted) {
                // Inside quotes a doubled quote stands for one character, so this case must come
                // before the closing quote. The field "<&>""" yields <&> and then one quote from
                // the pair, and the last quote closes it.
                if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    // A comma inside quotes is ordinary text, which is how I1 comes back as a,b in
                    // one piece.
                    cell += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                flush();
            } else {
                cell += c;
            }
        }
        // The last cell of a line has no comma after it and would be lost without this call.
        flush();
    }
    return out;
}

TEST_F(LibreOffice, ValuesAfterItsOwnRecalculation) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-calc-nogui, python3-odf and python3-openpyxl");
    for (std::string stem : {"book", "macro"}) {
        // The conversion makes one file per sheet, named after the book and the sheet.
        auto data = csv_cells(*dir_ / "csv" / (stem + "-Данные.csv"));
        ASSERT_FALSE(data.empty()) << stem << ": " << sheet_test::last_stderr();
        const std::map<std::string, std::string> want = {
            {"A1", "Число"}, {"A2", "1.5"}, {"A5", "-2"},  {"B2", " a"},   {"B3", "_x0041_"},
            {"B5", "<&>\""}, {"C2", "3"},   {"C5", "ab"},  {"D1", "TRUE"}, {"D3", "#DIV/0!"},
            {"I1", "a,b"},   {"J1", "2"},   {"J2", "1.5"},
        };
        // Looking up a missing cell adds an empty entry to data, which does no harm to the search
        // for #NAME? below.
        for (const auto& [ref, value] : want) EXPECT_EQ(data[ref], value) << stem << " " << ref;
        // The cells whose functions LibreOffice does not know, left out of the next check. #NAME?
        // in any other cell would mean that a function it does know was written under a name it
        // did not recognise.
        const std::set<std::string> unknown_there = {"C3", "C4", "F1", "F2", "F3", "G1"};
        for (const auto& [ref, value] : data)
            if (!unknown_there.contains(ref)) EXPECT_EQ(value.find("#NAME?"), std::string::npos) << stem << " " << ref;
        EXPECT_EQ(csv_cells(*dir_ / "csv" / (stem + "-Скрытый.csv"))["A1"], "42") << stem;
        EXPECT_EQ(csv_cells(*dir_ / "csv" / (stem + "-Third.csv"))["C3"], "three") << stem;
    }
}

TEST_F(LibreOffice, CommentsKeptInOds) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-calc-nogui, python3-odf and python3-openpyxl");
    for (std::string stem : {"book", "macro"}) {
        std::string count_file = (*dir_ / (stem + "-annotations.txt")).string();
        // The script stands in single quotes for the shell, so it must not contain any itself; the
        // path comes in as an argument instead.
        ASSERT_TRUE(sheet_test::run(
            "/usr/bin/python3 -c 'import sys; from odf.opendocument import load; from odf.office import Annotation; "
            "print(len(load(sys.argv[1]).getElementsByType(Annotation)))' " +
            sheet_test::quote((*dir_ / "ods" / (stem + ".ods")).string()) + " >" + sheet_test::quote(count_file)))
            << sheet_test::last_stderr();
        // The line break is the one Python's print adds after the number.
        EXPECT_EQ(sheet_test::read_file(count_file), "3\n") << stem;
    }
}

TEST_F(LibreOffice, ItsXlsxOfOursReads) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-calc-nogui, python3-odf and python3-openpyxl");
    for (std::string stem : {"book", "macro"}) {
        fs::path file = *dir_ / "xlsx" / (stem + ".xlsx");
        // Both books end up as .xlsx here, including the one written as macro.xlsm.
        ASSERT_TRUE(fs::exists(file)) << stem;
        // The assertion compares the list of names, so a missing, renamed or reordered sheet fails
        // it, and the names found are printed with the error.
        EXPECT_TRUE(
            sheet_test::run("/usr/bin/python3 -c 'import sys, openpyxl; wb = openpyxl.load_workbook(sys.argv[1]); "
                            "assert wb.sheetnames == [\"Данные\", \"Скрытый\", \"Third\"], wb.sheetnames' " +
                            sheet_test::quote(file.string())))
            << stem << ": " << sheet_test::last_stderr();
    }
}

TEST_F(LibreOffice, OpensRepairedCopies) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-calc-nogui, python3-odf and python3-openpyxl");
    // Holds the expected cells of one CSV file; cells not listed are not checked.
    struct Case {
        std::string file;
        std::map<std::string, std::string> want;
    };
    // Results of the repaired formulas as LibreOffice works them out. E1 is text that itself
    // contains a comma, so it also relies on the quote handling of csv_cells.
    const Case cases[] = {
        {"repaired-decimal-Данные.csv",
         {{"A1", "2"}, {"B1", "1.5"}, {"C1", "5"}, {"D1", "0.75"}, {"E1", "x(1,5)2.5"}, {"F1", "3"}}},
        {"repaired-decimal-O'Neil.csv", {{"A1", "3.5"}}},
        {"repaired-shared-Sheet1.csv", {{"A1", "1.5"}, {"A2", "2.5"}, {"A3", "3.5"}, {"A4", "4.5"}}},
    };
    for (const Case& c : cases) {
        auto data = csv_cells(*dir_ / "csv" / c.file);
        // Stops at a file that is missing or empty, rather than reporting each of its cells as
        // different.
        ASSERT_FALSE(data.empty()) << c.file;
        for (const auto& [ref, value] : c.want) EXPECT_EQ(data[ref], value) << c.file << " " << ref;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
