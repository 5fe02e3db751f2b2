// The solver dialog filled in as a person does reaches the solution the model
// given whole reaches, on the sheet models that Calc's solver checks.
#include <gtest/gtest.h>

#include <cmath>

#include "app/data_tools/sheet_models.h"
#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

std::vector<double> values(const App& a, std::size_t n) {
    std::vector<double> out;
    for (std::uint32_t col = 0; col < n; ++col) {
        const auto v = a.book.value(0, 0, col);
        const double* x = std::get_if<double>(&v);
        out.push_back(x ? *x : NAN);
    }
    const auto v = a.book.value(0, 1, 0);
    const double* x = std::get_if<double>(&v);
    out.push_back(x ? *x : NAN);
    return out;
}

TEST(SolverDialog, SheetModelsReachWhatTheModelGivenWholeReaches) {
    const auto models = sheet_models::make(45202, 100);
    for (std::size_t k = 0; k < models.size(); ++k) {
        const auto& g = models[k];
        App direct = blank_app();
        sheet_models::fill(direct, g);
        if (HasFatalFailure()) return;
        const auto ours = direct.solve(sheet_models::direct(g));
        ASSERT_TRUE(ours) << k << ": " << ours.error();
        ASSERT_TRUE(ours->found) << k << ": " << ours->message;

        frame_test::Window w(blank_app());
        sheet_models::fill(w.app, g);
        if (HasFatalFailure()) return;
        sheet_models::solve_through_dialog(w, g);
        if (HasFatalFailure()) return;
        // The same engine on the same model: the same vertex, to the bit.
        EXPECT_EQ(values(w.app, g.n), values(direct, g.n)) << "model " << k;
        EXPECT_EQ(w.app.undo.size(), 1u) << "model " << k;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
