// Lookups, references, sorting and array shaping, as formulas over small sheets.
#include <gtest/gtest.h>

#include "function_cases.h"
#include "tavrinel-calc/functions/lookup/lookup.h"

using namespace engine_test;
namespace lk = tavrinel_calc::functions::lookup;

namespace TAVRINEL_FILE_LOCAL {

// A1:A5 = a, 1, b, 3, c (texts skipped by the binary search); C1:C3 = 10, 20, 30.
void mixed_column(Book& b) {
    // Digits are parsed as numbers, so text and number alternate down the column. MATCH(3,A1:A5,1)
    // can reach place 4 only by passing over the texts around it.
    const char* a[] = {"a", "1", "b", "3", "c"};
    for (int i = 0; i < 5; ++i) b.set("A" + std::to_string(i + 1), a[i]);
    b.set("C1", "10");
    b.set("C2", "20");
    b.set("C3", "30");
}

// A1:B4: keys k1..k4 (A4 a duplicate "K2") and values; B3 blank.
void keyed(Book& b) {
    // B3 is left unset so that a key can be found whose value is blank: VLOOKUP of "k3" shows 0.
    b.set("A1", "k1");
    b.set("B1", "1");
    b.set("A2", "k2");
    b.set("B2", "2");
    b.set("A3", "k3");
    // Keys compare without regard to case, so this row also equals "k2". An exact search must
    // still stop at row 2 and answer 2, not 4.
    b.set("A4", "K2");
    b.set("B4", "4");
    // The star is part of this cell's text. Used as a key it acts as a pattern, while "b~*"
    // matches only a literal star.
    b.set("D1", "b*");
    b.set("D2", "bcd");
    b.set("D3", "abc");
}

// Checks the search helpers directly, below the formula layer. Positions here count from 0, so
// index 3 is what MATCH reports as 4.
TEST(LookupMachinery, BinarySearchSkipsOtherKinds) {
    lk::Line line;
    tavrinel_calc::value::Array a({Value::text("a"), Value(1.0), Value::text("b"), Value(3.0), Value::text("c")}, 5, 1);
    line = lk::line_of(a);
    EXPECT_EQ(lk::bsearch(line, Value(3.0), false), std::optional<std::size_t>(3));
    // A key below every number finds nothing; it must not fall back to index 0.
    EXPECT_EQ(lk::bsearch(line, Value(0.0), false), std::nullopt);
    // In binary floating point 0.1 + 0.2 is slightly above 0.3, so plain equality would fail; the
    // comparison has to allow a small tolerance.
    EXPECT_EQ(lk::lookup_cmp(Value(0.1 + 0.2), Value(0.3)), lk::Cmp::Equal);
    // A number and a text have no order between them, not even 1 and "1". The search needs this
    // answer to tell a value to skip from one that is less or greater.
    EXPECT_EQ(lk::lookup_cmp(Value(1.0), Value::text("1")), lk::Cmp::Incomparable);
    EXPECT_EQ(lk::lookup_cmp(Value::text("ABC"), Value::text("abd")), lk::Cmp::Less);
    EXPECT_EQ(lk::lookup_cmp(Value::boolean(false), Value::boolean(true)), lk::Cmp::Less);
    // A blank key stands for 0: it matches a zero but not a blank cell. MATCH(Z1,{1,0,""},0) shows
    // the same at formula level by answering 2.
    EXPECT_TRUE(lk::Needle(Value(), true).matches(Value(0.0)));
    EXPECT_FALSE(lk::Needle(Value(), true).matches(Value()));
    // A pattern ignores case and must cover the whole text, so "B*" takes "bcd" but not "abc",
    // where the b comes second.
    EXPECT_TRUE(lk::Needle(Value::text("B*"), true).matches(Value::text("bcd")));
    EXPECT_FALSE(lk::Needle(Value::text("B*"), true).matches(Value::text("abc")));
    EXPECT_TRUE(lk::Needle(Value::text("b~*"), true).matches(Value::text("b*")));
    EXPECT_FALSE(lk::Needle(Value::text("b~*"), true).matches(Value::text("bx")));
    // The values descend, which is what search mode -2 expects. For key 5, match mode -1 accepts
    // the next smaller value, 3 at index 0; match mode 1 wants a larger one, and there is none.
    tavrinel_calc::value::Array d({Value(3.0), Value(1.0)}, 2, 1);
    EXPECT_EQ(lk::xfind(lk::line_of(d), Value(5.0), -1, -2), std::optional<std::size_t>(0));
    EXPECT_EQ(lk::xfind(lk::line_of(d), Value(5.0), 1, -2), std::nullopt);
}

// MATCH type -1 expects descending data and takes the smallest value not below the key: 4 in
// {7,5,3,1} stops at 5, place 2. XMATCH without a binary mode needs no order: for 4 in {1,5,3,7},
// mode 1 picks 5 at place 2 and mode -1 picks 3 at place 3. Search mode -1 starts from the end, so
// of two equal values the last wins.
TEST(Lookup, MatchAndXmatch) {
    // A lookup range must be a single row or column, and the two functions report a block
    // differently: MATCH with #N/A, XMATCH with #VALUE!. XMATCH reads "?" as a wildcard only in
    // match mode 2; in mode 0 it is an ordinary character. An array of keys gives an array of
    // places.
    check_cases(mixed_column, {
                                  {"=MATCH(5,{1,3,5,7},1)", "3"},
                                  {"=MATCH(4,{1,3,5,7},1)", "2"},
                                  {"=MATCH(4,{7,5,3,1},-1)", "2"},
                                  {"=MATCH(0,{1,3},1)", "#N/A"},
                                  {"=MATCH(3,A1:A5,1)", "4"},
                                  {"=MATCH(1,A1:C2,0)", "#N/A"},
                                  {"=XMATCH(1,A1:C2)", "#VALUE!"},
                                  {"=MATCH({2,3},{1,2,3},0)", "{2,3}"},
                                  {"=MATCH(0.1+0.2,{0.3},0)", "1"},
                                  {"=MATCH(Z1,{1,0,\"\"},0)", "2"},
                                  {"=MATCH(#N/A,{1},0)", "#N/A"},
                                  {"=MATCH(1,#DIV/0!,0)", "#DIV/0!"},
                                  {"=XMATCH(1,{1;2},3)", "1"},
                                  {"=XMATCH(4,{1,3,5,7},1,2)", "3"},
                                  {"=XMATCH(4,{7,5,3,1},-1,-2)", "3"},
                                  {"=XMATCH(5,{3,1},-1,-2)", "1"},
                                  {"=XMATCH(5,{3,1},1,-2)", "#N/A"},
                                  {"=XMATCH(2,{2;2;3},0,-1)", "2"},
                                  {"=XMATCH(\"?c\",{\"ab\",\"bc\"},2)", "2"},
                                  {"=XMATCH(\"?c\",{\"ab\",\"bc\"},0)", "#N/A"},
                                  {"=XMATCH(4,{1,5,3,7},1)", "2"},
                                  {"=XMATCH(4,{1,5,3,7},-1)", "3"},
                                  {"=XMATCH(4,{5,7},-1)", "#N/A"},
                              });
    // Unlike XMATCH, MATCH with type 0 applies wildcards without being asked. Places count from
    // the start of the given range, so "bcd" in D2 is place 1 of D2:D3.
    check_cases(keyed, {
                           {"=MATCH(D1,D1:D3,0)", "1"},
                           {"=MATCH(\"B*\",D2:D3,0)", "1"},
                           {"=MATCH(\"B*\",D3:D3,0)", "#N/A"},
                           {"=MATCH(\"b~*\",D1:D3,0)", "1"},
                           {"=MATCH(\"K3\",A1:A4,0)", "3"},
                       });
}

// A column number below 1 is #VALUE!, one past the table is #REF!. KZ is column 11*26+26 = 312, so
// column 300 of A:KZ is inside the table and merely blank, giving 0, while column 4 of A:C is
// outside. A last argument that is present but empty, as in "2,)", means FALSE and so an exact
// match; leaving it out altogether means an approximate one.
TEST(Lookup, VlookupHlookupLookup) {
    // With a single table LOOKUP searches the longer side: {1,2,3;4,5,6} is wider than tall, so 2
    // is found in the first row and 5 is read from the last. A match beyond the end of the result
    // vector is #N/A. A blank result differs too: VLOOKUP turns it into 0, giving "0x", while
    // LOOKUP keeps it blank, giving "x".
    check_cases(keyed, {
                           {"=VLOOKUP(\"k2\",A1:B4,2,FALSE)", "2"},
                           {"=VLOOKUP(\"k3\",A1:B4,2,FALSE)", "0"},
                           {"=VLOOKUP(\"k1\",A1:B4,3,FALSE)", "#REF!"},
                           {"=VLOOKUP(\"k1\",A1:B4,0)", "#VALUE!"},
                           {"=VLOOKUP(\"k1\",A1:B4,2,)", "1"},
                           {"=VLOOKUP(\"zz\",A1:B4,2,FALSE)", "#N/A"},
                           {"=VLOOKUP(\"k?\",A1:B4,2,FALSE)", "1"},
                           {"=VLOOKUP(\"k1\",A:KZ,300,FALSE)", "0"},
                           {"=VLOOKUP(\"k1\",A:C,4,FALSE)", "#REF!"},
                           {"=VLOOKUP(#N/A,A1:B4,2,FALSE)", "#N/A"},
                           {"=VLOOKUP(\"k1\",A1:B4,\"x\",FALSE)", "#VALUE!"},
                           {"=HLOOKUP(2,{1,2,3;4,5,6},2)", "5"},
                           {"=HLOOKUP(2,{1,2,3;4,5,6},3)", "#REF!"},
                           {"=VLOOKUP(2.5,{1,\"a\";2,\"b\";3,\"c\"},2)", "\"b\""},
                           {"=LOOKUP(2,{1,2,3;4,5,6})", "5"},
                           {"=LOOKUP(2,{1;2;3},{7,8,9})", "8"},
                           {"=LOOKUP(9,{1;2},{7})", "#N/A"},
                           {"=LOOKUP(\"k3\",A1:A3,B1:B3)&\"x\"", "\"x\""},
                           {"=VLOOKUP(\"k3\",A1:B3,2)&\"x\"", "\"0x\""},
                           {"=LOOKUP(1,{1,2;3,4},{5})", "#N/A"},
                       });
}

// The result is a reference when the return argument is a range, which CELL("address") proves by
// naming $B$2. The not-found argument must be evaluated only when needed: with 1/0 there, a
// successful lookup still gives 10.
TEST(Lookup, Xlookup) {
    // B4 stays unset. The row using B1:B4 fails because four cells do not pair with three keys,
    // not because of what they hold.
    auto setup = [](Book& b) {
        b.set("B1", "10");
        b.set("B2", "30");
        b.set("B3", "50");
    };
    // The return array must match the keys along their direction and may extend across it. Keys
    // {1,3,5} run across, so finding 3 yields the whole second column, {30;2}; with keys running
    // down, it yields the second row, {30,31}. Match mode 3, which XMATCH accepts above, is
    // #VALUE! here, as is search mode 0.
    check_cases(setup, {
                           {"=CELL(\"address\",XLOOKUP(3,{1;3;5},B1:B3))", "\"$B$2\""},
                           {"=XLOOKUP(3,{1;3;5},B1:B3)", "30"},
                           {"=XLOOKUP(3,{1;3;5},B1:B4)", "#VALUE!"},
                           {"=XLOOKUP(4,{1;3;5},{10;30;50},,1)", "50"},
                           {"=XLOOKUP(4,{1;3;5},{10;30;50},,-1)", "30"},
                           {"=XLOOKUP(2,{2;2},{10;20},,0,-1)", "20"},
                           {"=XLOOKUP(9,{1;3;5},{10;30;50},0)", "0"},
                           {"=XLOOKUP(1,{1;3;5},{10;30;50},1/0)", "10"},
                           {"=XLOOKUP(1,{1;2},{1;2},,3)", "#VALUE!"},
                           {"=XLOOKUP(1,{1;2},{1;2},,0,0)", "#VALUE!"},
                           {"=XLOOKUP(9,{1;3;5},{10;30;50})", "#N/A"},
                           {"=XLOOKUP(3,{1,3,5},{10,30,50;1,2,3})", "{30;2}"},
                           {"=XLOOKUP(3,{1;3;5},{10,11;30,31;50,51})", "{30,31}"},
                           {"=XLOOKUP(1,{1},7)", "7"},
                           {"=XLOOKUP(1,{1;2},7)", "#VALUE!"},
                           {"=XLOOKUP(1,{1;2},#N/A)", "#N/A"},
                           {"=XLOOKUP(1,{1,2;3,4},{1;2})", "#VALUE!"},
                       });
}

// INDEX, OFFSET and INDIRECT return references, so many rows wrap them in CELL("address") to check
// the place and not just the value.
TEST(Reference, IndexOffsetIndirectAddress) {
    auto setup = [](Book& b) {
        b.set("A1", "1");
        b.set("C1", "3");
        b.set("A3", "7");
        b.set("D1", "9");
        b.set("B2", "5");
        b.set("C2", "6");
        // INDIRECT accepts a name that stands for a range but answers #REF! for one that stands
        // for a constant, so one of each is defined. A failing ASSERT_TRUE returns from this
        // lambda only, which must therefore return void.
        ASSERT_TRUE(b.wb.define_name("rng", std::nullopt, "Sheet1!$B$2:$C$2"));
        ASSERT_TRUE(b.wb.define_name("konst", std::nullopt, "5"));
    };
    // A lone index into a one-row range counts columns, so INDEX(A1:E1,3) is C1; in a block it
    // picks a row, and 0 means the whole line. Negative sizes make OFFSET grow up and left: C3
    // with -2,-2 covers B2:C3, whose corner is B2. The sheet ends at row 1048576, so an offset of
    // 1048575 from A1 is the last that works. For ADDRESS, column 28 is 26+2, hence AB, and column
    // 16385 is one too many.
    check_cases(setup, {
                           {"=CELL(\"address\",INDEX(A1:E1,3))", "\"$C$1\""},
                           {"=INDEX(A1:A5,3)", "7"},
                           {"=INDEX(A1:C5,2)", "{0,5,6}"},
                           {"=CELL(\"address\",INDEX((A1:B2,D1:E2),1,1,2))", "\"$D$1\""},
                           {"=INDEX((A1:B2,D1:E2),1,1,3)", "#REF!"},
                           {"=INDEX((A1:B2,D1:E2),1,1,0)", "#REF!"},
                           {"=INDEX({1,2,3},2)", "2"},
                           {"=INDEX({1,2;3,4},0,2)", "{2;4}"},
                           {"=INDEX({1,2;3,4},3,1)", "#REF!"},
                           {"=INDEX(5,1,1)", "5"},
                           {"=INDEX(5,2)", "#REF!"},
                           {"=INDEX(A1:C5,-1,1)", "#VALUE!"},
                           {"=INDEX({1,2;3,4},2,0)", "{3,4}"},
                           {"=INDEX(1/0,1)", "#DIV/0!"},
                           {"=CELL(\"address\",OFFSET(A1,1,1))", "\"$B$2\""},
                           {"=CELL(\"address\",OFFSET(C3,0,0,-2,-2))", "\"$B$2\""},
                           {"=OFFSET(A1,-1,0)", "#REF!"},
                           {"=OFFSET(A1,0,0,0,1)", "#REF!"},
                           {"=CELL(\"row\",OFFSET(A1,1048575,0))", "1048576"},
                           {"=OFFSET(A1,1048576,0)", "#REF!"},
                           {"=OFFSET(5,1,1)", "#VALUE!"},
                           {"=OFFSET(#N/A,1,1)", "#N/A"},
                           {"=INDIRECT(\"B2\")", "5"},
                           {"=INDIRECT(\"r2c3\",FALSE)", "6"},
                           {"=INDIRECT(\"rng\")", "{5,6}"},
                           {"=INDIRECT(\"konst\")", "#REF!"},
                           {"=INDIRECT(\"1+1\")", "#REF!"},
                           {"=ADDRESS(1,1)", "\"$A$1\""},
                           {"=ADDRESS(5,28,2)", "\"AB$5\""},
                           {"=ADDRESS(5,28,3)", "\"$AB5\""},
                           {"=ADDRESS(5,28,4)", "\"AB5\""},
                           {"=ADDRESS(5,28,1,FALSE)", "\"R5C28\""},
                           {"=ADDRESS(2,3,4,FALSE)", "\"R[2]C[3]\""},
                           {"=ADDRESS(1,16385)", "#VALUE!"},
                           {"=ADDRESS(1,1,5)", "#VALUE!"},
                           {"=ADDRESS(1,1,1,TRUE,\"My Sheet\")", "\"'My Sheet'!$A$1\""},
                           {"=ADDRESS(1,1,1,TRUE,\"\")", "\"$A$1\""},
                           {"=ADDRESS(#N/A,1/0)", "#N/A"},
                       });
}

// R1C1 texts are read relative to the formula's own cell, here C5.
TEST(Reference, IndirectR1C1FromTheFormulaCell) {
    // The last argument places the formula in C5. R[1]C[-1] is then row 6, column B, and R[-9]
    // would be row -4, hence #REF!. R2C3:R4C4 spans C2:D4, so its third row and second column is
    // D4. A row or column alone, such as "R1", is refused, and so is text that is an expression
    // and not a reference.
    check_cases(no_cells,
                {
                    {"=CELL(\"address\",INDIRECT(\"R[1]C[-1]\",FALSE))", "\"$B$6\""},
                    {"=CELL(\"address\",INDIRECT(\"RC\",FALSE))", "\"$C$5\""},
                    {"=CELL(\"address\",INDIRECT(\"R2C3:R4C4\",FALSE))", "\"$C$2\""},
                    {"=CELL(\"address\",INDEX(INDIRECT(\"R2C3:R4C4\",FALSE),3,2))", "\"$D$4\""},
                    {"=INDIRECT(\"R0C1\",FALSE)", "#REF!"},
                    {"=INDIRECT(\"R1\",FALSE)", "#REF!"},
                    {"=INDIRECT(\"C1\",FALSE)", "#REF!"},
                    {"=INDIRECT(\"R[-9]C1\",FALSE)", "#REF!"},
                    {"=INDIRECT(\"SUM(A1)\")", "#REF!"},
                    {"=INDIRECT(\"B2\",TRUE)+0", "0"},
                },
                "C5");
}

// An ascending SORT ranks numbers, then texts, booleans, errors and blanks. Descending reverses
// all of it, so the blank, shown as 0, comes first. Rows with equal keys keep their order even
// when descending: {1,"x";1,"y"} is unchanged.
TEST(SortFilterUnique, Table) {
    auto setup = [](Book& b) {
        // One value of each kind, out of order. The null entry leaves A5 unset; an empty string
        // would not say as clearly that the cell is blank.
        const char* col[] = {"b", "2", "TRUE", "#N/A", nullptr, "1", "A"};
        for (int i = 0; i < 7; ++i)
            if (col[i]) b.set("A" + std::to_string(i + 1), col[i]);
    };
    // In SORTBY later keys only break ties: {1;1;0} puts 30 first, then {5;4;3} descending puts 10
    // before 20. UNIQUE keeps the first spelling of texts equal but for case, and keeps 1, "1" and
    // TRUE apart. With its third argument TRUE it keeps values occurring exactly once, so
    // {1;2;1;3} gives {2;3}. FILTER evaluates its fallback only when no row is kept, so 1/0 there
    // does no harm otherwise.
    check_cases(setup, {
                           {"=SORT({3;1;2})", "{1;2;3}"},
                           {"=SORT({3;1;2},1,-1)", "{3;2;1}"},
                           {"=SORT({3;1;2},1,0)", "#VALUE!"},
                           {"=SORT({3;1;2},2)", "#VALUE!"},
                           {"=SORT({3;1;2},0)", "#VALUE!"},
                           {"=SORT(A1:A7)", "{1;2;\"A\";\"b\";TRUE;#N/A;0}"},
                           {"=SORT(A1:A7,1,-1)", "{0;#N/A;TRUE;\"b\";\"A\";2;1}"},
                           {"=SORT({1,\"x\";1,\"y\"},1,-1)", "{1,\"x\";1,\"y\"}"},
                           {"=SORT({3,1,2;9,8,7},2,1,TRUE)", "{2,1,3;7,8,9}"},
                           {"=SORT({-0,0,-1},1,1,TRUE)", "{-1,0,0}"},
                           {"=SORTBY({10;20;30},{3;1;2})", "{20;30;10}"},
                           {"=SORTBY({10;20;30},{1;1;0},1,{5;4;3},-1)", "{30;10;20}"},
                           {"=SORTBY({10;20;30},{1;2})", "#VALUE!"},
                           {"=SORTBY({10,20,30},{3,1,2})", "{20,30,10}"},
                           {"=SORTBY({10;20},{2;1},2)", "#VALUE!"},
                           {"=SORTBY({10;20},#N/A)", "#N/A"},
                           {"=UNIQUE({1;2;1;3})", "{1;2;3}"},
                           {"=UNIQUE({1;2;1;3},FALSE,TRUE)", "{2;3}"},
                           {"=UNIQUE({1;1},FALSE,TRUE)", "#CALC!"},
                           {"=UNIQUE({\"abc\";\"ABC\";\"x\"})", "{\"abc\";\"x\"}"},
                           {"=UNIQUE({1,1,2},TRUE)", "{1,2}"},
                           {"=UNIQUE({1;\"1\";TRUE;1})", "{1;\"1\";TRUE}"},
                           {"=UNIQUE({#N/A;#DIV/0!})", "#N/A"},
                           {"=UNIQUE({1,2;1,2;1,3})", "{1,2;1,3}"},
                           {"=UNIQUE({1;2},#N/A,#DIV/0!)", "#N/A"},
                           {"=FILTER({1;2;3},{TRUE;FALSE;TRUE})", "{1;3}"},
                           {"=FILTER({1,2,3},{1,0,1})", "{1,3}"},
                           {"=FILTER({1;2;3},{FALSE;FALSE;FALSE})", "#CALC!"},
                           {"=FILTER({1;2;3},{FALSE;FALSE;FALSE},0)", "0"},
                           {"=FILTER({1;2;3},{TRUE;FALSE})", "#VALUE!"},
                           {"=FILTER({1,2;3,4},{TRUE,TRUE;TRUE,TRUE})", "#VALUE!"},
                           {"=FILTER({1;2;3},{TRUE;#N/A;TRUE})", "#N/A"},
                           {"=FILTER({1;2;3},TRUE)", "{1;2;3}"},
                           {"=FILTER({1;2;3},{1;0;1},1/0)", "{1;3}"},
                       });
}

// 1E-15 and 1 + 2^-50 differ from 1 by less than 2^-48 relative: both are 1 to UNIQUE.
TEST(SortFilterUnique, UniqueNumbersWithinTolerance) {
    // The close pair counts as one value occurring twice, so asking for values that occur exactly
    // once leaves nothing and gives #CALC!. Because the tolerance is relative, 1E-300 stays
    // distinct from 0, however small the gap, while -0 and 0 merge.
    check_cases(no_cells, {
                              {"=UNIQUE({1;1.0000000000000009;2;1})", "{1;2}"},
                              {"=UNIQUE({1;1.0000000000000009},FALSE,TRUE)", "#CALC!"},
                              {"=UNIQUE({0;-0;1E-300})", "{0;1E-300}"},
                          });
}

// An empty result is #CALC!, since an array cannot have zero cells: TAKE of 0 rows and DROP of all
// 4 both end there. TAKE of more than there is returns everything, whereas CHOOSEROWS past the end
// is #VALUE!.
TEST(Shaping, Table) {
    // B2, C2, B3 and C3 stay blank. TAKE shows them as 0, while TOROW(A1:B2,3) leaves B2 out and
    // TOCOL(B2:C3,1) has nothing left to return.
    auto setup = [](Book& b) {
        b.set("A1", "1");
        b.set("B1", "2");
        b.set("C1", "3");
        b.set("A2", "4");
        b.set("A3", "7");
    };
    // Gaps are filled with #N/A unless a pad value is given: wrapping five values by 2 leaves one
    // gap, in the last row for WRAPROWS and in the last column for WRAPCOLS. Counts lose their
    // fraction first, so CHOOSEROWS takes 1.9 as 1, and a wrap size of 0.5 becomes 0, which is
    // #NUM!. EXPAND never shrinks: asking for fewer rows than the input has is #VALUE!.
    check_cases(setup, {
                           {"=TRANSPOSE({1,2,3})", "{1;2;3}"},
                           {"=TRANSPOSE({1,2,3;4,5,6})", "{1,4;2,5;3,6}"},
                           {"=TAKE({1;2;3;4},2)", "{1;2}"},
                           {"=TAKE({1;2;3;4},-2)", "{3;4}"},
                           {"=TAKE({1;2;3;4},10)", "{1;2;3;4}"},
                           {"=TAKE({1;2;3;4},0)", "#CALC!"},
                           {"=DROP({1;2;3;4},1)", "{2;3;4}"},
                           {"=DROP({1;2;3;4},-1)", "{1;2;3}"},
                           {"=DROP({1;2;3;4},4)", "#CALC!"},
                           {"=TAKE(A1:C3,,2)", "{1,2;4,0;7,0}"},
                           {"=TAKE({1,2;3,4},-1,-1)", "4"},
                           {"=CHOOSEROWS({1;2;3},3,1,1)", "{3;1;1}"},
                           {"=CHOOSEROWS({1;2;3},-1)", "3"},
                           {"=CHOOSEROWS({1;2;3},0)", "#VALUE!"},
                           {"=CHOOSEROWS({1;2;3},4)", "#VALUE!"},
                           {"=CHOOSECOLS({1,2,3},{2,3})", "{2,3}"},
                           {"=CHOOSEROWS({1;2;3},1.9)", "1"},
                           {"=CHOOSEROWS({1;2;3},\"x\")", "#VALUE!"},
                           {"=CHOOSEROWS({1;2;3},1/0,9)", "#DIV/0!"},
                           {"=VSTACK({1,2},{3})", "{1,2;3,#N/A}"},
                           {"=HSTACK({1;2},{3})", "{1,3;2,#N/A}"},
                           {"=VSTACK(5)", "5"},
                           {"=VSTACK(1,#N/A,1/0)", "#N/A"},
                           {"=TOCOL({1,2;3,4})", "{1;2;3;4}"},
                           {"=TOCOL({1,2;3,4},,TRUE)", "{1;3;2;4}"},
                           {"=TOCOL({1,2;3,4},,#N/A)", "{1;2;3;4}"},
                           {"=TOROW(A1:B2,3)", "{1,2,4}"},
                           {"=TOCOL(B2:C3,1)", "#CALC!"},
                           {"=TOROW({1,2;3,4},0,TRUE)", "{1,3,2,4}"},
                           {"=WRAPROWS({1,2,3,4,5},2)", "{1,2;3,4;5,#N/A}"},
                           {"=WRAPCOLS({1,2,3,4,5},2)", "{1,3,5;2,4,#N/A}"},
                           {"=WRAPROWS({1,2,3},2,0)", "{1,2;3,0}"},
                           {"=WRAPROWS({1,2,3},0.5)", "#NUM!"},
                           {"=WRAPROWS({1,2;3,4},2)", "#VALUE!"},
                           {"=EXPAND({1,2},2)", "{1,2;#N/A,#N/A}"},
                           {"=EXPAND({1,2},2,3,0)", "{1,2,0;0,0,0}"},
                           {"=EXPAND({1,2;3,4},1)", "#VALUE!"},
                       });
}

// Results the caller sizes are refused before anything is allocated.
TEST(Shaping, OversizedResultsAreRefused) {
    // The bounds are those of a sheet, 1048576 rows by 16384 columns, each tried at one past the
    // end. 4000 by 3000 fits both but makes 12 million cells, so the total is limited as well. The
    // wrap sizes are refused although the input has two values at most. 1E300 fits no integer
    // type, and converting such a double in C++ is undefined, so the range has to be checked
    // before the conversion.
    check_cases(no_cells, {
                              {"=EXPAND(1,1E6,1E6)", "#VALUE!"},
                              {"=EXPAND(1,1048577,1)", "#VALUE!"},
                              {"=EXPAND(1,1,16385)", "#VALUE!"},
                              {"=EXPAND(1,4000,3000)", "#VALUE!"},
                              {"=WRAPROWS({1,2},1E15)", "#VALUE!"},
                              {"=WRAPCOLS({1,2},1E15)", "#VALUE!"},
                              {"=WRAPROWS({1,2},16385)", "#VALUE!"},
                              {"=WRAPCOLS({1,2},1048577)", "#VALUE!"},
                              {"=WRAPROWS(1,1E300)", "#VALUE!"},
                          });
}

// REDUCE wrapping its accumulator in MAKEARRAY at each step once nested arrays
// a million deep; an array as an element now answers #CALC!.
TEST(Shaping, ArrayElementsNeverHoldArrays) {
    // EXPAND(0,1000) supplies a thousand steps: one 0 and 999 padded #N/A. The inner lambda
    // ignores b, so those errors play no part and the #CALC! comes from the accumulator being an
    // array when it is offered as an element.
    check_cases(no_cells, {
                              {"=REDUCE(0,EXPAND(0,1000),LAMBDA(a,b,MAKEARRAY(1,1,LAMBDA(r,c,a))))", "#CALC!"},
                              {"=MAKEARRAY(1,1,LAMBDA(r,c,{1,2}))", "#CALC!"},
                          });
}

// A workbook's mixed, unsorted rows: B6:G6 texts, row 9 and row 11 mixed
// kinds with blanks (C10 and D11 empty).
void mixed_rows(Book& b) {
    // The three lists run in step with the column letters, so each needs six entries. An empty
    // string marks a cell to leave unset: B9, D9 and D11.
    const char* r6[] = {"INTEGRAL", "DOUBLE", "BLANK", "STRING", "REF", "AREA (rows)"};
    const char* r9[] = {"", "1.1", "", "sp ace s", "9999999999", "2.3456"};
    const char* r11[] = {"9999999999", "2.99999", "", " beginsWithSpace", "0", "blanksIncl"};
    const char* cols = "BCDEFG";
    for (int i = 0; i < 6; ++i) {
        std::string c(1, cols[i]);
        b.set(c + "6", r6[i]);
        // Tests the first character, so an empty string writes nothing and the cell stays a true
        // blank.
        if (*r9[i]) b.set(c + "9", r9[i]);
        if (*r11[i]) b.set(c + "11", r11[i]);
    }
}

// Approximate VLOOKUP, HLOOKUP, LOOKUP and MATCH all run one binary search:
// it skips values of another kind and, on an equal value, goes on to the
// right, so over unsorted data it answers the last value not above the key
// on its path, not the equal one it met (other programs stop there and give
// " beginsWithSpace" and 1.1).
TEST(Lookup, ApproximateSearchOverUnsortedMixedData) {
    // "STRING" stands in E6, but the search moves right past it and ends at G6, place 6, as "AREA
    // (rows)" is not above the key; row 6 of the table is sheet row 11, so G11 is returned.
    // "DOUBLE" in C6:G6 likewise moves on to "BLANK" at place 2, and D9 below it is blank, which
    // leaves just "x". The exact HLOOKUP stops at E6 and reads E11. With the single cell C6:C6
    // there is nothing to the right, so the equal value itself answers 1.1.
    check_cases(mixed_rows, {
                                {"=HLOOKUP(\"STRING\",$B$6:$H$12,6,TRUE)", "\"blanksIncl\""},
                                {"=LOOKUP(\"DOUBLE\",C6:G6,C9:G9)&\"x\"", "\"x\""},
                                {"=MATCH(\"STRING\",B6:H6,1)", "6"},
                                {"=MATCH(\"DOUBLE\",C6:G6)", "2"},
                                {"=VLOOKUP(\"STRING\",TRANSPOSE(B6:H11),6,TRUE)", "\"blanksIncl\""},
                                {"=HLOOKUP(\"STRING\",$B$6:$H$12,6,FALSE)", "\" beginsWithSpace\""},
                                {"=LOOKUP(\"DOUBLE\",C6:C6,C9:C9)", "1.1"},
                            });
}

}  // namespace TAVRINEL_FILE_LOCAL
