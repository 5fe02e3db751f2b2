#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::ast {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;

Bytes encode(const Expr& e) {
    return tavrinel_wire::encode(e);
}
tavrinel_wire::Result<Expr> decode(const Bytes& b) {
    return tavrinel_wire::decode<Expr>(b);
}

Expr parsed(const char* text) {
    auto e = parser::parse(text);
    EXPECT_TRUE(e) << text;
    return e ? std::move(*e) : Expr();
}

TEST(ExprSnapshot, WorkedExample) {
    const Bytes expected = {0x08, 0x03, 0x53, 0x55, 0x4D, 0x01, 0x00, 0x02, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
    Expr e = parsed("SUM(A1,2)");
    EXPECT_EQ(encode(e), expected);
    auto back = decode(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
}

// A tree in offset form is written for a cell without making that cell's
// tree: the bytes must be those of the tree made, #REF! where a reference
// would leave the sheet.
TEST(ExprSnapshot, WrittenAtACellAsItsTreeWouldBe) {
    const char* formulas[] = {
        "A1*B1+1",
        "$A$1+A2-B$3*$C4",
        "SUM(A1:B20,Sheet2!C3,-D4%)",
        "A:A+1:1+Z9",
        "IF(A1>0,(B2+C3)*2,name1)",
        "A1+A2+A3+A4+A5+A6+A7+A8+A9+A10+A11+A12",
        "1-2*3^A1&\"x\"",
        "{1,2;3,4}+A1",
        "LAMBDA(x,x+A1)(B2)",
        "A1:B2 C1:D2",
        "(A1,B2)",
    };
    const std::pair<std::uint32_t, std::uint32_t> at[] = {{0, 0}, {4, 3}, {1048575, 16383}, {99, 0}};
    for (const char* text : formulas) {
        Expr e = parsed(text);
        for (auto [row, col] : at) {
            Expr offsets = to_offsets(e, 4, 3);
            Bytes direct;
            put_at_cell(direct, offsets, row, col);
            EXPECT_EQ(direct, encode(from_offsets(offsets, row, col))) << text << " at " << row << "," << col;
        }
    }
}

TEST(ExprSnapshot, FieldEncodings) {
    std::vector<Expr> none;
    std::vector<Expr> two_missing;
    two_missing.push_back(missing());
    two_missing.push_back(missing());
    struct Case {
        Expr e;
        Bytes bytes;
    };
    Case cases[] = {
        {call(Func{SharedText("F"), std::nullopt}, std::move(none)), {0x08, 0x01, 'F', 0x00, 0x00}},
        {call(Func{SharedText("F"), 300}, std::move(two_missing)),
         {0x08, 0x01, 'F', 0x01, 0xAC, 0x02, 0x02, 0x10, 0x10}},
        {number(-0.0), {0x00, 0, 0, 0, 0, 0, 0, 0, 0x80}},
        {number(std::bit_cast<double>(uint64_t(0x7FF8'0000'0000'0123))), {0x00, 0x23, 0x01, 0, 0, 0, 0, 0xF8, 0x7F}},
        {boolean(true), {0x02, 0x01}},
        {error(value::ErrorKind::Null), {0x03, 0x00}},
        {error(value::ErrorKind::Calc), {0x03, 0x0D}},
        {text("é"), {0x01, 0x02, 0xC3, 0xA9}},
        {parsed("'A b'!$B$2:C3"),
         {0x05, 0x01, 0x03, 'A', ' ', 'b', 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x02, 0x00}},
        {parsed("-A1%"), {0x0A, 0x02, 0x0A, 0x00, 0x05, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}},
        {parsed("{1,\"a\";TRUE,#N/A}"),
         {0x04, 0x02, 0x02, 0x04, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x02, 0x01, 'a', 0x03, 0x01, 0x04, 0x06}},
        {parsed("[1]!x"), {0x06, 0x03, 0x01, '1', 0x00, 0x01, 'x'}},
        // a legacy formula's first-cell narrowing keeps its own tag
        {Expr::Implicit{Box(boolean(true)), true, true}, {0x12, 0x02, 0x01}},
        // a tree holding a NaN in an array constant equals itself once read back
        {Expr::Array{std::make_shared<const value::Array>(
             std::vector<value::Value>{value::Value(std::bit_cast<double>(uint64_t(0x7FF8'0000'0000'0123))),
                                       value::Value(-0.0)},
             1, 2)},
         {0x04, 0x01, 0x02, 0x02, 0x01, 0x23, 0x01, 0, 0, 0, 0, 0xF8, 0x7F, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x80}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(encode(c.e), c.bytes);
        auto back = decode(c.bytes);
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(*back, c.e);
    }
}

TEST(ExprSnapshot, MalformedInputs) {
    Bytes count_million = {0x0E, 0xC0, 0x84, 0x3D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::pair<Bytes, WireError> cases[] = {
        // Changed: 0x12 is the first-cell narrowing now; 0x13 is past every kind.
        {{0x13}, WireError::invalid("variant")},
        {{0x11}, WireError::truncated()},  // a silent intersection without its operand
        {{0x12}, WireError::truncated()},  // a first-cell narrowing without its operand
        {{0x05, 0x04}, WireError::invalid("variant")},
        {{0x05, 0x00, 0x04}, WireError::invalid("variant")},
        {{0x0A, 0x03, 0x10}, WireError::invalid("variant")},
        {{0x0B, 0x0E, 0x10, 0x10}, WireError::invalid("variant")},
        {{0x03, 0x0E}, WireError::invalid("variant")},
        {{0x08, 0x01, 'F', 0x02, 0x00}, WireError::invalid("option")},
        {{0x08, 0x01, 'F', 0x01, 0x80, 0x80, 0x04, 0x00}, WireError::invalid("u16")},
        {{0x08, 0x03, 'S', 'U', 'M', 0x01, 0xF1, 0x03, 0x00}, WireError::invalid("function")},
        {{0x05, 0x00, 0x00, 0x80, 0x80, 0x80, 0x80, 0x10, 0, 0, 0, 0, 0, 0, 0}, WireError::invalid("u32")},
        {{0x05, 0x00, 0x00, 0x00, 0x02, 0, 0, 0, 0, 0, 0}, WireError::invalid("bool")},
        {{0x02, 0x02}, WireError::invalid("bool")},
        {{0x01, 0x05, 'a'}, WireError::limit("length")},
        {{0x01, 0x01, 0xFF}, WireError::invalid("utf-8")},
        {count_million, WireError::limit("length")},
        {{0x00, 0x00, 0x00}, WireError::truncated()},
        {{0x0B, 0x00, 0x10}, WireError::truncated()},
        {{}, WireError::truncated()},
        {{0x04, 0x02, 0x02, 0x01, 0x00}, WireError::invalid("array shape")},
        // An empty array of 2^60 rows would cost its printer as many bytes.
        {{0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x2E, 0x00, 0x00}, WireError::invalid("array shape")},
        {{0x04, 0x02, 0x00, 0x00}, WireError::invalid("array shape")},
        {{0x04, 0x00, 0x00, 0x00}, WireError::invalid("array shape")},
        {{0x04, 0x01, 0x01, 0x01, 0x06}, WireError::invalid("variant")},
        {{0x10, 0x10}, WireError::trailing()},
    };
    for (auto& [bytes, err] : cases) {
        auto got = decode(bytes);
        ASSERT_FALSE(got) << ::testing::PrintToString(bytes);
        EXPECT_EQ(got.error(), err) << ::testing::PrintToString(bytes) << " gave " << got.error().display();
    }
    // The last valid id is accepted.
    EXPECT_TRUE(decode({0x08, 0x01, 'F', 0x01, 0xF0, 0x03, 0x00}));
}

// Tags, codes, counts and indices are read as varints, so a longer form than
// the writer's is read as its value; writing gives the short form again.
TEST(ExprSnapshot, LongerVarintsReadAsTheirValue) {
    const std::pair<Bytes, Bytes> cases[] = {
        {{0x03, 0x82, 0x00}, {0x03, 0x02}},
        {{0x90, 0x00}, {0x10}},
        {{0x01, 0x81, 0x80, 0x00, 'a'}, {0x01, 0x01, 'a'}},
        {{0x05, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0, 0, 0, 0},
         {0x05, 0x00, 0x00, 0x7F, 0x00, 0, 0, 0x7F, 0, 0, 0}},
    };
    for (auto& [longer, shortest] : cases) {
        auto e = decode(longer);
        ASSERT_TRUE(e) << ::testing::PrintToString(longer) << ": " << e.error().display();
        EXPECT_EQ(encode(*e), shortest);
        auto again = decode(shortest);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *e);
    }
}

TEST(ExprSnapshot, DepthLimit) {
    auto parens = [](int n) {
        Expr e = number(1);
        for (int i = 0; i < n; ++i) e = paren(std::move(e));
        return e;
    };
    EXPECT_TRUE(decode(encode(parens(512))));
    auto deep = decode(encode(parens(600)));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), WireError::limit("depth"));
    EXPECT_EQ(deep.error().display(), "снимок за пределом: depth / snapshot limit");
}

// A flat chain reads back at any length and costs the depth of one
// operand; a chain nested through its left operands counts every level.
TEST(ExprSnapshot, ChainsReadAtTheirNestingDepth) {
    auto chain = [](BinOp outer, BinOp inner, int n) {
        Expr e = number(0);
        for (int i = 0; i < n; ++i) e = binary(i % 2 ? outer : inner, std::move(e), number(i));
        return e;
    };
    struct Case {
        Expr e;
        bool reads;
    };
    Case cases[] = {
        {chain(BinOp::Add, BinOp::Add, 100'000), true},        {chain(BinOp::Add, BinOp::Sub, 100'000), true},
        {chain(BinOp::Mul, BinOp::Add, 1'000), true},   // 501 levels
        {chain(BinOp::Mul, BinOp::Add, 1'100), false},  // 551 levels
        {paren(chain(BinOp::Sub, BinOp::Add, 100'000)), true},
    };
    for (auto& c : cases) {
        Bytes b = encode(c.e);
        auto back = decode(b);
        EXPECT_EQ(back.has_value(), c.reads);
        if (!back) {
            EXPECT_EQ(back.error(), WireError::limit("depth"));
            continue;
        }
        EXPECT_TRUE(*back == c.e);
        EXPECT_EQ(encode(*back), b);
    }
    // The bytes are those the recursion writes: the heads, the bottom operand, then the right operands.
    Bytes two = encode(binary(BinOp::Sub, binary(BinOp::Add, number(1), number(2)), number(3)));
    Bytes want = {11, 1, 11, 0};
    for (double v : {1.0, 2.0, 3.0}) {
        Bytes n = encode(number(v));
        want.insert(want.end(), n.begin(), n.end());
    }
    EXPECT_EQ(two, want);
}

// The deepest formula the parser accepts still decodes inside a snapshot that
// encloses it in a hundred levels of its own.
TEST(ExprSnapshot, ParsedFormulasFitInsideEnclosingLevels) {
    std::string f;
    for (uint32_t i = 0; i + 2 < parser::MAX_NESTING; ++i) f += "F(";
    f += "{1}";
    for (uint32_t i = 0; i + 2 < parser::MAX_NESTING; ++i) f += ")";
    auto e = parser::parse(f);
    ASSERT_TRUE(e);
    EXPECT_EQ(snapshot_depth(*e), parser::MAX_NESTING);
    Bytes b = encode(*e);
    tavrinel_wire::Reader r(b);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(r.enter());
    auto back = Expr::take(r);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, *e);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::ast
