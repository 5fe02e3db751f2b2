// The memory estimate: shared data charged once per accumulator, saturation.
#include <gtest/gtest.h>

#include "tavrinel-calc/formula/parser.h"

#include "engine_fixture.h"
#include "tavrinel-calc/book/memory.h"

using namespace engine_test;
using tavrinel_calc::memory::Counter;

namespace TAVRINEL_FILE_LOCAL {

std::uint64_t weigh(const Workbook& wb) {
    Counter c;
    tavrinel_calc::memory::heap(wb, c);
    return c.total;
}

TEST(Memory, EmptyCollectionsCostNothing) {
    Workbook wb;
    Counter c;
    tavrinel_calc::memory::heap(wb, c);
    Workbook copy = wb;
    tavrinel_calc::memory::heap(copy, c);
    EXPECT_EQ(c.total, weigh(wb) * 2);
}

// Weighing the same content shared and unshared: the difference is exactly
// the shared allocations counted again.
TEST(Memory, SharedDataIsChargedOnce) {
    const std::string long_text(200, 'x');
    Workbook shared, separate;
    for (Workbook* wb : {&shared, &separate}) wb->add_sheet("S");
    Value one = Value::text(long_text);
    for (std::uint32_t r = 0; r < 100; ++r) {
        shared.set_value(0, r, 0, one);
        separate.set_value(0, r, 0, Value::text(long_text));
    }
    std::uint64_t per_text = weigh(separate) - weigh(shared);
    EXPECT_GE(per_text, 99u * long_text.size());
    EXPECT_LE(per_text, 99u * (long_text.size() + 200));

    // Two cells with one parsed tree between them, and with two equal trees.
    const char* formula = "=B1*2+LEN(\"a long literal that needs its own block\")";
    Workbook one_tree, two_trees;
    for (Workbook* wb : {&one_tree, &two_trees}) {
        wb->add_sheet("S");
        ASSERT_TRUE(wb->set_formula(0, 0, 0, formula));
    }
    auto tree = tavrinel_calc::parser::parse(formula);
    ASSERT_TRUE(tree);
    auto common = std::make_shared<const tavrinel_calc::ast::Expr>(std::move(*tree));
    one_tree.set_formula_expr(0, 0, 0, common);
    one_tree.set_formula_expr(0, 1, 0, common);
    ASSERT_TRUE(two_trees.set_formula(0, 1, 0, formula));
    EXPECT_GE(weigh(two_trees) - weigh(one_tree), 4 * sizeof(tavrinel_calc::ast::Expr));
}

TEST(Memory, OneAccumulatorChargesACopysSharedPartsOnce) {
    Book b;
    for (std::uint32_t r = 0; r < 50; ++r) b.wb.set_value(0, r, 0, Value::text(std::string(100, char('a' + r % 26))));
    b.set("B1", "={1,2,3;4,5,6}*2");
    b.set("C1", "=\"" + std::string(300, 'q') + "\"");
    b.recalc();
    Workbook copy = b.wb;
    Counter both;
    tavrinel_calc::memory::heap(b.wb, both);
    std::uint64_t first = both.total;
    tavrinel_calc::memory::heap(copy, both);
    std::uint64_t second = both.total - first;
    EXPECT_LT(second, first);
    EXPECT_GT(first - second, 50u * 100);  // the texts were not charged again
    EXPECT_GT(weigh(copy), second);        // a second accumulator charges them again
}

TEST(Memory, Saturates) {
    Counter c;
    c.total = Counter::SATURATED - 10;
    c.allocation(100);
    EXPECT_EQ(c.total, Counter::SATURATED);
    Counter d;
    d.allocation(std::uint64_t(1) << 40, std::uint64_t(1) << 30);
    EXPECT_EQ(d.total, Counter::SATURATED);
    d.allocation(1);
    EXPECT_EQ(d.total, Counter::SATURATED);
}

// A chain of thousands of operators is weighed without deep recursion.
TEST(Memory, LongOperatorChain) {
    Book b;
    std::string f = "=A1";
    for (int i = 0; i < 2'000; ++i) f += "+A1";
    b.set("B1", f);
    EXPECT_GT(weigh(b.wb), 2'000u * sizeof(tavrinel_calc::ast::Expr));
}

}  // namespace TAVRINEL_FILE_LOCAL
