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
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "read_to_write.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tools.h"
#include "write_package.h"
#include "written_books.h"

namespace xw = tavrinel_calc_xlsx::write;
namespace compat = tavrinel_calc_xlsx::compat;
namespace drawing = tavrinel_calc_xlsx::drawing;
using written_books::Book;
using written_books::rich_book;

namespace TAVRINEL_FILE_LOCAL {

// Move-only, because it owns its book through a unique_ptr, so the list below takes each one with
// std::move.
struct Written {
    std::string file;
    std::unique_ptr<Book> book;
};

// The set written once; each package is also written twice to equal bytes.
const std::vector<Written>& written() {
    // The lambda runs on the first call only, and later callers get the same list and the same
    // files on disk. A failed expectation inside it is therefore reported under whichever test
    // asks for the packages first.
    static const std::vector<Written> all = [] {
        std::vector<Written> out;
        struct Kind {
            compat::Flavor flavor;
            const char* name;
            bool comments;
        };
        // Four flavors carry notes and the last package carries none. The name "no-comments.xlsx"
        // is a key as well as a file name: expect_facts recognises the package without notes by
        // that ending, so renaming it here alone would make the test look for notes that were
        // never written.
        for (Kind k : {Kind{compat::Flavor::Workbook, "written.xlsx", true},
                       Kind{compat::Flavor::MacroWorkbook, "written.xlsm", true},
                       Kind{compat::Flavor::Template, "written.xltx", true},
                       Kind{compat::Flavor::MacroTemplate, "written.xltm", true},
                       Kind{compat::Flavor::Workbook, "no-comments.xlsx", false}}) {
            auto b = rich_book(k.flavor, k.comments);
            auto bytes = xw::write_xlsx_with(b->wb, b->extras);
            // Both writes start from the same book and extras, so a writer that changed its input,
            // or let anything vary from one run to the next, shows up as unequal bytes.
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
    // Every path goes in as its own quoted word with a space before it, so one run of the script
    // covers all packages. The first use of written() also creates them.
    std::string list;
    for (const Written& w : written()) list += " " + sheet_test::quote(w.file);
    std::string out_file = (sheet_test::scratch() / "facts.txt").string();
    // EXPECT and not ASSERT, since gtest allows its fatal checks only in functions that return
    // void. After a failed run the function goes on and returns whatever facts were printed, and
    // the callers' ASSERT on the number of files stops them from comparing an incomplete set.
    EXPECT_TRUE(sheet_test::run(command + list + " >" + sheet_test::quote(out_file))) << sheet_test::last_stderr();
    Facts facts;
    std::istringstream in(sheet_test::read_file(out_file));
    std::string line, file;
    // The output is a sequence of sections: a line "file <path>" opens one and each later line is
    // a fact about that path. Facts land in a set, so their order and repeats are lost.
    while (std::getline(in, line)) {
        if (line.starts_with("file ")) {
            file = line.substr(5);
            // Indexing creates the entry even when no fact follows, so a package the reader said
            // nothing about still counts in facts.size() and then fails for lacking its facts.
            facts[file];
        } else {
            // A line printed before the first "file " line goes under the empty name, which makes
            // the map one entry larger than written() and so trips the callers' size check.
            facts[file].insert(line);
        }
    }
    return facts;
}

// A number fact with its value printed one way, so that readers' own number
// texts compare.
std::string normal(std::string line) {
    // The value is what follows the last tab, and the type is the field just before it.
    // "value\tДанные\tA4\tn\t1e21" splits into a part ending in "\tn" and the text "1e21", which
    // comes out as "1e+21"; a reader that prints the integer 1000000000000000000000 ends at the
    // same text.
    auto tab = line.rfind('\t');
    if (tab == std::string::npos) return line;
    std::string before = line.substr(0, tab);
    // Only facts typed as numbers are rewritten. In "format\tДанные\tA2\t0.00" the field before
    // the last tab is "A2", so the format code stays "0.00" and does not turn into "0". The tab in
    // front of "n" keeps words that merely end in that letter from matching.
    if (!before.ends_with("\tn") && !before.ends_with("\tnumber")) return line;
    char* end = nullptr;
    std::string v = line.substr(tab + 1);
    double d = std::strtod(v.c_str(), &end);
    // Nothing parsed, or text left over after the number, means the value is no plain number, and
    // the fact is compared as it stands. An empty value takes this way too.
    if (end == v.c_str() || *end) return line;
    // The comparison is true for negative zero as well, and the assignment drops its sign, which
    // "%.17g" would otherwise print as "-0".
    if (d == 0) d = 0;  // -0 and 0
    char buf[40];
    // Seventeen significant digits tell any two doubles apart, so 0.30000000000000004 does not
    // fall together with 0.3. The longest result is about 24 characters, well within the buffer.
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return before + "\t" + buf;
}

// Facts about notes are left out for the package without them; `refused`
// lines are the one "bad" a reader may report.
void expect_facts(const std::set<std::string>& got, const std::vector<std::string>& want, const std::string& who,
                  const std::set<std::string>& refused = {}) {
    // `who` is the path of the package, and it doubles as the text that failure messages begin
    // with.
    bool notes = !who.ends_with("no-comments.xlsx");
    std::set<std::string> normal_got;
    // Wanted and found facts both pass through normal(), so the lists may spell a number in any
    // form strtod reads. The check is one-way: facts a reader prints beyond the wanted ones are
    // ignored.
    for (const auto& g : got) normal_got.insert(normal(g));
    // Looks at the facts as printed, because `refused` holds whole lines to be matched exactly.
    // For the package without notes no "bad" line is excused, not even a refused one.
    for (const auto& g : got)
        if (!(notes && refused.contains(g))) EXPECT_FALSE(g.starts_with("bad")) << who << ": " << g;
    for (const auto& w : want) {
        // Searched for anywhere in the line, so that a fact with a reader's name in front of it is
        // recognised too.
        if (!notes && w.find("comment\t") != std::string::npos) continue;
        bool refused_reader = false;
        // Cuts the reader's name out of the refused line. In "bad exceljs Cannot read ..." the
        // name starts at 4 and the next space is at 11, which gives the 7 characters "exceljs";
        // wanted facts starting with "exceljs\t" are then skipped, since a reader that failed on
        // the package has none to offer.
        for (const auto& r : refused) refused_reader |= notes && w.starts_with(r.substr(4, r.find(' ', 4) - 4) + "\t");
        if (refused_reader) continue;
        EXPECT_TRUE(normal_got.contains(normal(w))) << who << " lacks: " << w;
    }
    if (!notes) return;
    // The excused failure is also required. Once a reader opens the packages with notes this
    // fails, which is the signal to take its line out of `refused` and have its facts compared
    // there again.
    for (const auto& r : refused) EXPECT_TRUE(got.contains(r)) << who << ": " << r;
}

bool have_openpyxl() {
    // Looked up once per process, as are the other have_ checks, so several tests can ask without
    // starting the probes again.
    static const bool present = sheet_test::have_python_module("openpyxl") && sheet_test::have_xmllint();
    return present;
}

TEST(WrittenPeers, ZipfileXmllintAndOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl and xmllint (libxml2-utils)");
    Facts facts = run_over_all("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("written_openpyxl.py")));
    // One list serves all five packages, with the notes dropped for the one that has none. A fact
    // must stay on one line, so the line break inside the note on B1 is wanted as a backslash and
    // an "n", and each backslash of the date format on K1 is wanted doubled. F2 and F3 hold the 2
    // and 3 that SORT({3;1;2}) in F1 spills below itself.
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
        "border\tДанные\tC1\tbottom double FF0000FF",
        "align\tДанные\tC1\tcenter True",
        "unlocked\tДанные\tD1",
        "cond\tДанные\tA2:A5\tcellIs",
        "cond\tДанные\tB2:B5\tcolorScale",
        "autofilter\tДанные\tJ1:K6",
        "protected\tДанные\tformatCells=False",
        "page\tДанные\tlandscape 9",
        "column\tДанные\tB\t20.7109375 False",
        "column\tДанные\tE\t9.140625 True",
        "row\tДанные\t8\t30.0 False",
        "row\tДанные\t9\tNone True",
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
    // The loop below visits only files the script reported, so without this check a package
    // missing from the output would pass unnoticed.
    ASSERT_EQ(facts.size(), written().size());
    for (const auto& [file, got] : facts) expect_facts(got, want, file);
}

bool have_node_readers() {
    namespace fs = sheet_test::fs;
    // The two file checks come first, and a shell is started to look for node only when both
    // modules are there.
    static const bool present = fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules/xlsx/package.json") &&
                                fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules/exceljs/package.json") &&
                                sheet_test::run("command -v node >/dev/null");
    return present;
}

TEST(WrittenPeers, SheetjsAndExceljs) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_readers(), "node with npm xlsx and exceljs");
    // NODE_PATH lets the script load xlsx and exceljs from the dependency directory, wherever the
    // script itself lies.
    Facts facts = run_over_all("NODE_PATH=" + sheet_test::quote(std::string(TAVRINEL_DEPS_DIR) + "/node_modules") +
                               " node " + sheet_test::quote(sheet_test::script("written_node.js")));
    std::vector<std::string> want;
    // The script reports both readers for each file, with the reader's name as the first field.
    // The same facts are wanted from both, except that they name the types differently: "n" and
    // "s" for one, "number" and "string" for the other.
    for (std::string reader : {"sheetjs", "exceljs"}) {
        std::string number = reader == "sheetjs" ? "n" : "number", text = reader == "sheetjs" ? "s" : "string";
        for (std::string line : std::vector<std::string>{
                 "sheet\tДанные\tvisible", "sheet\tСкрытый\thidden", "sheet\tThird\tvisible",
                 "value\tДанные\tA2\t" + number + "\t1.5", "value\tДанные\tA3\t" + number + "\t0.30000000000000004",
                 "value\tДанные\tA4\t" + number + "\t1e21", "value\tДанные\tB2\t" + text + "\t a",
                 "value\tДанные\tB3\t" + text + "\t_x0041_", "value\tДанные\tB5\t" + text + "\t<&>\"",
                 "value\tСкрытый\tA1\t" + number + "\t42", "merge\tДанные\tE10:F11"})
            want.push_back(reader + "\t" + line);
        // Formulas are wanted here without the leading "=" that the openpyxl list has. For SheetJS
        // the first "_xlfn." is cut, 6 characters, so "F1\t_xlfn._xlws.SORT({3;1;2})" becomes
        // "F1\t_xlws.SORT({3;1;2})"; A6 has no prefix and is the same for both readers.
        for (std::string formula : std::vector<std::string>{"C3\t_xlfn.XLOOKUP(-2,A2:A5,A2:A5,\"none\")",
                                                            "C4\t_xlfn.LET(_xlpm.x,2,_xlpm.x*3)",
                                                            "F1\t_xlfn._xlws.SORT({3;1;2})", "A6\tSUM(A2:A5)"}) {
            // SheetJS hands formulas back without "_xlfn.", keeping the other prefixes.
            if (reader == "sheetjs" && formula.find("_xlfn.") != std::string::npos)
                formula.erase(formula.find("_xlfn."), 6);
            want.push_back(reader + "\tformula\tДанные\t" + formula);
        }
    }
    // The literal is split because a \x escape takes in every hex digit that follows: written in
    // one piece, the "c" of "ctl" would become part of the character code.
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
    // With `refused` given, ExcelJS facts are skipped for the four packages that have notes, so
    // its values, formulas and formats are in effect compared on no-comments.xlsx alone. SheetJS
    // is compared on all five.
    for (const auto& [file, got] : facts) expect_facts(got, want, file, refused);
}

bool have_xlsxwriter() {
    // Builds on have_openpyxl(), which brings in xmllint, so one check covers everything the two
    // tests below need.
    static const bool present = have_openpyxl() && sheet_test::have_python_module("xlsxwriter");
    return present;
}

// The entries of a package whose names begin with one of `prefixes`, as one
// kept bundle named `main`.
drawing::SharedDrawing bundle_of(const std::string& package, std::string main,
                                 std::initializer_list<std::string_view> prefixes) {
    std::string bytes = sheet_test::read_file(package);
    // The span only points into `bytes`, which therefore has to stay alive and unchanged for as
    // long as it is in use.
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    auto zip = tavrinel_archive::zip::ZipArchive::open(data);
    EXPECT_TRUE(zip) << package;
    drawing::Drawing d{std::move(main), {}};
    // A package that does not open gives a bundle with its main name and no parts. The failure is
    // already recorded above, and the archive must not be touched after it.
    if (!zip) return std::make_shared<const drawing::Drawing>(d);
    for (const auto& e : zip->entries()) {
        bool wanted = false;
        for (auto p : prefixes) wanted |= e.name.starts_with(p);
        // The boxes of notes lie under "xl/drawings/" too and would match that prefix. They are
        // left out because the writer makes its own for the comments in the layout.
        if (!wanted || e.name.find("vmlDrawing") != std::string::npos) continue;
        auto content = zip->read(e, 1u << 28);
        // The order of the tests matters: ".rels" is asked before "charts/", or the relationships
        // of a chart, which lie in a folder below it, would get the chart type. Whatever matches
        // nothing counts as a drawing, so bundling another kind of part needs a case of its own
        // here.
        std::string type = e.name.ends_with(".png")    ? "image/png"
                           : e.name.ends_with(".rels") ? "application/vnd.openxmlformats-package.relationships+xml"
                           : e.name.ends_with(".bin")  ? "application/vnd.ms-office.vbaProject"
                           : e.name.find("charts/") != std::string::npos
                               ? "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"
                               : "application/vnd.openxmlformats-officedocument.drawing+xml";
        d.parts.push_back({e.name, content ? *content : std::vector<std::uint8_t>{}, type});
    }
    return std::make_shared<const drawing::Drawing>(std::move(d));
}

std::string entry_text(const std::string& package, std::string_view name) {
    std::string bytes = sheet_test::read_file(package);
    auto zip = tavrinel_archive::zip::ZipArchive::open(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // A package that does not open, an entry that is not there and one that cannot be read all
    // give the same empty string.
    if (!zip || !zip->find(name)) return {};
    auto data = zip->read(*zip->find(name), 1u << 28);
    return data ? std::string(data->begin(), data->end()) : std::string();
}

TEST(WrittenPeers, NamesAndKeptPartsAsOtherWritersHaveThem) {
    TAVRINEL_REQUIRE_REFERENCE(have_xlsxwriter(), "python3-xlsxwriter, python3-openpyxl and xmllint");
    auto dir = sheet_test::scratch() / "theirs";
    sheet_test::fs::create_directories(dir);
    std::string names_file = (dir / "names.txt").string();
    // The script both leaves its packages in `dir`, among them the xw.xlsm used below, and prints
    // the names found in use, one to a line.
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("their_names.py")) + " " +
                                sheet_test::quote(dir.string()) + " >" + sheet_test::quote(names_file)))
        << sheet_test::last_stderr();
    std::set<std::string> theirs;
    {
        std::istringstream in(sheet_test::read_file(names_file));
        for (std::string line; std::getline(in, line);) theirs.insert(line);
    }
    std::string source = (dir / "xw.xlsm").string();

    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    wb.set_value(0, 0, 0, tavrinel_calc::value::Value::text("text"));
    wb.add_table({"Table1", 0, {0, 0, 2, 2, 3}, 1, 0, {}});
    xw::XlsxExtras x;
    x.flavor = compat::Flavor::MacroWorkbook;
    auto& l = x.layouts.emplace_back();
    l.comments[{0, 0}] = {"me", "note"};
    tavrinel_calc_xlsx::validation::Hyperlink link;
    // This area is the cell openpyxl reports as B1 further down, next to the comment on A1.
    link.area = {0, 1, 0, 1};
    link.target = "https://example.org/";
    l.hyperlinks.push_back(link);
    // The prefixes take the drawing together with the chart and image it shows; openpyxl is asked
    // to find one of each at the end.
    l.drawing = bundle_of(source, "xl/drawings/drawing1.xml", {"xl/drawings/", "xl/charts/", "xl/media/"});
    std::string theme = entry_text(source, "xl/theme/theme1.xml");
    x.theme = std::vector<std::uint8_t>(theme.begin(), theme.end());
    for (std::string kind : {"core", "app", "custom"})
        x.doc_props.push_back({kind, entry_text(source, "docProps/" + kind + ".xml")});
    // The passthrough is optional and empty at first, so it has to be created before the macro
    // project can be set in it.
    x.passthrough.emplace();
    x.passthrough->vba_project = bundle_of(source, "xl/vbaProject.bin", {"xl/vbaProject.bin"});
    auto bytes = xw::write_xlsx_with(wb, x);
    std::string ours = (dir / "ours.xlsm").string();
    sheet_test::write_file(ours, std::string(bytes.begin(), bytes.end()));

