// The filter-buttons book (make_saved_books.py) and our copy of it, both
// converted by LibreOffice to its own XLSX and read by openpyxl
// (filter_columns.py): LibreOffice reads the same filters from the copy as
// from the original. It keeps neither hidden buttons nor icon filters of
// its own accord, so only the value list comes through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_to_write.h"
#include "testing/reference.h"
#include "tools.h"

namespace fs = sheet_test::fs;
namespace xlsx = tavrinel_calc_xlsx;

namespace TAVRINEL_FILE_LOCAL {

std::string filter_columns(const fs::path& book) {
    const fs::path facts = sheet_test::scratch() / (book.stem().string() + "-columns.txt");
    EXPECT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("filter_columns.py")) + " " +
                                sheet_test::quote(book.string()) + " >" + sheet_test::quote(facts.string())))
        << sheet_test::last_stderr();
    return sheet_test::read_file(facts);
}

TEST(KeptFilters, LibreOfficeReadsOurCopyAsTheOriginal) {
    TAVRINEL_REQUIRE_REFERENCE(
        sheet_test::have_python_module("openpyxl") && sheet_test::run("command -v soffice >/dev/null"),
        "python3-openpyxl, libreoffice-calc-nogui");
    const fs::path work = sheet_test::scratch() / "kept-filters";
    fs::create_directories(work / "in");
    const fs::path original = fs::path(TAVRINEL_TEST_DATA) / "books" / "filter-buttons.xlsx";
    fs::copy_file(original, work / "in" / "was.xlsx", fs::copy_options::overwrite_existing);
    const std::string text = sheet_test::read_file(original);
    auto read = xlsx::read_xlsx(std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(read) << read.error().message;
    tavrinel_calc::book::Workbook wb;
    xlsx::write::XlsxExtras extras;
    read_to_write::make(*read, wb, extras);
    const auto bytes = xlsx::write::write_xlsx_with(wb, extras);
    sheet_test::write_file(work / "in" / "now.xlsx", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(sheet_test::run("soffice -env:UserInstallation=file://" + (work / "profile").string() +
                                " --headless --norestore --convert-to xlsx --outdir " +
                                sheet_test::quote((work / "out").string()) + " " +
                                sheet_test::quote((work / "in" / "was.xlsx").string()) + " " +
                                sheet_test::quote((work / "in" / "now.xlsx").string()) + " >/dev/null"))
        << sheet_test::last_stderr();
    const std::string was = filter_columns(work / "out" / "was.xlsx");
    EXPECT_EQ(was, "Table1 2 Blue\n");
    EXPECT_EQ(filter_columns(work / "out" / "now.xlsx"), was);
}

}  // namespace TAVRINEL_FILE_LOCAL
