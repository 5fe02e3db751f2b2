// The rules manager over the window: the scope buttons, the toolbar, the
// list of the working copy's rules with their looks, the areas field, and
// "ОК" handing the copy to the sheet as one step.
#include <algorithm>
#include <utility>
#include <variant>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cond/icons.h"
#include "tavrinel-vizaza/app/cond/scope.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using cond_manager::CondManager;
using cond_manager::LIST_ROWS;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::widgets::ButtonStyle;

// Root of the ids used here: the controls derive theirs through `with`, and rows and stop boxes
// add the rule's index in `m.rules`. A rule that scrolls to another line of the list therefore
// keeps its id.
const Id MANAGER = Id::of("vizaza.cond-manager");

// The vertical places hang together: the list box takes 34 * 6 + 2 = 206 from y 140 to 346, the
// areas field starts at 140 + 204 + 20 = 364, and the buttons sit at 500 - 50 = 450. A change to
// `ROW_H`, `LIST_ROWS` or `LIST_Y` moves the field but not the buttons.
constexpr float WIDTH = 760, HEIGHT = 500;
constexpr float ROW_H = 34;
constexpr float LIST_Y = 140;
// Columns, from the list box's left edge.
constexpr float FORMAT_X = 310, APPLIES_X = 440;
// The stop column's heading ends this far inside the list box.
constexpr float STOP_INSET = 12;
constexpr std::string_view STOP_HEADING = "Остановить";
constexpr float PREVIEW_W = 110, PREVIEW_H = 22;
// A rule's sample text with no colour of its own.
constexpr std::uint32_t SAMPLE_INK = 0x202020;

const TextStyle LABEL{12};
const TextStyle HEADING{11, Weight::SemiBold};

// Lives for one frame and owns none of what it refers to. `close` and `confirm` are only raised by
// the methods and acted on by `cond_manager_frame` afterwards, so `m` stays valid while the
// methods run.
struct View {
    App& app;
    Pass& pass;
    CondManager& m;
    grid::Range scope;
    Rect panel;
    bool close = false;
    bool confirm = false;

    tavrinel_ui::widgets::Ui& ui() { return pass.ui; }

    float stop_width() { return ui().text_width(STOP_HEADING, HEADING); }
    // From the list box's left edge: the heading ends inside the box.
    float stop_x() { return panel.w - 40 - STOP_INSET - stop_width(); }

    // An empty optional means there is nothing to say, so results of the record's calls can be
    // passed in directly.
    void fail(std::optional<std::string> message) {
        if (message) app.say(std::move(*message), true);
    }

    // Brings the selected rule into the six rows after the selection moved.
    void show_selected() {
        if (!m.selected) return;
        const auto list = m.visible(scope);
        const auto at = std::find(list.begin(), list.end(), *m.selected);
        if (at == list.end()) return;
        // `pos` counts places in the visible list, not indexes into `m.rules`; `m.scroll` uses the
        // same count.
        const auto pos = static_cast<std::size_t>(at - list.begin());
        if (pos < m.scroll) m.scroll = pos;
        // Scrolls just far enough to make the rule the last row: with `pos` 7 and `scroll` 0 the
        // new scroll is 7 + 1 - 6 = 2, showing places 2 to 7.
        if (pos >= m.scroll + LIST_ROWS) m.scroll = pos + 1 - LIST_ROWS;
    }

    // The scroll follows whatever `m.selected` holds after the call, whether or not a message came
    // back.
    void select(bool any, std::size_t index) {
        fail(m.select(any, index));
        show_selected();
    }

    void scope_buttons() {
        auto& p = ui().painter;
        p.text(panel.x + 20, panel.y + 46, "Показать правила для:", LABEL, ui().color(colour::text));
        const Rect here{panel.x + 180, panel.y + 40, 150, 28};
        const Rect sheet{here.x + here.w + 6, here.y, 110, 28};
        const bool pick_here =
            ui().button(MANAGER.with("here"), here, "Текущий фрагмент", {}, 13, ButtonStyle::Outlined, !m.whole_sheet)
                .clicked;
        const bool pick_sheet =
            ui().button(MANAGER.with("sheet"), sheet, "Этот лист", {}, 13, ButtonStyle::Outlined, m.whole_sheet)
                .clicked;
        // Only a click on the scope not in force counts; a click on the current one keeps the
        // scroll and the selection.
        if ((pick_here && m.whole_sheet) || (pick_sheet && !m.whole_sheet)) {
            m.whole_sheet = !m.whole_sheet;
            // The old offset counted rows of the other scope's list.
            m.scroll = 0;
            const auto list = m.visible(scope);
            // `front` may not be called on an empty list, hence the 0 passed along with `any`
            // false.
            select(!list.empty(), list.empty() ? 0 : list.front());
        }
    }

