/*
 * Parses formula texts and compares the resulting trees, or the error and its offset, with what is
 * expected. A table covers grammar and messages through parse_root, and the other tests use parse
 * to check function lookup, nesting and length limits. The trees that come out are also printed,
 * encoded, decoded and copied, so the limits hold for those steps too. parse_stored accepts longer
 * text than parse, and the last test shows why both are needed.
 */
#include "tavrinel-calc/formula/parser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "formula_dump.h"
#include "tavrinel-calc/formula/print.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::parser {
namespace TAVRINEL_FILE_LOCAL {

namespace lm = lexer::msg;

// Fields are filled by position, so a row that sets names also has to write a pos and a message,
// as the union rows do with 0 and {}. Neither is read when a tree is given.
struct ParseCase {
    const char* text;
    const char* tree;  // the dump, or null when an error is expected
    // Counted in bytes from the start of the text, including a leading "=". SUM( without arguments
    // gives 1, not 4: the name and its parenthesis are one token at offset 0, and an error at the
    // end stands one past the start of the last token.
    uint32_t pos = 0;
    std::string_view message = {};
    // Passed on to parse_root. With it, A1,B1 is a union at the top level; without it, the comma
    // is trailing input at offset 2.
    bool names = false;
};

// Signs bind tighter than "^", so -2^2 is the power of Neg(2), and "^" groups from the left: 2^3^2
// is Pow(Pow(2,3),2). Reference operators bind tighter than signs, as -A1 B1 shows. A known
// function dumps with a number, as in SUM#0, and an unknown one with a question mark;
// Sheet1!sum(1) is unknown because of its qualifier.
TEST(Parser, TreesAndErrors) {
    // Two cells joined by ":" become one Area if the right one has no sheet or the same sheet as
    // the left; A1:Sheet1!B2 stays a Range. White space matters in ranges: x:A1:B1 holds an Area,
    // while x:A1 :B1 nests two Ranges, and 40:2 is rows but 40 :2 a range of numbers. A ragged
    // array is reported after its closing brace, hence 7 for {1,2;3}.
    const ParseCase cases[] = {
        // empty text and trailing input
        {"=", nullptr, 1, msg::EMPTY_FORMULA},
        {"", nullptr, 0, msg::EMPTY_FORMULA},
        {"   ", nullptr, 1, msg::EMPTY_FORMULA},
        {"=  ", nullptr, 2, msg::EMPTY_FORMULA},
        {"=A1 ", "Cell(A1)"},
        {" =A1", nullptr, 1, msg::UNEXPECTED_TOKEN},
        {"A1 1", nullptr, 3, msg::TRAILING_INPUT},
        {"1)", nullptr, 1, msg::TRAILING_INPUT},
        // precedence and associativity
        {"-2^2", "Pow(Neg(2),2)"},
        {"2^-2", "Pow(2,Neg(2))"},
        {"-A1%", "Pct(Neg(Cell(A1)))"},
        {"2^3%", "Pow(2,Pct(3))"},
        {"1-2-3", "Sub(Sub(1,2),3)"},
        {"2^3^2", "Pow(Pow(2,3),2)"},
        {"1<2<3", "Lt(Lt(1,2),3)"},
        {"1+2*3", "Add(1,Mul(2,3))"},
        {"1&2+3", "Cat(1,Add(2,3))"},
        {"1=2&3", "Eq(1,Cat(2,3))"},
        {"1<>2", "Ne(1,2)"},
        {"1>=2", "Ge(1,2)"},
        {"@A1:B2", "At(Area(A1:B2))"},
        {"--A1", "Neg(Neg(Cell(A1)))"},
        {"+A1", "Plus(Cell(A1))"},
        {"A1%%", "Pct(Pct(Cell(A1)))"},
        {"-A1 B1", "Neg(Isect(Cell(A1),Cell(B1)))"},
        {"A1#", "Spill(Cell(A1))"},
        {"-A1#", "Neg(Spill(Cell(A1)))"},
        {"A1#%", "Pct(Spill(Cell(A1)))"},
        // intersections and ranges
        {"A1:B2 C1:C9", "Isect(Area(A1:B2),Area(C1:C9))"},
        {"A1 + B1", "Add(Cell(A1),Cell(B1))"},
        {"SUM (A1)", "Isect(Name(SUM),P(Cell(A1)))"},
        {"A1 : B2", "Area(A1:B2)"},
        {"Sheet1!A1:B2", "Area(<Sheet1>A1:B2)"},
        {"Sheet1!A1:Sheet1!B2", "Area(<Sheet1>A1:B2)"},
        {"Sheet1!A1:B2:C3", "Range(Area(<Sheet1>A1:B2),Cell(C3))"},
        {"A1:Sheet1!B2", "Range(Cell(A1),Cell(<Sheet1>B2))"},
        {"Sheet1!A1:Sheet2!B2", "Range(Cell(<Sheet1>A1),Cell(<Sheet2>B2))"},
        {"A1:B2:C3", "Range(Area(A1:B2),Cell(C3))"},
        {"B2:A1", "Area(B2:A1)"},
        {"$B$2:a1", "Area($B$2:A1)"},
        {"A:C", "Cols(A:C)"},
        {"$5:$5", "Rows($5:$5)"},
        {"A1:A", "Range(Cell(A1),Name(A))"},
        {"x:y", "Cols(X:Y)"},
        {"40:2", "Rows(40:2)"},
        {"40 :2", "Range(40,2)"},
        {"M\r:Gf", "Range(Name(M),Name(Gf))"},
        {"T :Ol!TA", "Range(Name(T),Name(<Ol>TA))"},
        {"x:A1 :B1", "Range(Range(Name(x),Cell(A1)),Cell(B1))"},
        {"x:A1:B1", "Range(Name(x),Area(A1:B1))"},
        {"A1 B1 C1", "Isect(Isect(Cell(A1),Cell(B1)),Cell(C1))"},
        {"A1:B1 C1", "Isect(Area(A1:B1),Cell(C1))"},
        {"(A1) (B1)", "Isect(P(Cell(A1)),P(Cell(B1)))"},
        {"A1 Sheet2!B1", "Isect(Cell(A1),Cell(<Sheet2>B1))"},
        {"A1 T[x]", "Isect(Cell(A1),Table(T[x]))"},
        {"A1 F(1)", "Isect(Cell(A1),F?(1))"},
        {"A1 -1", "Sub(Cell(A1),1)"},
        // sheet qualified items
        {"Sheet1! A1", nullptr, 7, msg::EXPECTED_REF_AFTER_SHEET},
        // At the end, errors stand at the offset of the last token plus one.
        {"Sheet1!", nullptr, 1, msg::EXPECTED_REF_AFTER_SHEET},
        {"Sheet1!1", nullptr, 7, msg::EXPECTED_REF_AFTER_SHEET},
        {"Sheet1!#REF!", "#REF!"},
        {"A1 Sheet1!#REF!", "Isect(Cell(A1),#REF!)"},
        {"Sheet1!Total", "Name(<Sheet1>Total)"},
        {"[1]!Total", "Name(<[1]>Total)"},
        {"[1]!MYFUNC(2)", "[1]!MYFUNC?(2)"},
        {"'My sheet'!Fn(2)", "'My sheet'!FN?(2)"},
        {"Sheet1!A:B", "Cols(<Sheet1>A:B)"},
        {"Sheet1!2:3", "Rows(<Sheet1>2:3)"},
        // calls and application
        {"LAMBDA(x,x+1)(2)", "Apply(LAMBDA#125(Name(x),Add(Name(x),1));2)"},
        {"(A1)(2)", "Apply(P(Cell(A1));2)"},
        {"A1(2)", "A1?(2)"},
        {"F(1) (2)", "Isect(F?(1),P(2))"},
        {"F(1)(2)(3)", "Apply(Apply(F?(1);2);3)"},
        {"SUM(", nullptr, 1, msg::EXPECTED_VALUE},
        {"SUM(1", nullptr, 5, msg::EXPECTED_COMMA_OR_RPAREN},
        {"SUM(1 2)", nullptr, 6, msg::EXPECTED_COMMA_OR_RPAREN},
        {"SUM(1;2)", nullptr, 5, msg::EXPECTED_COMMA_OR_RPAREN},
        {"IF(A1,,2)", "IF#112(Cell(A1),_,2)"},
        {"IF(A1,,)", "IF#112(Cell(A1),_,_)"},
        {"F()", "F?()"},
        {"F( )", "F?()"},
        {"F(,)", "F?(_,_)"},
        {"F(1,)", "F?(1,_)"},
        {"NOSUCHFN(1)", "NOSUCHFN?(1)"},
        {"sum(1)", "SUM#0(1)"},
        {"_xlfn.STDEV.S(1)", "STDEV.S#73(1)"},
        {"SHEETS()", "SHEETS#198()"},
        {"_XLFN.sum(1)", "SUM#0(1)"},
        {"Straße(1)", "STRASSE?(1)"},
        {"verylongfunctionnamethatisnotbuiltin(1)", "VERYLONGFUNCTIONNAMETHATISNOTBUILTIN?(1)"},
        {"Sheet1!sum(1)", "Sheet1!SUM?(1)"},
        // parentheses and unions
        {"(A1,B1)", "P(Union(Cell(A1),Cell(B1)))"},
        {"(A1 , B1 )", "P(Union(Cell(A1),Cell(B1)))"},
        {"A1,B1", nullptr, 2, msg::TRAILING_INPUT},
        {"A1,B1", "Union(Cell(A1),Cell(B1))", 0, {}, true},
        {"A1, B1 ,C1", "Union(Cell(A1),Cell(B1),Cell(C1))", 0, {}, true},
        {"(1", nullptr, 2, msg::EXPECTED_RPAREN},
        {"(1 2", nullptr, 3, msg::EXPECTED_RPAREN},
        {"()", nullptr, 1, msg::UNEXPECTED_TOKEN},
        {")", nullptr, 0, msg::UNEXPECTED_TOKEN},
        {",", nullptr, 0, msg::UNEXPECTED_TOKEN},
        {"*1", nullptr, 0, msg::UNEXPECTED_TOKEN},
        {"1+", nullptr, 2, msg::EXPECTED_VALUE},
        {"1+}", nullptr, 2, msg::UNEXPECTED_TOKEN},
        // array constants
        {"{1,2;3,4}", "Array{1,2;3,4}"},
        {"{1,2;3}", nullptr, 7, msg::RAGGED_ARRAY},
        {"{1;2,3}+1", nullptr, 7, msg::RAGGED_ARRAY},
        {"{-\"a\"}", nullptr, 2, msg::ARRAY_CONSTANTS},
        {"{+\"a\"}", "Array{\"a\"}"},
        {"{- 1, +TRUE, #N/A}", "Array{-1,TRUE,#N/A}"},
        {"{1,A1}", nullptr, 3, msg::ARRAY_CONSTANTS},
        {"{}", nullptr, 1, msg::ARRAY_CONSTANTS},
        {"{1,,2}", nullptr, 3, msg::ARRAY_CONSTANTS},
        {"{1;}", nullptr, 3, msg::ARRAY_CONSTANTS},
        {"{--1}", nullptr, 2, msg::ARRAY_CONSTANTS},
        {"{1", nullptr, 2, msg::EXPECTED_ARRAY_SEPARATOR},
        {"{1 2}", nullptr, 3, msg::EXPECTED_ARRAY_SEPARATOR},
        {"{1", nullptr, 2, msg::EXPECTED_ARRAY_SEPARATOR},
        // names and parameters
        {"_xlpm.x", "Name(x)"},
        {"_XLPM.x", "Name(x)"},
        {"Sheet1!_xlpm.x", "Name(<Sheet1>x)"},
        {"_xlpm.", "Name(_xlpm.)"},
        {"_xlpm.A1", "Name(A1)"},
        {"_xlpm._xlpm.x", "Name(_xlpm.x)"},
        {"LET(_xlpm.a,1,_xlpm.a)", "LET#124(Name(a),1,Name(a))"},
        {"Table1[Amount]*2", "Mul(Table(Table1[Amount]),2)"},
        // lexer and parser errors both count the leading "="
        {"=1+", nullptr, 3, msg::EXPECTED_VALUE},
        {"=(1", nullptr, 3, msg::EXPECTED_RPAREN},
        {"=\"abc", nullptr, 1, lm::UNTERMINATED_STRING},
        {"\"abc", nullptr, 0, lm::UNTERMINATED_STRING},
        {"=1+!", nullptr, 3, lm::UNEXPECTED_CHAR},
        {"=\"\xff\"", nullptr, 2, lm::INVALID_UTF8},
    };
    for (const auto& c : cases) {
        auto got = parse_root(c.text, c.names);
        // The tree pointer alone decides which checks run, so an error row must leave it null.
        if (c.tree) {
            ASSERT_TRUE(got) << c.text << ": " << got.error().message << " at " << got.error().pos;
            EXPECT_EQ(testing::dump(*got), c.tree) << c.text;
        } else {
            ASSERT_FALSE(got) << c.text << " gave " << testing::dump(*got);
            EXPECT_EQ(got.error().pos, c.pos) << c.text;
            EXPECT_EQ(got.error().message, c.message) << c.text;
        }
    }
}

// Every built-in name, written in lower case, calls the function of its row.
TEST(Parser, EveryFunctionNameInAnyCase) {
    // The counter has 16 bits, so the loop ends only while FUNCTION_COUNT is at most 65,535;
    // beyond that it would wrap to 0.
    for (uint16_t id = 0; id < functions::FUNCTION_COUNT; ++id) {
        std::string name(functions::def(id).name);
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        // Every function gets one argument, whatever number it takes, so this also requires the
        // parser to leave argument counts unchecked.
        auto e = parse(name + "(1)");
        ASSERT_TRUE(e) << name;
        auto* call = e->as<ast::Expr::Call>();
        ASSERT_TRUE(call) << name;
        // The expected id comes from a lookup of the name in upper case, so it tests that both
        // spellings lead to the same entry.
        EXPECT_EQ(call->func.id, functions::id_of(functions::def(id).name)) << name;
        EXPECT_EQ(call->func.name, functions::def(id).name);
        // Equal text is not enough: the call has to share the registry's buffer instead of holding
        // its own copy of the name.
        EXPECT_TRUE(call->func.name.same_buffer(functions::shared_name(*call->func.id))) << name;
    }
}

TEST(Parser, NegativeZeroInArrays) {
    auto got = parse("{-0}");
    ASSERT_TRUE(got);
    auto& a = got->as<ast::Expr::Array>()->array;
    // -0 == 0 is true for doubles, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(a->at(0, 0).number()));
}

TEST(Parser, ManyArgumentsParse) {
    std::string f = "SUM(";
    // The first argument has no comma before it. 300 is past 255, so neither a cap of that size
    // nor a one-byte counter would pass.
    for (int i = 0; i < 300; ++i) f += (i ? ",1" : "1");
    f += ")";
    auto got = parse(f);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->as<ast::Expr::Call>()->args.size(), 300u);
}

