/*
 * Checks the report shown for a failed import and the search for unions with a part that is not a
 * reference. Issues are built by hand, and Report::display is compared with a whole text put
 * together from header, the issue lines and ADVICE, so a change in wording or order shows up here.
 * The union tests feed invalid_union with formulas run through the parser, or with a tree built
 * node by node. No workbook is read.
 */
#include <gtest/gtest.h>

#include "import_print.h"
#include "tavrinel-calc-xlsx/convert/report.h"
#include "tavrinel-calc/formula/parser.h"

namespace import = tavrinel_calc_xlsx::import;
using import::CellPlace;
using import::Issue;
using import::NamePlace;
using import::Report;

namespace TAVRINEL_FILE_LOCAL {

// With the defaults the issue sits at 'S'!A1 and says "why"; the expected lines in the display
// tests are written for exactly these values.
Issue cell_issue(std::string formula, std::string sheet = "S", std::uint32_t row = 0, std::uint32_t col = 0) {
    return Issue{std::move(formula), "why", CellPlace{std::move(sheet), row, col}};
}

const std::string ADVICE =
    "Проверьте формулы перед созданием отдельной копии. Возможен неподдержанный синтаксис. Замена запятой на "
    "точку не применяется без просмотра и подтверждения.";

std::string header(std::size_t n) {
    return "Не удалось открыть книгу без потери формул. Найдено проблем: " + std::to_string(n) +
           ". Исходный файл не изменён.\n";
}

// Rows and columns count from zero, while a place prints from one: row 2, column 1 is B3, and
// column 27 is AB, since 26 is AA. A quote in a cell's sheet name is doubled, as reference syntax
// needs.
TEST(ImportPlace, Table) {
    struct Case {
        Issue issue;
        const char* place;
    } cases[] = {
        {cell_issue("1", "O'Neil", 2, 1), "'O''Neil'!B3"},
        {cell_issue("1", "A'B", 0, 27), "'A''B'!AB1"},
        {cell_issue("1", "Лист 1", 1'048'575, 16'383), "'Лист 1'!XFD1048576"},
        {Issue{"1", "m", NamePlace{"Name", "Q1"}}, "имя 'Q1'!Name"},
        {Issue{"1", "m", NamePlace{"Name", std::nullopt}}, "имя Name"},
        // The sheet of a name is shown as it stands.
        {Issue{"1", "m", NamePlace{"Итог", "O'Neil"}}, "имя 'O'Neil'!Итог"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.issue.place(), c.place);
}

TEST(ImportReport, DisplayCountsAndCuts) {
    // A report without issues still prints the heading, with 0, and the advice.
    EXPECT_EQ(Report{}.display(), header(0) + ADVICE);

    Report eight, nine;
    for (int i = 0; i < 9; ++i) {
        auto issue = cell_issue("A" + std::to_string(i + 1), "S", std::uint32_t(i), 0);
        if (i < 8) eight.issues.push_back(issue);
        nine.issues.push_back(issue);
    }
    std::string lines;
    for (int i = 0; i < 8; ++i) lines += "'S'!A" + std::to_string(i + 1) + ": =A" + std::to_string(i + 1) + " — why\n";
    EXPECT_EQ(eight.display(), header(8) + lines + ADVICE);
    // Eight issues are written out and the rest are counted, so the ninth turns into "Ещё проблем:
    // 1." and thirty leave 22.
    EXPECT_EQ(nine.display(), header(9) + lines + "Ещё проблем: 1.\n" + ADVICE);

    Report many;
    for (int i = 0; i < 30; ++i) many.issues.push_back(cell_issue("1"));
    EXPECT_NE(many.display().find("\nЕщё проблем: 22.\n"), std::string::npos);
}

// A formula longer than 100 characters keeps its first 100 and gets an ellipsis after them.
// Control characters become one space each and runs are not merged, while U+00A0 stays as it is.
TEST(ImportReport, ShownFormula) {
    std::string hundred(100, 'x');
    // Characters, not bytes: 100 Cyrillic letters are 200 bytes and shown whole.
    std::string cyrillic;
    for (int i = 0; i < 100; ++i) cyrillic += "ж";
    struct Case {
        std::string formula;
        std::string shown;
    } cases[] = {
        {hundred, hundred},
        {hundred + "y", hundred + "…"},
        {cyrillic, cyrillic},
        {cyrillic + "ж", cyrillic + "…"},
        {"A1\t+\nB1\r", "A1 + B1 "},
        {"\x7f\u0085\u009f\u00a0", "   \u00a0"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Report r{{cell_issue(c.formula)}};
        EXPECT_EQ(r.display(), header(1) + "'S'!A1: =" + c.shown + " — why\n" + ADVICE) << c.formula;
    }
}

// A list directly inside a call is its arguments; a second pair of brackets makes it a union.
// References, names, INDEX, intersections and nested unions may be parts. A number, string,
// comparison or negation may not, at any depth: (A1,(B1,2)) is invalid because of the 2.
TEST(ImportUnion, Table) {
    struct Case {
        const char* formula;
        bool names;  // a top-level list is a union
        bool invalid;
    } cases[] = {
        {"SUM((A1:B2,C3:D4))", false, false},
        {"SUM((Rate,A1))", false, false},
        {"SUM((INDEX(A1:B9,1,1),A1))", false, false},
        {"SUM(((A1:B2),C1))", false, false},
        {"SUM((Sheet2!A:A,1:1,#REF!))", false, false},
        {"SUM((A1:B2 B1:C3,A1:A2))", false, false},
        {"SUM((A1,(B1,C1)))", false, false},
        {"SUM((A1,1))", false, true},
        {"SUM((A1,\"x\"))", false, true},
        {"SUM((A1,A1>1))", false, true},
        {"SUM((A1,-B1))", false, true},
        {"SUM((A1,TRUE))", false, true},
        {"SUM((A1,{1,2}))", false, true},
        {"SUM((A1,@B1:B2))", false, true},
        {"SUM((A1,(B1,2)))", false, true},
        {"IF(TRUE,(A1,1))", false, true},
        {"A1,B1", true, false},
        {"1,2", true, true},
        {"SUM(A1:B2)", false, false},
        {"1+2", false, false},
    };
    for (const auto& c : cases) {
        auto e = tavrinel_calc::parser::parse_root(c.formula, c.names);
        ASSERT_TRUE(e) << c.formula;
        EXPECT_EQ(import::invalid_union(*e), c.invalid) << c.formula;
    }
}

// A union buried far down a chain of calls is found without deep recursion.
TEST(ImportUnion, DeepTree) {
    namespace ast = tavrinel_calc::ast;
    ast::Expr e = ast::Expr(ast::Expr::Union{{ast::number(1), ast::number(2)}});
    // Each turn adds a negation and a pair of brackets, so the union ends up under 400,000 nodes.
    // Moving the tree into its new parent avoids copying it on each turn.
    for (int i = 0; i < 200'000; ++i) e = ast::paren(ast::unary(ast::UnOp::Neg, std::move(e)));
    EXPECT_TRUE(import::invalid_union(e));
}

}  // namespace TAVRINEL_FILE_LOCAL
