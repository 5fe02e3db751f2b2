// The what-if dialogs drawn each frame: goal seek and the data table through
// the shared modal routine, the solver's two screens and its constraint
// dialog by their own layout.
#include <cmath>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/routing.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;

// Draws and drives the goal-seek, data-table and solver dialogs once a frame, changing the dialog
// state held in `App` while it draws. Goal seek and the data table hand a drawing body and an
// accept step to the modal routines; the solver builds its panel from the small helpers here and
// lays its constraint dialog on top. A solver frame has a fixed order: paint and take presses,
// feed the keys to the focused field, copy the field texts into the model, then close or run. The
// solver helpers share one `SolverDialog` by reference, so code that resets it or its `con` must
// not touch the old reference afterwards.
const Id GOAL_SEEK = Id::of("vizaza.goal-seek");
const Id DATA_TABLE = Id::of("vizaza.data-table");
const Id SOLVER = Id::of("vizaza.solver");
const Id SOLVER_FIELDS = Id::of("vizaza.solver.field");
const Id CON = Id::of("vizaza.solver.constraint");
const TextStyle TEXT{13};
const TextStyle TITLE{13, Weight::SemiBold};
constexpr std::uint32_t COVER = 0x10182860;

// Trims the text and raises ASCII letters only, so " b4 " is shown as "B4". The bytes of a
// Cyrillic letter in UTF-8 all lie outside a to z and pass through unchanged.
std::string upper_trimmed(std::string_view text) {
    std::string out(tavrinel_unicode::props::trim_white_space(text));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The dialog is moved out of `app` for the length of the frame and put back only if it has to
// stay, so a path that forgets to put it back closes it. It has two views, the three inputs and
// the outcome, told apart by whether `outcome` is set.
void goal_seek_frame(App& app, Pass& pass) {
    GoalSeekDialog d = std::move(*app.goal_seek_dialog);
    app.goal_seek_dialog.reset();
    // Fixed before the modal routine runs, because the accept step fills `outcome` during the same
    // frame. The end of the function needs to know which view the user was answering, not which
    // one comes next.
    const bool result_view = d.outcome.has_value();
    bool switched = false;
    const ModalLook look{.title = result_view ? "Результат подбора параметра" : "Подбор параметра",
                         .width = 460,
                         .height = 300,
                         .shift_tab_back = true};
    const ModalEnd end = modal_frame(
        app, pass, GOAL_SEEK, look, d.focus,
        [&](ModalKit& kit) {
            auto& ui = pass.ui;
            const float x = kit.panel.x, y = kit.panel.y;
            if (!result_view) {
                const std::string_view labels[3] = {"Установить в ячейке:", "Значение:", "Изменяя значение ячейки:"};
                tavrinel_ui::textfield::LineEdit* editors[3] = {&d.formula, &d.target, &d.input};
                for (std::size_t i = 0; i < 3; ++i) {
                    const float row = y + 56 + 48 * static_cast<float>(i);
                    ui.painter.text(x + 20, row + 6, labels[i], TEXT, ui.color(colour::text));
                    kit.field(labels[i], *editors[i], {x + 220, row, 220, 30});
                }
                return;
            }
            // Reached only in the result view, where `outcome` is known to hold a value.
            const GoalSeekOutcome& o = *d.outcome;
            const std::string lines[5] = {
                "Подбор параметра для ячейки " + upper_trimmed(d.formula.text),
                o.found ? std::string("Решение найдено.") : std::string(NOT_FOUND_TEXT),
                "Подбираемое значение: " + std::string(tavrinel_unicode::props::trim_white_space(d.target.text)),
                "Текущее значение: " + o.shown,
                "Ячейка " + upper_trimmed(d.input.text) + " = " +
                    grid::format_ru_places(o.value, goal_seek_places(o.value)),
            };
            // The five drawn lines are also joined with spaces into one text, so the accessibility
            // entry reads the outcome as a single label.
            std::string joined;
            for (std::size_t i = 0; i < 5; ++i) {
                const bool warn = i == 1 && !o.found;
                ui.painter.text(x + 20, y + 50 + 28 * static_cast<float>(i), lines[i], TEXT,
                                ui.color(warn ? colour::danger : colour::text));
                joined += (i ? " " : "") + lines[i];
            }
            ui.interaction.label(GOAL_SEEK.with("outcome"), {x + 20, y + 50, 420, 140}, joined);
        },
        [&]() -> std::optional<std::string> {
            // Confirming the result view has nothing left to compute, so it is accepted at once
            // and the dialog goes away with the found value left in place.
            if (result_view) return std::nullopt;
            auto run = app.run_goal_seek(d.formula.text, d.target.text, d.input.text);
            // The error text is handed back as the reason for refusing, and neither `outcome` nor
            // `switched` changes, so the input view remains.
            if (!run) return std::move(run.error());
            d.outcome = std::move(*run);
            switched = true;
            return std::nullopt;
        });
    // A confirmation that has just produced an outcome also keeps the dialog, which then opens on
    // the result view next frame. Confirming the result view leaves `switched` false, so `d` is
    // dropped here.
    if (end == ModalEnd::Open || (end == ModalEnd::Confirmed && switched)) {
        app.goal_seek_dialog = std::move(d);
    } else if (end == ModalEnd::Cancelled && result_view) {
        // Cancelling the result view takes the run back as one undo step. Cancelling the input
        // view must not do so: nothing has been run yet, and the undo would hit an earlier edit of
        // the user.
        app.undo_step();
    }
}

// Needs `data_table_dialog` to be set, since the title reads its range before the modal step
// starts; `frame` checks this.
void data_table_frame(App& app, Pass& pass) {
    const std::string title = "Таблица данных — " + app.data_table_dialog->range.a1();
    const ModalLook look{.title = title, .width = 460, .height = 220};
    modal_step(
        app, pass, app.data_table_dialog, DATA_TABLE, look,
        [&](DataTableDialog& d, ModalKit& kit) {
            auto& ui = pass.ui;
            const std::string_view labels[2] = {"Подставлять значения по строкам в:",
                                                "Подставлять значения по столбцам в:"};
            tavrinel_ui::textfield::LineEdit* editors[2] = {&d.row_input, &d.col_input};
            for (std::size_t i = 0; i < 2; ++i) {
                const float row = kit.panel.y + 50 + 48 * static_cast<float>(i);
                ui.painter.text(kit.panel.x + 20, row + 6, labels[i], TEXT, ui.color(colour::text));
                kit.field(labels[i], *editors[i], {kit.panel.x + 280, row, 160, 30});
            }
        },
        [&](DataTableDialog& d) -> std::optional<std::string> {
            // The run returns either a cell count or an error text. The count goes into the
            // closing notice, so 12 cells end the text with "— 12"; an error is returned to the
            // modal step as the refusal.
            auto done = app.run_data_table(d.range, d.row_input.text, d.col_input.text);
            if (!done) return std::move(done.error());
            app.say(std::string(DATA_TABLE_DONE_TEXT) + std::to_string(*done), false);
            return std::nullopt;
        });
}

// The dark cover over the window and the eight shadows under a panel.
void cover_and_shadows(Pass& pass, Id id, const Rect& panel, bool cover) {
    // The panel is painted last, over the cover and the shadows, so callers must draw their
    // contents after this call.
    auto& ui = pass.ui;
    ui.interaction.block(id, pass.window);
    if (cover) ui.painter.fill_rect(pass.window, rgba(COVER));
    // Each rectangle is 1.875 wider on every side than the one before, from 1.875 up to 15, and
    // sits 10 lower than the panel. The faint layers overlap most near the panel, which makes the
    // shadow fade outwards. The corner radius grows by the same amount to keep the curves
    // parallel.
    for (int i = 0; i < 8; ++i) {
        const float grow = 1.875f * static_cast<float>(i + 1);
        ui.painter.fill_rrect({panel.x - grow, panel.y + 10 - grow, panel.w + 2 * grow, panel.h + 2 * grow}, 10 + grow,
                              rgba(0x10182808));
    }
    ui.painter.fill_rrect(panel, 10, ui.color(colour::surface));
}

// Draws a tick box with its label and reports a press; it never changes the value itself. That
// lets callers use it as a toggle, as for the non-negative option, or as one of a pair of choices,
// as for keep and restore.
bool check(Pass& pass, Id id, Rect r, std::string_view label, bool on) {
    auto& ui = pass.ui;
    const bool clicked = ui.interaction.hit_focusable(id, r, Cursor::Hand).clicked;
    ui.interaction.name(id, label);
    const Rect box{r.x, r.y + 4, 14, 14};
    ui.painter.stroke_rrect(box, 2, 1, ui.color(colour::text));
    if (on) ui.painter.icon("check", box.x + box.w / 2, box.y + box.h / 2, 12, ui.color(colour::text));
    ui.painter.text(r.x + 20, r.y + 4, label, TextStyle{12}, ui.color(colour::text));
    return clicked;
}

// Reports a press in this frame. `selected` only affects the look, so a row of these can act as a
// choice: the caller compares its state with each button's value.
bool button(Pass& pass, Id id, Rect r, std::string_view label, bool selected, bool primary = false) {
    return pass.ui.button(id, r, label, {}, 13, primary ? ButtonStyle::Primary : ButtonStyle::Outlined, selected)
        .clicked;
}

// One text field of the solver's dialogs: registered with its name and
// text, a press focuses it; the caret shows while `caret` holds. One
// accessibility entry only: a second under the same identity makes the
// tree's walk circle back to the first field.
bool text_box(Pass& pass, Id id, const tavrinel_ui::textfield::LineEdit& editor, Rect r, std::string_view name,
              bool focused, bool caret) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const bool pressed = ia.hit_focusable(id, r, Cursor::Text).clicked;
    ia.name(id, name);
    ia.set_role(id, tavrinel_ui::ui::Role::Edit);
    ia.set_value(id, editor.text);
    ui.painter.fill_rrect(r, 4, ui.color(colour::field));
    ui.painter.stroke_rrect(r, 4, 1, ui.color(focused ? colour::brand : colour::border));
    // Long text is cut off at the field's edge. The clip must be popped on the way out, or
    // whatever is drawn next would be cut to this field too.
    ui.push_clip(r);
    if (focused) draw_field_selection(pass, editor, r.x + 8, 0, r, TEXT);
    // Centres a line of 1.3 times the font size: for 13 in a field 30 high that is (30 - 16.9) /
    // 2, about 6.5 from the top. The left inset of 8 is shared with the selection and the caret,
    // so the three must change together.
    ui.painter.text(r.x + 8, r.y + (r.h - TEXT.size * 1.3f) / 2, editor.text, TEXT, ui.color(colour::text));
    const std::string_view before = std::string_view(editor.text).substr(0, std::min(editor.caret, editor.text.size()));
    if (focused && caret)
        ui.painter.fill_rect({r.x + 8 + ui.text_width(before, TEXT), r.y + 7, 1, r.h - 14}, ui.color(colour::text));
    ui.pop_clip();
    return pressed;
}

