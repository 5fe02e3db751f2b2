// Forty workbooks as openpyxl writes them (tests/data/x8_corpus.py): sheet
// names of eight scripts in names and formulas, every underline kind, texts
// with returns and white space, formulas over ranges saved without
// dynamic-array marks, chartsheets. Each is read, saved by the checked writer
// and read again with the same sheets, cells, formulas and names; openpyxl
// reads our save as it reads the input; LibreOffice shows the same first
// sheet for both (one call over the whole set).
//
// Differences on purpose: openpyxl does not decode the "_x000D_" escape the
// writer gives a carriage return, so there it reads the escape itself; the
// formulas come back as the engine prints them, a sheet name unquoted where
// it needs no quotes and a defined name in capitals, so the formulas and
// names are compared with quotes dropped and ASCII letters in capitals;
// LibreOffice makes a return before a line feed of a text it loads into the
// line feed alone, and so its result of B1&"" over "a\r\nb", while the result
// we cached keeps the return: its CSV is compared with CR LF as LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_to_write.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/write/write.h"
#include "tools.h"

namespace TAVRINEL_FILE_LOCAL {

namespace xlsx = tavrinel_calc_xlsx;
namespace fs = sheet_test::fs;
using tavrinel_calc::value::Value;

constexpr int BOOKS = 40;

std::string shown(const Value& v) {
    if (v.is_number()) return "n " + std::to_string(v.number());
    if (v.is_text()) return "s " + std::string(v.text_view());
    if (v.is_bool()) return v.boolean() ? "b TRUE" : "b FALSE";
    if (v.is_error()) return "e " + std::string(tavrinel_calc::value::error_text(v.error()));
    return "empty";
}

// Sheets by name and chartsheet mark, each cell by place with its formula,
// or its value where it has none; then the names.
std::vector<std::string> outline(const xlsx::XlsxBook& b) {
    std::vector<std::string> out;
    for (const auto& s : b.sheets) {
        out.push_back((s.layout.chartsheet ? "chart " : "sheet ") + s.name);
        for (const auto& c : s.cells)
            out.push_back(std::to_string(c.row) + ":" + std::to_string(c.col) + " " +
                          (c.formula ? "= " + c.formula->first : shown(c.value)));
    }
    for (const auto& n : b.defined_names) out.push_back("name " + n.name + " " + n.formula);
    for (std::string& line : out) {
        std::erase(line, '\'');
        line = tavrinel_base::ascii::to_upper(line);
    }
    return out;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

TEST(Corpus, SavedAsReadAndReadAlikeByThePeers) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::run("command -v soffice >/dev/null"), "LibreOffice (soffice)");
    const fs::path dir = sheet_test::scratch() / "corpus";
    fs::create_directories(dir / "csv");
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("x8_corpus.py") + " --make " +
                                sheet_test::quote(dir.string())))
        << sheet_test::last_stderr();
    std::string files;
    for (int n = 0; n < BOOKS; ++n) {
        const std::string stem = (n < 10 ? "book-0" : "book-") + std::to_string(n);
        const fs::path input = dir / (stem + ".xlsx"), ours = dir / (stem + "-ours.xlsx");
        const std::string bytes = sheet_test::read_file(input);
        auto first = xlsx::read_xlsx(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(first) << stem << ": " << first.error().message;
        tavrinel_calc::book::Workbook wb;
        xlsx::write::XlsxExtras x;
        read_to_write::make(*first, wb, x);
        auto saved = xlsx::write::write_xlsx_checked(wb, x);
        ASSERT_TRUE(saved) << stem << ": " << saved.error();
        auto again = xlsx::read_xlsx(*saved);
        ASSERT_TRUE(again) << stem << ": " << again.error().message;
        EXPECT_EQ(outline(*again), outline(*first)) << stem;
        sheet_test::write_file(ours, std::string(saved->begin(), saved->end()));
        files += " " + sheet_test::quote(input.string()) + " " + sheet_test::quote(ours.string());
    }
    // What openpyxl reads of each, in one start of Python: a start a file was
    // most of the test's time.
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("x8_corpus.py") + " --describe-each" + files))
        << sheet_test::last_stderr();
    for (int n = 0; n < BOOKS; ++n) {
        const std::string stem = (n < 10 ? "book-0" : "book-") + std::to_string(n);
        const std::string theirs = sheet_test::read_file(dir / (stem + ".xlsx.txt"));
        ASSERT_FALSE(theirs.empty()) << stem;
        EXPECT_EQ(replaced(sheet_test::read_file(dir / (stem + "-ours.xlsx.txt")), "_x000D_", "\\r"), theirs) << stem;
    }
    // One start over the whole set: the first sheet of each as shown.
    ASSERT_TRUE(sheet_test::run("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                                " --headless --norestore --convert-to " +
                                sheet_test::quote("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true") +
                                " --outdir " + sheet_test::quote((dir / "csv").string()) + files + " >/dev/null"))
        << sheet_test::last_stderr();
    for (int n = 0; n < BOOKS; ++n) {
        const std::string stem = (n < 10 ? "book-0" : "book-") + std::to_string(n);
        const std::string theirs = sheet_test::read_file(dir / "csv" / (stem + ".csv"));
        ASSERT_FALSE(theirs.empty()) << stem;
        EXPECT_EQ(replaced(sheet_test::read_file(dir / "csv" / (stem + "-ours.csv")), "\r\n", "\n"), theirs) << stem;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