    // Every relationship type, content type and root namespace we write is one
    // of theirs (they make no pivot tables, XML maps or external links: those
    // types are checked by the tables of the writer's own tests).
    auto p = write_test::unpack(bytes);
    std::regex type_re("Type=\"([^\"]+)\""), content_re("ContentType=\"([^\"]+)\""),
        ns_re("^[^>]*?<[A-Za-z]+[^>]*\\sxmlns=\"([^\"]+)\""), r_re("xmlns:r=\"([^\"]+)\"");
    std::set<std::string> written;
    for (const auto& [name, text] : p.parts) {
        // The tag in front of each match makes it comparable with a line of names.txt. It also
        // keeps apart the same address used as a relationship type and as a namespace.
        auto all = [&](const std::regex& re, std::string_view tag) {
            for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
                written.insert(std::string(tag) + (*it)[1].str());
        };
        if (name.ends_with(".rels")) all(type_re, "type ");
        if (name == "[Content_Types].xml") all(content_re, "content ");
        if (name.ends_with(".xml") || name.ends_with(".rels")) {
            std::smatch m;
            // The default namespace is looked for once, in the first 400 characters, while the "r"
            // namespace is collected from the whole part.
            std::string head = text.substr(0, 400);
            if (std::regex_search(head, m, ns_re)) written.insert("ns " + m[1].str());
            all(r_re, "ns ");
        }
    }
    written.erase("ns http://schemas.openxmlformats.org/drawingml/2006/main");  // the kept theme's, as theirs
    // Checked in one direction only: they may use names we never write. DrawingML namespaces are
    // passed over.
    for (const auto& w : written)
        if (!w.starts_with("ns http://schemas.openxmlformats.org/drawingml/2006/"))
            EXPECT_TRUE(theirs.contains(w)) << w;
    // Shows that relationship types really were collected, since the loop above would also pass on
    // an empty set, and that the macro project is linked from the package.
    EXPECT_TRUE(written.contains("type http://schemas.microsoft.com/office/2006/relationships/vbaProject"));

