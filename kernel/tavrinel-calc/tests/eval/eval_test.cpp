/*
 * Checks formulas by what a cell shows after a full recalculation: inputs are set by cell name,
 * the workbook recalculates once, and the shown text is compared with the expected one, text
 * values in quotes and errors by their names. The short tables share one helper and its fixed
 * inputs, while the tests for spills, long chains and implicit intersection lay out cells of their
 * own. The last test skips typing the formula in and installs an already parsed tree at another
 * cell. Workbooks are built inside each test or loop pass, so no result depends on an earlier one.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tavrinel-calc/book/formula_cache.h"
#include "tavrinel-calc/eval/eval.h"

#include <set>
#include <string>
#include <vector>

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

struct Case {
    const char* formula;
    const char* want;
};

// Formulas over A1=1, A2=2, A3=3, B1=10, B2=20, C1="abc", A5 empty.
void check_table(std::initializer_list<Case> cases) {
    // A new workbook for each row keeps a spill or error of one formula from reaching the next.
    // The formula sits in E5, clear of the inputs, and an array result is judged by its first
    // element only, since E5 is the anchor.
    for (const Case& k : cases) {
        Book b;
        b.set("A1", "1");
        b.set("A2", "2");
        b.set("A3", "3");
        b.set("B1", "10");
        b.set("B2", "20");
        b.set("C1", "abc");
        b.set("E5", k.formula);
        b.recalc();
        EXPECT_EQ(b.get("E5"), k.want) << k.formula;
    }
}

TEST(Operators, Table) {
    // When both operands are errors the left one wins, even in a comparison: #REF!+#N/A is #REF!
    // and #N/A=#REF! is #N/A. A space intersects ranges, so A1:A2 A2:B3 leaves A2, which is 2,
    // while A1:A2 and C1:C2 share no cell and give #NULL!. The corners of B5:A1 are put in order,
    // so its first element is A1.
    check_table({
        {"=1/0", "#DIV/0!"},
        {"=0^0", "#NUM!"},
        {"=0^-1", "#DIV/0!"},
        {"=(-8)^(1/3)", "#NUM!"},
        {"=(-8)^3", "-512"},
        {"=1E308*10", "#NUM!"},
        {"=-0", "0"},
        {"=0*-1", "0"},
        {"=\"a\"&1", "\"a1\""},
        {"=#N/A&\"x\"", "#N/A"},
        {"=\"x\"&1/0", "#DIV/0!"},
        {"=\"abc\"+1", "#VALUE!"},
        {"=#REF!+#N/A", "#REF!"},
        {"=#N/A=#REF!", "#N/A"},
        {"=\"a\"<\"B\"", "TRUE"},
        {"=+\"abc\"", "\"abc\""},
        {"=-\"\"", "#VALUE!"},
        {"=-A5", "0"},
        {"=50%", "0.5"},
        {"=A1:A2 A2:B3", "2"},
        {"=A1:A2 C1:C2", "#NULL!"},
        {"=(A1:A2,B1:B2)", "#VALUE!"},
        {"=B5:A1", "1"},
        {"=A5", "0"},
        {"=ABS()", "#VALUE!"},
        {"=NOSUCHFUNC(1)", "#NAME?"},
        {"=\"1\"+\"2\"", "3"},
        {"=TRUE+TRUE", "2"},
        {"=\"2024-01-05\"+0", "45296"},
        {"=1=1.0000000000000001", "TRUE"},
        {"=\"A\"=\"a\"", "TRUE"},
    });
}

TEST(Broadcasting, Table) {
    check_table({
        {"=A1:A3*2", "2"},  // a three-row array; the anchor shows its first element
        {"={1,2,3}+{10;20}", "11"},
    });
    // The table above sees only anchors, so this part reads the spilled cells. The formulas are
    // placed so that their results, D1:F2, D5:F5 and H1:H3, do not run into each other; an input
    // put inside one of these areas would block the spill.
    Book b;
    b.set("A1", "1");
    b.set("A2", "2");
    b.set("A3", "3");
    b.set("B1", "10");
    b.set("B2", "20");
    b.set("D1", "={1,2,3}+{10;20}");
    b.set("D5", "={1,2,3}+{10,20}");
    b.set("H1", "=A1:A3+B1:B2");
    b.recalc();
    // The row stretches down and the column stretches across, giving 11, 12, 13 over 21, 22, 23.
    // The joined text covers five of the six cells; E2 is left out.
    EXPECT_EQ(b.get("D1") + b.get("E1") + b.get("F1") + b.get("D2") + b.get("F2"), "1112132123");
    // Only a length of one stretches. Three columns against two leave the third without a partner,
    // so F5 is #N/A, and H3 is #N/A for the same reason by rows, while H2 is still 2+20.
    EXPECT_EQ(b.get("F5"), "#N/A");
    EXPECT_EQ(b.get("H3"), "#N/A");
    EXPECT_EQ(b.get("H2"), "22");
}

// Long sums written without nesting evaluate in a loop, left to right, with
// references and arrays mixed in.
TEST(FlatChains, Table) {
    struct Case {
        std::string formula;
        // Null marks the one row whose expected text is too long to write here; the loop below
        // builds it.
        const char* want;
    };
    auto chain = [](std::string first, std::string_view link, int n) {
        for (int i = 0; i < n; ++i) first += link;
        return "=" + first;
    };
    // The sum of A1 to A1500 where each cell holds its row number: 1500*1501/2 = 1125750.
    std::string refs = "=A1";
    for (int r = 2; r <= 1'500; ++r) refs += "+A" + std::to_string(r);
    // The links fold from the left, which some results depend on: in 1=1=1 the first step gives
    // TRUE, TRUE=1 is FALSE because a boolean never equals a number, and FALSE=1 stays FALSE to
    // the end. Doubling 1000 times still fits a double, 1100 times overflows to #NUM!. For array
    // chains the anchor is checked: 1 plus 1200 times A1 is 1201.
    const Case cases[] = {
        {refs, "1125750"},
        {chain("0", "+1", 4'000), "4000"},
        {chain("100000", "-1", 4'000), "96000"},
        {chain("1", "*2", 1'000), "1.07150860718627E+301"},
        {chain("1", "*2", 1'100), "#NUM!"},
        {chain("\"\"", "&\"ab\"", 1'500), nullptr},
        {chain("{1,2}", "+1", 3'000), "3001"},
        {chain("1", "+A1:A3", 1'200), "1201"},
        {chain("A1", ":A2", 2'000), "1"},
        {chain("2", "^1", 3'000), "2"},
        {chain("1", "=1", 3'000), "FALSE"},
    };
    for (const Case& k : cases) {
        Book b;
        for (int r = 1; r <= 1'500; ++r) b.set("A" + std::to_string(r), std::to_string(r));
        b.set("C1", k.formula);
        b.recalc();
        if (k.want)
            EXPECT_EQ(b.get("C1"), k.want) << k.formula.substr(0, 30);
        else
            EXPECT_EQ(
                b.get("C1"), "\"" + [] {
                    std::string s;
                    for (int i = 0; i < 1'500; ++i) s += "ab";
                    return s;
                }() + "\"");
        // The formula read back from C1 (sheet 0, row 0, column 2) must match the typed text to
        // the letter, so printing has to cope with the same chain lengths as evaluation and add no
        // parentheses.
        auto printed = b.wb.formula(0, 0, 2);
        ASSERT_TRUE(printed);
        EXPECT_EQ(*printed, k.formula) << k.formula.substr(0, 30);
    }
}

TEST(ImplicitIntersection, Table) {
    Book b;
    for (int r = 1; r <= 10; ++r) b.set("A" + std::to_string(r), std::to_string(r * 10));
    b.set("B3", "x");
    b.set("C3", "y");
    b.set("D3", "z");
    // A column range yields the cell on the formula's own row, so C5 reads A5, which is 50. C20
    // lies below A10 and has no such cell, hence #VALUE!. A row range goes by column instead: D7
    // picks D3 out of B3:F3.
    b.set("C5", "=@A1:A10");
    b.set("C20", "=@A1:A10");
    b.set("D7", "=@B3:F3");
    b.recalc();
    EXPECT_EQ(b.get("C5"), "50");
    EXPECT_EQ(b.get("C20"), "#VALUE!");
    EXPECT_EQ(b.get("D7"), "\"z\"");
}

TEST(Lambda, Table) {
    // A missing argument counts as empty, so y+1 without y is 1, but one argument too many is
    // #VALUE!. A lambda keeps the names of the place where it was made: f adds a=5 even when
    // called under a=100, giving 6. A lambda left as the cell's result, or an array returned for
    // one element of MAP, is #CALC!.
    check_table({
        {"=LAMBDA(x,y,x+y)(1,2)", "3"},
        {"=LAMBDA(x,x)(1,2)", "#VALUE!"},
        {"=LET(x,1,x+1)", "2"},
        {"=LET(x,1,y,x+1,y*2)", "4"},
        {"=LET(x,1,x,2,x)", "2"},
        {"=LET(Sheet1!x,1,2)", "#VALUE!"},
        {"=LET(1,2,3)", "#VALUE!"},
        {"=LET(x,1,y,2)", "#VALUE!"},
        {"=LAMBDA(x,x+1)(2)", "3"},
        {"=LAMBDA(1,2)", "#VALUE!"},
        {"=LAMBDA(x,y,x)(1)", "1"},
        {"=LAMBDA(x,y,y+1)(1)", "1"},
        {"=LET(f,LAMBDA(x,x*3),f(4))", "12"},
        {"=LET(a,5,f,LAMBDA(x,x+a),LET(a,100,f(1)))", "6"},
        {"=LAMBDA(x,x)", "#CALC!"},
        {"=MAP({1,2;3,4},LAMBDA(x,x*2))", "2"},
        {"=REDUCE(,{1,2,3},LAMBDA(a,b,a+b))", "6"},
        {"=REDUCE(0,{1,2},LAMBDA(a,a))", "#VALUE!"},
        {"=MAP(A1:A2,5)", "#VALUE!"},
        {"=MAP(A1:A2,LAMBDA(x,{1,2}))", "#CALC!"},
        {"=MAKEARRAY(0,3,LAMBDA(r,c,r))", "#VALUE!"},
        {"=MAKEARRAY(4000,4000,LAMBDA(r,c,r))", "#VALUE!"},
    });
}

TEST(Logical, Table) {
    // An argument left blank differs from one not given: IF(FALSE,1,) is 0, IF(FALSE,1) is FALSE.
    // SWITCH compares without converting, so 1 does not match "1", whereas CHOOSE converts "2" and
    // cuts 2.9 down to 2. IFS rejects an unpaired last condition even after a true one.
    check_table({
        {"=IF(TRUE)", "TRUE"},
        {"=IF(FALSE,1)", "FALSE"},
        {"=IF(TRUE,,2)", "0"},
        {"=IF(FALSE,1,)", "0"},
        {"=IF(#N/A,1,2)", "#N/A"},
        {"=IF(\"true\",1,2)", "1"},
        {"=IF(\"yes\",1,2)", "#VALUE!"},
        {"=IFS(TRUE,1,FALSE)", "#VALUE!"},
        {"=IFS(FALSE,1)", "#N/A"},
        {"=IFS(#DIV/0!,1,TRUE,2)", "#DIV/0!"},
        {"=SWITCH(2,1,10,2,20)", "20"},
        {"=SWITCH(3,1,10,99)", "99"},
        {"=SWITCH(3,1,10)", "#N/A"},
        {"=SWITCH(1,\"1\",10,20)", "20"},
        {"=CHOOSE(2.9,10,20,30)", "20"},
        {"=CHOOSE(0,10)", "#VALUE!"},
        {"=CHOOSE(4,10,20,30)", "#VALUE!"},
        {"=CHOOSE(1,,20)", "0"},
        {"=CHOOSE(\"2\",10,20)", "20"},
        {"=IFERROR(1/0,5)", "5"},
        {"=IFNA(1/0,5)", "#DIV/0!"},
        {"=IFERROR(#N/A,)", "0"},
        {"=AND(C1)", "#VALUE!"},
        {"=AND(TRUE,\"word\")", "#VALUE!"},
        {"=AND(1,TRUE)", "TRUE"},
        {"=OR(0,FALSE)", "FALSE"},
        {"=XOR(TRUE,TRUE,TRUE)", "TRUE"},
        {"=AND(TRUE,#N/A)", "#N/A"},
        {"=NOT(0)", "TRUE"},
        {"=NOT(\"x\")", "#VALUE!"},
        {"=TRUE()", "TRUE"},
        {"=IF(A1>0,B1:B2,A1:A2)*1", "10"},
    });
}

// A tree in offset form read at another cell than the one it was written
// for: each relative part of an operand's cell moves with the cell, an
// absolute one stays, and a place moved off the sheet is #REF!. Over the
// grid (r, c) = 10r + c + 1.
TEST(OffsetReads, ACellReadMovesWithItsRelativeParts) {
    struct Place {
        std::uint32_t row, col;
    };
    // Rows and columns count from zero. B2 written at (2,6) and read at (3,6) moves one row down
    // to (2,1), so 10*2+1+1 = 22; B$2 read one row down and one column right moves only its
    // column, to (1,2), which is 13. The formula cells stay in column 5 or beyond, outside the
    // five by five grid, so none overwrites an operand.
    const struct {
        const char* text;
        Place written, placed;
        const char* want;
    } cases[] = {
        {"B2+0", {2, 6}, {3, 6}, "22"},     {"$B$2+0", {2, 6}, {4, 7}, "12"},  {"$B2+0", {2, 6}, {3, 7}, "22"},
        {"B$2+0", {2, 6}, {3, 7}, "13"},    {"A1+0", {1, 6}, {0, 6}, "#REF!"}, {"A1+0", {0, 6}, {0, 5}, "#REF!"},
        {"$A1+0", {1, 6}, {0, 9}, "#REF!"}, {"A$1+0", {1, 6}, {3, 7}, "2"},
    };
    for (const auto& k : cases) {
        Book b;
        for (std::uint32_t r = 0; r < 5; ++r)
            for (std::uint32_t c = 0; c < 5; ++c) ASSERT_TRUE(b.wb.set_input(0, r, c, std::to_string(10 * r + c + 1)));
        tavrinel_calc::book::FormulaCache cache(std::size_t(1) << 20);
        auto tree = cache.tree(k.text, k.written.row, k.written.col);
        ASSERT_TRUE(tree) << k.text;
        // The tree parsed for the written cell is installed at the placed one without parsing
        // again. Its offsets flag has to travel with it, as it tells whether the references are in
        // offset form.
        std::vector<tavrinel_calc::book::FormulaTree> one = {{k.placed.row, k.placed.col, tree->expr, tree->offsets}};
        b.wb.set_formula_trees(0, one);
        b.recalc();
        EXPECT_EQ(show(b.wb.value(0, k.placed.row, k.placed.col)), k.want)
            << k.text << " written at " << k.written.row << "," << k.written.col;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
