// A styled workbook (make_saved_books.py's styled.xlsx) through the C
// interface: each sheet's grid-line switch, the custom table style's
// elements, the data bars' extension looks and the title row's height, as
// opened and after a save; openpyxl reads the saved view and style back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "book_support.h"
#include "support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

const std::string STYLED =
    (std::filesystem::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-calc-xlsx/tests/data/books/styled.xlsx").string();

TavrinelBook* opened(const std::string& path) {
    TavrinelBook* out = nullptr;
    EXPECT_EQ(tavrinel_book_open(path.c_str(), "en", &out), 0) << last();
    return out;
}

uint8_t gridlines(const TavrinelBook* b, uint32_t sheet) {
    uint8_t shown = 9;
    EXPECT_EQ(tavrinel_book_gridlines(b, sheet, &shown), 0) << last();
    return shown;
}

// Bars in rule order: the plain rule on F4:F6 the extension completes, then
// the extension's own on B4:B7.
void check_bars(const TavrinelBook* b) {
    ASSERT_EQ(tavrinel_book_cond_count(b, 0), 2u);
    struct Want {
        uint32_t first_col;
        uint32_t param;  // bit 3 the look is there, bit 0 right to left, bits 1-2 the axis; above, the extension
        uint32_t colors[3];
    } const wants[] = {{5, 1u << 3, {0x638EC6, 0xC00000, 0x000000}},
                       {1, (1u << 3) | 1u | (1u << 1), {0x63BE7B, 0xFF0000, 0x000000}}};
    for (uint32_t i = 0; i < 2; ++i) {
        TavrinelCondRule r;
        ASSERT_EQ(tavrinel_book_cond_rule(b, 0, i, &r), 0) << last();
        EXPECT_EQ(r.kind, 5u) << i;
        EXPECT_EQ(r.ranges[0][1], wants[i].first_col) << i;
        EXPECT_EQ(r.param & 0xFF, wants[i].param) << i;
        EXPECT_NE(r.param >> 8, 0u) << i << ": the record names the bar's extension";
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r.point_colors[k], wants[i].colors[k]) << i << " colour " << k;
    }
}

void check_table_style(const TavrinelBook* b) {
    TavrinelTableStyleElement e;
    ASSERT_EQ(tavrinel_book_table_style_element(b, "GreenHeader", "headerRow", &e), 0) << last();
    EXPECT_EQ(e.flags, (1u << 0) | (1u << 6));  // bold, a fill
    EXPECT_EQ(e.fill, 0xFFFFFFu);
    EXPECT_EQ(e.size, 1u);
    EXPECT_EQ(e.rule_styles[3], 2);  // a medium rule below
    EXPECT_EQ(e.rule_colors[3], 0x4472C4u);
    EXPECT_EQ(e.rule_styles[2], 0);
    ASSERT_EQ(tavrinel_book_table_style_element(b, "GreenHeader", "firstRowStripe", &e), 0) << last();
    EXPECT_EQ(e.flags, 1u << 6);
    EXPECT_EQ(e.fill, 0xDDEBF7u);
    ASSERT_EQ(tavrinel_book_table_style_element(b, "GreenHeader", "wholeTable", &e), 0) << last();
    EXPECT_EQ(e.flags, 0u);
    EXPECT_EQ(e.rule_styles[2], 1);
    EXPECT_EQ(e.rule_colors[2], 0xBFBFBFu);
    // What the style does not define, and the built-in styles, draw by name.
    EXPECT_EQ(tavrinel_book_table_style_element(b, "GreenHeader", "totalRow", &e), 1);
    EXPECT_EQ(tavrinel_book_table_style_element(b, "TableStyleMedium2", "headerRow", &e), 1);
    EXPECT_EQ(e.flags, 0u);
    TavrinelTableInfo info;
    ASSERT_EQ(tavrinel_book_table_at(b, 0, &info), 0);
    EXPECT_STREQ(info.style, "GreenHeader");
}

TEST(StyledBook, OpenedAndSavedKeepsItsLooks) {
    // Row heights are measured with the font bundle.
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    ffi_test::TempDir dir;
    const std::string saved = (dir / "saved.xlsx").string();
    for (const std::string& path : {STYLED, saved}) {
        SCOPED_TRACE(path);
        Book b(opened(path));
        EXPECT_EQ(gridlines(b, 0), 0);
        EXPECT_EQ(gridlines(b, 1), 1);
        check_table_style(b);
        check_bars(b);
        // The 25 pt title's row grows past the 15 points the file gives it.
        double h[2] = {0, 0};
        uint8_t custom[2] = {9, 9};
        ASSERT_EQ(tavrinel_book_auto_row_heights(b, 0, 0, 1, h, custom), 0) << last();
        EXPECT_GE(h[0], 30) << h[0];
        EXPECT_EQ(custom[0], 0);
        EXPECT_EQ(h[1], 15);
        if (path == STYLED) ASSERT_EQ(tavrinel_book_save_xlsx(b, saved.c_str()), 0) << last();
    }
    if (!ffi_test::have_python()) GTEST_SKIP() << "no python3";
    const std::string read = ffi_test::python(
        "import sys, warnings, openpyxl\n"
        "warnings.simplefilter('ignore')\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "s = wb._table_styles.tableStyle[0]\n"
        "print(wb['Styled'].sheet_view.showGridLines, wb['Plain'].sheet_view.showGridLines,\n"
        "      s.name, [e.type for e in s.tableStyleElement],\n"
        "      wb._differential_styles[s.tableStyleElement[2].dxfId].fill.bgColor.rgb,\n"
        "      wb['Styled'].tables['Sales'].tableStyleInfo.name)\n",
        {saved}, dir);
    EXPECT_EQ(read, "False None GreenHeader ['wholeTable', 'headerRow', 'firstRowStripe'] FFDDEBF7 GreenHeader\n");
}

TEST(StyledBook, GridLinesSwitchPerSheet) {
    ffi_test::TempDir dir;
    const std::string saved = (dir / "lines.xlsx").string();
    {
        Book b(opened(STYLED));
        uint8_t shown = 0;
        EXPECT_EQ(tavrinel_book_gridlines(b, 0, nullptr), -3);
        EXPECT_EQ(last(), "shown NULL / null shown");
        EXPECT_EQ(tavrinel_book_gridlines(b, 2, &shown), -3);
        EXPECT_EQ(tavrinel_book_set_gridlines(b, 2, 1), -3);
        EXPECT_EQ(last(), "нет листа 2 из 2 / sheet out of range");
        ASSERT_EQ(tavrinel_book_set_gridlines(b, 0, 1), 0) << last();
        ASSERT_EQ(tavrinel_book_set_gridlines(b, 1, 0), 0) << last();
        EXPECT_EQ(gridlines(b, 0), 1);
        EXPECT_EQ(gridlines(b, 1), 0);
        // A sheet added later shows them.
        int32_t added = -1;
        ASSERT_EQ(tavrinel_book_add_sheet(b, "Third", &added), 0);
        EXPECT_EQ(gridlines(b, uint32_t(added)), 1);
        ASSERT_EQ(tavrinel_book_save_xlsx(b, saved.c_str()), 0) << last();
    }
    Book again(opened(saved));
    EXPECT_EQ(gridlines(again, 0), 1);
    EXPECT_EQ(gridlines(again, 1), 0);
    EXPECT_EQ(gridlines(again, 2), 1);
}

}  // namespace TAVRINEL_FILE_LOCAL
