#pragma once
// The what-if tools' dialogs: the data table, goal seek and the solver with
// its constraint dialog. The runs are `App` members (app/data_tools/).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"
#include "tavrinel-vizaza/model/grid.h"
#include "tavrinel-vizaza/model/solver_model.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

struct DataTableDialog {
    tavrinel_ui::textfield::LineEdit row_input;
    tavrinel_ui::textfield::LineEdit col_input;
    std::size_t focus = 0;  // 0 row input, 1 column input
    grid::Range range;
};

struct GoalSeekOutcome {
    double value = 0;
    bool found = false;
    std::string shown;  // the formula cell's displayed text after the run
};

struct GoalSeekDialog {
    tavrinel_ui::textfield::LineEdit formula;
    tavrinel_ui::textfield::LineEdit target;
    tavrinel_ui::textfield::LineEdit input;
    std::optional<GoalSeekOutcome> outcome;
    std::size_t focus = 1;
};

struct SolveOutcome {
    std::string message;
    std::string summary;  // "C4 = 12"
    bool found = false;
};

struct ConDialog {
    tavrinel_ui::textfield::LineEdit cells;
    tavrinel_ui::textfield::LineEdit rhs;
    std::size_t focus = 0;
    std::optional<std::size_t> index;  // the constraint being changed; none adds
    solver::ConstraintKind kind = solver::ConstraintKind::Le;
};

struct SolverDialog {
    tavrinel_ui::textfield::LineEdit objective;
    tavrinel_ui::textfield::LineEdit target;
    tavrinel_ui::textfield::LineEdit variables;
    std::size_t focus = 0;
    solver::SolverModel model;
    std::optional<std::size_t> selected;
    std::optional<ConDialog> con;
    std::optional<SolveOutcome> outcome;
    bool keep = true;
    std::uint64_t last_click = 0;  // for the list's double click
};

// A dialog field holding `text`, the caret at its end.
inline tavrinel_ui::textfield::LineEdit filled_field(std::string text) {
    tavrinel_ui::textfield::LineEdit e;
    e.set_text(text);
    return e;
}

namespace solver_dialog {

// The constraint dialog on constraint `index`, its texts in the fields.
ConDialog con_dialog(std::size_t index, const solver::Constraint& constraint);
// The accessible names of the three fields, in field order.
inline constexpr std::string_view FIELD_NAMES[3] = {"Оптимизировать целевую функцию", "Значение цели",
                                                    "Изменяя ячейки переменных"};
// The constraint list shows this many rows; the rest are counted.
inline constexpr std::size_t SHOWN_CONSTRAINTS = 5;
// "… и ещё 2" under a list of seven.
std::string more_line(std::size_t constraints);
// Accepting the constraint dialog's texts: the constraint, or the notice.
std::expected<solver::Constraint, std::string> accept(const ConDialog& dialog);

}  // namespace solver_dialog

namespace what_if {

// Draws the open goal-seek or data-table dialog, if any, and takes its input.
void frame(App& app, Pass& pass);
// One of the what-if dialogs is open.
bool open(const App& app);

}  // namespace what_if

// The solver dialog's screens and its constraint dialog for one frame;
// nothing while it is closed.
void solver_frame(App& app, Pass& pass);

inline constexpr std::string_view DATA_TABLE_DONE_TEXT = "Таблица данных: рассчитано ячеек — ";
inline constexpr std::string_view NOT_FOUND_TEXT = "Решение не найдено: показано ближайшее.";

// The result view's digits of a goal-seek value: 10 below 10, one fewer
// for each further digit of the integer part.
std::uint16_t goal_seek_places(double value);

}  // namespace tavrinel_vizaza::app