// A formula that parses always fits a snapshot; deeper ones are refused
// before the recursion can grow. Flat chains of operators are no nesting:
// sums as long as the text allows parse, print back and stay shallow.
TEST(Parser, NestingLimit) {
    // Builds n openings, a single "1" and n closings. With one-character openings the "1" is at
    // index n, which the calls to replace depend on.
    auto nested = [](const char* open, const char* close, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += open;
        s += "1";
        for (int i = 0; i < n; ++i) s += close;
        return s;
    };
    // Builds a text that grows by links but does not nest: chain("A1", ":B2", 2'700) has 2 + 2,700
    // * 3 = 8,102 characters, just under the length cap.
    auto chain = [](std::string_view first, std::string_view link, int n) {
        std::string s(first);
        for (int i = 0; i < n; ++i) s += link;
        return s;
    };
    struct Case {
        std::string text;
        std::string_view error;  // empty: parses
    };
    // 400 levels pass and 401 fail, whether they come from parentheses, calls or signs. The depth
    // cases stay under the length cap, such as 401 * 4 + 1 = 1,605 characters for "1-(", so it is
    // depth that refuses them. The huge ones expect TOO_LONG although some are too deep as well,
    // which means that the length has to be checked first.
    const Case cases[] = {
        {nested("(", ")", 400), {}},
        {nested("(", ")", 401), msg::TOO_DEEP},
        {nested("F(", ")", 400), {}},
        {nested("F(", ")", 401), msg::TOO_DEEP},
        {nested("-", "", 400), {}},
        {nested("-", "", 401), msg::TOO_DEEP},
        {nested("(", ")", 399) + "", {}},
        {chain("1", "+1", 4'095), {}},
        {chain("A1", "-A2", 2'000), {}},
        {chain("1", "+2*3^4&5", 900), {}},
        {chain("A1", ":B2", 2'700), {}},
        {chain("A1", " B2", 2'700), {}},
        {chain("(1", "+1", 4'000) + ")", {}},
        {nested("(", ")", 399).replace(399, 1, chain("1", "+1", 3'000)), {}},
        {chain("1", "^1", 4'095), {}},
        // Only the right operand nests: 1-(1-(1-...)) is real depth.
        {nested("1-(", ")", 401), msg::TOO_DEEP},
        {nested("(", ")", 1'000'000), msg::TOO_LONG},
        {nested("-", "", 1'000'000), msg::TOO_LONG},
        {nested("F(", ")", 200'000), msg::TOO_LONG},
        {chain("1", "+1", 100'000), msg::TOO_LONG},
    };
    for (const auto& c : cases) {
        auto got = parse(c.text);
        EXPECT_EQ(got.has_value(), c.error.empty()) << c.text.substr(0, 40) << " (" << c.text.size() << " bytes)";
        if (got) {
            // Holds for the flat chains too: 4,095 additions lean to the left in the tree, yet
            // must not count as 4,095 levels.
            EXPECT_LE(ast::snapshot_depth(*got), MAX_NESTING);
            // The text must come back exactly, so a new case that parses has to be written the way
            // the printer writes it, including spaces and upper case.
            EXPECT_EQ(print::print(*got), c.text);
            // Decoding must accept whatever the parser accepts, or a formula could be entered and
            // then not be loaded again.
            auto back = tavrinel_wire::decode<ast::Expr>(tavrinel_wire::encode(*got));
            ASSERT_TRUE(back) << c.text.substr(0, 40);
            EXPECT_TRUE(*back == *got);
            // Copying, comparing and, at the end of the block, destroying the tree must also cope
            // with the longest chains.
            ast::Expr copy = *got;
            EXPECT_TRUE(copy == *got);
        } else {
            EXPECT_EQ(got.error().message, c.error) << c.text.substr(0, 40);
        }
    }
    // One array constant adds two levels.
    EXPECT_TRUE(parse(nested("(", ")", 398).replace(398, 1, "{1}")));
    // 399 parentheses and the two levels of the array make 401, one too many; the line above stops
    // at 398 + 2 = 400.
    EXPECT_FALSE(parse(nested("(", ")", 399).replace(399, 1, "{1}")));
}

// Formula text is capped at 8,192 UTF-16 units after the "=", as other
// spreadsheet programs cap it; the error points at the first unit past it.
TEST(Parser, LengthCap) {
    // pos is a byte offset although the cap counts UTF-16 units, and it is compared only when ok
    // is false.
    struct Case {
        std::string text;
        bool ok;
        uint32_t pos;
    };
    std::string ones = std::string(8'191, ' ') + "1";  // 8,192 units
    // In the first emoji row the quote and the x's take 8,190 units and the emoji two, so the
    // closing quote is the first unit past the cap, at byte 1 + 8,189 + 4 = 8,194. With one more x
    // the emoji itself crosses the cap, and the error points at its first byte, 8,191.
    const Case cases[] = {
        {ones, true, 0},
        {"=" + ones, true, 0},
        {ones + " ", false, 8'192},
        {"=" + ones + " ", false, 8'193},
        {"\"" + std::string(8'189, 'x') + "\u00e9\"", true, 0},           // two bytes, one unit
        {"\"" + std::string(8'189, 'x') + "\U0001F600\"", false, 8'194},  // a surrogate pair counts two
        {"\"" + std::string(8'190, 'x') + "\U0001F600\"", false, 8'191},
    };
    for (const auto& c : cases) {
        auto got = parse(c.text);
        EXPECT_EQ(got.has_value(), c.ok) << c.text.size();
        if (!got && !c.ok) {
            EXPECT_EQ(got.error().message, msg::TOO_LONG);
            EXPECT_EQ(got.error().pos, c.pos);
        }
    }
}

// Printing quotes sheet names that read like references, so a stored form
// may pass the typed cap; it reads back up to the stored one.
TEST(Parser, StoredFormsReadBackPastTheTypedCap) {
    // The sheet is called r, which the printer has to quote. At a cap of 8,192 the loop stops at 4
    // + 1,637 * 5 = 8,189 characters, and two quotes for each of the 1,638 references then add
    // 3,276.
    std::string typed = "r!A1";
    while (typed.size() + 5 <= MAX_FORMULA_LENGTH) typed += "+r!A1";
    auto tree = parse(typed);
    ASSERT_TRUE(tree) << tree.error().message;
    const std::string printed = "=" + print::print(*tree);
    // The extra one stands for the "=", which the cap does not count. Without this check the test
    // could pass with a text that never crossed the limit.
    ASSERT_GT(printed.size(), MAX_FORMULA_LENGTH + 1);

    auto as_typed = parse(printed);
    ASSERT_FALSE(as_typed);
    EXPECT_EQ(as_typed.error().message, msg::TOO_LONG);
    auto stored = parse_stored(printed);
    ASSERT_TRUE(stored) << stored.error().message;
    // The added quotes change the text but not the tree.
    EXPECT_EQ(*stored, *tree);

    // Exactly as long as the stored cap allows. Blanks count towards it like other characters.
    const std::string ones = std::string(MAX_STORED_FORMULA_LENGTH - 1, ' ') + "1";
    EXPECT_TRUE(parse_stored(ones));
    auto past = parse_stored("=" + ones + " ");
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().message, msg::STORED_TOO_LONG);
    // Byte 0 is the "=" and the allowed units fill bytes 1 to MAX_STORED_FORMULA_LENGTH, so the
    // extra blank is one further on.
    EXPECT_EQ(past.error().pos, MAX_STORED_FORMULA_LENGTH + 1);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::parser
