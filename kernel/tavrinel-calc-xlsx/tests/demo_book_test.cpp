/*
 * Reads a generated macro workbook back and compares it with literal expectations and with what
 * outside programs make of it. The tests share one copy of the bytes, built on first use, and pull
 * single parts out of it by name. Those that start Python or Node redirect the output to scratch
 * files and compare the text read back. No test needs another to run first, since each opens its
 * own archive or writes the files it hands on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "tavrinel-archive/cfb.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tools.h"

namespace zip = tavrinel_archive::zip;

namespace TAVRINEL_FILE_LOCAL {

// The function-local static builds the book once, on the first call, and later calls return the
// same vector. The reference stays valid to the end of the run, so archives opened on it don't
// outlive their bytes.
const std::vector<std::uint8_t>& book() {
    static const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
    return bytes;
}

// A missing entry and a failed read both come back as an empty string. Callers therefore compare
// with text that isn't empty, or the failure would pass unnoticed.
std::string entry_text(const zip::ZipArchive& archive, std::string_view name) {
    for (const auto& e : archive.entries())
        if (e.name == name) {
            auto data = archive.read(e, 1 << 24);
            return data ? std::string(data->begin(), data->end()) : std::string();
        }
    return {};
}

// Rewrites the file on each call, so a caller doesn't depend on an earlier test having left it
// there.
std::string saved_book() {
    auto path = sheet_test::scratch() / "demo.xlsm";
    sheet_test::write_file(path, std::string(book().begin(), book().end()));
    return path.string();
}

TEST(DemoBook, EntriesInTheirOrder) {
    auto archive = zip::ZipArchive::open(book());
    ASSERT_TRUE(archive) << archive.error();
    std::vector<std::string> names;
    for (const auto& e : archive->entries()) names.push_back(e.name);
    // Comparing vectors makes the order part of the check as well as the names: a part added,
    // dropped or moved fails here.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "[Content_Types].xml",
                         "_rels/.rels",
                         "xl/workbook.xml",
                         "xl/_rels/workbook.xml.rels",
                         "xl/styles.xml",
                         "xl/worksheets/sheet1.xml",
                         "xl/worksheets/_rels/sheet1.xml.rels",
                         "xl/printerSettings/printerSettings1.bin",
                         "xl/worksheets/sheet2.xml",
                         "xl/worksheets/_rels/sheet2.xml.rels",
                         "xl/drawings/drawing1.xml",
                         "xl/drawings/_rels/drawing1.xml.rels",
                         "xl/charts/chart1.xml",
                         "xl/externalLinks/externalLink1.xml",
                         "xl/externalLinks/_rels/externalLink1.xml.rels",
                         "xl/vbaProject.bin",
                     }));
    // The length is explicit because the expected content is 64 NUL bytes, which a plain literal
    // can't express.
    EXPECT_EQ(entry_text(*archive, "xl/printerSettings/printerSettings1.bin"), std::string(64, '\0'));
    // Builds a second book and compares it with the cached one. Anything that varies between
    // calls, such as a clock value in an entry header, would show up as a difference here.
    EXPECT_EQ(tavrinel_calc_xlsx::sample::demo_macro_book(), book());
}

TEST(DemoBook, EveryXmlPartIsWellFormed) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_xmllint(), "xmllint (libxml2-utils)");
    auto archive = zip::ZipArchive::open(book());
    ASSERT_TRUE(archive);
    for (const auto& e : archive->entries()) {
        // Binary parts have no XML to check; the .rels parts don't end in .bin and so are checked
        // like the .xml ones.
        if (e.name.ends_with(".bin")) continue;
        std::string text = entry_text(*archive, e.name), errors;
        // The declaration must match byte for byte, including the newline after it. An entry that
        // couldn't be read gives empty text and fails here too.
        EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")) << e.name;
        EXPECT_TRUE(sheet_test::well_formed(text, errors)) << e.name << ": " << errors;
    }
}

TEST(DemoBook, MacroProjectStreams) {
    auto archive = zip::ZipArchive::open(book());
    ASSERT_TRUE(archive);
    std::string project = entry_text(*archive, "xl/vbaProject.bin");
    std::vector<std::uint8_t> bytes(project.begin(), project.end());
    auto cfb = tavrinel_archive::cfb::Cfb::open(bytes);
    ASSERT_TRUE(cfb);
    // A set merges equal names, so the count below is of distinct names. Entries of kind 0 are
    // left out of it.
    std::set<std::string> streams;
    for (const auto& e : cfb->entries())
        if (e.kind != 0) streams.insert(e.name);
    EXPECT_EQ(streams.size(), 7u) << testing::PrintToString(streams);  // the root and six streams
    struct Case {
        const char* stream;
        // A std::string rather than a char pointer, because two of the contents hold NUL bytes.
        // They are built with explicit lengths, 3 and 5; without these, the dir content would end
        // after its first byte.
        std::string content;
    } cases[] = {
        {"PROJECT", "ID=\"{00000000}\"\r\nDocument=ThisWorkbook/&H00000000\r\n"},
        {"dir", std::string("\x01\x00\x00", 3)},
        {"_VBA_PROJECT", std::string("\xCC\x61\xFF\xFF\x00", 5)},
        {"Module1", "Attribute VB_Name = \"Module1\"\r\nSub Hello()\r\nEnd Sub\r\n"},
        {"ЭкспортОтчёта", "Attribute VB_Name = \"ЭкспортОтчёта\"\r\nSub Export()\r\nEnd Sub\r\n"},
        {"ЭтаКнига", "Attribute VB_Name = \"ThisWorkbook\"\r\n"},
    };
    // Guards the expected text itself: the first line is 15 characters plus CR LF, the second 32
    // plus CR LF, so 17 + 34 = 51.
    EXPECT_EQ(cases[0].content.size(), 51u);
    // Streams are looked up by their own name, which can differ from the VB_Name inside: ЭтаКнига
    // holds an attribute that says ThisWorkbook.
    for (const auto& c : cases) {
        auto data = cfb->stream(c.stream);
        // Two layers are tested: that the lookup succeeded and that it produced a stream. The next
        // line dereferences both, so this has to be an ASSERT.
        ASSERT_TRUE(data && *data) << c.stream;
        EXPECT_EQ(std::string((*data)->begin(), (*data)->end()), c.content) << c.stream;
    }
}

// What independent readers make of it: openpyxl keeping the macro project,
// and SheetJS.
TEST(DemoBook, ReadersOpenItWithItsTwoSheets) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    std::string path = saved_book();
    auto out = sheet_test::scratch() / "demo-openpyxl.txt";
    // The Python program sits inside double quotes for the shell, so its own strings use single
    // quotes. keep_vba is needed for vba_archive to be set at all.
    ASSERT_TRUE(
        sheet_test::run("/usr/bin/python3 -c \"import openpyxl,sys; wb=openpyxl.load_workbook(sys.argv[1], "
                        "keep_vba=True); print('|'.join(wb.sheetnames)); print(wb.vba_archive is not None); "
                        "print(wb['Отчёт']['E6'].value); print(wb['Отчёт']['B2'].number_format)\" " +
                        sheet_test::quote(path) + " > " + sheet_test::quote(out.string())))
        << sheet_test::last_stderr();
    // openpyxl returns the formula text of E6, not a computed value, because the file is loaded
    // without data_only.
    EXPECT_EQ(sheet_test::read_file(out), "Отчёт|Графики\nTrue\n=SUM(B6:D6)\n[$-419]DD MMMM YYYY\n");

    const std::string sheetjs = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/xlsx";
    // Asked for only now, so the openpyxl half has already been checked when this package turns
    // out to be missing.
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::run("test -d " + sheet_test::quote(sheetjs)), "npm xlsx");
    auto js = sheet_test::scratch() / "demo-sheetjs.txt";
    // With node -e there is no script path in process.argv, so the first argument after the
    // program is argv[1]: the module directory, then the workbook.
    ASSERT_TRUE(sheet_test::run(
        "node -e \"const X=require(process.argv[1]); const wb=X.readFile(process.argv[2]); "
        "console.log(wb.SheetNames.join('|')); console.log(wb.Sheets['Графики'].B3.v)\" " +
        sheet_test::quote(sheetjs) + " " + sheet_test::quote(path) + " > " + sheet_test::quote(js.string())))
        << sheet_test::last_stderr();
    // The v field of a SheetJS cell is the raw value, so B3 prints as a bare number whatever its
    // display format.
    EXPECT_EQ(sheet_test::read_file(js), "Отчёт|Графики\n43900\n");
}

// The namespaces and types the package uses for its chart, sparklines and
// macro project are the ones another writer uses for the same things.
TEST(DemoBook, NamesAgreeWithAnotherWriter) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("xlsxwriter"), "python3-xlsxwriter");
    auto archive = zip::ZipArchive::open(book());
    ASSERT_TRUE(archive);
    auto project = sheet_test::scratch() / "vbaProject.bin";
    // The other writer is given the macro project taken from our own book, so both packages carry
    // the same one.
    sheet_test::write_file(project, entry_text(*archive, "xl/vbaProject.bin"));
    auto made = sheet_test::scratch() / "writer.xlsm", names = sheet_test::scratch() / "writer-names.txt";
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("writer_names.py") + " " +
                                sheet_test::quote(project.string()) + " " + sheet_test::quote(made.string()) + " > " +
                                sheet_test::quote(names.string())))
        << sheet_test::last_stderr();
    std::istringstream lines(sheet_test::read_file(names));
    std::set<std::string> theirs;
    // One name per line, matched as a whole line later; order and repeats in the script's output
    // don't matter.
    for (std::string line; std::getline(lines, line);) theirs.insert(line);
    std::string ours;
    // Joins the text of all entries, so a name counts as present whichever part it stands in.
    for (const auto& e : archive->entries()) ours += entry_text(*archive, e.name);
    const char* shared[] = {
        "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
        "http://schemas.openxmlformats.org/package/2006/relationships",
        "http://schemas.openxmlformats.org/package/2006/content-types",
        "http://schemas.openxmlformats.org/drawingml/2006/main",
        "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
        "http://schemas.openxmlformats.org/drawingml/2006/chart",
        "http://schemas.openxmlformats.org/markup-compatibility/2006",
        "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac",
        "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main",
        "http://schemas.microsoft.com/office/excel/2006/main",
        "{05C60535-1F16-4fd2-B633-F4F36F0B64E0}",
        "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing",
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart",
        "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
        "application/vnd.ms-office.vbaProject",
        "application/vnd.openxmlformats-officedocument.drawing+xml",
        "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
    };
    for (const char* name : shared) {
        EXPECT_TRUE(theirs.contains(name)) << name << " not among\n" << sheet_test::read_file(names);
        // The surrounding quotes force a match on a whole attribute value. Without them the plain
        // officeDocument relationships namespace would be found inside the longer worksheet type
        // that begins with it, and its own absence would go unseen.
        EXPECT_NE(ours.find(std::string("\"") + name + "\""), std::string::npos) << name << " not in ours";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
