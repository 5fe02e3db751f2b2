// Each piece the evaluation dialog computes, set beside LibreOffice Calc's
// value of the same piece typed into a cell, in one soffice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/model/refs.h"
#include "tavrinel-vizaza/model/typed_values.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// The first character of the value tells its kind: # for an error, a double quote for text,
// anything else for a number or a logical value. Piece and value are cut from two different texts,
// the formula before and after the step.
struct Piece {
    std::string formula;  // the dialog's text before the step
    std::string piece;
    std::string value;  // what the step wrote back
};

TEST(OfficeAudit, EvaluatedPiecesEqualCalcsValues) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    App a = blank_app();
    const std::vector<std::pair<std::string, std::string>> data = {
        {"A1", "2"}, {"A2", "3,5"}, {"A3", "-4"}, {"B1", "текст"}, {"B2", "10"}, {"B3", "0"},
    };
    for (const auto& [ref, text] : data) {
        const auto at = tavrinel_vizaza::refs::CellRef::parse(ref);
        ASSERT_TRUE(at && a.book.set_input(0, at->row, at->col, text));
    }
    const std::vector<std::string> formulas = {
        "=A1+SUM(A1:A3)*2", "=ROUND(A2*3;1)+ABS(A3)", "=IF(A1>B3;B2/4;0)", "=MAX(A1;A2)-MIN(A1:A3)",
        "=B1&\" и \"&A1",   "=LEN(B1)+(A1*(A2-A3))",  "=B2/B3+1",          "=AVERAGE(A1:A3;B2)*POWER(A1;3)",
        "=A1>A2",
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const auto row = static_cast<std::uint32_t>(10 + i);
        ASSERT_TRUE(a.book.set_input(0, row, 5, formulas[i])) << formulas[i];
        // open_eval_dialog takes no cell, so the selection is put on the formula first.
        a.cursor = a.anchor = {row, 5};
        ASSERT_TRUE(a.open_eval_dialog()) << formulas[i];
        // The guard ends the loop after 20 steps, so a dialog that fails to finish can't hang the
        // test.
        for (int guard = 0; guard < 20 && !a.eval_dialog->finished; ++guard) {
            // The range and the text are copied before eval_step, which rewrites the dialog's
            // formula. Both ranges are begin and end offsets: {1, 3} in "=A1>A2" is the piece A1.
            // The old range fits only the old text, and the range in last only the new one.
            const auto step = *a.eval_dialog->step;
            const std::string before = a.eval_dialog->formula;
            ASSERT_TRUE(a.eval_step()) << before;
            const auto& d = *a.eval_dialog;
            pieces.push_back({before, before.substr(step.first, step.second - step.first),
                              d.formula.substr(d.last->first, d.last->second - d.last->first)});
        }
    }
    // Each piece as a formula of its own, far from the data, for Calc.
    std::string input;
    const fs::path file = scratch(".xlsx");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Rows from 100 in column 20 stay clear of the inputs in A1:B3 and of the formulas in rows
        // 10 to 18.
        const auto row = static_cast<std::uint32_t>(100 + i);
        ASSERT_TRUE(a.book.set_input(0, row, 20, "=" + pieces[i].piece)) << pieces[i].piece;
        input += std::to_string(row) + "\t20\n";
    }
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    const auto lines = vizaza_test::run_reference("office/office_audit_reference.py", file.string() + "\n" + input);
    fs::remove(file);
    ASSERT_EQ(lines.size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const std::string& calc = lines[i];
        const std::string what = p.piece + " of " + p.formula + ": ours " + p.value + ", Calc " + calc;
        // Only the fact of an error is compared, not which error it is.
        if (p.value.starts_with('#')) {
            EXPECT_TRUE(calc.starts_with("E\t")) << what;
        } else if (p.value.starts_with('"')) {
            ASSERT_TRUE(calc.starts_with("S\t")) << what;
            std::string text;
            // Drops the outer quotes and turns each doubled quote into one: for "a""b" the loop
            // takes a, takes the first inner quote, skips the second and takes b.
            for (std::size_t k = 1; k + 1 < p.value.size(); ++k) {
                text += p.value[k];
                if (p.value[k] == '"') ++k;
            }
            EXPECT_EQ(calc.substr(2), text) << what;
        } else {
            ASSERT_TRUE(calc.starts_with("N\t")) << what;
            const double theirs = std::stod(calc.substr(2));
            double ours = 0;
            // Calc hands logical values back as the numbers 1 and 0.
            if (p.value == "ИСТИНА" || p.value == "ЛОЖЬ") {
                ours = p.value == "ИСТИНА" ? 1 : 0;
            } else {
                // The dialog writes numbers with a decimal comma, at which std::stod could stop,
                // so the application's own parser reads them.
                const auto parsed = tavrinel_vizaza::fill::parse_number(p.value);
                ASSERT_TRUE(parsed) << what;
                ours = *parsed;
            }
            // The margin is relative for results above 1 and absolute below, where a relative one
            // would shrink to nothing near 0.
            EXPECT_NEAR(ours, theirs, 1e-9 * std::max(1.0, std::fabs(theirs))) << what;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
