// The solver on a window's workbook: the model's checks in their order, the
// simplex and nonlinear runs, the write-back and its one undo step, and the
// dialog's model kept per sheet.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/what_if.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using tavrinel_vizaza::solver::Constraint;
using tavrinel_vizaza::solver::Goal;
using tavrinel_vizaza::solver::SolverModel;
using K = tavrinel_vizaza::solver::ConstraintKind;

// Writes to sheet 0 by zero-based row and column. A failed ASSERT returns from this helper, not
// from the test that called it.
void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_TRUE(a.book.set_input(0, row, col, text)) << text;
}

// Empty, text and error cells give -1e300, a value no test expects, so a cell that is not a number
// fails the comparison instead of passing for zero.
double number(const App& a, std::uint32_t row, std::uint32_t col) {
    const auto v = a.book.value(0, row, col);
    const double* x = std::get_if<double>(&v);
    return x ? *x : -1e300;
}

// Shortens the cases: maximise unless told otherwise, with the remaining fields left at the
// defaults of SolverModel.
SolverModel model(std::string objective, std::string variables, std::vector<Constraint> constraints = {},
                  Goal goal = Goal::Max) {
    SolverModel m;
    m.objective = std::move(objective);
    m.variables = std::move(variables);
    m.constraints = std::move(constraints);
    m.goal = goal;
    return m;
}

// A1, B1 the variables, C1 = A1 + B1, D1 = A1, E1 = 3·A1 + 2·B1.
App production() {
    App a = blank_app();
    put(a, 0, 2, "=A1+B1");
    put(a, 0, 3, "=A1");
    put(a, 0, 4, "=3*A1+2*B1");
    return a;
}

TEST(SolverRun, Refusals) {
    App a = production();
    // A2 and B2 are there to be refused as variables, one for its formula and the other for its
    // text.
    put(a, 1, 0, "=1");
    put(a, 1, 1, "слово");
    // The cases follow the checks, and from the fourth on the objective E1 is valid, so the error
    // comes from a later part. A1:A201 also contains the formula in A2, yet the limit is what gets
    // reported: cells are counted before their contents are looked at. The last case has 1000 + 2
    // = 1002 constraints, one for each cell of a range.
    struct Case {
        SolverModel m;
        const char* error;
    } cases[] = {
        {model("C1:D1", "A1"), "«Оптимизировать целевую функцию» — укажите одну ячейку"},
        {model("?", "A1"), "«Оптимизировать целевую функцию» — укажите одну ячейку"},
        {model("A1", "B1"), "Целевая ячейка должна содержать формулу"},
        {model("E1", "A1;x"), "«Изменяя ячейки переменных»: «x» — не ссылка на ячейки"},
        {model("E1", "A1:A201"), "Изменяемых ячеек не больше 200"},
        {model("E1", "A2"), "Изменяемая ячейка A2 содержит формулу — нужны значения"},
        {model("E1", "B2"), "Изменяемая ячейка B2 должна быть числом или пустой"},
        {model("E1", "A1:B1", {{"C1", "q!", K::Le}}), "Ограничение «C1 <= Q!»: «q!» — не ссылка на ячейки"},
        {model("E1", "A1:B1", {{"A1:A3", "B1:B2", K::Le}}),
         "«A1:A3 <= B1:B2»: правая часть — число, одна ячейка или диапазон того же размера"},
        {model("E1", "A1:B1", {{"C1", "", K::Int}}),
         "«C1 = целое»: целочисленные ограничения — только для изменяемых ячеек"},
        {model("E1", "A1:B1", {{"A1:A1000", "0", K::Ge}, {"B1:B2", "1", K::Le}}), "Ограничений не больше 1000"},
    };
    for (const Case& c : cases) {
        const auto got = a.solve(c.m);
        ASSERT_FALSE(got) << c.error;
        EXPECT_EQ(got.error(), c.error);
    }
    SolverModel value = model("E1", "A1:B1");
    value.goal = Goal::Value;
    value.target = "много";
    EXPECT_EQ(a.solve(value).error(), "«Значение» цели должно быть числом");
    // An integer constraint is fine in itself; it is refused here because the nonlinear method is
    // chosen.
    SolverModel ints = model("E1", "A1:B1", {{"A1", "", K::Int}});
    ints.nonlinear = true;
    put(a, 0, 0, "4");
    // Read after the last put, so that a change seen below could come only from solve.
    const std::uint64_t revision = a.edit_revision;
    EXPECT_EQ(a.solve(ints).error(), book::SIMPLEX_ONLY_TEXT);
    EXPECT_EQ(a.edit_revision, revision);
    EXPECT_EQ(a.book.input(0, 0, 0), "4");
    EXPECT_TRUE(a.undo.empty());
}

