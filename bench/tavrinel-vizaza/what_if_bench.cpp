// The what-if tools beside their peers, in one run: the engine on a
// 200-variable, 1,000-row program beside scipy's linprog (HiGHS) on the same
// matrix, and the whole solver run on that model as a sheet; a two-variable
// integer model with no integer point beside scipy's milp; a 100 × 100
// two-variable data table; goal seek over a chain of 10,000 formulas. The
// LibreOffice rows (its table operation and seekGoal) run through
// python3-uno in what_if_peers.py.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <variant>

#include "median.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/grid.h"
#include "tavrinel-vizaza/model/solver.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace solver = tavrinel_vizaza::solver;
namespace grid = tavrinel_vizaza::grid;

constexpr int ROUNDS = 5;
constexpr std::size_t VARIABLES = 200;
constexpr std::size_t ROWS = 1000;
constexpr unsigned SEED = 45201;

solver::Lp capped_program() {
    std::mt19937 rng(SEED);
    solver::Lp lp;
    for (std::size_t j = 0; j < VARIABLES; ++j) lp.objective.push_back(static_cast<double>(rng() % 19) - 4);
    for (std::size_t i = 0; i < ROWS; ++i) {
        solver::Row row;
        for (std::size_t j = 0; j < VARIABLES; ++j) row.coefficients.push_back(static_cast<double>(rng() % 10));
        row.rhs = static_cast<double>(50 + rng() % 1000);
        lp.constraints.push_back(std::move(row));
    }
    return lp;
}

