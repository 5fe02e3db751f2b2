// The colour dialog's two results, the text and the fill colour, saved and
// read by LibreOffice Calc, in one soffice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cmd = tavrinel_vizaza::app::cmd;

// Colours four cells of one workbook through the window's commands, saves it, and compares Calc's
// text and fill colour of each cell with the string its case holds. Cases set both colours or just
// one, and a colour left unset must read back as "-".
TEST(OfficeColors, TextAndFillColoursReadBackInCalc) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    struct Case {
        const char* cell;
        std::uint32_t row, col;
        std::optional<std::uint32_t> text, fill;
        const char* calc;  // CharColor CellBackColor
    } cases[] = {
        {"A1", 0, 0, 0xDB1F1F, 0xF5BCBC, "DB1F1F F5BCBC"},
        {"A2", 1, 0, std::nullopt, 0x1FDB1F, "- 1FDB1F"},
        {"B3", 2, 1, 0x101070, std::nullopt, "101070 -"},
        {"C4", 3, 2, 0x000000, 0xFFFFFF, "000000 FFFFFF"},
    };
    App a = blank_app();
    app::Requests req;
    for (const Case& c : cases) {
        ASSERT_FALSE(a.input_cell(c.row, c.col, "x"));
        // The colour commands take no cell, so the case's cell has to be selected before they run.
        select(a, c.row, c.col, c.row, c.col);
        // Tests that a colour is present, not that it is nonzero: C4's black text, 0x000000, is
        // still applied.
        if (c.text) a.run(cmd::FontColor{*c.text}, req);
        if (c.fill) a.run(cmd::FillColor{*c.fill}, req);
    }
    const std::filesystem::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    // The path goes first, then one cell name a line in case order, which lets lines[i] be matched
    // with cases[i] below.
    std::string input = file.string() + "\n";
    for (const Case& c : cases) input += std::string(c.cell) + "\n";
    const auto lines = vizaza_test::run_reference("office/office_colors_reference.py", input);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i], cases[i].calc) << cases[i].cell;
    std::filesystem::remove(file);
}

}  // namespace TAVRINEL_FILE_LOCAL