TEST(SolverRun, LinearOptimumWrittenAsOneStep) {
    App a = production();
    put(a, 0, 0, "1");
    // Maximises 3A + 2B with A + B at most 4 and A at most 3. A earns more, so it goes to its
    // limit of 3 and B takes the remaining 1: 9 + 2 = 11.
    const auto got = a.solve(model("E1", "A1:B1", {{"C1", "4", K::Le}, {"D1", "3", K::Le}}));
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(got->found);
    EXPECT_EQ(got->message, "Решение найдено. Все ограничения и условия оптимальности выполнены.");
    EXPECT_EQ(got->summary, "E1 = 11");
    EXPECT_EQ(number(a, 0, 0), 3);
    EXPECT_EQ(number(a, 0, 1), 1);
    ASSERT_EQ(a.undo.size(), 1u);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.input(0, 0, 0), "1");
    // B1 was empty before the run, and undo must make it empty again, not 0.
    EXPECT_EQ(a.book.input(0, 0, 1), "");
}

TEST(SolverRun, Outcomes) {
    // A model without a solution is still a successful call: solve returns a result with found
    // false and a message, while errors are kept for models it refuses. The first case asks for A1
    // of at least 5 and at most 3, and the second leaves A1 with no upper limit.
    struct Case {
        const char* name;
        SolverModel m;
        const char* message;
        bool found;
    } cases[] = {
        {"infeasible", model("E1", "A1:B1", {{"D1", "5", K::Ge}, {"D1", "3", K::Le}}),
         "Поиск решения не может найти подходящего решения: ограничения несовместны.", false},
        {"unbounded", model("E1", "A1:B1", {{"D1", "1", K::Ge}}),
         "Значения целевой ячейки не сходятся: задача не ограничена — добавьте ограничения.", false},
        {"minimum", model("E1", "A1:B1", {{"C1", "2", K::Ge}}, Goal::Min),
         "Решение найдено. Все ограничения и условия оптимальности выполнены.", true},
    };
    for (const Case& c : cases) {
        App a = production();
        put(a, 0, 0, "1");
        put(a, 0, 1, "1");
        const auto got = a.solve(c.m);
        ASSERT_TRUE(got) << c.name << ": " << got.error();
        EXPECT_EQ(got->message, c.message) << c.name;
        EXPECT_EQ(got->found, c.found) << c.name;
        // Without a solution the cells must hold what was typed, and no step may be recorded.
        if (!c.found) {
            EXPECT_EQ(a.book.input(0, 0, 0), "1") << c.name;
            EXPECT_TRUE(a.undo.empty()) << c.name;
        }
    }
}

TEST(SolverRun, RightSidesAndBounds) {
    // 1,5 is a number; =G1 is a cell; with non-negativity on, a variable
    // with its own ≥ row may go below zero.
    App a = production();
    put(a, 0, 6, "2");
    // Minimising 3A + 2B pulls both variables down: A1 stops at its own row, -5, and B1 at zero.
    auto got =
        a.solve(model("E1", "A1:B1", {{"A1", "-5", K::Ge}, {"A1", "1,5", K::Le}, {"B1", "=G1", K::Le}}, Goal::Min));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(number(a, 0, 0), -5);
    EXPECT_EQ(number(a, 0, 1), 0);  // only ≤ 2: kept at zero or above
    // The same limits from the other side: the maximum takes A1 to 1.5 and B1 to 2, the value in
    // G1.
    got = a.solve(model("E1", "A1:B1", {{"A1", "1,5", K::Le}, {"B1", "=G1", K::Le}}));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(number(a, 0, 0), 1.5);
    EXPECT_EQ(number(a, 0, 1), 2);
}

TEST(SolverRun, IntegerAndBinary) {
    App a = production();
    // Maximises A + B with 3A + 2B at most 7. The points (0, 3) and (1, 2) both reach 3, so the
    // test looks at the sum in C1 and not at the variables.
    auto got = a.solve(model("C1", "A1:B1", {{"E1", "7", K::Le}, {"A1:B1", "", K::Int}}));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(number(a, 0, 2), 3);  // 2A + 2B ≤ 7 would give 3.5 without integers
    // With no constraint besides 0 or 1 for each variable, both become 1 and E1 is 3 + 2 = 5.
    got = a.solve(model("E1", "A1:B1", {{"A1:B1", "", K::Bin}}));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(number(a, 0, 4), 5);
}