// Typing and the editing keys into one field; the keys it does not take
// are given back.
std::vector<KeyPress> edit_keys(Pass& pass, tavrinel_ui::textfield::LineEdit* field) {
    // Typed text goes in before the keys are handled. With a null `field` the text is dropped and
    // every key is returned, which is how the result screen listens for Enter and Escape.
    auto& ia = pass.ui.interaction;
    if (field)
        if (auto typed = modal_typed(ia.text)) field->insert(*typed);
    ia.text.clear();
    std::vector<KeyPress> rest;
    // The queue is emptied as it is read, so keys handled here are not seen again by code that
    // runs later in the frame. Those returned keep their order.
    for (const KeyPress& k : std::exchange(ia.keys, {}))
        if (!field || !modal_edit_key(pass, *field, k, false)) rest.push_back(k);
    if (field) modal_field_text(pass, *field);
    ia.clipboard.reset();
    return rest;
}

// Greedy word wrap measured in the dialog's text style. A word wider than `width` is not broken
// but gets a line of its own.
std::vector<std::string> wrapped(const Pass& pass, std::string_view text, float width) {
    // Starting with one empty line means `back()` is always valid, and an empty text gives one
    // blank line rather than none.
    std::vector<std::string> lines{""};
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        std::string candidate = lines.back().empty() ? std::string(word) : lines.back() + " " + std::string(word);
        if (!lines.back().empty() && pass.ui.text_width(candidate, TEXT) > width)
            lines.emplace_back(word);
        else
            lines.back() = std::move(candidate);
        at = end + 1;
    }
    return lines;
}

