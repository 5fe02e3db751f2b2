/*
 * Pins down the exact text the formula printer writes. Numbers, sheet-name quoting and sheet
 * prefixes are checked on their own first. Whole formulas are then tested from two sides: text
 * that was parsed must print back unchanged, and trees built by hand must get the parentheses that
 * precedence calls for. Array elements and text literals come last, with the literals parsed again
 * and compared as trees. The cases sit in tables, and a failed EXPECT lets the rest of its table
 * run.
 */
#include "tavrinel-calc/formula/print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::print {
namespace TAVRINEL_FILE_LOCAL {

using namespace ast;

// The cases sit on both sides of the points where the notation changes: 1e-9 is written out while
// 9.99e-10 takes an exponent, and the last double below 1e21 is written out while 1e21 becomes
// 1E+21. That last double is 1e21 - 131072, and its exact integer digits are expected, not a
// rounded run padded with zeros. Negative zero loses its sign.
TEST(PrintNumber, ShortestRoundTripText) {
    const std::pair<double, const char*> cases[] = {
        {3, "3"},
        {0.5, "0.5"},
        {-1.25, "-1.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-9, "0.000000001"},
        {9.99e-10, "9.99E-10"},
        {1e20, "100000000000000000000"},
        {1e21, "1E+21"},
        {std::nextafter(1e21, 0), "999999999999999868928"},
        {1.5e300, "1.5E+300"},
        {1e-10, "1E-10"},
        {1.5e-12, "1.5E-12"},
        {5e-324, "5E-324"},
        {-0.0, "0"},
        {0.0, "0"},
        {-2e25, "-2E+25"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "NaN"},
    };
    // Unqualified number is the printer's function, because this namespace hides ast::number. That
    // is why the tree tests below have to spell out ast::number for a node.
    for (auto [x, text] : cases) EXPECT_EQ(number(x), text) << text;
}

// A name needs quotes when it would be read as something else (A1, xfd100, TRUE, r2c3, 2024) or
// holds a character that cannot stand bare. The whole name counts, so R12 is quoted but R1X is
// not.
TEST(PrintSheet, QuotesWhenNeeded) {
    // Position matters for some characters: a digit, a dot, a combining mark or "・" may follow the
    // first character but may not be the first. So "Q1.2024" and "Sheet・1" stay bare, while "1a",
    // ".a" and "・x" are quoted. The empty name is quoted too, and R and C on their own differ.
    const std::pair<const char*, bool> cases[] = {
        {"Sheet1", false}, {"Данные", false}, {"Q1.2024", false}, {"_tmp", false},     {"C", false},
        {"R1X", false},    {"\\x", false},    {"x²", false},      {"", true},          {"My Sheet", true},
        {"It's", true},    {"A1", true},      {"xfd100", true},   {"TRUE", true},      {"false", true},
        {"r2c3", true},    {"R", true},       {"R12", true},      {"RC", true},        {"rc3", true},
        {"R2C", true},     {"2024", true},    {"a-b", true},      {"a!", true},        {"a$", true},
        {"a(", true},      {".a", true},      {"1a", true},       {"Sheet・1", false}, {"・x", true},
        {"हिन्दी", false},  {"é", false},      {"́e", true},        {"Sheet、1", true},
    };
    for (auto [name, quoted] : cases) EXPECT_EQ(sheet_needs_quotes(name), quoted) << name;
}

// Builds a reference to one sheet. A name of "" is still a named sheet and prints as ''!, unlike a
// default SheetRef, which prints nothing.
SheetRef named(const char* s) {
    return SheetRef{SheetRef::Named{SharedText(s)}};
}

TEST(PrintSheet, Prefixes) {
    // One pair of quotes goes around the whole prefix, never around a single part, so one name
    // that needs quotes is enough: Sheet1 with "Last sheet" gives 'Sheet1:Last sheet'!. A quote
    // inside a name is doubled. With an external book the book name counts as well: 1 stays bare,
    // while Budget.xlsx or an empty book name forces quotes. An empty sheet name after a book does
    // not force them, as [1]! shows.
    const std::pair<SheetRef, const char*> cases[] = {
        {SheetRef{}, ""},
        {named("Sheet1"), "Sheet1!"},
        {named("My Sheet"), "'My Sheet'!"},
        {named("It's"), "'It''s'!"},
        {named(""), "''!"},
        {SheetRef{SheetRef::Span{SharedText("Sheet1"), SharedText("Sheet3")}}, "Sheet1:Sheet3!"},
        {SheetRef{SheetRef::Span{SharedText("Sheet1"), SharedText("Last sheet")}}, "'Sheet1:Last sheet'!"},
        {SheetRef{SheetRef::Span{SharedText("It's"), SharedText("B")}}, "'It''s:B'!"},
        {SheetRef{SheetRef::External{SharedText("1"), SharedText("Sheet1")}}, "[1]Sheet1!"},
        {SheetRef{SheetRef::External{SharedText("1"), SharedText("")}}, "[1]!"},
        {SheetRef{SheetRef::External{SharedText("Budget.xlsx"), SharedText("Sheet1")}}, "'[Budget.xlsx]Sheet1'!"},
        {SheetRef{SheetRef::External{SharedText("1"), SharedText("My sheet")}}, "'[1]My sheet'!"},
        {SheetRef{SheetRef::External{SharedText(""), SharedText("S")}}, "'[]S'!"},
        {SheetRef{SheetRef::External{SharedText(""), SharedText("")}}, "'[]'!"},
        {SheetRef{SheetRef::External{SharedText("Budget.xlsx"), SharedText("")}}, "'[Budget.xlsx]'!"},
    };
    for (auto& [s, text] : cases) EXPECT_EQ(sheet_prefix(s), text) << text;
}

// Formulas whose printed form is exactly the text they were parsed from.
TEST(Print, ParsedFormulasPrintBackAsWritten) {
    // Parentheses the user typed must survive even where they change nothing, as in ((1)) or
    // (1-2)-3, so the tree has to keep them. The spaced ranges guard against a change of meaning:
    // "40:2" would read as a row reference like 1:3, so a range of the two numbers prints as "40
    // :2". No space is due in 0:2, 40:2.5 or abcd:Gf, where one side cannot be a row or a column.
    const char* cases[] = {
        "-(A1+B1)",
        "-A1+B1",
        "A1-(B1+C1)",
        "A1+B1-C1",
        "(A1)+(2)",
        "FOO(1)",
        "IF(A1,,2)",
        "IF(A1,,)",
        "F()",
        "2^3^4",
        "A1=B1=C1",
        "A1=(B1=C1)",
        "A1&(B1=C1)",
        "-2^2",
        "A1:(B1:C1)",
        "(A1 B1):C1",
        "A1:B2 C1:D2",
        "-(A1%)",
        "-A1%",
        "--A1",
        "-A1:B2",
        "A1#",
        "(A1:B2)#",
        "(-A1)#",
        "(A1,B1)",
        "LAMBDA(x,x+1)(2)",
        "(f)(2)",
        "{1,\"a\";TRUE,#N/A}",
        "\"a\"\"b\"",
        "\"\"",
        "'My Sheet'!A1",
        "'It''s'!A1",
        "'A1'!A1",
        "'TRUE'!A1",
        "'r2c3'!A1",
        "'2024'!A1",
        "''!A1",
        "Данные!A1",
        "'Sheet1:Last sheet'!A1:B2",
        "[1]Sheet1!A1",
        "[1]!Total",
        "'[Budget.xlsx]Sheet1'!A1",
        "'[1]My sheet'!A1",
        "'[Budget.xlsx]'!Total",
        "B2:A1",
        "$A$1:B$2",
        "A:C",
        "$B:$B",
        "1:3",
        "$5:$5",
        "Sheet1!C$3",
        "SUM(A1:B2,3)",
        "@A1:A9",
        "@(A1+1)",
        "A1^-2",
        "2^3%",
        "(2^3)%",
        "A1 B1 C1",
        "A1 (B1 C1)",
        "Table1[[#Headers],[Amount]]",
        "[@Amount]*2",
        "#GETTING_DATA",
        "1E+21",
        "0.000000001",
        "[1]!MYFUNC(1)",
        "Sheet1!x",
        "+A1",
        "A1%%",
        "1<>2",
        "A1<=B1",
        "A1>=B1",
        "1-(2-3)",
        "(1-2)-3",
        "1-2-3",
        "A1:B2:C3",
        "SORT(A1:A9)#",
        "F(1)(2)(3)",
        "((1))",
        // Postfix "%" and prefix operators next to ":", the space and "#".
        "A1%:B1",
        "A1%#",
        "A1:-B1",
        "A1 (-B1)",
        "(-A1) B1",
        "(-A1):B1",
        "A1%%#",
        "-(A1%)#",
        "@A1:-B1",
        "A1:(-B1):C1",
        "A1% B1",
        // A space before ":" where the operands would otherwise be read as
        // one reference; none where they would not.
        "40 :2",
        "4 :2:2",
        "1 :$2:$3",
        "M :Gf",
        "B :L",
        "T :Ol!TA",
        "TRUE :x!A1",
        "x:A1 :B1",
        "x :Sheet1!A1 :B1",
        "x:A1 :B1:C1",
        "Start:Finish",
        "x:2",
        "1:A1",
        "40:2.5",
        "0:2",
        "M:GF(1)",
        "abcd:Gf",
        // a book without a name is quoted, or "[" would open a table reference
        "'[]AAN'!M",
        "'[]'!x",
        // a name that would read as something else keeps the prefix the reader strips
        "_xlpm.A1",
        "_xlpm.TRUE",
        "_xlpm.1",
        "_xlpm.1.5",
        "_xlpm._xlpm.x",
        "Sheet1!_xlpm.B2",
        "_xlpm.?",
        "LAMBDA(_xlpm.A1,_xlpm.A1+1)",
        // so does a function name that does not start like a word
        "_xlfn.?X(1)",
        "[1]!_xlfn.?X(1)",
        "_xlfn.1(2)",
        "NİNǰN(0)",
        // an error after an intersection space needs a qualifier, which the reader drops
        "A1 ''!#REF!",
        "A1 ''!#N/A#",
        "A1 ''!#N/A:B1",
        "(A1 ''!#N/A)%",
    };
    for (const char* text : cases) {
        auto t = parser::parse(text);
        // ASSERT leaves the whole test at the first text that does not parse, because the next
        // line dereferences the result. The error is read only on that failing path.
        ASSERT_TRUE(t) << text << ": " << t.error().message;
        // Only the text is compared, so a wrong tree that happens to print the same would pass
        // here. The shapes are covered by the hand-built trees below.
        EXPECT_EQ(print(*t), text);
    }
}

// Trees the parser cannot build print with the parentheses that read back as
// the same shape.
TEST(Print, AddsOnlyNeededParentheses) {
    // The row coordinate comes first and the column second, both counted from 0, so these three
    // are A1, B1 and C1 in a single row. They are lambdas so that each use in the table gets a new
    // tree of its own.
    auto c1 = [] { return ref(cell_ref({0, false}, {0, false})); };
    auto c2 = [] { return ref(cell_ref({0, false}, {1, false})); };
    auto c3 = [] { return ref(cell_ref({0, false}, {2, false})); };
    auto nm = [](const char* n) { return name(n); };
    // Argument list for the single Apply case, which moves it away. A second case would need its
    // own vector, since this one must not be relied on afterwards.
    std::vector<Expr> one;
    one.push_back(ast::number(2));
    // Many cases come in pairs that differ only in nesting. Prefix minus binds tighter than "^",
    // so Pow(Neg(2), 2) prints as -2^2 and Neg(Pow(2, 2)) needs -(2^2). The intersection space
    // binds tighter than "%", so Percent(Isect(A1, B1)) is "A1 B1%" and Isect(A1, Percent(B1)) is
    // "A1 (B1%)". Operators of equal rank group to the left, so only a right operand gets
    // parentheses: A1-(B1-C1). The callee fn is wrapped because fn(2) would read as an ordinary
    // call.
    const std::pair<Expr, const char*> cases[] = {
        {unary(UnOp::Neg, binary(BinOp::Add, c1(), c2())), "-(A1+B1)"},
        {binary(BinOp::Sub, c1(), binary(BinOp::Sub, c2(), c3())), "A1-(B1-C1)"},
        {binary(BinOp::Sub, binary(BinOp::Sub, c1(), c2()), c3()), "A1-B1-C1"},
        {binary(BinOp::Pow, binary(BinOp::Pow, ast::number(2), ast::number(3)), ast::number(4)), "2^3^4"},
        {binary(BinOp::Pow, ast::number(2), binary(BinOp::Pow, ast::number(3), ast::number(4))), "2^(3^4)"},
        {binary(BinOp::Eq, c1(), binary(BinOp::Eq, c2(), c3())), "A1=(B1=C1)"},
        {binary(BinOp::Concat, c1(), binary(BinOp::Eq, c2(), c3())), "A1&(B1=C1)"},
        {binary(BinOp::Pow, unary(UnOp::Neg, ast::number(2)), ast::number(2)), "-2^2"},
        {unary(UnOp::Neg, binary(BinOp::Pow, ast::number(2), ast::number(2))), "-(2^2)"},
        {binary(BinOp::Range, c1(), binary(BinOp::Range, nm("Start"), nm("Stop"))), "A1:(Start:Stop)"},
        {binary(BinOp::Range, binary(BinOp::Isect, c1(), c2()), c3()), "(A1 B1):C1"},
        {binary(BinOp::Isect, unary(UnOp::Neg, c1()), c2()), "(-A1) B1"},
        {binary(BinOp::Isect, c1(), unary(UnOp::Percent, c2())), "A1 (B1%)"},
        {unary(UnOp::Percent, binary(BinOp::Add, c1(), c2())), "(A1+B1)%"},
        {unary(UnOp::Percent, unary(UnOp::Neg, c1())), "-A1%"},
        {unary(UnOp::Neg, unary(UnOp::Percent, c1())), "-(A1%)"},
        {unary(UnOp::Percent, binary(BinOp::Isect, c1(), c2())), "A1 B1%"},
        {Expr::Implicit{Box(binary(BinOp::Mul, c1(), c2()))}, "@(A1*B1)"},
        {Expr::Spill{Box(unary(UnOp::Neg, c1()))}, "(-A1)#"},
        {Expr::Spill{Box(unary(UnOp::Percent, c1()))}, "A1%#"},
        {unary(UnOp::Neg, Expr::Spill{Box(unary(UnOp::Percent, c1()))}), "-(A1%)#"},
        {binary(BinOp::Range, unary(UnOp::Percent, c1()), c2()), "A1%:B1"},
        {binary(BinOp::Range, c1(), unary(UnOp::Neg, c2())), "A1:-B1"},
        {binary(BinOp::Range, binary(BinOp::Range, c1(), unary(UnOp::Neg, c2())), c3()), "A1:(-B1):C1"},
        {binary(BinOp::Isect, c1(), unary(UnOp::Neg, c2())), "A1 (-B1)"},
        {unary(UnOp::Neg, binary(BinOp::Isect, unary(UnOp::Percent, c1()), c2())), "-(A1%) B1"},
        {Expr::Spill{Box(Expr::Implicit{Box(c1())})}, "(@A1)#"},
        {Expr::Apply{Box(nm("fn")), std::move(one)}, "(fn)(2)"},
        {binary(BinOp::Mul, binary(BinOp::Add, c1(), c2()), c3()), "(A1+B1)*C1"},
        {binary(BinOp::Add, c1(), binary(BinOp::Mul, c2(), c3())), "A1+B1*C1"},
        {binary(BinOp::Add, c1(), binary(BinOp::Lt, c2(), c3())), "A1+(B1<C1)"},
        {binary(BinOp::Lt, binary(BinOp::Add, c1(), c2()), c3()), "A1+B1<C1"},
        {binary(BinOp::Concat, c1(), binary(BinOp::Concat, c2(), c3())), "A1&(B1&C1)"},
        {binary(BinOp::Pow, c1(), unary(UnOp::Neg, c2())), "A1^-B1"},
        {binary(BinOp::Pow, unary(UnOp::Percent, c1()), c2()), "A1%^B1"},
        {binary(BinOp::Mul, c1(), unary(UnOp::Percent, c2())), "A1*B1%"},
        {unary(UnOp::Neg, binary(BinOp::Isect, c1(), c2())), "-A1 B1"},
        {ast::number(-1), "-1"},
        {binary(BinOp::Range, ast::number(40), ast::number(2)), "40 :2"},
        {binary(BinOp::Range, nm("M"), nm("Gf")), "M :Gf"},
    };
    for (auto& [e, text] : cases) EXPECT_EQ(print(e), text);
}

TEST(Print, ArraysWithEmptyElements) {
    // The middle element is a blank value, not 0 and not empty text. It must leave nothing between
    // its commas.
    std::vector<value::Value> v{value::Value(1.0), value::Value(), value::Value(3.0)};
    // The shape is one row by three columns, which matches the three values. Elements of a row are
    // joined with commas, so no semicolon appears.
    auto a = std::make_shared<const value::Array>(std::move(v), 1, 3);
    EXPECT_EQ(print(Expr::Array{a}), "{1,,3}");
}

TEST(Print, TextsWithQuotesRoundTrip) {
    // The last literal is ""x"", with quotes at both ends, where the doubled quotes touch the
    // enclosing ones.
    for (const char* s : {"a\"b", "", "\"", "\"\"x\"\""}) {
        std::string printed = print(text(s));
        auto back = parser::parse(printed);
        ASSERT_TRUE(back) << printed;
        // Compares trees rather than text, so the parser must undo exactly the doubling that the
        // printer applied.
        EXPECT_EQ(*back, text(s)) << printed;
    }
    // The round trip alone would also accept another way of escaping that printer and parser
    // agreed on, so the written form is fixed here once.
    EXPECT_EQ(print(text("a\"b")), "\"a\"\"b\"");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::print
