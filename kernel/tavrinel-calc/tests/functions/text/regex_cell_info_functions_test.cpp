// REGEXTEST, REGEXEXTRACT, REGEXREPLACE, CELL, INFO, ISOMITTED and TRIMRANGE.
#include <gtest/gtest.h>

#include "function_cases.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

// Three rules about errors run through the table. A pattern that does not compile is reported
// before an error in the text, so REGEXTEST(1/0,"(") is #VALUE!. An error in the text comes before
// one in the replacement, so REGEXREPLACE(1/0,"a",#N/A) is #DIV/0!. Over a range, an error stays
// in its own element and the neighbours are still answered.
TEST(RegexFunctions, Table) {
    auto setup = [](Book& b) {
        b.set("A1", "abc");
        // An error between two texts that match, for the range case.
        b.set("A2", "=1/0");
        b.set("A3", "xbz");
    };
    // REGEXEXTRACT's third argument chooses the first match (0), every match down a column (1) or
    // the groups of the first match across a row (2); a group that took no part gives empty text,
    // and a pattern without groups gives the whole match. In REGEXREPLACE a negative occurrence
    // counts from the end: -2 of the two digits in "a1b2" is the 1. An occurrence beyond the
    // matches leaves the text as it is. With two groups, "$12" reads as group 1 followed by a 2,
    // so "ab" becomes "a2"; an unknown number gives nothing, but an unknown name stays as written.
    check_cases(setup, {
                           {"=REGEXTEST(\"abc\",\"B\")", "FALSE"},
                           {"=REGEXTEST(\"abc\",\"B\",1)", "TRUE"},
                           {"=REGEXTEST(\"abc\",\"b\",2)", "#VALUE!"},
                           {"=REGEXTEST(\"abc\",\"b\",0.5)", "#VALUE!"},
                           {"=REGEXTEST(\"abc\",\"(\")", "#VALUE!"},
                           {"=REGEXTEST(A1:A3,\"b\")", "{TRUE;#DIV/0!;TRUE}"},
                           {"=REGEXTEST(123,\"2\")", "TRUE"},
                           {"=REGEXTEST(1/0,\"(\")", "#VALUE!"},
                           {"=REGEXTEST(\"a\",#N/A)", "#N/A"},
                           {"=REGEXEXTRACT(\"a1b22\",\"[0-9]+\")", "\"1\""},
                           {"=REGEXEXTRACT(\"a1b22\",\"[0-9]+\",1)", "{\"1\";\"22\"}"},
                           {"=REGEXEXTRACT(\"x\",\"y\")", "#N/A"},
                           {"=REGEXEXTRACT(\"x\",\"y\",1)", "#N/A"},
                           {"=REGEXEXTRACT(\"x\",\"y\",2)", "#N/A"},
                           {"=REGEXEXTRACT(\"x\",\"x\",3)", "#VALUE!"},
                           {"=REGEXEXTRACT(\"2024-05\",\"(\\d+)-(\\d+)\",2)", "{\"2024\",\"05\"}"},
                           {"=REGEXEXTRACT(\"b\",\"(a)|(b)\",2)", "{\"\",\"b\"}"},
                           {"=REGEXEXTRACT(\"abc\",\"b.\",2)", "\"bc\""},
                           {"=REGEXEXTRACT(\"ABC\",\"b\",0,1)", "\"B\""},
                           {"=REGEXEXTRACT(\"x\",\"(\",3)", "#VALUE!"},
                           {"=REGEXEXTRACT(\"a\",\"a\",1.9)", "\"a\""},
                           {"=REGEXREPLACE(\"a1b2\",\"[0-9]\",\"#\")", "\"a#b#\""},
                           {"=REGEXREPLACE(\"a1b2\",\"[0-9]\",\"#\",2)", "\"a1b#\""},
                           {"=REGEXREPLACE(\"a1b2\",\"[0-9]\",\"#\",-2)", "\"a#b2\""},
                           {"=REGEXREPLACE(\"a1b2\",\"[0-9]\",\"#\",3)", "\"a1b2\""},
                           {"=REGEXREPLACE(\"a1b2\",\"[0-9]\",\"#\",-3)", "\"a1b2\""},
                           {"=REGEXREPLACE(\"ab\",\"(a)(b)\",\"$2$1\")", "\"ba\""},
                           {"=REGEXREPLACE(\"ab\",\"(a)(b)\",\"$$\")", "\"$\""},
                           {"=REGEXREPLACE(\"ab\",\"(a)(b)\",\"[$3]\")", "\"[]\""},
                           {"=REGEXREPLACE(\"ab\",\"(a)(b)\",\"$12\")", "\"a2\""},
                           {"=REGEXREPLACE(\"ab\",\"(?<n>a)b\",\"<${n}>\")", "\"<a>\""},
                           {"=REGEXREPLACE(\"ab\",\"(a)b\",\"${nosuch}\")", "\"${nosuch}\""},
                           {"=REGEXREPLACE(\"ab\",\"(a)b\",\"$x\")", "\"$x\""},
                           {"=REGEXREPLACE(\"ab\",\"(a)b\",\"${1}$0$\")", "\"aab$\""},
                           {"=REGEXREPLACE(\"ab\",\"(a)b\",\"${+1}\")", "\"a\""},
                           {"=REGEXREPLACE(\"ab\",\"(a)b\",\"${-1}\")", "\"${-1}\""},
                           {"=REGEXREPLACE(\"abc\",\"\",\"-\")", "\"-a-b-c-\""},
                           {"=REGEXREPLACE(\"Ab\",\"a\",\"x\",0,1)", "\"xb\""},
                           {"=REGEXREPLACE(1/0,\"a\",#N/A)", "#DIV/0!"},
                       });
}

