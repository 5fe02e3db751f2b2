#pragma once
// Random linear sheet models: the variables in row 1, the objective in A2,
// one row's formula in A3 down, a right side typed or held in column B. The
// same models go to Calc's solver on saved files and through our dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/frame_harness.h"

namespace sheet_models {

struct SheetModel {
    bool maximise = true;
    std::size_t n = 0;
    std::vector<double> c;
    struct Row {
        std::vector<double> a;
        double rhs = 0;
        bool in_cell = false;
    };
    std::vector<Row> rows;
    std::vector<int> start;  // the variables' values before the solve
};

inline std::string g17(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// As typed on a Russian locale: a decimal comma.
inline std::string ru(double x) {
    std::string s = g17(x);
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

inline std::string linear(const std::vector<double>& a) {
    std::string f = "=0";
    for (std::size_t j = 0; j < a.size(); ++j)
        f += "+" + ru(a[j]) + "*" + tavrinel_vizaza::grid::col_name(static_cast<std::uint32_t>(j)) + "1";
    return f;
}

// Maximising over <= rows with a bounding sum, or minimising a positive cost
// over >= rows each with a positive coefficient: every model has an optimum.
inline std::vector<SheetModel> make(std::uint32_t seed, int count) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return static_cast<double>(lo + static_cast<int>(rng() % (hi - lo + 1))); };
    std::vector<SheetModel> models;
    for (int p = 0; p < count; ++p) {
        SheetModel g;
        g.maximise = p % 3 != 2;
        g.n = 2 + rng() % 4;
        for (std::size_t j = 0; j < g.n; ++j) g.c.push_back(g.maximise ? pick(-2, 9) : pick(1, 9));
        const std::size_t m = 1 + rng() % 5;
        for (std::size_t i = 0; i < m; ++i) {
            SheetModel::Row row;
            for (std::size_t j = 0; j < g.n; ++j) row.a.push_back(pick(0, 9));
            if (!g.maximise) row.a[rng() % g.n] = pick(1, 9);
            row.rhs = pick(10, 120) / 2;
            row.in_cell = rng() % 2;
            g.rows.push_back(row);
        }
        if (g.maximise) g.rows.push_back({std::vector<double>(g.n, 1.0), pick(5, 40), false});
        for (std::size_t j = 0; j < g.n; ++j) g.start.push_back(static_cast<int>(rng() % 3));
        models.push_back(std::move(g));
    }
    return models;
}

inline void fill(tavrinel_vizaza::app::App& a, const SheetModel& g) {
    for (std::size_t j = 0; j < g.n; ++j)
        ASSERT_TRUE(a.book.set_input(0, 0, static_cast<std::uint32_t>(j), std::to_string(g.start[j])));
    ASSERT_TRUE(a.book.set_input(0, 1, 0, linear(g.c)));
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
        const auto r = static_cast<std::uint32_t>(2 + i);
        ASSERT_TRUE(a.book.set_input(0, r, 0, linear(g.rows[i].a)));
        if (g.rows[i].in_cell) ASSERT_TRUE(a.book.set_input(0, r, 1, ru(g.rows[i].rhs)));
    }
}

inline std::string rhs_text(const SheetModel& g, std::size_t i) {
    return g.rows[i].in_cell ? "B" + std::to_string(3 + i) : ru(g.rows[i].rhs);
}

// The model as the dialog below fills it in.
inline tavrinel_vizaza::solver::SolverModel direct(const SheetModel& g) {
    namespace solver = tavrinel_vizaza::solver;
    solver::SolverModel m;
    m.objective = "A2";
    m.variables = "A1:" + tavrinel_vizaza::grid::col_name(static_cast<std::uint32_t>(g.n - 1)) + "1";
    m.goal = g.maximise ? solver::Goal::Max : solver::Goal::Min;
    for (std::size_t i = 0; i < g.rows.size(); ++i)
        m.constraints.push_back({"A" + std::to_string(3 + i), rhs_text(g, i),
                                 g.maximise ? solver::ConstraintKind::Le : solver::ConstraintKind::Ge});
    return m;
}

inline void click_node(frame_test::Window& w, std::string_view name) {
    const auto n = frame_test::node_named(w, name);
    ASSERT_TRUE(n) << name;
    w.wait(600);  // apart from the last click: not a double click
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    w.frame();
    w.frame();
}

// The model typed into the solver dialog as a person fills it, then
// "Найти решение" and the result screen's OK, keeping the solution.
inline void solve_through_dialog(frame_test::Window& w, const SheetModel& g) {
    namespace key = tavrinel_platform::key;
    w.app.cursor = w.app.anchor = {40, 12};  // a blank cell: no objective proposed
    w.app.open_solver();
    w.frame();
    ASSERT_TRUE(w.app.solver_dialog);
    ASSERT_EQ(w.app.solver_dialog->objective.text, "");
    w.type("A2");
    w.key(key::Tab);
    w.frame();
    w.type("A1:" + tavrinel_vizaza::grid::col_name(static_cast<std::uint32_t>(g.n - 1)) + "1");
    w.frame();
    click_node(w, g.maximise ? "Максимум" : "Минимум");
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
        click_node(w, "Добавить");
        ASSERT_TRUE(w.app.solver_dialog->con);
        click_node(w, g.maximise ? "Отношение <=" : "Отношение >=");
        w.type("A" + std::to_string(3 + i));
        w.key(key::Tab);
        w.frame();
        w.type(rhs_text(g, i));
        w.key(key::Enter);
        w.frame();
        w.frame();  // drawn once without the closed constraint dialog
        ASSERT_FALSE(w.app.solver_dialog->con) << (w.app.notice ? w.app.notice->text : "");
    }
    ASSERT_EQ(w.app.solver_dialog->model.constraints.size(), g.rows.size());
    EXPECT_TRUE(w.app.solver_dialog->model.non_negative);
    EXPECT_FALSE(w.app.solver_dialog->model.nonlinear);
    w.key(key::Enter);
    w.frame();
    // The search runs as a job: its card until it ends.
    app_test::finish_bulk(w.app);
    w.frame();
    ASSERT_TRUE(w.app.solver_dialog && w.app.solver_dialog->outcome);
    ASSERT_TRUE(w.app.solver_dialog->outcome->found) << w.app.solver_dialog->outcome->message;
    w.key(key::Enter);
    w.frame();
    ASSERT_FALSE(w.app.solver_dialog);
}

}  // namespace sheet_models
