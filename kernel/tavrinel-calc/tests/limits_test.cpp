// No formula may make the process allocate without bound.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using namespace engine_test;

namespace {

TEST(Limits, TextResultsAreCapped) {
    Book b;
    b.set("A2", "=LET(a,\"0123456789\",b,a&a,c,b&b,d,c&c,e,d&d,f,e&e,g,f&f,h,g&g,i,h&h,j,i&i,k,j&j,l,k&k,m,l&l,m)");
    b.set("A3", "=LET(a,\"0123456789\",b,a&a,c,b&b,d,c&c,e,d&d,f,e&e,g,f&f,h,g&g,i,h&h,j,i&i,k,j&j,l,k&k,l)");
    b.recalc();
    EXPECT_EQ(b.get("A2"), "#VALUE!");        // 40,960 units
    EXPECT_EQ(b.get("A3").size(), 20482u);  // 20,480 characters and the quotes
}

TEST(Limits, RangeArraysAreCapped) {
    Book b;
    b.set("XFD1048576", "1");
    b.set("A1", "=A:XFD*1");    // clipped to the used extent: the whole sheet
    b.set("A2", "=B2:IV65537*1");  // 65,536 x 256, never clipped, too many elements
    b.set("A3", "=B3:C4*1");
    b.recalc();
    EXPECT_EQ(b.get("A1"), "#CALC!");
    EXPECT_EQ(b.get("A2"), "#CALC!");
    EXPECT_EQ(b.get("A3"), "0");
}

TEST(Limits, HugeSpillsAreBlocked) {
    Book b;
    b.set("A1", "=IF(TRUE,B1:IV17000)");  // 4,352,000 cells, over the spill cap
    b.set("A17005", "=MAKEARRAY(2,2,LAMBDA(r,c,r+c))");
    b.recalc();
    EXPECT_EQ(b.get("A1"), "#SPILL!");
    EXPECT_TRUE(b.wb.sheets[0].spill_anchors.size() < 10u);
    EXPECT_EQ(b.get("B17006"), "4");
}

TEST(Limits, DamagedFunctionIdGivesAnErrorValue) {
    Book b;
    tavrinel_calc::ast::Func f{tavrinel_calc::ast::SharedText("BOGUS"), std::uint16_t(1000)};
    auto expr = std::make_shared<const tavrinel_calc::ast::Expr>(tavrinel_calc::ast::call(f, {}));
    b.wb.set_formula_expr(0, 0, 0, expr);
    b.recalc();
    EXPECT_EQ(b.get("A1"), "#NAME?");
}

}  // namespace