// A search that runs out of steps answers #CALC!, in place of the element.
TEST(RegexFunctions, RunawaySearchAnswersCalc) {
    // A1 has no b, so the nested repeats try one way after another of splitting the run of a's; A2
    // matches the same pattern at once.
    auto setup = [](Book& b) {
        b.set("A1", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
        b.set("A2", "ab");
    };
    // The answer is an error even for REGEXTEST, since a search that was cut short has not shown
    // that there is no match.
    check_cases(setup, {
                           {"=REGEXTEST(A1:A2,\"(a*)*b\")", "{#CALC!;TRUE}"},
                           {"=REGEXEXTRACT(A1,\"(a|aa)+b\")", "#CALC!"},
                           {"=REGEXREPLACE(A1,\"(a*)*b\",\"\")", "#CALC!"},
                       });
}

// Names are matched without regard to case, as "ROW" shows, but are not trimmed, so " row" is
// refused. An error in the reference wins over an unknown name, and a range is described by its
// top left cell. ISOMITTED is TRUE both for an argument left off the call and for an empty slot,
// as in (1,).
TEST(CellInfo, Table) {
    auto setup = [](Book& b) {
        // These two sheets and the first one make three, which INFO("numfile") and the position of
        // Sheet3 rely on; adding another or swapping them changes those answers.
        b.wb.add_sheet("Sheet2");
        b.wb.add_sheet("Sheet3");
        b.set("B1", "x");
        // Shows that an error has the type "v" like a number; "b" is for the empty cell and "l"
        // for text.
        b.set("B2", "=1/0");
        b.set("B3", "5");
    };
    // Without a reference, row and col answer 1000 and 26, the position Z1000, so these two cases
    // are tied to the cell the formula is evaluated in.
    check_cases(setup, {
                           {"=CELL(\"ROW\",C7)", "7"},
                           {"=CELL(\"address\",C7)", "\"$C$7\""},
                           {"=CELL(\"type\",A1)", "\"b\""},
                           {"=CELL(\"type\",B1)", "\"l\""},
                           {"=CELL(\"type\",B2)", "\"v\""},
                           {"=CELL(\"type\",B3)", "\"v\""},
                           {"=CELL(\"sheet\",Sheet3!A1)", "3"},
                           {"=CELL(\"row\")", "1000"},
                           {"=CELL(\"col\")", "26"},
                           {"=CELL(\"nonsense\",A1)", "#VALUE!"},
                           {"=CELL(\"contents\",B3)", "5"},
                           {"=CELL(\"width\",A1)", "8"},
                           {"=CELL(\"format\")", "\"G\""},
                           {"=CELL(\"protect\")", "1"},
                           {"=CELL(\"filename\")", "\"\""},
                           {"=CELL(\"row\",5)", "#VALUE!"},
                           {"=CELL(\"nonsense\",1/0)", "#DIV/0!"},
                           {"=CELL(\" row\")", "#VALUE!"},
                           {"=CELL(\"address\",B2:C9)", "\"$B$2\""},
                           {"=INFO(\"OSVersion\")", "\"Quobrix\""},
                           {"=INFO(\"numfile\")", "3"},
                           {"=INFO(\"memavail\")", "#VALUE!"},
                           {"=INFO(\"system\")", "\"pcdos\""},
                           {"=INFO(\"release\")", "\"16.0\""},
                           {"=INFO(\"recalc\")", "\"Automatic\""},
                           {"=INFO(\"origin\")", "\"$A:$A$1\""},
                           {"=INFO(\"directory\")", "\"\""},
                           {"=INFO(#N/A)", "#N/A"},
                           {"=LAMBDA(x,y,ISOMITTED(y))(1)", "TRUE"},
                           {"=LAMBDA(x,y,ISOMITTED(y))(1,2)", "FALSE"},
                           {"=LAMBDA(x,y,ISOMITTED(y))(1,)", "TRUE"},
                           {"=ISOMITTED(1)", "#VALUE!"},
                           {"=ISOMITTED(A1)", "#VALUE!"},
                           {"=ISOMITTED(zz)", "FALSE"},
                       });
}

// The result is a reference and not just an array, or OFFSET could not take it and CELL could not
// give its address. Trimming stops at the first and last row and column that hold something, and
// empty cells inside the kept block read as 0.
TEST(Trimrange, Table) {
    auto setup = [](Book& b) {
        b.set("B3", "1");
        b.set("C5", "x");
        // A formula that yields empty text still counts as filled: A1:D9 keeps everything down to
        // row 7 and across to column D because of it.
        b.set("D7", "=\"\"");
    };
    // The second argument is for rows and the third for columns: 1 trims the leading side, 2 the
    // trailing side, 3 or nothing both, 0 neither. So A1:C6 with 1 starts at row 3 but keeps the
    // empty row 6. Larger values act by their two lowest bits: 7 works as 3 and 4 as 0, which
    // leaves rows 3 to 5 and columns A to C. A range with nothing in it has no block left to refer
    // to and gives #REF!, and of two bad arguments the first one's error is returned.
    check_cases(setup, {
                           {"=CELL(\"address\",OFFSET(TRIMRANGE(A1:D10),0,0,1,1))", "\"$B$3\""},
                           {"=TRIMRANGE(A1:C6,0,0)", "{0,0,0;0,0,0;0,1,0;0,0,0;0,0,\"x\";0,0,0}"},
                           {"=TRIMRANGE(A1:C6)", "{1,0;0,0;0,\"x\"}"},
                           {"=TRIMRANGE(A1:C6,1)", "{1,0;0,0;0,\"x\";0,0}"},
                           {"=TRIMRANGE(A1:C6,0,2)", "{0,0,0;0,0,0;0,1,0;0,0,0;0,0,\"x\";0,0,0}"},
                           {"=TRIMRANGE(A1:D9)", "{1,0,0;0,0,0;0,\"x\",0;0,0,0;0,0,\"\"}"},
                           {"=TRIMRANGE(E1:F4)", "#REF!"},
                           {"=TRIMRANGE((A1:A2,B1:B2))", "#VALUE!"},
                           {"=TRIMRANGE(5)", "#VALUE!"},
                           {"=TRIMRANGE(1/0)", "#DIV/0!"},
                           {"=TRIMRANGE(A1:C6,7,4)", "{0,1,0;0,0,0;0,0,\"x\"}"},
                           {"=TRIMRANGE(A1:C6,#N/A,1/0)", "#N/A"},
                       });
}

}  // namespace TAVRINEL_FILE_LOCAL
