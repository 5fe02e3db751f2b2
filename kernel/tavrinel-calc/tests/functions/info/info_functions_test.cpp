// The information functions over a small workbook of three sheets.
#include <gtest/gtest.h>

#include "function_rows.h"
#include "tavrinel-calc/format/locale.h"

using function_test::Book;
using function_test::Row;

namespace TAVRINEL_FILE_LOCAL {

// A1 = 1, A2 = a formula giving empty text, A3 blank, B1 = "x",
// C1 = =LEN("abc") (a formula), three sheets.
void fill(Book& b) {
    // Inputs are texts that the book parses, so "1" becomes a number here, which ISNUMBER(A1)
    // relies on.
    b.set("A1", "1");
    // Empty text is still text: ISBLANK(A2) is FALSE and ISTEXT(A2) is TRUE, while the cell below,
    // never set, is truly blank.
    b.set("A2", "=\"\"");
    b.set("B1", "x");
    b.set("C1", "=LEN(\"abc\")");
    // The order matters: SHEET("sheet2") must be 2 and SHEET(Sheet3!A1) must be 3.
    b.wb.add_sheet("Sheet2");
    b.wb.add_sheet("Sheet3");
}

// The IS tests classify an error argument, whereas ISEVEN, ISODD and N hand it on. ISERR leaves
// out #N/A, which ISNA accepts. Parity drops the fraction, so 2.9 counts as 2 and is even; a blank
// counts as 0. ISODD converts the text "3", but N gives 0 for the text "7".
TEST(InfoFunctions, ValueTests) {
    const Row rows[] = {
        {"=ISBLANK(A3)", "TRUE"},
        {"=ISBLANK(A2)", "FALSE"},
        {"=ISBLANK(A2:A3)", "{FALSE;TRUE}"},
        {"=ISERR(#N/A)", "FALSE"},
        {"=ISNA(#N/A)", "TRUE"},
        {"=ISERROR(#CALC!)", "TRUE"},
        {"=ISERR(1/0)", "TRUE"},
        {"=ISNUMBER(A1)", "TRUE"},
        {"=ISNUMBER(\"1\")", "FALSE"},
        {"=ISTEXT(A2)", "TRUE"},
        {"=ISNONTEXT(A3)", "TRUE"},
        {"=ISNONTEXT(#N/A)", "TRUE"},
        {"=ISLOGICAL(FALSE)", "TRUE"},
        {"=ISLOGICAL(0)", "FALSE"},
        {"=ISEVEN(-3)", "FALSE"},
        {"=ISODD(-3)", "TRUE"},
        {"=ISEVEN(2.9)", "TRUE"},
        {"=ISEVEN(A3)", "TRUE"},
        {"=ISEVEN(TRUE)", "FALSE"},
        {"=ISEVEN(\"word\")", "#VALUE!"},
        {"=ISODD(\"3\")", "TRUE"},
        {"=ISODD(#REF!)", "#REF!"},
        {"=N(TRUE)", "1"},
        {"=N(\"7\")", "0"},
        {"=N(#DIV/0!)", "#DIV/0!"},
        {"=N(A3)", "0"},
        {"=N(2.5)", "2.5"},
        {"=NA()", "#N/A"},
        {"=ERROR.TYPE(#N/A)", "7"},
        {"=ERROR.TYPE(#SPILL!)", "9"},
        {"=ERROR.TYPE(#CALC!)", "14"},
        {"=ERROR.TYPE(#NULL!)", "1"},
        {"=ERROR.TYPE(1)", "#N/A"},
    };
    function_test::check(rows, fill);
}

// These functions look at the reference itself, not only at its value. ROW() and COLUMN() both
// give 5, so the tested formula sits in E5, clear of the cells that fill writes. For a range,
// ISFORMULA goes by the top left cell: C1:D2 is TRUE, A1:C1 is FALSE. For a union, ROW takes the
// first area, ROWS refuses with #REF!, and SHEETS counts distinct sheets, so four areas on three
// sheets give 3.
TEST(InfoFunctions, ReferenceTests) {
    const Row rows[] = {
        {"=TYPE(A3)", "1"},
        {"=TYPE(A1:B2)", "64"},
        {"=TYPE(\"t\")", "2"},
        {"=TYPE(1/0)", "16"},
        {"=TYPE(LAMBDA(x,x))", "128"},
        {"=TYPE({1,2})", "64"},
        {"=TYPE(B1)", "2"},
        {"=TYPE(TRUE)", "4"},
        {"=TYPE((A1,B1))", "64"},
        {"=ISREF(A1)", "TRUE"},
        {"=ISREF(1)", "FALSE"},
        {"=ISREF(#REF!)", "FALSE"},
        {"=ISREF((A1,B2))", "TRUE"},
        {"=FORMULATEXT(C1)", "\"=LEN(\"abc\")\""},
        {"=FORMULATEXT(A1)", "#N/A"},
        {"=FORMULATEXT(1)", "#N/A"},
        {"=FORMULATEXT(#REF!)", "#REF!"},
        {"=ISFORMULA(1)", "#VALUE!"},
        {"=ISFORMULA(C1:D2)", "TRUE"},
        {"=ISFORMULA(A1:C1)", "FALSE"},
        {"=ISFORMULA(#DIV/0!)", "#DIV/0!"},
        {"=ROW()", "5"},
        {"=COLUMN()", "5"},
        {"=ROW(B3:B6)", "{3;4;5;6}"},
        {"=COLUMN(B3:D3)", "{2,3,4}"},
        {"=COLUMN(A:A)", "1"},
        {"=ROW(1)", "#VALUE!"},
        {"=ROW(#N/A)", "#N/A"},
        {"=ROW((B7,C2))", "7"},
        {"=ROWS(A1:C4)", "4"},
        {"=COLUMNS(A1:C4)", "3"},
        {"=ROWS({1,2;3,4})", "2"},
        {"=COLUMNS({1,2,3})", "3"},
        {"=ROWS(5)", "1"},
        {"=ROWS((A1,B2))", "#REF!"},
        {"=ROWS(#N/A)", "#N/A"},
        {"=ROWS(LAMBDA(x,x))", "#VALUE!"},
        {"=AREAS((A1,B2:C3,D4))", "3"},
        {"=AREAS(A1)", "1"},
        {"=AREAS(1)", "#VALUE!"},
        {"=AREAS(#N/A)", "#N/A"},
        {"=SHEET()", "1"},
        {"=SHEET(Sheet3!A1)", "3"},
        {"=SHEET(\"sheet2\")", "2"},
        {"=SHEET(\"Nowhere\")", "#N/A"},
        {"=SHEET(5)", "#VALUE!"},
        {"=SHEET(#NUM!)", "#NUM!"},
        {"=SHEETS()", "3"},
        {"=SHEETS((Sheet1!A1,Sheet2!A1,Sheet3!B2,Sheet2!C3))", "3"},
        {"=SHEETS(A1)", "1"},
        {"=SHEETS(\"Sheet1\")", "#VALUE!"},
    };
    function_test::check(rows, fill);
}

// The third sheet's own formula reports its own position.
TEST(InfoFunctions, SheetOfTheFormulaCell) {
    Book b;
    fill(b);
    // The sheet index passed here counts from 0, while SHEET counts from 1, hence index 2 and
    // answer 3.
    b.set("A1", "=SHEET()", 2);
    b.recalc();
    EXPECT_EQ(b.get("A1", 2), "3");
}

// The formula's text is the canonical English one, whatever locale it was typed in.
TEST(InfoFunctions, FormulaTextIsCanonical) {
    Book b;
    // The three zeros address A1 of the first sheet. In the Russian locale ДЛСТР is LEN and the
    // comma is the decimal mark, so 1,5 must come back as 1.5.
    ASSERT_TRUE(b.wb.set_input_in(0, 0, 0, "=ДЛСТР(\"ab\")+1,5", tavrinel_calc::locale::RU));
    b.set("B1", "=FORMULATEXT(A1)");
    b.recalc();
    EXPECT_EQ(b.get("B1"), "\"=LEN(\"ab\")+1.5\"");
}

}  // namespace TAVRINEL_FILE_LOCAL
