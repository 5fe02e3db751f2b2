// The named cell styles: what each sets and keeps, and what openpyxl reads
// of the twelve applied through the command.
#include <gtest/gtest.h>

#include <string>

#include "app/styling/styling_support.h"
#include "tavrinel-vizaza/app/styling/cell_styles.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace styling_test;
namespace cs = tavrinel_vizaza::app::cell_styles;

// Gives the fields a named style may touch values that differ from a fresh CellStyle, so one that
// is wrongly kept or wrongly cleared shows up in the comparisons below.
CellStyle busy() {
    CellStyle s;
    s.font = "Courier New";
    s.color = 0x112233;
    s.fill = 0x445566;
    s.borders = {{{1, 2}, {1, 2}, {1, 2}, {1, 2}}};
    s.size = 2400;
    s.bold = s.italic = s.underline = s.strike = true;
    s.wrap = true;
    s.h_align = 3;
    s.v_align = 1;
    s.indent = 2;
    return s;
}

TEST(CellStyles, ResetKeepsFontWrapAndAlignment) {
    // Index 12 is the first past the twelve styles (0 to 11) and 99 is far past them; both must
    // end exactly as style 0 does.
    for (std::uint64_t index : {0ull, 12ull, 99ull}) {
        CellStyle s = busy();
        cs::apply_cell_style(index, s);
        // Starts from a default CellStyle and sets back just the five kept fields, so the one
        // comparison also proves that colour, fill, borders, size and the four flags were reset.
        CellStyle want;
        want.font = "Courier New";
        want.wrap = true;
        want.h_align = 3;
        want.v_align = 1;
        want.indent = 2;
        EXPECT_EQ(s, want) << index;
    }
    CellStyle total = busy();
    cs::apply_cell_style(11, total);  // "Итог" removes the fill
    EXPECT_FALSE(total.fill);
    EXPECT_TRUE(total.bold);
    // Sides are indexed left, right, top, bottom, as row 12 of the table further down shows:
    // border style 1 is read there as thin on top, 6 as double at the bottom. Side 0 had style 2
    // in busy() and must be gone.
    EXPECT_EQ(total.borders[2], (book::Border{0x4472C4, 1}));
    EXPECT_EQ(total.borders[3], (book::Border{0x4472C4, 6}));
    EXPECT_EQ(total.borders[0].style, 0);
}

TEST(CellStyles, OpenpyxlReadsTheTwelveAsTheTable) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    App a = blank_app();
    // Style k goes to row k of the first column. openpyxl counts from 1, so the script's row r
    // shows style r - 1.
    for (std::uint32_t k = 0; k < 12; ++k) {
        select(a, k, 0, k, 0);
        ASSERT_EQ(run(a, tavrinel_vizaza::app::cmd::ApplyCellStyle{k}), "") << k;
    }
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    // Prints one line per row: number, bold, size, text colour, solid fill, then style/colour of
    // the four sides. c() keeps the last six hex digits, which drops the alpha pair, and gives '-'
    // when there is no colour or its rgb is not a string.
    const std::string script =
        "import openpyxl,sys\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "def c(x): return x.rgb[-6:] if x is not None and isinstance(x.rgb,str) else '-'\n"
        "for r in range(1,13):\n"
        " x=ws.cell(r,1); f=x.font; b=x.border\n"
        " fill=c(x.fill.fgColor) if x.fill.fill_type=='solid' else '-'\n"
        " sides=' '.join('%s/%s'%(getattr(b,s).style or '-',c(getattr(b,s).color) if getattr(b,s).style else '-')"
        " for s in ('left','right','top','bottom'))\n"
        " print(r, 'b' if f.b else '-', f.sz, c(f.color), fill, sides)\n";
    const fs::path py = scratch(".py");
    write_all(py, script);
    // Error output is joined to the result, so a Python failure appears in the mismatch message
    // instead of as an empty string.
    const std::string got = command_output("/usr/bin/python3 '" + py.string() + "' '" + file.string() + "' 2>&1");
    // Size 11 is the default when a style sets none.
    const std::string want =
        "1 - 11.0 - - -/- -/- -/- -/-\n"
        "2 - 11.0 006100 C6EFCE -/- -/- -/- -/-\n"
        "3 - 11.0 9C5700 FFEB9C -/- -/- -/- -/-\n"
        "4 - 11.0 9C0006 FFC7CE -/- -/- -/- -/-\n"
        "5 - 11.0 3F3F76 FFCC99 thin/7F7F7F thin/7F7F7F thin/7F7F7F thin/7F7F7F\n"
        "6 b 11.0 3F3F3F F2F2F2 thin/3F3F3F thin/3F3F3F thin/3F3F3F thin/3F3F3F\n"
        "7 b 11.0 FA7D00 F2F2F2 thin/7F7F7F thin/7F7F7F thin/7F7F7F thin/7F7F7F\n"
        "8 - 11.0 - FFFFCC thin/B2B2B2 thin/B2B2B2 thin/B2B2B2 thin/B2B2B2\n"
        "9 - 18.0 44546A - -/- -/- -/- -/-\n"
        "10 b 15.0 44546A - -/- -/- -/- thick/4472C4\n"
        "11 b 13.0 44546A - -/- -/- -/- thick/A2B8E1\n"
        "12 b 11.0 - - -/- -/- thin/4472C4 double/4472C4\n";
    EXPECT_EQ(got, want);
    fs::remove(file);
    fs::remove(py);
}

}  // namespace TAVRINEL_FILE_LOCAL