    void toolbar() {
        const Rect remove{panel.x + 20, panel.y + 80, 140, 28};
        const Rect up{remove.x + remove.w + 6, remove.y, 90, 28};
        const Rect down{up.x + up.w + 6, up.y, 90, 28};
        if (ui().button(MANAGER.with("remove"), remove, "Удалить правило", {}, 13, ButtonStyle::Outlined, false)
                .clicked) {
            // The list is drawn after the toolbar, so a removal or a move already shows in this
            // frame's rows.
            fail(m.remove(scope));
            show_selected();
        }
        if (ui().button(MANAGER.with("up"), up, "Вверх", {}, 13, ButtonStyle::Outlined, false).clicked) {
            fail(m.move(scope, -1));
            show_selected();
        }
        if (ui().button(MANAGER.with("down"), down, "Вниз", {}, 13, ButtonStyle::Outlined, false).clicked) {
            fail(m.move(scope, 1));
            show_selected();
        }
    }

    // Draws one of three looks on white: a band for each point of a colour scale, a part-filled
    // data bar, or sample text in the rule's own fill, weight and ink. A scale without points
    // matches none of the branches and leaves a white box with its border.
    void preview(const cond::CondRule& rule, Rect box) {
        auto& p = ui().painter;
        p.fill_rect(box, cond::painter_color(0xFFFFFF));
        if (const auto* scale = std::get_if<cond::ColorScale>(&rule.kind.v); scale && !scale->points.empty()) {
            // Equal bands whatever the points stand for: three points in a box 110 wide give about
            // 36.7 each. The branch's check for an empty list keeps this from dividing by zero.
            const float w = box.w / static_cast<float>(scale->points.size());
            for (std::size_t i = 0; i < scale->points.size(); ++i)
                p.fill_rect({box.x + w * static_cast<float>(i), box.y, w, box.h},
                            cond::painter_color(scale->points[i].color));
        } else if (const auto* bar = std::get_if<cond::DataBar>(&rule.kind.v)) {
            // A fixed 70 percent of the box, 77 of 110, since the sample has no cell value to
            // measure.
            p.fill_rect({box.x, box.y, box.w * 0.7f, box.h}, cond::painter_color(bar->color));
        } else if (!std::holds_alternative<cond::ColorScale>(rule.kind.v)) {
            if (rule.fill) p.fill_rect(box, cond::painter_color(*rule.fill));
            const TextStyle sample{12, rule.bold ? Weight::SemiBold : Weight::Regular, tavrinel_ui::text::Family::Ui,
                                   rule.italic};
            p.text_center(box, "АаБбВв", sample, cond::painter_color(rule.font.value_or(SAMPLE_INK)));
        }
        p.stroke_rrect(box, 0, 1, ui().color(colour::border_strong));
    }

    // A click on a row selects its rule; a click on its box flips the copy's
    // stop-if-true.
    void row(const Rect& r, std::size_t index) {
        auto& ia = ui().interaction;
        auto& p = ui().painter;
        // A reference into the working copy, so `index` must be a place in `m.rules` and the
        // vector must not change size while the row is drawn.
        cond::CondRule& rule = m.rules[index];
        const std::string description = cond_manager::describe(rule);
        const Id rid = MANAGER.with("row").with(index);
        const bool clicked = ia.hit_focusable(rid, r, Cursor::Hand).clicked;
        ia.name(rid, "Правило: " + description);
        if (m.selected == index) p.fill_rect(r, ui().color(colour::accent_soft));
        // Centres a line of 12 * 1.3 = 15.6 in the row of 34, leaving 9.2 above it.
        const float text_y = r.y + (ROW_H - 12 * 1.3f) / 2;
        // Cuts a long description 16 short of the format column, which would otherwise be drawn
        // over.
        ui().push_clip({r.x, r.y, FORMAT_X - 16, r.h});
        p.text(r.x + 8, text_y, description, LABEL, ui().color(colour::text));
        ui().pop_clip();
        preview(rule, {r.x + FORMAT_X, r.y + (ROW_H - PREVIEW_H) / 2, PREVIEW_W, PREVIEW_H});
        // Long area lists end 10 before the stop column, whose place depends on the measured
        // heading.
        ui().push_clip({r.x + APPLIES_X, r.y, stop_x() - APPLIES_X - 10, r.h});
        p.text(r.x + APPLIES_X, text_y, cond_manager::ranges_text(rule.ranges), LABEL, ui().color(colour::text));
        ui().pop_clip();
        bool flipped = false;
        if (cond_manager::has_stop_box(rule)) {
            // Under the middle of the column's heading.
            const Rect box{r.x + stop_x() + (stop_width() - 14) / 2, r.y + (ROW_H - 14) / 2, 14, 14};
            const Id cid = MANAGER.with("stop").with(index);
            // The area that takes clicks reaches 4 past the drawn box on each side, 22 by 22 in
            // place of 14 by 14.
            flipped = ia.hit_focusable(cid, {box.x - 4, box.y - 4, box.w + 8, box.h + 8}, Cursor::Hand).clicked;
            ia.name(cid, "Остановить, если истина: " + description);
            p.stroke_rrect(box, 2, 1, ui().color(colour::text));
            if (rule.stop_if_true) p.icon("check", box.x + box.w / 2, box.y + box.h / 2, 12, ui().color(colour::text));
        }
        p.fill_rect({r.x, r.y + r.h - 1, r.w, 1}, ui().color(colour::border));
        // The box lies inside the row, so a flip is tested first and leaves the selection alone.
        // It comes after the painting, which means the check mark changes with the next frame.
        if (flipped)
            rule.stop_if_true = !rule.stop_if_true;
        else if (clicked)
            select(true, index);
    }