TEST(SolverRun, NotLinearAndErrorsRestoreTheInputs) {
    App a = blank_app();
    put(a, 0, 0, "2");
    put(a, 0, 2, "=A1*A1");
    // Evaluates to 1 at the typed 2 but divides by zero at A1 = 1.
    put(a, 0, 3, "=1/(A1-1)");
    put(a, 0, 4, "=A1");
    // The constraint on E1 is linear; the square in the objective alone makes the model unfit for
    // the simplex method.
    auto got = a.solve(model("C1", "A1", {{"E1", "3", K::Le}}));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), book::NOT_LINEAR_TEXT);
    // Evaluating the model changes the variable cell, so a failed run has to put the typed value
    // back.
    EXPECT_EQ(a.book.input(0, 0, 0), "2");
    got = a.solve(model("E1", "A1", {{"D1", "3", K::Le}}));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), book::EVALUATION_TEXT);
    EXPECT_EQ(a.book.input(0, 0, 0), "2");
    // Text for a positive A1. A constraint cell that gives text ends the run with the same message
    // as one that gives an error.
    put(a, 0, 5, "=IF(A1>0;\"текст\";1)");
    got = a.solve(model("E1", "A1", {{"F1", "3", K::Le}}));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), book::EVALUATION_TEXT);
    EXPECT_TRUE(a.undo.empty());
}

TEST(SolverRun, Nonlinear) {
    App a = blank_app();
    put(a, 0, 0, "0");
    put(a, 0, 2, "=(A1-3)^2");
    SolverModel m = model("C1", "A1", {}, Goal::Min);
    m.nonlinear = true;
    const auto got = a.solve(m);
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(got->found);
    EXPECT_EQ(got->message, "Решение найдено: ограничения выполнены, достигнут локальный оптимум (нелинейный метод).");
    // The nonlinear search closes in on 3 by steps, so the result is compared within a tolerance
    // and not exactly.
    EXPECT_NEAR(number(a, 0, 0), 3, 1e-6);
    SolverModel contradict = model("A1", "A1", {{"A1", "5", K::Ge}, {"A1", "3", K::Le}});
    put(a, 0, 1, "=A1");
    // The objective must be a formula, so B1, which repeats A1, replaces the plain cell A1 the
    // model was built with.
    contradict.objective = "B1";
    contradict.nonlinear = true;
    // The first run left its own result in A1, so the value to be restored is that one and not the
    // 0 typed at the start.
    const std::string before = a.book.input(0, 0, 0);
    const auto failed = a.solve(contradict);
    ASSERT_TRUE(failed) << failed.error();
    EXPECT_FALSE(failed->found);
    EXPECT_EQ(failed->message, "Поиск решения не может найти допустимого решения нелинейным методом.");
    EXPECT_EQ(a.book.input(0, 0, 0), before);
}

TEST(SolverRun, NodeLimitMessages) {
    // 2Σx = 25 over 25 binaries has no solution: the node cap ends it.
    App a = blank_app();
    std::string sum = "=0";
    // Doubled terms make A2 even for any choice of zeros and ones, so it can never equal 25.
    for (std::uint32_t c = 0; c < 25; ++c) sum += "+2*" + grid::col_name(c) + "1";
    put(a, 1, 0, sum);
    put(a, 2, 0, "=A1");
    const auto got = a.solve(model("A3", "A1:Y1", {{"A2", "25", K::Eq}, {"A1:Y1", "", K::Bin}}),
                             tavrinel_vizaza::solver::Limits{.nodes = 200});
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->message, "Достигнут предел перебора: допустимое целочисленное решение не найдено.");
    EXPECT_FALSE(got->found);
    // At most 24 can be met, with up to twelve ones. With only 30 nodes the search may still stop
    // early, so the checks below allow for each way it can end.
    const auto best = a.solve(model("A3", "A1:Y1", {{"A2", "24", K::Le}, {"A1:Y1", "", K::Bin}}),
                              tavrinel_vizaza::solver::Limits{.nodes = 30});
    ASSERT_TRUE(best) << best.error();
    // The cap may be reached before any integer point turns up; there is then no best solution to
    // check, and the test is skipped.
    if (!best->found) GTEST_SKIP() << best->message;
    EXPECT_TRUE(best->message ==
                    "Достигнут предел перебора целочисленных вариантов: сохранено лучшее найденное "
                    "решение." ||
                best->message == "Решение найдено. Все ограничения и условия оптимальности выполнены.");
}

