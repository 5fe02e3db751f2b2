/*
 * Checks the rewrites that keep formula references right when cells, rows, columns or sheets
 * change, and two queries about array arguments and results. Most rewrite tests parse a formula,
 * let an operation build a new tree from it, and compare the printed result with the expected
 * text, so parser and printer take part too. Sheet-aware operations get a callback that decides
 * which qualifiers they affect. Row and column arguments are zero-based, while formula text counts
 * from one.
 */
#include "tavrinel-calc/formula/adjust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

namespace tavrinel_calc::ast {
namespace TAVRINEL_FILE_LOCAL {

// A parse failure is recorded but does not stop the test, because ASSERT macros need a function
// returning void; the caller then goes on with a default Expr.
Expr parsed(std::string_view text) {
    auto e = parser::parse(text);
    EXPECT_TRUE(e) << text;
    return e ? std::move(*e) : Expr();
}

// The formula's own sheet is the changed one.
bool own(const SheetRef& s) {
    return s.is_own();
}

struct Case {
    const char* before;
    const char* after;
};

void expect_each(const std::vector<Case>& cases, const std::function<Expr(const Expr&)>& op) {
    for (auto& c : cases) {
        Expr src = parsed(c.before);
        // Taken before op runs, so that a rewrite reaching into nodes of its input shows up as a
        // difference afterwards.
        Expr copy = src;
        EXPECT_EQ(print::print(op(src)), c.after) << c.before;
        EXPECT_EQ(src, copy) << "source changed: " << c.before;
    }
}

TEST(Restructure, DeletingRowsThreeToFive) {
    // Index 2 with a count of -3 removes rows 3 to 5. A range keeps its surviving rows: A4:A8
    // loses 4 and 5, and 6 to 8 move up to 3 to 5. It becomes #REF! only when nothing survives.
    // Dollar signs do not hold a reference back here.
    expect_each({{"A1:A10", "A1:A7"},
                 {"A4", "#REF!"},
                 {"A3:A5", "#REF!"},
                 {"A4:A8", "A3:A5"},
                 {"A1:A4", "A1:A2"},
                 {"A6", "A3"},
                 {"SUM(A4)", "SUM(#REF!)"},
                 {"A2", "A2"},
                 {"$A$6:B$9", "$A$3:B$6"},
                 {"3:5", "#REF!"},
                 {"2:6", "2:3"},
                 {"A:A", "A:A"},
                 {"Other!A6", "Other!A6"},
                 {"A6+Other!A6", "A3+Other!A6"},
                 {"B5:B2", "B2:B2"},
                 {"Name+A6", "Name+A3"}},
                [](const Expr& e) { return restructure(e, own, false, 2, -3); });
}

TEST(Restructure, InsertingTwoRowsAtRowFive) {
    // Rows from index 4 on move down by two but stop at the last row, so A1048575 becomes
    // A1048576. A reversed range comes out ordered, yet the dollar signs stay with their corner:
    // $B5:B$2 gives $B2:B$7.
    expect_each({{"A4", "A4"},
                 {"A5", "A7"},
                 {"A3:A5", "A3:A7"},
                 {"$A$10", "$A$12"},
                 {"6:8", "8:10"},
                 {"A1048576", "A1048576"},
                 {"A1048575", "A1048576"},
                 {"A:A", "A:A"},
                 {"B5:B2", "B2:B7"},
                 {"$B5:B$2", "$B2:B$7"},
                 {"-A5%", "-A7%"}},
                [](const Expr& e) { return restructure(e, own, false, 4, 2); });
}

TEST(Restructure, Columns) {
    expect_each({{"C1", "E1"}, {"A1:C1", "A1:E1"}, {"B:D", "D:F"}, {"A:D", "A:F"}, {"1:1", "1:1"}, {"XFC1", "XFD1"}},
                [](const Expr& e) { return restructure(e, own, true, 1, 2); });
    expect_each({{"C1", "#REF!"}, {"A1:D1", "A1:B1"}, {"E1", "C1"}, {"B:C", "#REF!"}, {"1:1", "1:1"}},
                [](const Expr& e) { return restructure(e, own, true, 1, -2); });
}

TEST(Restructure, InsideABandOfColumns) {
    expect_each({{"B5", "B7"},
                 {"B5:D5", "B7:D7"},
                 {"A5:B5", "A5:B5"},
                 {"B:B", "B:B"},
                 {"5:5", "5:5"},
                 {"D2", "D2"},
                 {"E5", "E5"}},
                [](const Expr& e) {
                    // Only columns B to D (1 to 3, both included) shift down. B5:D5 fits in that
                    // band and moves; A5:B5 reaches outside it and stays, since one range can't
                    // describe a half that moved.
                    return restructure_band(e, own, false, 2, 2, std::pair{1u, 3u});
                });
}

TEST(MoveSpan, PlainSpans) {
    using P = std::optional<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(move_span(0, 9, 2, -3, MAX_ROWS), (P{{0, 6}}));
    EXPECT_EQ(move_span(3, 3, 2, -3, MAX_ROWS), P{});
    EXPECT_EQ(move_span(5, 5, 4, 2, MAX_ROWS), (P{{7, 7}}));
    // Extreme counts must not overflow: a huge insertion pins both ends to the last index, and a
    // huge deletion drops everything from index 4 on, leaving 1 to 3 of the span 1 to 6.
    EXPECT_EQ(move_span(5, 6, 4, INT64_MAX, MAX_ROWS), (P{{MAX_ROWS - 1, MAX_ROWS - 1}}));
    EXPECT_EQ(move_span(5, 6, 4, INT64_MIN, MAX_ROWS), P{});
    EXPECT_EQ(move_span(1, 6, 4, INT64_MIN, MAX_ROWS), (P{{1, 3}}));
}

TEST(Shift, CopiedFormulas) {
    struct ShiftCase {
        const char* before;
        int64_t rows, cols;
        const char* after;
    };
    // Copying moves relative parts only: with 3 and 3, A$1 becomes D$1. A cell pushed past an edge
    // turns into #REF!, where an insertion would stop at the last row. Whole columns ignore the
    // row offset.
    const ShiftCase cases[] = {
        {"A1", -1, 0, "#REF!"},         {"$A1", 0, -1, "$A1"},
        {"B2:C3", 1, 1, "C3:D4"},       {"XFD1", 0, 1, "#REF!"},
        {"A:B", 5, 1, "B:C"},           {"1:2", 5, 1, "6:7"},
        {"$A$1+A$1", 3, 3, "$A$1+D$1"}, {"Sheet2!B2", -1, -1, "Sheet2!A1"},
        {"A1048576", 1, 0, "#REF!"},    {"SUM(A1:A3)", 2, 0, "SUM(A3:A5)"},
        {"A1", INT64_MIN, 0, "#REF!"},  {"A1", 0, INT64_MAX, "#REF!"},
        {"A1:$B$2", 1, 1, "B2:$B$2"},
    };
    for (auto& c : cases) EXPECT_EQ(print::print(shift(parsed(c.before), c.rows, c.cols)), c.after) << c.before;
}

TEST(Relocate, BlockMovedTenRowsDown) {
    // The moved block is A1:B2. A reference follows only if it lies wholly inside, so A1:C3 stays;
    // absolute ones follow as well, and B2:A1 keeps its reversed corners.
    Relocation m{std::nullopt, own, 10, 0, 0, 0, 1, 1};
    expect_each({{"A1", "A11"},
                 {"$A$1", "$A$11"},
                 {"A1:B2", "A11:B12"},
                 {"A1:C3", "A1:C3"},
                 {"A:A", "A:A"},
                 {"B2:A1", "B12:A11"},
                 {"Other!A1", "Other!A1"}},
                [&](const Expr& e) { return relocate(e, m); });
    Relocation to_sheet{SheetRef{SheetRef::Named{SharedText("Dest")}}, own, 0, 2, 0, 0, 1, 1};
    expect_each({{"A1+C1", "Dest!C1+C1"}}, [&](const Expr& e) { return relocate(e, to_sheet); });
}

TEST(MapSheets, DeletedAndRenamedSheets) {
    auto deleted = [](const SheetRef& s) {
        auto* n = std::get_if<SheetRef::Named>(&s.v);
        if (n && n->name == "Sheet2") return SheetMap::invalid();
        if (n && n->name == "Old") return SheetMap::replace(SheetRef{SheetRef::Named{SharedText("New name")}});
        return SheetMap::keep();
    };
    expect_each({{"Sheet2!A1", "#REF!"},
                 {"Sheet2!Total", "#REF!"},
                 {"Sheet1!A1", "Sheet1!A1"},
                 {"SUM(Old!A1:B2,Total)", "SUM('New name'!A1:B2,Total)"},
                 {"Old!x", "'New name'!x"}},
                [&](const Expr& e) { return map_sheets(e, deleted); });
}

TEST(MapSheets, CalledOncePerQualifierInOrder) {
    std::vector<std::string> seen;
    // The space is an intersection and binds tighter than +, so D and E both sit under the right
    // operand of the sum.
    Expr e = parsed("F(A!A1,B!x)(C!A1)+D!B2 E!C3");
    map_sheets(e, [&](const SheetRef& s) {
        seen.push_back(std::string(std::get<SheetRef::Named>(s.v).name.view()));
        return SheetMap::keep();
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST(PinSheet, QualifiesOwnReferences) {
    expect_each({{"A1+Other!B2", "Data!A1+Other!B2"}, {"x*2", "Data!x*2"}, {"T[a]", "T[a]"}},
                [](const Expr& e) { return pin_sheet(e, "Data"); });
}

TEST(Adjust, CopiesShareTexts) {
    Expr src = parsed("\"long enough text to live on the heap\"&A1");
    Expr moved = shift(src, 1, 0);
    auto& a = src.as<Expr::Binary>()->left->as<Expr::Text>()->text;
    auto& b = moved.as<Expr::Binary>()->left->as<Expr::Text>()->text;
    EXPECT_TRUE(a.same_buffer(b));
    EXPECT_EQ(print::print(moved), "\"long enough text to live on the heap\"&A2");
}

TEST(ValueArgs, Positions) {
    using V = std::optional<std::vector<uint32_t>>;
    // Positions are zero-based and name the lookup value or the criteria, where an array makes the
    // result an array. SUMIFS with four arguments ends in a range without its criterion, so only 2
    // is listed.
    EXPECT_EQ(value_args("VLOOKUP", 3), (V{{0}}));
    EXPECT_EQ(value_args("SUMIF", 2), (V{{1}}));
    EXPECT_EQ(value_args("COUNTIFS", 6), (V{{1, 3, 5}}));
    EXPECT_EQ(value_args("SUMIFS", 7), (V{{2, 4, 6}}));
    EXPECT_EQ(value_args("SUMIFS", 4), (V{{2}}));
    EXPECT_EQ(value_args("SUM", 3), V{});
}

// Sums as long as the text allows are rewritten in one pass, left to right,
// without recursing once per operator.
TEST(Adjust, LongChains) {
    std::string before = "A1", after = "A3", sheets;
    for (int r = 2; r <= 1'200; ++r) {
        before += (r % 2 ? "+A" : "-A") + std::to_string(r);
        after += (r % 2 ? "+A" : "-A") + std::to_string(r + 2);
    }
    EXPECT_EQ(print::print(shift(parsed(before), 2, 0)), after);
    std::string mixed = "A!A1";
    for (int i = 0; i < 1'000; ++i) mixed += i % 2 ? "*B!A1" : "+C!A1";
    std::vector<std::string> seen;
    map_sheets(parsed(mixed), [&](const SheetRef& s) {
        seen.push_back(std::string(std::get<SheetRef::Named>(s.v).name.view()));
        return SheetMap::keep();
    });
    ASSERT_EQ(seen.size(), 1'001u);
    EXPECT_EQ(seen[0], "A");
    EXPECT_EQ(seen[1], "C");
    EXPECT_EQ(seen[2], "B");
    std::string cells = "A1";
    for (int i = 0; i < 3'000; ++i) cells += "+1";
    EXPECT_FALSE(may_return_array(parsed(cells)));
    EXPECT_TRUE(may_return_array(parsed(cells + "+B1:B2")));
    // substr(2) drops the leading A1, which puts the range at the deepest left leaf instead of the
    // last operand.
    EXPECT_TRUE(may_return_array(parsed("B1:B2" + cells.substr(2))));
}

TEST(MayReturnArray, ByNodeKind) {
    // The answer comes from the kind of node, not from sizes: A1:A1 counts as an array though it
    // is one cell. Names, table references and the unknown function FOO count as arrays too.
    const std::pair<const char*, bool> cases[] = {
        {"A1", false},
        {"A1:A1", true},
        {"SUM(A1:B2)", false},
        {"A1:B2*2", true},
        {"VLOOKUP(A1:A3,T,2)", true},
        {"VLOOKUP(A1,T,2)", false},
        {"SUMIFS(S,R,{1,2})", true},
        {"ABS(A1:A2)", true},
        {"FOO(1)", true},
        {"1", false},
        {"@A1:A9", false},
        {"A1#", true},
        {"x", true},
        {"-(A1:A2)", true},
        {"A1 B1", true},
        {"A1+1", false},
        {"INDEX(A1:B2,1,1)", true},
        {"IF(A1,1,2)", false},
        {"IF(A1:A2,1,2)", true},
        {"SUMIF(A1:A9,1)", false},
        {"T[a]", true},
        {"COUNTIFS(A:A,1,B:B,C1:C2)", true},
        {"COUNTIFS(A:A,1,B:B,2)", false},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(may_return_array(parsed(text)), expected) << text;
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::ast