    void list() {
        auto& p = ui().painter;
        auto& ia = ui().interaction;
        // The extra 2 leaves one unit for the border above and below the six rows.
        const Rect box{panel.x + 20, panel.y + LIST_Y, panel.w - 40, ROW_H * static_cast<float>(LIST_ROWS) + 2};
        const float head_y = box.y - 20;
        p.text(box.x + 8, head_y, "Правило (в порядке приоритета)", HEADING, ui().color(colour::text_secondary));
        p.text(box.x + FORMAT_X, head_y, "Формат", HEADING, ui().color(colour::text_secondary));
        p.text(box.x + APPLIES_X, head_y, "Применяется к", HEADING, ui().color(colour::text_secondary));
        p.text(box.x + stop_x(), head_y, STOP_HEADING, HEADING, ui().color(colour::text_secondary));
        p.stroke_rrect(box, 4, 1, ui().color(colour::border_strong));
        const auto shown = m.visible(scope);
        // The greatest useful scroll: nine rules give 9 - 6 = 3, while six or fewer give 0. The
        // test comes first because the sizes are unsigned.
        const std::size_t last_first = shown.size() > LIST_ROWS ? shown.size() - LIST_ROWS : 0;
        if (ia.pointer && box.contains(ia.pointer->x, ia.pointer->y) && ia.wheel_dy != 0 &&
            ia.wheel_dy == ia.wheel_dy) {
            // One wheel event moves one row whatever its size. The self-comparison in the
            // condition fails only for NaN, which is thereby ignored.
            if (ia.wheel_dy > 0)
                ++m.scroll;
            else if (m.scroll > 0)
                --m.scroll;
            // Spends the wheel movement, so nothing later in the frame scrolls by it again.
            ia.wheel_dx = ia.wheel_dy = 0;
        }
        // Runs on every frame, not just after the wheel: removing a rule can also leave the old
        // offset past the end.
        m.scroll = std::min(m.scroll, last_first);
        if (shown.empty()) {
            p.text_center(box, "Нет правил для этих ячеек", LABEL, ui().color(colour::text_muted));
            ia.label(MANAGER.with("empty"), box, "Нет правил для этих ячеек");
            return;
        }
        ui().push_clip(box);
        // `i` walks places in the visible list: `i - m.scroll` sets the line on screen and
        // `shown[i]` names the rule. With `scroll` 2, place 4 is drawn on the third line, 68 below
        // the first.
        for (std::size_t i = m.scroll; i < shown.size() && i < m.scroll + LIST_ROWS; ++i)
            row({box.x + 1, box.y + 1 + ROW_H * static_cast<float>(i - m.scroll), box.w - 2, ROW_H}, shown[i]);
        ui().pop_clip();
    }

    void applies_field() {
        auto& p = ui().painter;
        const float y = panel.y + LIST_Y + ROW_H * static_cast<float>(LIST_ROWS) + 20;
        p.text(panel.x + 20, y + 8, "Применяется к:", LABEL, ui().color(colour::text));
        // The field is drawn as active only while a rule is selected, the same condition under
        // which `input` lets typing into it.
        const Rect field{panel.x + 130, y, 360, 30};
        (void)draw_field(pass, MANAGER.with("applies"), field, "Применяется к", m.applies, m.selected.has_value(), {});
        p.text(field.x + field.w + 10, y + 8, "например B2:E11;G2:G11", TextStyle{11}, ui().color(colour::text_muted));
    }