    // openpyxl finds the kept image, chart and macro project.
    std::string seen = (dir / "seen.txt").string();
    // Without keep_vba=True openpyxl leaves vba_archive unset, and the question about
    // vbaProject.bin could not be answered.
    ASSERT_TRUE(sheet_test::run(
        "/usr/bin/python3 -c 'import sys, openpyxl; wb = openpyxl.load_workbook(sys.argv[1], keep_vba=True); "
        "ws = wb.active; print(len(ws._images), len(ws._charts), \"xl/vbaProject.bin\" in wb.vba_archive.namelist(), "
        "ws[\"A1\"].comment.text, ws[\"B1\"].hyperlink.target, list(ws.tables))' " +
        sheet_test::quote(ours) + " >" + sheet_test::quote(seen)))
        << sheet_test::last_stderr();
    EXPECT_EQ(sheet_test::read_file(seen), "1 1 True note https://example.org/ ['Table1']\n");
    // run_over_all() works on the shared set of packages, so this one package gets its own run.
    // All lines, the "file " line included, go under one key, as only those starting with "bad"
    // matter here.
    Facts facts = [&] {
        std::string out_file = (dir / "facts.txt").string();
        EXPECT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("written_openpyxl.py")) +
                                    " " + sheet_test::quote(ours) + " >" + sheet_test::quote(out_file)));
        Facts f;
        std::istringstream in(sheet_test::read_file(out_file));
        for (std::string line; std::getline(in, line);) f[ours].insert(line);
        return f;
    }();
    for (const auto& line : facts[ours]) EXPECT_FALSE(line.starts_with("bad")) << line;
    // Method 0 is ZIP's "stored": the image goes in without being compressed.
    EXPECT_EQ(p.methods["xl/media/image1.png"], 0);
}