// Maximise 4.5·A1 + 4.5·B1 with 0.375·A1 + 8.25·B1 = 5.5, both integer,
// B1 ≥ 0 and A1 free: no integer point meets the equality, yet every
// relaxation is feasible. Find runs as a job on a copy and ends with its
// "no solution found"; the cells keep their inputs.
SolverModel descent() {
    // Times 8 the equality reads 3·A1 + 66·B1 = 44. The left side is divisible by 3 for integers
    // and 44 is not, so no integer point can meet it.
    SolverModel m = model("C1", "A1:B1", {{"D1", "5,5", K::Eq}, {"B1", "0", K::Ge}, {"A1:B1", "", K::Int}});
    // Leaves A1 free to go below zero; B1 is kept from that by its own row.
    m.non_negative = false;
    return m;
}

App descent_sheet() {
    App a = blank_app();
    put(a, 0, 2, "=4,5*A1+4,5*B1");
    put(a, 0, 3, "=0,375*A1+8,25*B1");
    return a;
}

TEST(SolverRun, FindRunsAsAJobAndADescentWithoutIntegerPointsEnds) {
    App a = descent_sheet();
    // Models are kept by sheet name, and open_solver fills the dialog from there, so this has to
    // come first.
    a.solver_models[a.book.sheet_name(0)] = descent();
    a.open_solver();
    a.solver_find();
    ASSERT_TRUE(a.bulk_job);
    // solver_find only starts the job; the outcome is in the dialog once the job has been run to
    // its end.
    finish_bulk(a);
    ASSERT_TRUE(a.solver_dialog && a.solver_dialog->outcome);
    EXPECT_FALSE(a.solver_dialog->outcome->found);
    EXPECT_EQ(a.solver_dialog->outcome->message,
              "Достигнут предел перебора: допустимое целочисленное решение не найдено.");
    EXPECT_EQ(a.book.input(0, 0, 0), "");
    EXPECT_TRUE(a.undo.empty());
}

TEST(SolverRun, AStoppedFindWritesNothing) {
    App a = descent_sheet();
    a.solver_models[a.book.sheet_name(0)] = descent();
    a.open_solver();
    // Holds the job back so that the cancel request reaches it before it can finish.
    a.hold_jobs = true;
    a.solver_find();
    ASSERT_TRUE(a.bulk_job);
    a.bulk_job->cancel->request();
    finish_bulk(a);
    EXPECT_FALSE(a.bulk_job);
    ASSERT_TRUE(a.solver_dialog);
    // The dialog stays open for another try but shows no result, and the notice says the work was
    // discarded.
    EXPECT_FALSE(a.solver_dialog->outcome);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, tavrinel_vizaza::app::DISCARDED_TEXT);
    EXPECT_EQ(a.book.input(0, 0, 0), "");
    EXPECT_TRUE(a.undo.empty());
    // A refused model is told at once, with no job.
    a.solver_models[a.book.sheet_name(0)] = model("C1:D1", "A1");
    // Closes the dialog that still shows the earlier model, so the next open starts from the one
    // just stored.
    a.solver_dialog.reset();
    a.open_solver();
    a.solver_find();
    // Jobs are still held at this point, so one that had been started would be seen here: the
    // refusal comes before any job exists.
    EXPECT_FALSE(a.bulk_job);
    EXPECT_EQ(a.notice->text, "«Оптимизировать целевую функцию» — укажите одну ячейку");
}

TEST(SolverRun, WriteBackTidies) {
    App a = blank_app();
    put(a, 0, 1, "=A1*3");
    // 3·A1 = 0.9 gives 0.30000000000000004 before tidying.
    SolverModel m = model("B1", "A1", {});
    m.goal = Goal::Value;
    m.target = "0,9";
    const auto got = a.solve(m);
    ASSERT_TRUE(got) << got.error();
    // Compared as input text with its decimal comma, where leftover digits would show. A
    // comparison of numbers with a tolerance would miss them.
    EXPECT_EQ(a.book.input(0, 0, 0), "0,3");
}

