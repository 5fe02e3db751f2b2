// No formula may make the process allocate without bound.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <vector>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/formula/parser.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

TEST(Limits, TextResultsAreCapped) {
    Book b;
    b.set("A2", "=LET(a,\"0123456789\",b,a&a,c,b&b,d,c&c,e,d&d,f,e&e,g,f&f,h,g&g,i,h&h,j,i&i,k,j&j,l,k&k,m,l&l,m)");
    b.set("A3", "=LET(a,\"0123456789\",b,a&a,c,b&b,d,c&c,e,d&d,f,e&e,g,f&f,h,g&g,i,h&h,j,i&i,k,j&j,l,k&k,l)");
    b.recalc();
    EXPECT_EQ(b.get("A2"), "#VALUE!");      // 40,960 units
    EXPECT_EQ(b.get("A3").size(), 20482u);  // 20,480 characters and the quotes
}

TEST(Limits, RangeArraysAreCapped) {
    Book b;
    b.set("XFD1048576", "1");
    b.set("A1", "=A:XFD*1");       // clipped to the used extent: the whole sheet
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

// A whole-column read is clipped to the used part of the sheet, spills
// included; a formula's own spill once widened its own read, a row per
// evaluation, and the recalculation ran on over the whole sheet.
TEST(Limits, OwnSpillDoesNotWidenWhatAFormulaReads) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> inputs;
        std::vector<std::pair<const char*, const char*>> want;
        std::size_t covered;  // cells spilled into
    };
    const Case cases[] = {
        // A1 is blocked by A2, whose read ends at the used row 2.
        {{{"A1", "=AA:BS"}, {"A2", "=AA:BS"}}, {{"A1", "#SPILL!"}, {"A2", "0"}, {"AS3", "0"}, {"A4", "<empty>"}}, 89},
        {{{"C1", "1"}, {"B5", "=C:C"}}, {{"B5", "1"}, {"B9", "0"}, {"B10", "<empty>"}}, 4},
        // Another formula's spill still counts.
        {{{"A1", "=SEQUENCE(70000)"}, {"B1", "=SUM(A:A)"}}, {{"B1", "2450035000"}}, 69999},
    };
    for (const Case& c : cases) {
        Book b;
        for (auto [cell, text] : c.inputs) b.set(cell, text);
        b.recalc();
        std::string label = c.inputs.back().second;
        for (auto [cell, shown] : c.want) EXPECT_EQ(b.get(cell), shown) << label << " " << cell;
        EXPECT_EQ(b.wb.sheets[0].spill_anchors.size(), c.covered) << label;
    }
}

TEST(Limits, DamagedFunctionIdGivesAnErrorValue) {
    Book b;
    tavrinel_calc::ast::Func f{tavrinel_calc::ast::SharedText("BOGUS"), std::uint16_t(1000)};
    auto expr = std::make_shared<const tavrinel_calc::ast::Expr>(tavrinel_calc::ast::call(f, {}));
    b.wb.set_formula_expr(0, 0, 0, expr);
    b.recalc();
    EXPECT_EQ(b.get("A1"), "#NAME?");
}

