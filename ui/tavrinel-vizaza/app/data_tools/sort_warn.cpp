// Before a sort or a removal of duplicates: whether the selection cuts
// through a block of data sideways, and the answer to the warning.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/panels/context.h"

namespace tavrinel_vizaza::app {

namespace {

// Guards sorts and the removal of duplicates against a selection that covers only some columns of
// a larger block. request_sort runs the action at once when nothing is cut; otherwise it parks the
// action and the wider range in app.sort_warn. sort_warn_frame then draws the question on each
// pass until it is answered, and answer_sort_warn adjusts the selection and resumes the parked
// action. Both routes end in this dispatcher, where any action other than the two sorts and the
// sort dialog opens the duplicates dialog.
std::optional<std::string> run_sort_action(App& app, std::uint8_t action) {
    switch (action) {
        case SORT_DESCENDING:
        case SORT_ASCENDING:
            return app.sort(action == SORT_ASCENDING);
        case SORT_DIALOG:
            return app.open_sort_dialog();
        default:
            return app.open_dedup_dialog();
    }
}

}  // namespace

std::optional<grid::Range> App::sort_expansion() const {
    if (several_areas()) return std::nullopt;
    const grid::Range area = sel_areas().back();
    // A single cell never raises the warning.
    if (area.first_row == area.last_row && area.first_col == area.last_col) return std::nullopt;
    const auto region = current_region(area.first_row, area.first_col);
    // Only the columns are compared. In a block A1:D10, selecting B2:B10 is a cut, but A2:D5 is
    // not: leaving out whole rows keeps every selected row intact.
    if (!region || (region->first_col >= area.first_col && region->last_col <= area.last_col)) return std::nullopt;
    // The union of both, so a selection reaching beyond the block doesn't shrink when widened.
    return grid::Range{std::min(area.first_row, region->first_row), std::min(area.first_col, region->first_col),
                       std::max(area.last_row, region->last_row), std::max(area.last_col, region->last_col)};
}

std::optional<std::string> App::request_sort(std::uint8_t action) {
    // Committed before the block is looked up, because a value just typed can change where the
    // block ends.
    commit_edit(0, 0);
    if (auto wider = sort_expansion()) {
        sort_warn = SortWarn{*wider, action, true, true};
        // No error yet, although nothing has been sorted; a later refusal is reported by
        // sort_warn_frame.
        return {};
    }
    return run_sort_action(*this, action);
}

std::optional<std::string> App::answer_sort_warn(SortAnswer answer) {
    sort_warn.shown = false;
    if (answer.widen) {
        // Read before anchor and cursor are overwritten and restored by keep_active afterwards.
        // App::sort takes its key column from the active cell, so losing it would sort by another
        // column.
        const Cell active = active_cell();
        extra_areas.clear();
        anchor = {answer.range.first_row, answer.range.first_col};
        cursor = {answer.range.last_row, answer.range.last_col};
        walk.reset();
        keep_active(active.row, active.col);
    }
    return run_sort_action(*this, answer.action);
}

std::string sort_warn_text(const grid::Range& range) {
    return "Обнаружены данные вне указанного диапазона (" + range.a1() +
           "). Без них строки таблицы разойдутся. Что сделать?";
}

namespace {

// The root of the dialog's ids; the text and the two choices derive theirs from it.
const Id SORT_WARN = Id::of("vizaza.sort-warning");

}  // namespace

void sort_warn_frame(App& app, Pass& pass) {
    SortWarn& warn = app.sort_warn;
    const bool dedup = warn.action == DEDUP_DIALOG;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // Up and Down flip the choice; the dialog's own keys take the rest.
    std::vector<tavrinel_ui::ui::KeyPress> keys;
    // With two choices, both arrows simply toggle. They are taken out of the key list before
    // modal_frame runs, and the other keys are handed on in their order.
    for (const auto& k : ia.keys) {
        if (k.key == tavrinel_platform::key::Up || k.key == tavrinel_platform::key::Down)
            warn.widen = !warn.widen;
        else
            keys.push_back(k);
    }
    ia.keys = std::move(keys);
    const ModalLook look{.title = dedup ? "Предупреждение об удалении дубликатов" : "Сортировка диапазона",
                         .width = 500,
                         .height = 240,
                         .confirm = dedup ? "Удалить дубликаты…" : "Сортировка…"};
    std::size_t focus = 0;
    const ModalEnd end = modal_frame(
        app, pass, SORT_WARN, look, focus,
        [&](ModalKit& kit) {
            const tavrinel_ui::text::TextStyle font{12};
            const std::string text = sort_warn_text(warn.range);
            ui.painter.text(kit.panel.x + 20, kit.panel.y + 46, text, font, ui.color(colour::text));
            ia.label(SORT_WARN.with("text"), {kit.panel.x + 20, kit.panel.y + 46, 460, 60}, text);
            const std::string_view choices[2] = {
                "Автоматически расширить выделенный диапазон",
                dedup ? "Продолжить в пределах указанного выделения" : "Сортировать в пределах указанного выделения"};
            for (int i = 0; i < 2; ++i) {
                const Rect r{kit.panel.x + 20, kit.panel.y + 112 + 30.f * i, 460, 24};
                // Choice 0 is checked when widen is true and choice 1 when it is false, so exactly
                // one is marked.
                const bool checked = (i == 0) == warn.widen;
                const Id id = SORT_WARN.with("choice").with(i);
                if (ia.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Hand).clicked) warn.widen = i == 0;
                ia.name(id, choices[i]);
                ia.set_role(id, tavrinel_ui::ui::Role::Button);
                ui.painter.text(r.x, r.y + 4, std::string(checked ? "◉ " : "○ ") + std::string(choices[i]), font,
                                ui.color(colour::text));
            }
        },
        [&]() -> std::optional<std::string> { return std::nullopt; });
    if (end == ModalEnd::Open) return;
    // The answer is copied out before the warning is hidden. Any end other than Open hides it, but
    // only a confirmation runs the action; otherwise the selection and the data stay untouched.
    const SortAnswer answer{warn.range, warn.action, warn.widen};
    warn.shown = false;
    if (end == ModalEnd::Confirmed)
        if (auto e = app.answer_sort_warn(answer)) app.say(*e, true);
}

}  // namespace tavrinel_vizaza::app
