// The solver's run from the dialog: the model checked against the sheet, the
// search (which puts the variable cells back) as a background job on a copy,
// the tidy write-back as one whole-workbook step; and the dialog's opening
// and result screen.
#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/what_if.h"
#include "tavrinel-vizaza/model/grid.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

// Takes a solver model from the dialog's text fields to a solution on the sheet. The dialog path
// runs open_solver, then solver_find, which validates the model and starts the search as a
// background job, then apply_solver_search, which hands the job's result to write_solution, and
// finally close_solver_result, which keeps or undoes it. App::solve does the same work in one call
// and searches the live book directly. Both paths share write_solution, so a solution reaches the
// window's book in one place. The state between the dialog steps lives in the optional
// solver_dialog, and each later step does nothing once it is empty.
inline constexpr std::string_view SOLVER_JOB_NAME = "Поиск решения";

// Runs on the calling thread and returns the first refusal, whether it comes from preparing,
// searching or writing. The open edit is committed first so that the model is checked against what
// the user typed.
std::expected<SolveOutcome, std::string> App::solve(const solver::SolverModel& model, const solver::Limits& limits) {
    commit_edit(0, 0);
    auto prepared = book::prepare_solver(book, active_sheet, model);
    if (!prepared) return std::unexpected(std::move(prepared.error()));
    auto searched = book::search_solver(book, *prepared, limits);
    if (!searched) return std::unexpected(std::move(searched.error()));
    return write_solution(*prepared, std::move(*searched));
}

std::expected<SolveOutcome, std::string> App::write_solution(const book::Prepared& prepared, book::Searched searched) {
    const std::uint32_t sheet = prepared.sheet;
    bool found = false;
    // Without a point nothing is written, and the outcome carries the search's message with found
    // left false.
    if (searched.point) {
        const std::vector<double>& x = *searched.point;
        if (auto failed = whole_book_step([&]() -> book::Result<> {
                for (std::size_t k = 0; k < prepared.variables.size() && k < x.size(); ++k) {
                    // x[k] belongs to prepared.variables[k], so both lists must keep the same
                    // order. The loop stops at the shorter of the two.
                    const auto [r, c] = prepared.variables[k];
                    if (auto done = book.set_input(sheet, r, c, fill::number_input(solver::tidy(x[k]))); !done) {
                        // Nothing half-written stays: the cells get their inputs back.
                        book::restore_variables(book, prepared);
                        return std::unexpected(done.error());
                    }
                }
                return {};
            }))
            return std::unexpected(std::move(*failed));
        found = true;
    }
    // Read after the write, so the text shows the objective at the solution, or its present value
    // when no point came back. Rows count from zero: column 1, row 4 is reported as "B5 = …".
    const std::string summary = grid::col_name(prepared.objective_col) + std::to_string(prepared.objective_row + 1) +
                                " = " + book.text(sheet, prepared.objective_row, prepared.objective_col);
    return SolveOutcome{std::move(searched.message), summary, found};
}

namespace solver_dialog {

ConDialog con_dialog(std::size_t index, const solver::Constraint& constraint) {
    return ConDialog{filled_field(constraint.cells), filled_field(constraint.rhs), 0, index, constraint.kind};
}

// Empty while all the constraints fit. Two more than SHOWN_CONSTRAINTS gives "… и ещё 2".
std::string more_line(std::size_t constraints) {
    if (constraints <= SHOWN_CONSTRAINTS) return {};
    return "… и ещё " + std::to_string(constraints - SHOWN_CONSTRAINTS);
}

std::expected<solver::Constraint, std::string> accept(const ConDialog& d) {
    namespace props = tavrinel_unicode::props;
    // Relies on the enum's order: the kinds up to Ge compare with a right-hand side. For the kinds
    // after it, text left in that field is dropped.
    const bool relation = d.kind <= solver::ConstraintKind::Ge;
    solver::Constraint out{std::string(props::trim_white_space(d.cells.text)),
                           relation ? std::string(props::trim_white_space(d.rhs.text)) : std::string(), d.kind};
    if (auto cells = solver::cells_of(out.cells); !cells) return std::unexpected(cells.error());
    // The right-hand side may be a number or cells. The number is tried first, so only other text
    // has to parse as a reference.
    if (relation && !fill::parse_number(out.rhs))
        if (auto right = solver::cells_of(out.rhs); !right) return std::unexpected("«Ограничение»: " + right.error());
    return out;
}

}  // namespace solver_dialog