namespace deep {

std::string a1(int row) {
    return "A" + std::to_string(row);
}

// A number or #CALC!: what a formula deeper than the stack may answer.
bool number_or_calc(const std::string& shown) {
    return shown == "#CALC!" || (!shown.empty() && shown[0] != '#' && shown[0] != '"' && shown != "<empty>");
}

// Each cell nests a hundred levels of its own and reads the next on demand:
// the two depths multiply, and only the stack check bounds the product.
void minus_chain(Book& b, int cells) {
    for (int r = 1; r < cells; ++r)
        b.set(a1(r), "=" + std::string(100, '-') + "INDIRECT(\"A" + std::to_string(r + 1) + "\")+1");
    b.set(a1(cells), "=1");
}

TEST(Limits, DeepEvaluationAnswersInsteadOfOverflowing) {
    struct Case {
        const char* what;
        std::function<void(Book&)> setup;
        const char* cell;
        const char* exact;  // nullptr: a number or #CALC!
    };
    const Case cases[] = {
        {"self-calling lambda", [](Book& b) { b.set("A1", "=LET(f,LAMBDA(f,n,IF(n=0,0,1+f(f,n-1))),f(f,1000))"); },
         "A1", "1000"},
        {"lambda past the call limit",
         [](Book& b) { b.set("A1", "=LET(f,LAMBDA(f,n,IF(n=0,0,1+f(f,n-1))),f(f,1024))"); }, "A1", "#CALC!"},
        {"nested let",
         [](Book& b) {
             std::string f = "=";
             for (int i = 0; i < 390; ++i) f += "LET(_x" + std::to_string(i) + "," + std::to_string(i) + ",";
             f += "_x389";
             f += std::string(390, ')');
             b.set("A1", f);
         },
         "A1", "389"},
        {"names calling names",
         [](Book& b) {
             for (int i = 0; i < 1'100; ++i) {
                 auto ok =
                     b.wb.define_name("nm_" + std::to_string(i), std::nullopt, "=nm_" + std::to_string(i + 1) + "+1");
                 ASSERT_TRUE(ok);
             }
             b.set("A1", "=nm_0");
         },
         "A1", "#CALC!"},
    };
    for (const Case& k : cases) {
        Book b;
        k.setup(b);
        b.recalc();
        std::string got = b.get(k.cell);
        if (k.exact)
            EXPECT_EQ(got, k.exact) << k.what;
        else
            EXPECT_TRUE(number_or_calc(got)) << k.what << ": " << got;
    }
}

// Every cell of the chain is a number or #CALC!, whichever depth the stack
// allowed; the head is past any stack and the depth limit.
TEST(Limits, DeepChainCellsAreNumbersOrCalc) {
    Book b;
    minus_chain(b, 25'000);
    b.recalc();
    EXPECT_EQ(b.get("A1"), "#CALC!");
    EXPECT_EQ(b.get("A25000"), "1");
    for (int r = 1; r <= 25'000; r += 97) EXPECT_TRUE(number_or_calc(b.get(a1(r)))) << r;
}

struct ThreadEval {
    Book* book;
    const tavrinel_calc::ast::Expr* expr;
    std::string out;
};

void* eval_on_thread(void* p) {
    auto* t = static_cast<ThreadEval*>(p);
    tavrinel_calc::eval::Eval ev(t->book->wb, 0, 0, 5);
    t->out = show(ev.implicit(ev.eval(*t->expr)));
    return nullptr;
}

// A caller that evaluates on a thread of its own, with a small stack, gets
// an answer too: the check reads that thread's own stack.
TEST(Limits, EvaluationOnASmallStackAnswers) {
    Book b;
    minus_chain(b, 3'000);
    auto head = tavrinel_calc::parser::parse_root("=A1", false);
    ASSERT_TRUE(head);
    for (std::size_t stack : {std::size_t(256) << 10, std::size_t(8) << 20}) {
        b.wb.mark_all_dirty();
        ThreadEval call{&b, &*head, {}};
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, stack);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attr, eval_on_thread, &call), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
        EXPECT_TRUE(number_or_calc(call.out)) << stack << ": " << call.out;
    }
}

}  // namespace deep

namespace budget {

using tavrinel_calc::eval::ArrayBudget;

// =LET(a,range*1,b,a+0,...): each binding keeps an array alive. With a
// budget of five such arrays the sixth cannot be built; a formula that uses
// it answers #CALC!, one that uses only the first ones its value.
TEST(Limits, LiveArraysStayWithinTheBudget) {
    struct Case {
        const char* formula;
        const char* want;
    };
    const Case cases[] = {
        {"=LET(a,B1:B1000*1,b,a+0,c,b+0,d,c+0,@d)", "1"},
        {"=LET(a,B1:B1000*1,b,a+0,c,b+0,d,c+0,e,d+0,f,e+0,g,f+0,@g)", "#CALC!"},
        {"=LET(a,B1:B1000*1,b,a+0,c,b+0,d,c+0,e,d+0,f,e+0,g,f+0,1)", "1"},
        {"=(B1:B1000*1)+(B1:B1000*1)+(B1:B1000*1)+(B1:B1000*1)+(B1:B1000*1)+(B1:B1000*1)", "6"},
        {"=((((((B1:B1000*1)+1)+1)+1)+1)+1)+1", "7"},
        {"=MAP(B1:B1000,LAMBDA(x,x))+MAP(B1:B1000,LAMBDA(x,x))", "2"},
        {"=REDUCE(0,B1:B1000,LAMBDA(a,v,a+v))", "1000"},
    };
    for (const Case& k : cases) {
        Book b;
        for (int r = 1; r <= 1000; ++r) b.set("B" + std::to_string(r), "1");
        b.wb.array_budget = 5 * 1000 * sizeof(tavrinel_calc::value::Value) + 1000;
        b.set("A1", k.formula);
        b.recalc();
        EXPECT_EQ(b.get("A1"), k.want) << k.formula;
    }
}

// The budget's own bookkeeping: what is built is charged, what is freed or
// kept as a cell's result is given back.
TEST(Limits, BudgetChargesAndGivesBack) {
    using namespace tavrinel_calc;
    auto budget = std::make_shared<ArrayBudget>(1'000'000);
    eval::BudgetScope scope(budget);
    EXPECT_TRUE(eval::array_fits(1'000));
    EXPECT_FALSE(eval::array_fits(1'000'000));
    EXPECT_FALSE(eval::array_fits(eval::MAX_ARRAY_ELEMENTS + 1));
    {
        value::Value a = eval::array_result(value::Array(100, 100));
        EXPECT_EQ(budget->live(), 10'000 * sizeof(value::Value));
        EXPECT_FALSE(eval::array_fits(40'000));
        value::Value copy = a;
        a = value::Value();
        EXPECT_EQ(budget->live(), 10'000 * sizeof(value::Value));
    }
    EXPECT_EQ(budget->live(), 0u);
    value::Value kept = eval::array_result(value::Array(10, 10));
    eval::keep(kept);
    EXPECT_EQ(budget->live(), 0u);
    value::Value t = eval::text_result(std::string(1'000, 'x'));
    EXPECT_GT(budget->live(), 1'000u);
    t = value::Value();
    EXPECT_EQ(budget->live(), 0u);
    EXPECT_EQ(show(eval::text_result(std::string(999'999, 'x'))), "#VALUE!");  // past the text cap first
    ArrayBudget small(100);
    EXPECT_FALSE(small.fits(101));
    EXPECT_TRUE(small.fits(100));
}

}  // namespace budget

// One cap for every text a formula builds: 32,767 UTF-16 units, else #VALUE!.
TEST(Limits, TextCapCountsUtf16Units) {
    using tavrinel_calc::eval::text_result;
    struct Case {
        std::string text;
        const char* want;  // nullptr: the text itself
    };
    const std::string e_acute = "\u00e9";
    const std::string emoji = "\U0001F600";
    std::string pairs;
    for (int i = 0; i < 16'383; ++i) pairs += emoji;
    const Case cases[] = {
        {std::string(32'767, 'x'), nullptr},
        {std::string(32'768, 'x'), "#VALUE!"},
        {[&] {
             std::string s;
             for (int i = 0; i < 32'767; ++i) s += e_acute;
             return s;
         }(),
         nullptr},
        {pairs + "x", nullptr},      // 32,767 units in 65,533 bytes
        {pairs + emoji, "#VALUE!"},  // 32,768 units
        {"", nullptr},
    };
    for (const Case& k : cases) {
        auto v = text_result(std::string(k.text));
        if (k.want)
            EXPECT_EQ(show(v), k.want) << k.text.size();
        else
            EXPECT_TRUE(v.is_text() && v.text_view() == k.text) << k.text.size();
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
