// Packages we write, opened by independent readers: python's zipfile and
// xmllint (entry order, names, stored images, well-formed parts), openpyxl,
// SheetJS and ExcelJS (what each models of the workbook).
//
// Differences the readers show that are theirs, not the package's:
//
// | Reader  | What                                      | Why                                   |
// |---------|-------------------------------------------|---------------------------------------|
// | openpyxl| -0 reads as 0, 1E+21 as an integer        | it turns integral floats into ints    |
// | openpyxl| a note's "_x000B_" stays as written       | its note reader decodes no escapes    |
// | SheetJS | formulas without "=" and "_xlfn."         | its own formula text                  |
// | ExcelJS | fails on every package with notes         | it looks for note boxes only under "vmlDrawing" and a number
// |
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools.h"
#include "written_books.h"

namespace xw = tavrinel_calc_xlsx::write;
namespace compat = tavrinel_calc_xlsx::compat;
using written_books::Book;
using written_books::rich_book;

namespace {

struct Written {
    std::string file;
    std::unique_ptr<Book> book;
};

// The set written once; each package is also written twice to equal bytes.
const std::vector<Written>& written() {
    static const std::vector<Written> all = [] {
        std::vector<Written> out;
        struct Kind {
            compat::Flavor flavor;
            const char* name;
            bool comments;
        };
        for (Kind k : {Kind{compat::Flavor::Workbook, "written.xlsx", true},
                       Kind{compat::Flavor::MacroWorkbook, "written.xlsm", true},
                       Kind{compat::Flavor::Template, "written.xltx", true},
                       Kind{compat::Flavor::MacroTemplate, "written.xltm", true},
                       Kind{compat::Flavor::Workbook, "no-comments.xlsx", false}}) {
            auto b = rich_book(k.flavor, k.comments);
            auto bytes = xw::write_xlsx_with(b->wb, b->extras);
            EXPECT_EQ(bytes, xw::write_xlsx_with(b->wb, b->extras)) << k.name;
            std::string file = (sheet_test::scratch() / k.name).string();
            sheet_test::write_file(file, std::string(bytes.begin(), bytes.end()));
            out.push_back({file, std::move(b)});
            std::system(("mkdir -p /tmp/x7-w && cp " + file + " /tmp/x7-w/").c_str());  // TEMP
        }
        return out;
    }();
    return all;
}

using Facts = std::map<std::string, std::set<std::string>>;  // by file

// Output of a script over every written package, as facts by file.
Facts run_over_all(const std::string& command) {
    std::string list;
    for (const Written& w : written()) list += " " + sheet_test::quote(w.file);
    std::string out_file = (sheet_test::scratch() / "facts.txt").string();
    EXPECT_TRUE(sheet_test::run(command + list + " >" + sheet_test::quote(out_file))) << sheet_test::last_stderr();
    Facts facts;
    std::istringstream in(sheet_test::read_file(out_file));
    std::string line, file;
    while (std::getline(in, line)) {
        if (line.starts_with("file ")) {
            file = line.substr(5);
            facts[file];
        } else {
            facts[file].insert(line);
        }
    }
    return facts;
}

// A number fact with its value printed one way, so that readers' own number
// texts compare.
std::string normal(std::string line) {
    auto tab = line.rfind('\t');
    if (tab == std::string::npos) return line;
    std::string before = line.substr(0, tab);
    if (!before.ends_with("\tn") && !before.ends_with("\tnumber")) return line;
    char* end = nullptr;
    std::string v = line.substr(tab + 1);
    double d = std::strtod(v.c_str(), &end);
    if (end == v.c_str() || *end) return line;
    if (d == 0) d = 0;  // -0 and 0
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return before + "\t" + buf;
}

// Facts about notes are left out for the package without them; `refused`
// lines are the one "bad" a reader may report.
void expect_facts(const std::set<std::string>& got, const std::vector<std::string>& want, const std::string& who,
                  const std::set<std::string>& refused = {}) {
    bool notes = !who.ends_with("no-comments.xlsx");
    std::set<std::string> normal_got;
    for (const auto& g : got) normal_got.insert(normal(g));
    for (const auto& g : got)
        if (!(notes && refused.contains(g))) EXPECT_FALSE(g.starts_with("bad")) << who << ": " << g;
    for (const auto& w : want) {
        if (!notes && w.find("comment\t") != std::string::npos) continue;
        bool refused_reader = false;
        for (const auto& r : refused) refused_reader |= notes && w.starts_with(r.substr(4, r.find(' ', 4) - 4) + "\t");
        if (refused_reader) continue;
        EXPECT_TRUE(normal_got.contains(normal(w))) << who << " lacks: " << w;
    }
    if (!notes) return;
    for (const auto& r : refused) EXPECT_TRUE(got.contains(r)) << who << ": " << r;
}

bool have_openpyxl() {
    static const bool present = sheet_test::have_python_module("openpyxl") && sheet_test::have_xmllint();
    return present;
}

TEST(WrittenPeers, ZipfileXmllintAndOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl and xmllint (libxml2-utils)");
    Facts facts = run_over_all("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("written_openpyxl.py")));
    const std::vector<std::string> want = {
        "sheet\tДанные\tvisible",
        "sheet\tСкрытый\thidden",
        "sheet\tThird\tvisible",
        "value\tДанные\tA1\ts\tЧисло",
        "value\tДанные\tA2\tn\t1.5",
        "value\tДанные\tA3\tn\t0.30000000000000004",
        "value\tДанные\tA4\tn\t1e21",
        "value\tДанные\tA5\tn\t-2",
        "value\tДанные\tB2\ts\t a",
        "value\tДанные\tB3\ts\t_x0041_",
        "value\tДанные\tB5\ts\t<&>\"",
        "value\tДанные\tD1\tb\tTRUE",
        "value\tДанные\tD2\te\t#N/A",
        "formula\tДанные\tC2\t=A2*2",
        "formula\tДанные\tC3\t=_xlfn.XLOOKUP(-2,A2:A5,A2:A5,\"none\")",
        "formula\tДанные\tC4\t=_xlfn.LET(_xlpm.x,2,_xlpm.x*3)",
        "formula\tДанные\tC5\t=_xlfn.CONCAT(\"a\",\"b\")",
        "formula\tДанные\tA6\t=SUM(A2:A5)",
        "formula\tДанные\tD3\t=1/0",
        "formula\tДанные\tF1\t=_xlfn._xlws.SORT({3;1;2})",
        "formula\tДанные\tG1\t=_xlfn.LAMBDA(_xlpm.x,_xlpm.x+1)(2)",
        "formula\tДанные\tI1\t=_xlfn.TEXTJOIN(\",\",TRUE,\"a\",\"b\")",
        "value\tДанные\tF2\tn\t2",
        "value\tДанные\tF3\tn\t3",
        "format\tДанные\tA2\t0.00",
        "format\tДанные\tA3\t0.000%",
        "format\tДанные\tA4\t#,##0.00",
        "format\tДанные\tK1\tyyyy\\\\-mm\\\\-dd",
        "value\tДанные\tK1\td\t2023-03-15 00:00:00",
        "bold\tДанные\tA1",
        "bold\tДанные\tH8",
        "fill\tДанные\tB1\tFFFF0000",
        "comment\tДанные\tB1\tАвтор\tпервая\\nзаметка",
        "comment\tДанные\tD5\tb\ttab_x000B_here <&>",
        "comment\tThird\tA1\tc\ton the third sheet",
        "merge\tДанные\tE10:F11",
        "pane\tДанные\tB3",
        "table\tДанные\tПродажи\tA1:C6\tЧисло,Текст,Формула",
        "validation\tДанные\tG2:G5\tlist\t\"a,b,c\"",
        "link\tДанные\tH2\thttps://example.org/a?b=1&c=2",
        "link\tДанные\tH3\t'Данные'!A1",
        "value\tСкрытый\tA1\tn\t42",
        "name\tСтавка\t0.2",
        "name\tИтог\tSUM(Данные!$A$2:$A$5)",
        "print_area\tДанные\t$A$1:$D$10",
    };
    ASSERT_EQ(facts.size(), written().size());
    for (const auto& [file, got] : facts) expect_facts(got, want, file);
}

bool have_node_readers() {
    namespace fs = sheet_test::fs;
    static const bool present = fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules/xlsx/package.json") &&
                                fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules/exceljs/package.json") &&
                                sheet_test::run("command -v node >/dev/null");
    return present;
}

TEST(WrittenPeers, SheetjsAndExceljs) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_readers(), "node with npm xlsx and exceljs");
    Facts facts = run_over_all("NODE_PATH=" + sheet_test::quote(std::string(TAVRINEL_DEPS_DIR) + "/node_modules") +
                               " node " + sheet_test::quote(sheet_test::script("written_node.js")));
    std::vector<std::string> want;
    for (std::string reader : {"sheetjs", "exceljs"}) {
        std::string number = reader == "sheetjs" ? "n" : "number", text = reader == "sheetjs" ? "s" : "string";
        for (std::string line : std::vector<std::string>{
                 "sheet\tДанные\tvisible", "sheet\tСкрытый\thidden", "sheet\tThird\tvisible",
                 "value\tДанные\tA2\t" + number + "\t1.5", "value\tДанные\tA3\t" + number + "\t0.30000000000000004",
                 "value\tДанные\tA4\t" + number + "\t1e21", "value\tДанные\tB2\t" + text + "\t a",
                 "value\tДанные\tB3\t" + text + "\t_x0041_", "value\tДанные\tB5\t" + text + "\t<&>\"",
                 "value\tСкрытый\tA1\t" + number + "\t42", "merge\tДанные\tE10:F11"})
            want.push_back(reader + "\t" + line);
        for (std::string formula : std::vector<std::string>{"C3\t_xlfn.XLOOKUP(-2,A2:A5,A2:A5,\"none\")",
                                                            "C4\t_xlfn.LET(_xlpm.x,2,_xlpm.x*3)",
                                                            "F1\t_xlfn._xlws.SORT({3;1;2})", "A6\tSUM(A2:A5)"}) {
            // SheetJS hands formulas back without "_xlfn.", keeping the other prefixes.
            if (reader == "sheetjs" && formula.find("_xlfn.") != std::string::npos)
                formula.erase(formula.find("_xlfn."), 6);
            want.push_back(reader + "\tformula\tДанные\t" + formula);
        }
    }
    want.push_back(
        "sheetjs\tvalue\tДанные\tB4\ts\t\x01"
        "ctl");
    want.push_back("sheetjs\tformat\tДанные\tA2\t0.00");
    want.push_back("exceljs\tformat\tДанные\tA3\t0.000%");
    want.push_back("exceljs\tbold\tДанные\tA1");
    want.push_back("sheetjs\tname\tСтавка\t0.2");
    want.push_back("sheetjs\tname\tИтог\tSUM(Данные!$A$2:$A$5)");
    want.push_back("sheetjs\tname\t_xlnm.Print_Area\t'Данные'!$A$1:$D$10");
    ASSERT_EQ(facts.size(), written().size());
    // ExcelJS finds a sheet's note boxes only under "vmlDrawing" and a number,
    // not under the writer's "vmlDrawingKv" names, and then fails on the notes.
    const std::set<std::string> refused = {"bad exceljs Cannot read properties of undefined (reading 'comments')"};
    for (const auto& [file, got] : facts) expect_facts(got, want, file, refused);
}

}  // namespace
