// Functions over ranges that hold errors, texts and logical values beside
// numbers, as the saving program computes them.
#include "engine_fixture.h"
#include "function_rows.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
