#include "tavrinel-calc/text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrinel-calc/parser.h"

namespace tavrinel_calc::text_pool {
namespace {

// The pool must hand back exactly the text asked for, whatever it held in the
// slot before: many distinct texts interleaved with repeats force every slot
// to be replaced and reused.
TEST(TextPool, AgreesWithAFreshText) {
    std::vector<std::string> texts = {"", " ", ">=", "Sheet2", "sheet2", "Monthly report", "'", "\"",
                                      "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82 1",
                                      std::string(32, 'x'), std::string(33, 'x'), std::string("a\0b", 3)};
    for (int i = 0; i < 500; ++i) texts.push_back("T" + std::to_string(i * 7919));
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string& s = texts[(i * 37 + round) % texts.size()];
            ast::SharedText t = shared(s);
            ASSERT_EQ(t, ast::SharedText(s)) << s;
            ASSERT_NE(t.handle(), nullptr);
            ASSERT_EQ(t.size(), s.size());
        }
    }
}

// Formulas read one after another share the buffers of their repeated texts.
TEST(TextPool, RepeatedSheetNamesAndTextsShareBuffers) {
    auto a = parser::parse("IF(Data!A1=\"\",\"yes\",\"no\")");
    auto b = parser::parse("IF(Data!B2=\"\",\"yes\",\"no\")");
    ASSERT_TRUE(a && b);
    auto sheet = [](const ast::Expr& e) {
        auto& cmp = *e.as<ast::Expr::Call>()->args[0].as<ast::Expr::Binary>();
        return std::get<ast::SheetRef::Named>(cmp.left->as<ast::Expr::Ref>()->ref.sheet.v).name;
    };
    auto text = [](const ast::Expr& e, size_t i) { return e.as<ast::Expr::Call>()->args[i].as<ast::Expr::Text>()->text; };
    EXPECT_TRUE(sheet(*a).same_buffer(sheet(*b)));
    EXPECT_TRUE(text(*a, 1).same_buffer(text(*b, 1)));
    EXPECT_FALSE(text(*a, 1).same_buffer(text(*a, 2)));
}

}  // namespace
}  // namespace tavrinel_calc::text_pool
