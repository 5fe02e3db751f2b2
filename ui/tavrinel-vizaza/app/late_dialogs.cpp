/*
 * Holds the table of late dialogs and runs it once per frame from bottom to top.
 * late_dialogs_frame first asks topmost_late which open dialog lies highest, then goes through the
 * table in order. That one dialog gets the frame's real input. An open dialog below it still runs
 * and draws, but inside a Withheld guard that empties the shared Interaction for the length of its
 * step. Since lower steps run first, the guard must put the input back before the top one is
 * reached.
 */
#include "tavrinel-vizaza/app/late_dialogs.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/audit/accessibility.h"
#include "tavrinel-vizaza/app/audit/audit_dialogs.h"
#include "tavrinel-vizaza/app/data_tools/reshape.h"
#include "tavrinel-vizaza/app/data_tools/what_if.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/filters/filters.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/panels/context.h"
#include "tavrinel-vizaza/app/spelling/state.h"
#include "tavrinel-vizaza/app/structure/structure.h"

namespace tavrinel_vizaza::app {

namespace {

// The row order is the stacking order, lowest first, and both topmost_late and modal_kinds rely on
// it. Moving a row changes which dialog covers which and which one gets the input.
const LateDialog LATE[] = {
    {{"ячейки / cells", [](const App& a) { return a.cells_dialog.has_value(); },
      [](App& a) { a.cells_dialog.reset(); }},
     cells_dialog_frame},
    {{"расширенный фильтр / advanced filter", [](const App& a) { return a.adv_filter.has_value(); },
      [](App& a) { a.adv_filter.reset(); }},
     adv_filter_frame},
    {{"специальные возможности / accessibility", [](const App& a) { return a.accessibility_panel.has_value(); },
      [](App& a) { a.accessibility_panel.reset(); }},
     accessibility::accessibility_frame},
    // Replies of the worker arrive with the dialog closed too.
    {{"орфография / spelling",
      [](const App& a) {
          // Besides the dialog itself, a notice counts as open only while spell.write is set, and
          // the panel only while unfinished items remain.
          return a.spell_dialog.has_value() || (a.spell_notice && a.spell.write) ||
                 (a.spell_panel && !a.spell.unfinished.items.empty());
      },
      [](App& a) {
          a.close_spelling();
          a.spell_notice = a.spell_close_waits = false;
      }},
     spelling_frame},
    {{"поиск решения / solver", [](const App& a) { return a.solver_dialog.has_value(); },
      [](App& a) { a.solver_dialog.reset(); }},
     solver_frame},
    {{"сравнение книг / workbook comparison", [](const App& a) { return a.compare_report.has_value(); },
      [](App& a) { a.compare_report.reset(); }},
     compare_frame},
    {{"циклическая ссылка / circular reference", [](const App& a) { return a.new_cycle || a.circular_list; },
      [](App& a) { a.new_cycle = a.circular_list = false; }},
     circular_frame},
    {{"параметры / options", [](const App& a) { return a.options_dialog.has_value(); },
      [](App& a) { a.options_dialog.reset(); }},
     options_frame},
    {{"очистка данных / clean data", [](const App& a) { return a.clean_data_dialog.has_value(); },
      [](App& a) { a.clean_data_dialog.reset(); }},
     clean_data_frame},
    {{"сумма прописью / amount in words", [](const App& a) { return a.propis.has_value(); },
      [](App& a) { a.propis.reset(); }},
     propis_frame},
    {{"цвет / colour", [](const App& a) { return a.color_dialog.has_value(); }, [](App& a) { a.color_dialog.reset(); }},
     color_frame},
    {{"предупреждение о сортировке / sort warning", [](const App& a) { return a.sort_warn.shown; },
      [](App& a) { a.sort_warn.shown = false; }},
     sort_warn_frame},
};

// What a dialog under another must not see, taken for its step and put back.
class Withheld {
  public:
    // Each field is swapped for its empty value, so the step underneath finds nothing to react to.
    // The pointer position is not taken.
    explicit Withheld(tavrinel_ui::ui::Interaction& ia)
        : ia_(ia),
          keys_(std::exchange(ia.keys, {})),
          text_(std::exchange(ia.text, {})),
          clipboard_(std::exchange(ia.clipboard, std::nullopt)),
          clicked_(std::exchange(ia.clicked, std::nullopt)),
          double_clicked_(std::exchange(ia.double_clicked, std::nullopt)),
          pressed_(std::exchange(ia.pressed, std::nullopt)),
          context_menu_(std::exchange(ia.context_menu, std::nullopt)),
          activated_(std::exchange(ia.activated, false)),
          just_pressed_(std::exchange(ia.just_pressed, false)),
          button_down_(std::exchange(ia.button_down, false)),
          wheel_dx_(std::exchange(ia.wheel_dx, 0.f)),
          wheel_dy_(std::exchange(ia.wheel_dy, 0.f)) {}
    // Overwrites whatever the lower step left in these fields, so the steps after it see the
    // frame's input as it was before.
    ~Withheld() {
        ia_.keys = std::move(keys_);
        ia_.text = std::move(text_);
        ia_.clipboard = std::move(clipboard_);
        ia_.clicked = clicked_;
        ia_.double_clicked = double_clicked_;
        ia_.pressed = pressed_;
        ia_.context_menu = context_menu_;
        ia_.activated = activated_;
        ia_.just_pressed = just_pressed_;
        ia_.button_down = button_down_;
        ia_.wheel_dx = wheel_dx_;
        ia_.wheel_dy = wheel_dy_;
    }
    // A copy would put the same input back a second time when it is destroyed.
    Withheld(const Withheld&) = delete;
    Withheld& operator=(const Withheld&) = delete;

  private:
    // A reference, so the Interaction has to outlive the guard.
    tavrinel_ui::ui::Interaction& ia_;
    std::vector<tavrinel_ui::ui::KeyPress> keys_;
    std::string text_;
    std::optional<std::string> clipboard_;
    std::optional<Id> clicked_, double_clicked_, pressed_, context_menu_;
    bool activated_, just_pressed_, button_down_;
    float wheel_dx_, wheel_dy_;
};

}  // namespace

std::span<const LateDialog> late_dialogs() {
    return LATE;
}

// Searches from the end of the table, because the last open row lies on top. The pointer returned
// points into LATE itself, and late_dialogs_frame depends on that when it compares addresses.
const LateDialog* topmost_late(const App& app) {
    for (auto it = std::rbegin(LATE); it != std::rend(LATE); ++it)
        if (it->kind.open(app)) return &*it;
    return nullptr;
}

void late_dialogs_frame(App& app, Pass& pass) {
    // Chosen once: a dialog that a lower one opens this frame takes input from the next.
    const LateDialog* top = topmost_late(app);
    for (const LateDialog& step : LATE) {
        // Asked again at each step, unlike `top`, so a dialog that an earlier step closed this
        // frame is skipped and one it opened is already drawn.
        const bool open = step.kind.open(app);
        if (!open && !step.every_frame) continue;
        // With nothing open at the start there is no dialog to protect, so a step that does run
        // gets the real input.
        if (&step == top || !top) {
            step.frame(app, pass);
        } else {
            // Lives until the end of this branch, so the input is back before the next step runs.
            const Withheld withheld(pass.ui.interaction);
            step.frame(app, pass);
        }
    }
}

}  // namespace tavrinel_vizaza::app
