/*
 * Checks expression trees built by hand, without the parser: equality, cloning, destruction and
 * the depth count used for snapshots. Larger trees grow by moving the previous tree into a new
 * node. Nodes belong to one tree while text buffers may be shared, and equality compares content,
 * not identity.
 */
#include "tavrinel-calc/formula/ast.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrinel_calc::ast {
namespace TAVRINEL_FILE_LOCAL {

TEST(SheetRef, EqualityIsCaseSensitive) {
    SheetRef a{SheetRef::Named{SharedText("Data")}};
    SheetRef b{SheetRef::Named{SharedText("data")}};
    SheetRef c{SheetRef::Named{SharedText("Data")}};
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, SheetRef{});
    // Equal texts are not enough: the kind of qualifier counts too.
    EXPECT_NE((SheetRef{SheetRef::Span{SharedText("A"), SharedText("B")}}),
              (SheetRef{SheetRef::External{SharedText("A"), SharedText("B")}}));
}

TEST(Expr, CloneSharesTextsButNotNodes) {
    Expr src = binary(BinOp::Concat, text("abc"), ref(cell_ref({0, false}, {0, false})));
    Expr copy = src.clone();
    EXPECT_EQ(copy, src);
    auto& cb = *copy.as<Expr::Binary>();
    cb.right->as<Expr::Ref>()->ref.row1.index = 5;
    EXPECT_NE(copy, src);
    EXPECT_EQ(src.as<Expr::Binary>()->right->as<Expr::Ref>()->ref.row1.index, 0u);
    EXPECT_TRUE(cb.left->as<Expr::Text>()->text.same_buffer(src.as<Expr::Binary>()->left->as<Expr::Text>()->text));
}

TEST(Expr, NumbersCompareBitForBit) {
    // Plain double comparison would give the opposite answer in both lines: 0.0 equals -0.0, and a
    // NaN never equals itself.
    EXPECT_NE(number(0.0), number(-0.0));
    EXPECT_EQ(number(std::nan("")), number(std::nan("")));
}

// Built directly, a tree can be far deeper than anything the parser accepts;
// freeing it must not recurse once per level.
TEST(Expr, DeepTreesAreFreedWithoutRecursion) {
    Expr e = number(1);
    for (int i = 0; i < 1'000'000; ++i) {
        e = (i % 3 == 0)   ? paren(std::move(e))
            : (i % 3 == 1) ? binary(BinOp::Add, std::move(e), number(i))
                           : call(Func{SharedText("F"), std::nullopt}, [&] {
                                 std::vector<Expr> v;
                                 // Moved in, because a braced initializer list would copy its
                                 // elements, and so the whole tree, on every such step.
                                 v.push_back(std::move(e));
                                 return v;
                             }());
    }
    EXPECT_EQ(snapshot_depth(e), 1'000'000u);
}

TEST(Expr, SnapshotDepthCountsBoxesAndLists) {
    EXPECT_EQ(snapshot_depth(number(1)), 0u);
    EXPECT_EQ(snapshot_depth(paren(number(1))), 1u);
    EXPECT_EQ(snapshot_depth(call(Func{SharedText("F"), std::nullopt}, {})), 1u);
    std::vector<Expr> args;
    args.push_back(unary(UnOp::Neg, number(1)));
    EXPECT_EQ(snapshot_depth(call(Func{SharedText("F"), std::nullopt}, std::move(args))), 2u);
}

// A left operand that binds at least as tightly continues a flat chain and
// costs no level; one that binds less (it would print in parentheses) does.
TEST(Expr, SnapshotDepthOfChains) {
    auto chain = [](BinOp outer, BinOp inner, int n) {
        Expr e = number(0);
        for (int i = 0; i < n; ++i) e = binary(i % 2 ? outer : inner, std::move(e), number(i));
        return e;
    };
    struct Case {
        Expr e;
        uint32_t depth;
    };
    // In chain, even steps use inner and odd steps use outer. With Mul over Add and 1,000 steps,
    // each of the 500 products has a sum on its left and adds a level to the first one, giving
    // 501. The last case shows that a right operand costs a level even under the same operator.
    Case cases[] = {
        {chain(BinOp::Add, BinOp::Add, 1), 1},
        {chain(BinOp::Add, BinOp::Add, 100'000), 1},
        {chain(BinOp::Add, BinOp::Sub, 1'000), 1},
        {chain(BinOp::Mul, BinOp::Mul, 1'000), 1},
        {chain(BinOp::Add, BinOp::Mul, 1'000), 500},  // ((0*0+1)*2+3)*...: each product nests a sum
        {chain(BinOp::Mul, BinOp::Add, 1'000), 501},
        {chain(BinOp::Isect, BinOp::Isect, 10), 1},
        {chain(BinOp::Range, BinOp::Isect, 10), 6},
        {binary(BinOp::Add, number(1), chain(BinOp::Add, BinOp::Add, 10)), 2},
    };
    for (auto& c : cases) EXPECT_EQ(snapshot_depth(c.e), c.depth);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::ast