void write_program(const solver::Lp& lp, const char* path) {
    FILE* f = std::fopen(path, "w");
    std::fprintf(f, "%zu %zu\n", lp.objective.size(), lp.constraints.size());
    for (double c : lp.objective) std::fprintf(f, "%g ", c);
    std::fprintf(f, "\n");
    for (const auto& r : lp.constraints) {
        std::fprintf(f, "%g", r.rhs);
        for (double a : r.coefficients) std::fprintf(f, " %g", a);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

std::string col(std::size_t c) {
    return grid::col_name(static_cast<std::uint32_t>(c));
}

app::App fresh() {
    auto made = app::App::make();
    if (!made) std::exit(1);
    app::App a = std::move(*made);
    a.reset_view();
    return a;
}

// A 100 × 100 two-variable table over =A1*B1+A1.
void data_table_row() {
    app::App a = fresh();
    (void)a.book.set_input(0, 0, 0, "1");
    (void)a.book.set_input(0, 0, 1, "1");
    (void)a.book.set_input(0, 2, 0, "=A1*B1+A1");
    for (std::uint32_t k = 1; k <= 100; ++k) {
        (void)a.book.set_input(0, 2, k, std::to_string(k));
        (void)a.book.set_input(0, 2 + k, 0, std::to_string(k));
    }
    std::size_t cells = 0;
    const double table = bench::median_seconds(
        ROUNDS,
        [&] {
            cells = a.run_data_table({2, 0, 102, 100}, "A1", "B1").value_or(0);
        },
        [&] { a.undo_step(); });
    std::printf("data table 100 × 100 (%zu results, one substitution pair each): %.0f ms\n", cells, table * 1e3);
}

// Goal seek: A1 the input, B1 = A1 + 1, each next cell the one above
// plus one, 10,000 in all; the last to reach 20,000.
void goal_seek_row() {
    app::App a = fresh();
    (void)a.book.set_input(0, 0, 0, "0");
    (void)a.book.set_input(0, 0, 1, "=A1+1");
    for (std::uint32_t r = 1; r < 10'000; ++r) (void)a.book.set_input(0, r, 1, "=B" + std::to_string(r) + "+1");
    const double seek = bench::median_seconds(
        ROUNDS, [&] { (void)a.run_goal_seek("B10000", "20000", "A1"); }, [&] { a.undo_step(); });
    std::printf("goal seek over a chain of 10,000 formulas: %.1f ms\n", seek * 1e3);
}

void office_rows() {
    const std::string cmd =
        "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/what_if_peers.py' --office " + std::to_string(ROUNDS);
    if (std::system(cmd.c_str()) != 0) std::printf("LibreOffice run failed\n");
}

}  // namespace

// No argument runs every row; "goal" or "table" runs that row alone (the
// peers' rows too), and "solver" the engine's rows beside scipy's, for a
// quick look at one tool.
int main(int argc, char** argv) {
    // Lines go out as they are made: the peers print between them.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string only = argc > 1 ? argv[1] : "";
    if (only == "goal") {
        goal_seek_row();
        office_rows();
        return 0;
    }
    if (only == "table") {
        data_table_row();
        office_rows();
        return 0;
    }
    const solver::Lp lp = capped_program();
    double value = 0;
    const double engine = bench::median_seconds(ROUNDS, [&] {
        const auto out = solver::solve_lp(lp);
        if (const auto* o = std::get_if<solver::Optimal>(&out)) value = o->value;
    });
    std::printf("engine, %zu variables × %zu rows: %.1f ms (optimum %.6g)\n", VARIABLES, ROWS, engine * 1e3, value);
    write_program(lp, "/tmp/vizaza-what-if-lp.txt");
    std::string cmd =
        "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/what_if_peers.py' --linprog /tmp/vizaza-what-if-lp.txt";
    if (std::system(cmd.c_str()) != 0) std::printf("linprog run failed\n");

    // Every relaxation feasible, no integer point (3x + 66y = 44): the search
    // ends at its caps.
    {
        const solver::Lp descent{{4.5, 4.5}, {{{0.375, 8.25}, solver::Rel::Eq, 5.5}}, {true, false}, {true, true}};
        bool capped = false;
        const double took = bench::median_seconds(
            ROUNDS, [&] { capped = std::holds_alternative<solver::NodeLimit>(solver::solve_lp(descent)); });
        std::printf("engine, integer model without an integer point: %.1f ms (%s)\n", took * 1e3,
                    capped ? "search limit" : "other outcome");
        cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/what_if_peers.py' --descent";
        if (std::system(cmd.c_str()) != 0) std::printf("milp run failed\n");
    }
    if (only == "solver") return 0;

    // The same program as a sheet: variables in row 1, each row's left side
    // a SUMPRODUCT over them, the objective another.
    {
        app::App a = fresh();
        const std::string vars = "$A$1:$" + col(VARIABLES - 1) + "$1";
        for (std::size_t j = 0; j < VARIABLES; ++j)
            (void)a.book.set_input(0, 1, static_cast<std::uint32_t>(j), std::to_string(lp.objective[j]));
        for (std::size_t i = 0; i < ROWS; ++i) {
            for (std::size_t j = 0; j < VARIABLES; ++j)
                (void)a.book.set_input(0, static_cast<std::uint32_t>(3 + i), static_cast<std::uint32_t>(j),
                                       std::to_string(lp.constraints[i].coefficients[j]));
            const std::string r = std::to_string(4 + i);
            (void)a.book.set_input(0, static_cast<std::uint32_t>(3 + i), static_cast<std::uint32_t>(VARIABLES),
                                   "=SUMPRODUCT(" + vars + ";$A$" + r + ":$" + col(VARIABLES - 1) + "$" + r + ")");
        }
        (void)a.book.set_input(0, 0, static_cast<std::uint32_t>(VARIABLES + 1),
                               "=SUMPRODUCT(" + vars + ";$A$2:$" + col(VARIABLES - 1) + "$2)");
        solver::SolverModel m;
        m.objective = col(VARIABLES + 1) + "1";
        m.variables = "A1:" + col(VARIABLES - 1) + "1";
        for (std::size_t i = 0; i < ROWS; ++i)
            m.constraints.push_back({col(VARIABLES) + std::to_string(4 + i), std::to_string(lp.constraints[i].rhs),
                                     solver::ConstraintKind::Le});
        // One evaluation: every variable cell written, each write recalculated.
        const auto one = std::chrono::steady_clock::now();
        for (std::size_t j = 0; j < VARIABLES; ++j) (void)a.book.set_input(0, 0, static_cast<std::uint32_t>(j), "1");
        const double eval = std::chrono::duration<double>(std::chrono::steady_clock::now() - one).count();
        std::printf(
            "one trial point (%zu writes with recalculation): %.0f ms; the simplex path's floor, %zu of "
            "them: %.1f s\n",
            VARIABLES, eval * 1e3, VARIABLES + 2, eval * static_cast<double>(VARIABLES + 2));
        for (std::size_t j = 0; j < VARIABLES; ++j) (void)a.book.set_input(0, 0, static_cast<std::uint32_t>(j), "");
        const auto start = std::chrono::steady_clock::now();
        const auto out = a.solve(m);
        const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("solver run on the sheet model (%zu evaluations of %zu writes each): %.0f ms, %s\n", VARIABLES + 2,
                    VARIABLES, run * 1e3, out ? out->summary.c_str() : out.error().c_str());
    }

    data_table_row();
    goal_seek_row();
    office_rows();
    return 0;
}