    void buttons() {
        const Rect ok{panel.x + panel.w - 20 - MODAL_BUTTON_WIDTH, panel.y + panel.h - 50, MODAL_BUTTON_WIDTH,
                      MODAL_BUTTON_HEIGHT};
        const Rect cancel{ok.x - 104, ok.y, MODAL_BUTTON_WIDTH, MODAL_BUTTON_HEIGHT};
        // Both buttons just raise flags, so the frame's typing still reaches the areas field
        // before "ОК" commits it.
        if (ui().button(MANAGER.with("ok"), ok, "ОК", {}, 13, ButtonStyle::Primary, false).clicked) confirm = true;
        if (ui().button(MANAGER.with("cancel"), cancel, "Отмена", {}, 13, ButtonStyle::Outlined, false).clicked)
            close = true;
    }

    // Up and Down walk the visible rules; from a rule out of view (or none)
    // either goes to the first.
    void step(int by) {
        // Asked for again here, because the toolbar and the rows may have changed the rules or the
        // selection earlier in the frame.
        const auto list = m.visible(scope);
        if (list.empty()) return;
        const auto at = m.selected ? std::find(list.begin(), list.end(), *m.selected) : list.end();
        if (at == list.end()) return select(true, list.front());
        const auto pos = static_cast<std::ptrdiff_t>(at - list.begin()) + by;
        // The sum is signed so that a step up from place 0 gives -1 and is caught before the cast.
        // The walk stops at both ends and does not wrap.
        if (pos < 0 || pos >= static_cast<std::ptrdiff_t>(list.size())) return;
        select(true, list[static_cast<std::size_t>(pos)]);
    }

    void input() {
        auto& ia = ui().interaction;
        // Without a selected rule there are no areas to edit; the typing is dropped by the clear
        // that follows.
        if (m.selected)
            if (auto typed = modal_typed(ia.text)) m.applies.insert(*typed);
        ia.text.clear();
        // Takes the keys out of the interaction, leaving it empty for whatever runs after this
        // frame's manager.
        for (const KeyPress& k : std::exchange(ia.keys, {})) {
            // The field gets each key first, and one it accepts goes no further. Enter, Escape and
            // the arrows act on the window only when the field does not use them.
            if (m.selected && modal_edit_key(pass, m.applies, k, true)) continue;
            switch (k.key) {
                case key::Enter:
                    confirm = true;
                    break;
                case key::Escape:
                    close = true;
                    break;
                case key::Up:
                    step(-1);
                    break;
                case key::Down:
                    step(1);
                    break;
                default:
                    break;
            }
        }
        // Has to come before the clipboard is reset, since it works on the same pass.
        if (m.selected) modal_field_text(pass, m.applies);
        ia.text.clear();
        ia.clipboard.reset();
        pass.fields_take_tab = true;
    }
};

}  // namespace

// Draws the window, takes input and only then acts on the raised flags. When one frame raises
// both, closing wins over confirming and the copy is dropped. Resetting `cond_manager` leaves the
// reference inside `v` dangling, so the view must not be used after that.
void App::cond_manager_frame(tavrinel_ui::widgets::Ui& ui, Box window) {
    if (!cond_manager) return;
    Requests requests;
    Pass pass{ui, default_plan(), requests, {window.x, window.y, window.width, window.height}};
    const ModalLook look{.title = "Диспетчер правил условного форматирования", .width = WIDTH, .height = HEIGHT};
    const Rect panel = modal_panel_frame(pass, MANAGER, look);
    View v{*this, pass, *cond_manager, cond_view::cond_scope(*this), panel};
    v.scope_buttons();
    v.toolbar();
    v.list();
    v.applies_field();
    v.buttons();
    v.input();
    if (v.close) {
        cond_manager.reset();
        return;
    }
    if (!v.confirm) return;
    // The text in the areas field is not yet part of the rules. If it is refused, the manager
    // stays open with the text as typed.
    if (auto failed = cond_manager->commit_applies()) return say(std::move(*failed), true);
    // Moved out before the reset, which destroys the record that held the rules.
    std::vector<CondRule> rules = std::move(cond_manager->rules);
    cond_manager.reset();
    // Counted now because `set_conds` takes the vector over.
    const std::size_t count = rules.size();
    // The manager is already closed here, so a refusal is shown as a message and the working copy
    // is gone.
    if (auto refused = set_conds(std::move(rules))) return say(std::move(*refused), true);
    say("Правил на листе: " + std::to_string(count), false);
}

}  // namespace tavrinel_vizaza::app