// Draws the constraint dialog over the solver's panel and applies its answer to
// `s.model.constraints`. `c` refers into `s.con`, so it is dead once `s.con` is reset.
void con_frame(App& app, Pass& pass, SolverDialog& s) {
    ConDialog& c = *s.con;
    auto& ui = pass.ui;
    const Rect panel = modal_panel(pass.window, 500, 180);
    // No cover here: the solver's panel has already darkened the window this frame, and a second
    // one would darken it twice.
    cover_and_shadows(pass, CON, panel, false);
    const float x = panel.x, y = panel.y;
    const std::string_view title = c.index ? "Изменение ограничения" : "Добавление ограничения";
    ui.painter.text(x + 20, y + 10, title, TITLE, ui.color(colour::text));
    ui.interaction.label(CON.with("title"), {x + 20, y + 10, 460, 18}, title);
    // The kinds up to `Ge` compare with a right-hand side; the ones after it describe the cells
    // alone, so the second field is hidden and keys go to the first. This relies on the order of
    // the enumerators.
    const bool relation = c.kind <= solver::ConstraintKind::Ge;
    ui.painter.text(x + 20, y + 50, "Ссылка на ячейки:", TextStyle{12}, ui.color(colour::text));
    if (text_box(pass, CON.with("cells"), c.cells, {x + 20, y + 72, 180, 30}, "Ссылка на ячейки", c.focus == 0, true))
        c.focus = 0;
    if (relation) {
        ui.painter.text(x + 300, y + 50, "Ограничение:", TextStyle{12}, ui.color(colour::text));
        if (text_box(pass, CON.with("rhs"), c.rhs, {x + 300, y + 72, 180, 30}, "Ограничение", c.focus == 1, true))
            c.focus = 1;
    }
    for (std::uint8_t k = 0; k < 5; ++k) {
        const auto kind = static_cast<solver::ConstraintKind>(k);
        const std::string_view shown = solver::kind_text(kind);
        // Three buttons to a row: kind 4 gives column 1 and row 1, so it sits at x + 236, y + 88.
        const Rect r{x + 206 + 30 * static_cast<float>(k % 3), y + 58 + 30 * static_cast<float>(k / 3), 28, 26};
        const Id id = CON.with("kind").with(static_cast<std::uint64_t>(k));
        if (button(pass, id, r, shown, c.kind == kind)) {
            c.kind = kind;
            // The right-hand field is about to disappear, so focus must leave it.
            if (kind > solver::ConstraintKind::Ge) c.focus = 0;
        }
        ui.interaction.name(id, "Отношение " + std::string(shown));
    }
    // Buttons are checked first and keys after them, and a later match overwrites an earlier one,
    // so a single action is carried out per frame.
    enum { NONE, OK, ADD, CANCEL } act = NONE;
    if (button(pass, CON.with("ok"), {x + 384, y + 130, 96, 32}, "ОК", false, true)) act = OK;
    if (!c.index && button(pass, CON.with("add"), {x + 280, y + 130, 96, 32}, "Добавить", false)) act = ADD;
    if (button(pass, CON.with("cancel"), {x + 176, y + 130, 96, 32}, "Отмена", false)) act = CANCEL;
    const bool on_rhs = relation && c.focus == 1;
    for (const KeyPress& k : edit_keys(pass, on_rhs ? &c.rhs : &c.cells)) {
        if (k.key == key::Enter) act = OK;
        if (k.key == key::Escape) act = CANCEL;
        if (k.key == key::Tab && relation) c.focus = 1 - c.focus;
    }
    pass.fields_take_tab = true;
    if (act == CANCEL) {
        s.con.reset();
        return;
    }
    if (act == NONE) return;
    // The texts are checked only now, on OK or Add. A refusal shows its notice and leaves the
    // dialog open with what was typed.
    auto accepted = solver_dialog::accept(c);
    if (!accepted) {
        app.say(std::move(accepted.error()), true);
        return;
    }
    auto& list = s.model.constraints;
    // An index still inside the list replaces that constraint in place, keeping its position; in
    // any other case the new one goes to the end.
    if (c.index && *c.index < list.size())
        list[*c.index] = std::move(*accepted);
    else
        list.push_back(std::move(*accepted));
    if (act == OK) {
        s.con.reset();
    } else {
        // The kind is copied out first because `c` is the very object being replaced on the next
        // line. Add leaves an empty dialog with the same relation, ready for another constraint.
        const solver::ConstraintKind kind = c.kind;
        s.con = ConDialog{};
        s.con->kind = kind;
    }
}