TEST(SolverDialogRows, OpensWithTheActiveFormulaAndKeepsModels) {
    App a = production();
    // The active cell E1 holds a formula and is proposed as the objective, as an absolute
    // reference. An empty cell such as D4 below gives no proposal.
    select(a, 0, 4, 0, 4);
    a.open_solver();
    ASSERT_TRUE(a.solver_dialog);
    EXPECT_EQ(a.solver_dialog->objective.text, "$E$1");
    EXPECT_EQ(a.solver_dialog->target.text, "0");
    EXPECT_TRUE(a.solver_dialog->model.non_negative);
    select(a, 3, 3, 3, 3);
    a.solver_dialog.reset();
    a.open_solver();
    EXPECT_EQ(a.solver_dialog->objective.text, "");
    a.solver_models[a.book.sheet_name(0)] = model("C1", "A1:B1", {{"C1", "4", K::Le}});
    // The model stored for the sheet wins over a proposal from the active cell, even when a dialog
    // is already open.
    a.open_solver();
    EXPECT_EQ(a.solver_dialog->objective.text, "C1");
    EXPECT_EQ(a.solver_dialog->model.constraints.size(), 1u);
}

TEST(SolverDialogRows, ConstraintDialogAccepts) {
    using tavrinel_vizaza::app::ConDialog;
    namespace sd = tavrinel_vizaza::app::solver_dialog;
    auto con = [](const char* cells, const char* rhs, K kind) {
        ConDialog d;
        d.cells.text = cells;
        d.rhs.text = rhs;
        d.kind = kind;
        return d;
    };
    // Spaces around both fields are trimmed, and the decimal comma stays as typed.
    EXPECT_EQ(sd::accept(con(" A1 ", " 1,5 ", K::Le)).value(), (Constraint{"A1", "1,5", K::Le}));
    EXPECT_EQ(sd::accept(con("A1", "B2", K::Ge)).value(), (Constraint{"A1", "B2", K::Ge}));
    // A binary constraint has no right side, so whatever was typed there is dropped without being
    // checked. The same word with a comparison is refused below.
    EXPECT_EQ(sd::accept(con("A1", "что", K::Bin)).value(), (Constraint{"A1", "", K::Bin}));
    EXPECT_EQ(sd::accept(con("A1", "что", K::Le)).error(), "«Ограничение»: «что» — не ссылка на ячейки");
    EXPECT_EQ(sd::accept(con("", "1", K::Le)).error(), "Укажите ячейки");
    // The list has room for five constraints: seven leave 2 to mention, and five leave no line at
    // all.
    EXPECT_EQ(sd::more_line(7), "… и ещё 2");
    EXPECT_EQ(sd::more_line(5), "");
    // Opening an existing constraint for a change fills the fields from it and remembers its
    // index, which tells the dialog which one to replace.
    const ConDialog changed = sd::con_dialog(3, {"B1", "2", K::Eq});
    EXPECT_EQ(changed.index, 3u);
    EXPECT_EQ(changed.rhs.text, "2");
    EXPECT_EQ(changed.kind, K::Eq);
}

TEST(SolverDialogRows, RestoringTheOriginalUndoes) {
    // With "keep" off, both ways of closing the result must restore the old values, so OK and
    // Cancel are run on fresh sheets.
    for (bool ok : {true, false}) {
        App a = production();
        put(a, 0, 0, "1");
        a.solver_models[a.book.sheet_name(0)] = model("E1", "A1:B1", {{"C1", "4", K::Le}, {"D1", "3", K::Le}});
        a.open_solver();
        a.solver_find();
        finish_bulk(a);
        ASSERT_TRUE(a.solver_dialog && a.solver_dialog->outcome);
        // The solution is already in the cells while the result screen is open, so restoring means
        // taking back the solver's undo step.
        EXPECT_EQ(number(a, 0, 0), 3);
        a.solver_dialog->keep = false;
        a.close_solver_result(ok);
        EXPECT_FALSE(a.solver_dialog);
        EXPECT_EQ(a.book.input(0, 0, 0), "1");
    }
    App a = production();
    // Only a lower limit for A1, so the maximum has no end and the run writes nothing.
    a.solver_models[a.book.sheet_name(0)] = model("E1", "A1:B1", {{"D1", "1", K::Ge}});
    a.open_solver();
    a.solver_find();
    finish_bulk(a);
    ASSERT_TRUE(a.solver_dialog->outcome);
    EXPECT_FALSE(a.solver_dialog->outcome->found);
    a.close_solver_result(true);
    EXPECT_TRUE(a.undo.empty());
    // Closing must not undo when the solver recorded no step. An undo run by mistake would leave
    // something to redo.
    EXPECT_TRUE(a.redo.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
