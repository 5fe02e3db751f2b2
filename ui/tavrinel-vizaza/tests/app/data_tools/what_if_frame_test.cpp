// The what-if dialogs drawn in a window: the solver's fields by their
// accessible names, its keys and constraint list, the constraint dialog,
// and goal seek's fields and result view.
#include <functional>
#include <set>

#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using tavrinel_vizaza::solver::Constraint;
using K = tavrinel_vizaza::solver::ConstraintKind;

// Rows and columns count from zero. A failed assertion returns from this helper alone, so the
// calling test is marked failed but runs on.
void put(Window& w, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_TRUE(w.app.book.set_input(0, row, col, text)) << text;
}

// Clicks the middle of the named widget in the last drawn frame, then draws two frames so that the
// next lookup sees the result. A missing name fails the test without stopping its caller.
void click_node(Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    ASSERT_TRUE(n) << name;
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    w.frame();
    w.frame();
}

// The objective has the keyboard from the start. Tab goes to the variables and from there back to
// the objective with the caret at its end, so the "x" follows "c1". Escape closes the dialog but
// not the stored model, which the next opening reads back.
TEST(SolverDialogFrame, FieldsTabAndTyping) {
    Window w(blank_app());
    w.app.open_solver();
    w.frame();
    for (std::string_view name : {"Оптимизировать целевую функцию", "Изменяя ячейки переменных"})
        EXPECT_TRUE(node_named(w, name)) << name;
    EXPECT_FALSE(node_named(w, "Значение цели"));  // only with the value goal
    EXPECT_TRUE(node_named(w, "Параметры поиска решения"));
    w.type("c1");
    w.key(key::Tab);
    w.frame();
    w.type("a1:b1");
    w.key(key::Tab);
    w.frame();
    w.type("x");
    w.frame();
    EXPECT_EQ(w.app.solver_dialog->objective.text, "c1x");
    EXPECT_EQ(w.app.solver_dialog->variables.text, "a1:b1");
    // The model is stored under the sheet's name every frame.
    EXPECT_EQ(w.app.solver_models.at(w.app.book.sheet_name(0)).variables, "a1:b1");
    click_node(w, "Значение:");
    EXPECT_EQ(w.app.solver_dialog->model.goal, tavrinel_vizaza::solver::Goal::Value);
    ASSERT_TRUE(node_named(w, "Значение цели"));
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.solver_dialog);
    w.app.open_solver();
    w.frame();
    EXPECT_EQ(w.app.solver_dialog->objective.text, "c1x");
}

// An identity listed twice makes a reader's walk of the tree circle back
// to its first entry, so the fields after it are never reached.
TEST(SolverDialogFrame, EachNodeIsListedOnce) {
    // The three states differ in what is in the tree: the plain dialog, the same with the goal's
    // value field, and the constraint dialog open. Each runs in a window of its own.
    const std::function<void(Window&)> states[] = {
        [](Window&) {},
        [](Window& w) { click_node(w, "Значение:"); },
        [](Window& w) { click_node(w, "Добавить"); },
    };
    for (std::size_t i = 0; i < std::size(states); ++i) {
        Window w(blank_app());
        w.app.open_solver();
        w.frame();
        states[i](w);
        std::set<std::uint64_t> seen;
        std::size_t fields = 0;
        for (const auto& n : w.ia.access_nodes()) {
            // Inserting an identity already in the set reports false, which makes the second
            // listing fail with the node's name.
            EXPECT_TRUE(seen.insert(n.id.value).second) << i << ": " << n.name;
            fields += n.role == tavrinel_ui::ui::Role::Edit;
        }
        // An empty tree has no duplicates either; asking for two edit fields makes sure that there
        // was something to check.
        EXPECT_GE(fields, 2u) << i;
    }
}

TEST(SolverDialogFrame, SevenConstraintsShowFive) {
    Window w(blank_app());
    w.app.open_solver();
    for (int i = 1; i <= 7; ++i)
        w.app.solver_dialog->model.constraints.push_back({"A" + std::to_string(i), "1", K::Le});
    w.frame();
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(node_named(w, "A" + std::to_string(i) + " <= 1")) << i;
    EXPECT_FALSE(node_named(w, "A6 <= 1"));
    EXPECT_FALSE(node_named(w, "A7 <= 1"));
    // The line counts what the list leaves out: seven constraints less the five shown is 2.
    EXPECT_EQ(tavrinel_vizaza::app::solver_dialog::more_line(7), "… и ещё 2");
}