// Draws the solver's input screen and applies presses straight to `s`. It may open the constraint
// dialog, which the caller then draws in this same frame because it looks at `s.con` afterwards.
void parameters_screen(App& app, Pass& pass, SolverDialog& s, const Rect& panel) {
    auto& ui = pass.ui;
    const float x = panel.x, y = panel.y;
    // While the constraint dialog is open it takes the keys, so the fields beneath it show no
    // caret.
    const bool caret = !s.con;
    tavrinel_ui::textfield::LineEdit* editors[3] = {&s.objective, &s.target, &s.variables};
    auto field = [&](std::size_t i, Rect r) {
        const Id id = SOLVER_FIELDS.with(std::to_string(i));
        if (text_box(pass, id, *editors[i], r, solver_dialog::FIELD_NAMES[i], s.focus == i, caret)) s.focus = i;
    };
    auto label = [&](float lx, float ly, std::string_view text) {
        ui.painter.text(x + lx, y + ly + 6, text, TextStyle{12}, ui.color(colour::text));
    };
    label(20, 50, "Оптимизировать целевую функцию:");
    field(0, {x + 290, y + 50, 180, 30});
    label(20, 92, "До:");
    const std::pair<std::string_view, solver::Goal> goals[3] = {
        {"Максимум", solver::Goal::Max}, {"Минимум", solver::Goal::Min}, {"Значение:", solver::Goal::Value}};
    for (std::size_t i = 0; i < 3; ++i)
        if (button(pass, SOLVER.with("goal").with(static_cast<std::uint64_t>(i)),
                   {x + 60 + 112 * static_cast<float>(i), y + 92, 104, 30}, goals[i].first,
                   s.model.goal == goals[i].second))
            s.model.goal = goals[i].second;
    // Tested after the goal buttons, so the target field appears in the same frame in which the
    // value goal is pressed.
    if (s.model.goal == solver::Goal::Value) field(1, {x + 400, y + 92, 110, 30});
    label(20, 134, "Изменяя ячейки переменных:");
    field(2, {x + 290, y + 134, 330, 30});
    label(20, 176, "В соответствии с ограничениями:");
    const Rect box{x + 19, y + 201, 462, 132};
    ui.painter.stroke_rrect(box, 2, 1, ui.color(colour::border));
    const auto& list = s.model.constraints;
    for (std::size_t i = 0; i < list.size() && i < solver_dialog::SHOWN_CONSTRAINTS; ++i) {
        const Rect row{x + 20, y + 202 + 26 * static_cast<float>(i), 460, 26};
        const Id id = SOLVER.with("constraint").with(static_cast<std::uint64_t>(i));
        const auto hit = ui.interaction.hit(id, row, Cursor::Hand);
        const std::string text = list[i].describe();
        ui.interaction.passive(id, row, tavrinel_ui::ui::Role::ListItem, text);
        // An empty `selected` equals no index, so without a selection only the hovered row is
        // tinted.
        if (s.selected == i || hit.hovered) ui.painter.fill_rect(row, ui.color(colour::accent_soft));
        ui.painter.text(row.x + 8, row.y + 5, text, TextStyle{12}, ui.color(colour::text));
        if (hit.clicked) s.selected = i;
        if (hit.double_clicked) {
            s.selected = i;
            s.con = solver_dialog::con_dialog(i, list[i]);
        }
    }
    if (const std::string more = solver_dialog::more_line(list.size()); !more.empty())
        ui.painter.text(x + 28, y + 202 + 26 * 5 - 2, more, TextStyle{11}, ui.color(colour::text_secondary));
    if (button(pass, SOLVER.with("add"), {x + 496, y + 202, 124, 32}, "Добавить", false)) s.con = ConDialog{};
    if (button(pass, SOLVER.with("change"), {x + 496, y + 242, 124, 32}, "Изменить", false) && s.selected &&
        *s.selected < list.size())
        s.con = solver_dialog::con_dialog(*s.selected, list[*s.selected]);
    // The selection is cleared after a removal because later constraints move down by one, and the
    // old index would silently point at the next one.
    if (button(pass, SOLVER.with("remove"), {x + 496, y + 282, 124, 32}, "Удалить", false) && s.selected) {
        if (*s.selected < list.size()) s.model.constraints.erase(s.model.constraints.begin() + *s.selected);
        s.selected.reset();
    }
    if (check(pass, SOLVER.with("non-negative"), {x + 20, y + 360, 600, 24},
              "Сделать переменные без ограничений неотрицательными", s.model.non_negative))
        s.model.non_negative = !s.model.non_negative;
    label(20, 396, "Метод решения:");
    if (button(pass, SOLVER.with("simplex"), {x + 170, y + 396, 162, 30}, "Симплекс-метод", !s.model.nonlinear))
        s.model.nonlinear = false;
    if (button(pass, SOLVER.with("nonlinear"), {x + 340, y + 396, 162, 30}, "Нелинейный метод", s.model.nonlinear))
        s.model.nonlinear = true;
    (void)app;
}

