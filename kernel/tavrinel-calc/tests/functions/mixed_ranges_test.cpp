// Functions over ranges that hold errors, texts and logical values beside
// numbers, as the saving program computes them.
#include "engine_fixture.h"
#include "function_rows.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using engine_test::Book;
using function_test::Row;

// A1:A4 1, #DIV/0!, 3, "x"; B1:B4 2, 4, #N/A, 5; C1:C4 1, 2, 3, 4;
// D1 "text", D2 7, D3 TRUE.
void fill(Book& b) {
    b.set("A1", "1");
    b.set("A2", "=1/0");
    b.set("A3", "3");
    b.set("A4", "x");
    b.set("B1", "2");
    b.set("B2", "4");
    b.set("B3", "=NA()");
    b.set("B4", "5");
    for (int i = 1; i <= 4; ++i) b.set("C" + std::to_string(i), std::to_string(i));
    b.set("D1", "text");
    b.set("D2", "7");
    b.set("D3", "TRUE");
}

TEST(MixedRanges, ErrorsInRangesPropagate) {
    const Row rows[] = {
        {"=DEVSQ(A1:A3)", "#DIV/0!"},
        {"=DEVSQ(C1:C4)", "5"},
        {"=DEVSQ(A3:A4,C1)", "2"},  // text in a range is passed over
        {"=SUMX2MY2(A1:A3,C1:C3)", "#DIV/0!"},
        {"=SUMX2MY2(C1:C3,A1:A3)", "#DIV/0!"},
        {"=SUMX2PY2(B1:B3,C1:C3)", "#N/A"},
        {"=SUMX2PY2(C1:C3,B1:B3)", "#N/A"},
        {"=SUMXMY2(A1:A3,B1:B3)", "#DIV/0!"},
        {"=SUMXMY2(C2:C4,B2:B4)", "#N/A"},
        {"=SUMXMY2(C1:C2,B1:B2)", "5"},
    };
    function_test::check(rows, fill);
}

TEST(MixedRanges, TextArguments) {
    const Row rows[] = {
        {"=MODE(1,\"a\",1)", "#VALUE!"},    {"=MODE(1,\"2\",2)", "2"},
        {"=MODE(A3:A4,C3,C3)", "3"},  // text in a range is passed over
        {"=SUMPRODUCT(D1,D2)", "#VALUE!"},  {"=SUMPRODUCT(D2,D1)", "#VALUE!"},
        {"=SUMPRODUCT(D1:D2,C1:C2)", "14"}, {"=SUMPRODUCT(D2,C4)", "28"},
    };
    function_test::check(rows, fill);
}

// A1:F1 1, "a", 3, TRUE, 5, "c" over A2:F2 r1..r6; H1:H8 1, "a", 2, "b", 3,
// FALSE, "c", 4 beside I1:I8 v1..v8.
void fill_lookup(Book& b) {
    const char* top[] = {"1", "a", "3", "TRUE", "5", "c"};
    for (int i = 0; i < 6; ++i) {
        const std::string col(1, char('A' + i));
        b.set(col + "1", top[i]);
        b.set(col + "2", "r" + std::to_string(i + 1));
    }
    const char* side[] = {"1", "a", "2", "b", "3", "FALSE", "c", "4"};
    for (int i = 0; i < 8; ++i) {
        b.set("H" + std::to_string(i + 1), side[i]);
        b.set("I" + std::to_string(i + 1), "v" + std::to_string(i + 1));
    }
}

// The saving program's approximate search compares a value only with values
// of its own kind (numbers, texts, logicals), passing over the others, so a
// number never meets a text and TRUE is no 1. LibreOffice, whose logicals
// are numbers, differs on every row with a logical, and finds no text past
// values of another kind ("zz", "bb", "b" over A1:F1).
TEST(MixedRanges, ApproximateLookupsCompareOnlyTheirOwnKind) {
    const Row rows[] = {
        {"=HLOOKUP(4,A1:F2,2)", "\"r3\""},       // LibreOffice: r4
        {"=HLOOKUP(\"b\",A1:F2,2)", "\"r2\""},   // LibreOffice: #N/A
        {"=HLOOKUP(TRUE,A1:F2,2)", "\"r4\""},    // LibreOffice: r1
        {"=HLOOKUP(\"zz\",A1:F2,2)", "\"r6\""},  // LibreOffice: #N/A
        {"=HLOOKUP(0,A1:F2,2)", "#N/A"},
        {"=HLOOKUP(6,A1:F2,2)", "\"r5\""},
        {"=HLOOKUP(2,A1:F2,2)", "\"r1\""},
        {"=HLOOKUP(FALSE,A1:F2,2)", "#N/A"},
        {"=LOOKUP(4,A1:F2)", "\"r3\""},      // LibreOffice: r4
        {"=LOOKUP(\"b\",A1:F2)", "\"r2\""},  // LibreOffice: #N/A
        {"=LOOKUP(TRUE,A1:F2)", "\"r4\""},   // LibreOffice: r1
        {"=LOOKUP(1.5,A1:F1,A2:F2)", "\"r1\""},
        {"=LOOKUP(9.99E+307,H1:H8)", "4"},
        {"=LOOKUP(\"zzz\",H1:H8)", "\"c\""},        // LibreOffice: #N/A
        {"=LOOKUP(TRUE,H1:H8)", "FALSE"},           // LibreOffice: 1
        {"=LOOKUP(\"bb\",H1:H8,I1:I8)", "\"v4\""},  // LibreOffice: #N/A
        {"=LOOKUP(2.5,H1:H8)", "2"},
        {"=LOOKUP(\"b\",H1:H8)", "\"b\""},
        {"=LOOKUP(0,H1:H8)", "#N/A"},
        {"=LOOKUP(3,H1:H8,I1:I8)", "\"v5\""},
        {"=VLOOKUP(2.5,H1:I8,2)", "\"v3\""},
        {"=MATCH(2.5,H1:H8,1)", "3"},
        {"=MATCH(\"b\",H1:H8)", "4"},
        {"=LOOKUP(2,1/(H1:H8<>\"\"),I1:I8)", "\"v8\""},
    };
    function_test::check(rows, fill_lookup);
}

}  // namespace TAVRINEL_FILE_LOCAL
