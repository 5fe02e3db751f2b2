/*
 * Writes the sample macro workbook to a scratch folder, has LibreOffice convert it to CSV and
 * looks for known texts in the result. The order matters: the first soffice run creates the
 * template profile, the copy needs it, and the conversion runs in the copy.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tools.h"

namespace fs = std::filesystem;

// One soffice start, in a profile copied from a template made once for
// this run, converts the workbook's first sheet to CSV.
TEST(DemoBookLibreOffice, ConvertsToCsv) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::run("command -v soffice >/dev/null"), "libreoffice-calc-nogui");
    const fs::path root = sheet_test::scratch() / "libreoffice";
    const fs::path templ = root / "template", profile = root / "profile", out = root / "csv";
    // Also creates root, which the workbook is written into.
    fs::create_directories(out);
    auto book = tavrinel_calc_xlsx::sample::demo_macro_book();
    const fs::path file = root / "demo.xlsm";
    sheet_test::write_file(file, std::string(book.begin(), book.end()));
    ASSERT_TRUE(sheet_test::run("soffice -env:UserInstallation=file://" + templ.string() +
                                " --headless --terminate_after_init >/dev/null"));
    // With no overwrite option, copy throws if a file is already in the target, so the profile
    // must be new.
    fs::copy(templ, profile, fs::copy_options::recursive);
    ASSERT_TRUE(sheet_test::run("soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --norestore --convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76 "
                                "--outdir " +
                                sheet_test::quote(out.string()) + " " + sheet_test::quote(file.string()) +
                                " >/dev/null"))
        << sheet_test::last_stderr();
    // The converter names its output after the input, so demo.xlsm gives demo.csv.
    std::string csv = sheet_test::read_file(out / "demo.csv");
    EXPECT_NE(csv.find("Отчёт за III квартал 2026"), std::string::npos) << csv;
    // Matching label and numbers together shows they share a row in adjacent cells.
    EXPECT_NE(csv.find("Выручка,41200,43900,45100"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Прибыль"), std::string::npos) << csv;
}
