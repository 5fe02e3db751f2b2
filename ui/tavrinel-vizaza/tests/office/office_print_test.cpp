// Page counts of the spreadsheet's PDF against LibreOffice Calc's PDF of the
// same saved workbook, for layouts where the two paginate alike: short rows
// under manual breaks, print areas, and the whole workbook.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "oracle.h"
#include "tavrinel-vizaza/app/app.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace tavrinel_vizaza;

// Checks that the app's PDF export yields as many pages as Calc does for the same workbook. Each
// case starts from a new App with 200 filled rows, applies its layout, saves the workbook and
// exports its own PDF; the reference script gets the saved bytes and answers with a page count.
// The font directory is set while statics are initialised, before a test body runs.
const bool fonts_found = [] {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    // The value only gives the initialiser a reason to run. The last argument of setenv, 0, keeps
    // a directory already set in the environment.
    return true;
}();

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(OfficePrint, PageCountsAsCalcPrintsTheSameFile) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v pdfinfo >/dev/null 2>&1") == 0, "pdfinfo");
    struct Case {
        const char* name;
        std::function<void(app::App&)> setup;
    };
    const Case cases[] = {
        {"row breaks every 40 rows",
         [](app::App& a) {
             // Four breaks cut the 200 rows into five blocks of 40.
             EXPECT_TRUE(a.book.set_page_breaks(0, 1, std::vector<std::uint32_t>{40, 80, 120, 160}));
         }},
        {"two print areas", [](app::App& a) { EXPECT_FALSE(a.set_print_ranges("A1:A20,A60:A70", "")); }},
        {"the whole workbook, each sheet its own pages",
         [](app::App& a) {
             EXPECT_TRUE(a.book.add_sheet("Второй"));
             EXPECT_TRUE(a.book.set_input(1, 0, 0, "второй"));
             // The sheet was added through the book, not through the App, so the App is reloaded
             // before the export.
             a.reload_vizaza();
             a.pdf_workbook = true;
         }},
    };
    for (const Case& c : cases) {
        auto made = app::App::make();
        ASSERT_TRUE(made);
        app::App a = std::move(*made);
        for (std::uint32_t r = 0; r < 200; ++r) ASSERT_TRUE(a.book.set_input(0, r, 0, "r" + std::to_string(r + 1)));
        a.reset_view();
        // Runs after the rows are filled and before the save, so the saved file and our PDF come
        // from the same layout.
        c.setup(a);
        const fs::path dir = fs::temp_directory_path() / ("vizaza-office-print-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(a.book.save_xlsx((dir / "book.xlsx").string()));
        const auto ours = a.export_print_pdf((dir / "ours.pdf").string());
        ASSERT_TRUE(ours) << c.name << ": " << ours.error();
        const auto theirs = vizaza_test::run_reference("office/office_print_reference.py", read_all(dir / "book.xlsx"));
        // The script must answer with a single line, which is compared as text with our count.
        ASSERT_EQ(theirs.size(), 1u) << c.name;
        EXPECT_EQ(std::to_string(*ours), theirs[0]) << c.name;
        fs::remove_all(dir);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