// The fields' texts go into the model, and the model into the sheet's store.
void keep_model(App& app, SolverDialog& s) {
    namespace props = tavrinel_unicode::props;
    // Only the three texts need copying; the goal, the constraints and the options are edited
    // directly in `s.model`. The store is keyed by sheet name, so each sheet keeps its own model.
    s.model.objective = props::trim_white_space(s.objective.text);
    s.model.target = props::trim_white_space(s.target.text);
    s.model.variables = props::trim_white_space(s.variables.text);
    app.solver_models[app.book.sheet_name(app.active_sheet)] = s.model;
}

}  // namespace

namespace what_if {

bool open(const App& app) {
    return app.solver_dialog || app.goal_seek_dialog || app.data_table_dialog;
}

// The solver has its own step among the late dialogs.
void frame(App& app, Pass& pass) {
    // At most one of the two is drawn in a frame, goal seek taking precedence.
    if (app.goal_seek_dialog) {
        goal_seek_frame(app, pass);
    } else if (app.data_table_dialog) {
        data_table_frame(app, pass);
    }
}

}  // namespace what_if

void solver_frame(App& app, Pass& pass) {
    if (!app.solver_dialog) return;
    auto& ui = pass.ui;
    SolverDialog& s = *app.solver_dialog;
    const bool result = s.outcome.has_value();
    const Rect panel = modal_panel(pass.window, 640, result ? 300 : 500);
    cover_and_shadows(pass, SOLVER, panel, true);
    const std::string_view title = result ? "Результаты поиска решения" : "Параметры поиска решения";
    ui.interaction.passive(SOLVER.with("panel"), panel, tavrinel_ui::ui::Role::Text, title);
    ui.painter.text(panel.x + 20, panel.y + 10, title, TITLE, ui.color(colour::text));
    // Keys are applied after the fields have been painted, so without another frame a typed letter
    // would stay invisible until something else caused a repaint.
    if (has_input(ui.interaction)) pass.requests.repaint = true;
    if (result) {
        const SolveOutcome& o = *s.outcome;
        float y = panel.y + 50;
        for (const std::string& line : wrapped(pass, o.message, 600)) {
            ui.painter.text(panel.x + 20, y, line, TEXT, ui.color(o.found ? colour::text : colour::danger));
            y += 20;
        }
        // The label covers the wrapped lines exactly: after two lines of 20, `y` is the panel's
        // top plus 90, which leaves a height of 40.
        ui.interaction.label(SOLVER.with("message"), {panel.x + 20, panel.y + 50, 600, y - panel.y - 50}, o.message);
        const std::string summary = "Целевая ячейка: " + o.summary;
        ui.painter.text(panel.x + 20, y + 8, summary, TEXT, ui.color(colour::text));
        ui.interaction.label(SOLVER.with("summary"), {panel.x + 20, y + 8, 600, 20}, summary);
        // The two boxes show one flag and its opposite, so exactly one is ticked. Without a
        // solution there is nothing to choose between, and they are left out.
        if (o.found) {
            if (check(pass, SOLVER.with("keep"), {panel.x + 20, y + 44, 600, 24}, "Сохранить найденное решение",
                      s.keep))
                s.keep = true;
            if (check(pass, SOLVER.with("restore"), {panel.x + 20, y + 74, 600, 24}, "Восстановить исходные значения",
                      !s.keep))
                s.keep = false;
        }
        int end = 0;  // 1 ОК, 2 Отмена
        if (button(pass, SOLVER.with("result-ok"), {panel.x + 524, panel.y + 250, 96, 32}, "ОК", false, true)) end = 1;
        if (button(pass, SOLVER.with("result-cancel"), {panel.x + 420, panel.y + 250, 96, 32}, "Отмена", false))
            end = 2;
        for (const KeyPress& k : edit_keys(pass, nullptr)) {
            if (k.key == key::Enter) end = 1;
            if (k.key == key::Escape) end = 2;
        }
        // Only OK or cancel is passed on. The call ends this view, so the function returns without
        // using `s` or `o` again.
        if (end) app.close_solver_result(end == 1);
        return;
    }
    parameters_screen(app, pass, s, panel);
    // Both buttons are drawn before the constraint dialog so that they lie under it, and their
    // presses count only while it is closed.
    const bool find =
        button(pass, SOLVER.with("find"), {panel.x + 470, panel.y + 450, 150, 32}, "Найти решение", false, true);
    const bool close = button(pass, SOLVER.with("close"), {panel.x + 366, panel.y + 450, 96, 32}, "Закрыть", false);
    if (s.con) {
        con_frame(app, pass, s);
    } else {
        tavrinel_ui::textfield::LineEdit* editors[3] = {&s.objective, &s.target, &s.variables};
        bool run = find, shut = close;
        for (const KeyPress& k : edit_keys(pass, editors[s.focus < 3 ? s.focus : 0])) {
            if (k.key == key::Enter) run = true;
            if (k.key == key::Escape) shut = true;
            if (k.key == key::Tab) s.focus = s.focus == 0 ? 2 : 0;
        }
        pass.fields_take_tab = true;
        // Stored before closing or running, so closing loses no input and the run starts with the
        // trimmed texts already in the model.
        keep_model(app, s);
        // Closing comes before running, so if both were asked for in one frame the solver does not
        // start. The reset destroys what `s` refers to, hence the return.
        if (shut) {
            app.solver_dialog.reset();
            return;
        }
        if (run) app.solver_find();
        return;
    }
    // Stores a constraint accepted in this very frame along with the rest of the model.
    keep_model(app, s);
}

}  // namespace tavrinel_vizaza::app
