#include "tavrinel-calc/formula/text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-calc/formula/parser.h"

namespace tavrinel_calc::text_pool {
namespace TAVRINEL_FILE_LOCAL {

// The pool must hand back exactly the text asked for, whatever it held in the
// slot before: many distinct texts interleaved with repeats force every slot
// to be replaced and reused.
TEST(TextPool, AgreesWithAFreshText) {
    std::vector<std::string> texts = {"",
                                      " ",
                                      ">=",
                                      "Sheet2",
                                      "sheet2",
                                      "Monthly report",
                                      "'",
                                      "\"",
                                      "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82 1",
                                      std::string(32, 'x'),
                                      std::string(33, 'x'),
                                      std::string("a\0b", 3)};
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
    auto sheet_of = [](std::string_view formula) {
        auto e = parser::parse(formula);
        return std::get<ast::SheetRef::Named>(e->as<ast::Expr::Ref>()->ref.sheet.v).name;
    };
    auto text_of = [](std::string_view formula) { return parser::parse(formula)->as<ast::Expr::Text>()->text; };
    EXPECT_TRUE(sheet_of("Data!A1").same_buffer(sheet_of("Data!B2")));
    EXPECT_TRUE(sheet_of("'Monthly report'!A1").same_buffer(sheet_of("'Monthly report'!C3")));
    EXPECT_TRUE(text_of("\"yes\"").same_buffer(text_of("\"yes\"")));
    EXPECT_TRUE(text_of("\"\"").same_buffer(text_of("\"\"")));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::text_pool
