// Border presets and line styles saved and read by LibreOffice Calc, each
// cell's four edges against the style the workbook holds, in one soffice.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/styling/styling_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace styling_test;
namespace cmd = tavrinel_vizaza::app::cmd;

// Calc's reading of each line-style code the files keep: its BorderLineStyle
// and width (1/100 mm). Taken from a workbook openpyxl wrote with each style,
// so the table is Calc's, not ours.
constexpr const char* CALC_LINES[] = {
    "",       // none
    "0/26",   // thin
    "0/62",   // medium
    "0/88",   // thick
    "14/26",  // dashed
    "1/26",   // dotted
    "15/62",  // double
    "0/2",    // hair
    "2/62",   // mediumDashed
    "16/26",  // dashDot
    "16/62",  // mediumDashDot
    "17/26",  // dashDotDot
    "17/62",  // mediumDashDotDot
    "14/62",  // slantDashDot
};

std::string cell_name(std::uint32_t row, std::uint32_t col) {
    return std::string(1, static_cast<char>('A' + col)) + std::to_string(row + 1);
}

// The four edges as the reference prints them, from the style we set.
std::string expected_edges(const CellStyle& s) {
    std::string out;
    for (const auto& b : s.borders) {
        if (!out.empty()) out += ' ';
        if (b.style == 0) {
            out += '-';
            continue;
        }
        char colour[8];
        std::snprintf(colour, sizeof colour, "%06X", b.color & 0xFFFFFF);
        out += std::string(CALC_LINES[b.style]) + "/" + colour;
    }
    return out;
}

TEST(OfficeBorders, EveryPresetAndLineStyleReadBackInCalc) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    App a = blank_app();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
    // Each preset over a 3 × 3 block of its own, B2:D4, B6:D8, …; "none"
    // over a block that had every border.
    for (std::uint8_t preset = 0; preset <= 8; ++preset) {
        const std::uint32_t top = 1 + 4u * preset;
        select(a, top, 1, top + 2, 3);
        if (preset == 8) ASSERT_EQ(run(a, cmd::Borders{0}), "");
        ASSERT_EQ(run(a, cmd::Borders{preset}), "") << int(preset);
        for (std::uint32_t r = top; r <= top + 2; ++r)
            for (std::uint32_t c = 1; c <= 3; ++c) cells.emplace_back(r, c);
    }
    // Every line style code on all four edges, a colour per edge.
    for (std::uint8_t code = 1; code <= 13; ++code) {
        CellStyle s;
        for (std::uint32_t e = 0; e < 4; ++e) s.borders[e] = {(0x1F3A5Bu * (code * 4 + e + 1)) & 0xFFFFFF, code};
        const std::uint32_t row = 1 + 2u * code;
        ASSERT_TRUE(a.book.set_style(0, row, 6, row, 6, s)) << int(code);
        cells.emplace_back(row, 6);
    }
    const std::filesystem::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    std::string input = file.string() + "\n";
    for (const auto& [r, c] : cells) input += cell_name(r, c) + "\n";
    const auto lines = vizaza_test::run_reference("office/office_borders_reference.py", input);
    std::filesystem::remove(file);
    ASSERT_EQ(lines.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto [r, c] = cells[i];
        EXPECT_EQ(lines[i], expected_edges(style_at(a, r, c))) << cell_name(r, c);
    }
    // The comparison is not over empty cells: the outline's corner has two lines.
    EXPECT_EQ(lines[9], "0/26/000000 - 0/26/000000 -") << "B6 after the outline";
}

}  // namespace TAVRINEL_FILE_LOCAL