void App::open_solver() {
    commit_edit(0, 0);
    const std::string name = book.sheet_name(active_sheet);
    solver::SolverModel model;
    // Models are stored by sheet name, and a stored one wins over the active cell.
    if (const auto stored = solver_models.find(name); stored != solver_models.end()) {
        model = stored->second;
    } else {
        const Cell at = active_cell();
        const std::string input = book.input(active_sheet, at.row, at.col);
        // Only a formula can be proposed as the objective. Column 1, row 4 becomes "$B$5"; a
        // constant or an empty cell leaves the field as a new model has it.
        if (!input.empty() && input.front() == '=')
            model.objective = "$" + grid::col_name(at.col) + "$" + std::to_string(at.row + 1);
    }
    SolverDialog d;
    d.objective = filled_field(model.objective);
    d.target = filled_field(model.target);
    d.variables = filled_field(model.variables);
    // Moved last, because the fields above are filled from the model's strings.
    d.model = std::move(model);
    solver_dialog = std::move(d);
}

void App::solver_find() {
    if (!solver_dialog) return;
    namespace props = tavrinel_unicode::props;
    SolverDialog& d = *solver_dialog;
    // The fields go back into the dialog's own model before anything can fail, so a refusal leaves
    // the dialog open with the trimmed entries.
    d.model.objective = props::trim_white_space(d.objective.text);
    d.model.target = props::trim_white_space(d.target.text);
    d.model.variables = props::trim_white_space(d.variables.text);
    const solver::SolverModel model = d.model;
    commit_edit(0, 0);
    auto prepared = book::prepare_solver(book, active_sheet, model);
    if (!prepared) {
        say(std::move(prepared.error()), true);
        return;
    }
    // The search runs on a copy: its probes write the copy's variable cells,
    // and the window's book only takes the point at the end.
    auto failed = start_background(std::string(SOLVER_JOB_NAME),
                                   [prepared = std::move(*prepared)](BookCopy copy, JobInputs& in) -> JobOutcome {
                                       auto work = open_copy(std::move(copy));
                                       if (!work) return std::unexpected(work.error());
                                       // The total is the search's work cap and the watch below
                                       // counts into shared.done, so the two together give the
                                       // progress.
                                       in.shared.total.store(solver::WORK_CAP);
                                       solver::Limits limits;
                                       limits.watch = {&in.cancel.flag(), nullptr, &in.shared.done};
                                       auto searched = book::search_solver(*work, prepared, limits);
                                       // Tested before the search's own error, so a cancelled job
                                       // reports the cancellation whatever the search returned.
                                       if (in.cancel.requested())
                                           return std::unexpected(std::string(JOB_CANCELLED_TEXT));
                                       if (!searched) return std::unexpected(std::move(searched.error()));
                                       return SolverSearch{prepared, std::move(*searched)};
                                   });
    if (failed) say(std::move(*failed), true);
}

bool App::apply_solver_search(SolverSearch& found) {
    // The dialog may have been closed while the job ran; the found point is then dropped and the
    // book stays as it was.
    if (!solver_dialog) return false;
    auto outcome = write_solution(found.prepared, std::move(found.searched));
    if (!outcome) {
        say(std::move(outcome.error()), true);
        return false;
    }
    solver_dialog->outcome = std::move(*outcome);
    solver_dialog->keep = true;
    return true;
}

void App::close_solver_result(bool ok) {
    if (!solver_dialog) return;
    // Worked out before the reset destroys the outcome. Only a written point is undone: ok with
    // keep set leaves it, while ok without keep, or a cancel, takes it back. undo_step names no
    // step, so the solution's step has to be the newest one.
    const bool undo_it = solver_dialog->outcome && solver_dialog->outcome->found && (!ok || !solver_dialog->keep);
    solver_dialog.reset();
    if (undo_it) undo_step();
}

}  // namespace tavrinel_vizaza::app