// Packages other programs made, read by our reader and written again: every
// part well-formed, openpyxl loads them, our reader reads them again with the
// same sheets, cells and side models, and their kept parts come back.
TEST(WrittenPeers, OtherProgramsPackagesWrittenAgain) {
    TAVRINEL_REQUIRE_REFERENCE(have_xlsxwriter(), "python3-xlsxwriter, python3-openpyxl and xmllint");
    auto dir = sheet_test::scratch() / "again";
    sheet_test::fs::create_directories(dir);
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("their_names.py")) + " " +
                                sheet_test::quote(dir.string()) + " >/dev/null"))
        << sheet_test::last_stderr();
    // The first three were made just now by the script; the others are kept beside the test
    // scripts.
    std::vector<std::string> sources = {(dir / "xw.xlsx").string(),
                                        (dir / "xw.xlsm").string(),
                                        (dir / "op.xlsx").string(),
                                        sheet_test::script("books/lo-hand.xlsx"),
                                        sheet_test::script("books/lo-openpyxl.xlsx"),
                                        sheet_test::script("books/lo-pkg-pivot.xlsx")};
    std::string list;
    for (const auto& source : sources) {
        std::string bytes = sheet_test::read_file(source);
        auto read = tavrinel_calc_xlsx::read_xlsx(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        // A fatal failure leaves the whole test, so the sources after this one are not tried.
        ASSERT_TRUE(read) << source << ": " << read.error();
        tavrinel_calc::book::Workbook wb;
        xw::XlsxExtras x;
        read_to_write::make(*read, wb, x);
        auto written = xw::write_xlsx_with(wb, x);
        // The prefix keeps the new package from overwriting its source, which for the first three
        // lies in the same directory: xw.xlsx becomes again-xw.xlsx.
        std::string out = (dir / ("again-" + sheet_test::fs::path(source).filename().string())).string();
        sheet_test::write_file(out, std::string(written.begin(), written.end()));
        list += " " + sheet_test::quote(out);

        auto again = tavrinel_calc_xlsx::read_xlsx(written);
        ASSERT_TRUE(again) << source << ": " << again.error();
        // Fatal because the loop indexes both lists with the same number; the check on the cell
        // count below is fatal for the same reason. Comparing by position also means that sheets
        // and cells must come back in the same order.
        ASSERT_EQ(again->sheets.size(), read->sheets.size()) << source;
        for (std::size_t s = 0; s < read->sheets.size(); ++s) {
            const auto& a = read->sheets[s];
            const auto& b = again->sheets[s];
            EXPECT_EQ(b.name, a.name) << source;
            EXPECT_EQ(b.layout.comments, a.layout.comments) << source;
            EXPECT_EQ(b.layout.merges, a.layout.merges) << source;
            EXPECT_EQ(b.layout.hyperlinks, a.layout.hyperlinks) << source;
            EXPECT_EQ(b.layout.cond_formats, a.layout.cond_formats) << source;
            EXPECT_EQ(b.layout.validations, a.layout.validations) << source;
            // The two reads build separate objects behind shared pointers, so the contents are
            // compared and not the pointers.
            EXPECT_TRUE(drawing::same_content(b.layout.drawing, a.layout.drawing)) << source;
            ASSERT_EQ(b.cells.size(), a.cells.size()) << source;
            for (std::size_t i = 0; i < a.cells.size(); ++i) {
                EXPECT_EQ(b.cells[i].row, a.cells[i].row) << source;
                EXPECT_EQ(b.cells[i].col, a.cells[i].col) << source;
                EXPECT_EQ(b.cells[i].value, a.cells[i].value)
                    << source << " " << a.cells[i].row << " " << a.cells[i].col;
                // A style number means something only within its own read, as the second read may
                // number the styles differently. The styles the numbers stand for are what must be
                // equal.
                EXPECT_EQ(again->cell_styles[b.cells[i].style], read->cell_styles[a.cells[i].style]) << source;
            }
        }
        EXPECT_TRUE(drawing::same_content(again->passthrough.vba_project, read->passthrough.vba_project)) << source;
        // Pivot tables and their caches are kept whole, under their own names.
        const auto theirs = write_test::unpack(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        const auto ours = write_test::unpack(written);
        for (const auto& [name, text] : theirs.parts)
            if (name.starts_with("xl/pivotTables/") || name.starts_with("xl/pivotCache/")) {
                EXPECT_TRUE(ours.has(name)) << source << ": " << name;
                // The parts must come back byte for byte, but for a relationships file it is
                // enough to be there, and its text may differ.
                if (!name.ends_with(".rels")) EXPECT_EQ(ours[name], text) << source << ": " << name;
            }
        EXPECT_EQ(again->theme_xml, read->theme_xml) << source;
        EXPECT_EQ(again->doc_props, read->doc_props) << source;
    }
    std::string facts = (dir / "facts.txt").string();
    // One run over all the rewritten packages, after the loop, with the paths gathered in `list`.
    // Only "bad" lines count, since the contents were already compared through our own reader.
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("written_openpyxl.py")) +
                                list + " >" + sheet_test::quote(facts)));
    std::istringstream in(sheet_test::read_file(facts));
    for (std::string line; std::getline(in, line);) EXPECT_FALSE(line.starts_with("bad")) << line;
}

}  // namespace TAVRINEL_FILE_LOCAL