// One constraint dialog is taken through a kind with no right side, an add that leaves it open, a
// refused right side, and Escape. The solver dialog stays open beneath it throughout.
TEST(SolverDialogFrame, ConstraintDialog) {
    Window w(blank_app());
    w.app.open_solver();
    w.frame();
    click_node(w, "Добавить");
    ASSERT_TRUE(w.app.solver_dialog->con);
    EXPECT_TRUE(node_named(w, "Добавление ограничения"));
    EXPECT_TRUE(node_named(w, "Ограничение"));
    // Picking a relation leaves the keyboard in the cell field, so the text typed next is the left
    // side.
    click_node(w, "Отношение бин");
    EXPECT_FALSE(node_named(w, "Ограничение"));  // no right side for 0/1
    w.type("A1");
    w.frame();
    click_node(w, "Добавить");  // the dialog's own "Добавить": stays open, same kind
    ASSERT_TRUE(w.app.solver_dialog->con);
    EXPECT_EQ(w.app.solver_dialog->con->kind, K::Bin);
    // The 0/1 kind is stored with an empty right side.
    EXPECT_EQ(w.app.solver_dialog->model.constraints, (std::vector<Constraint>{{"A1", "", K::Bin}}));
    // This relation needs a right side again, so Tab below has a second field to reach.
    click_node(w, "Отношение <=");
    w.type("B1");
    w.key(key::Tab);
    w.frame();
    w.type("что-то");
    w.key(key::Enter);
    w.frame();
    // A bad right side: a notice, the dialog open with its texts.
    ASSERT_TRUE(w.app.solver_dialog->con);
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, "«Ограничение»: «что-то» — не ссылка на ячейки");
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.solver_dialog->con);
    // The refused constraint was not added: the list still holds just the 0/1 one.
    EXPECT_EQ(w.app.solver_dialog->model.constraints.size(), 1u);
}

TEST(SolverDialogFrame, ResultScreenRestores) {
    Window w(blank_app());
    put(w, 0, 0, "1");
    put(w, 0, 2, "=A1*2");
    // The model must be stored under the sheet's name before the dialog opens, since opening reads
    // it from there. C1 is twice A1 and A1 may not pass 4, so the search ends on that bound.
    w.app.solver_models[w.app.book.sheet_name(0)] = {"C1", "0", "A1", {{"A1", "4", K::Le}}};
    w.app.open_solver();
    w.frame();
    w.key(key::Enter);
    w.frame();
    // The search runs as a job: its card until it ends.
    app_test::finish_bulk(w.app);
    w.frame();
    ASSERT_TRUE(w.app.solver_dialog && w.app.solver_dialog->outcome);
    EXPECT_TRUE(node_named(w, "Результаты поиска решения"));
    // The values found are already in the sheet while the results are on show.
    EXPECT_EQ(w.app.book.input(0, 0, 0), "4");
    click_node(w, "Восстановить исходные значения");
    // The choice by itself changes just this flag; the old value returns when Enter closes the
    // results.
    EXPECT_FALSE(w.app.solver_dialog->keep);
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.solver_dialog);
    EXPECT_EQ(w.app.book.input(0, 0, 0), "1");
}

// A1 is four times B1, so the goal of 10 needs 2.5 in B1. The formula cell is already filled in
// from the active cell, and the first text typed goes to the goal's value.
TEST(GoalSeekFrame, FieldsAndResult) {
    Window w(blank_app());
    put(w, 0, 0, "=B1*4");
    w.app.open_goal_seek();
    w.frame();
    for (std::string_view name : {"Установить в ячейке", "Значение", "Изменяя значение ячейки"})
        EXPECT_TRUE(node_named(w, name)) << name;
    w.type("10");
    w.key(key::Tab);
    w.frame();
    w.type("b1");
    w.key(key::Enter);
    w.frame();
    w.frame();
    ASSERT_TRUE(w.app.goal_seek_dialog && w.app.goal_seek_dialog->outcome);
    EXPECT_TRUE(node_named(w, "Результат подбора параметра"));
    EXPECT_TRUE(node_named(w,
                           "Подбор параметра для ячейки A1 Решение найдено. Подбираемое значение: 10 "
                           "Текущее значение: 10 Ячейка B1 = 2,5"));
    w.key(key::Escape);  // "Отмена" takes the run back
    w.frame();
    EXPECT_FALSE(w.app.goal_seek_dialog);
    // B1 was empty before the run, and taking it back empties it again rather than leaving a zero.
    EXPECT_EQ(w.app.book.input(0, 0, 1), "");
    EXPECT_EQ(w.app.book.input(0, 0, 0), "=B1*4");
}

}  // namespace TAVRINEL_FILE_LOCAL
