// The data validation dialog: three pages (the rule, the input message,
// the error alert) over one record of six fields, stored by "ОК" or Enter
// as one step; "Очистить всё" removes the rule.
#include <algorithm>
#include <span>
#include <string>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/rules/rule_frames.h"
#include "tavrinel-vizaza/app/rules/rules.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::widgets::ButtonStyle;
using validation::ValidationDialog;

const Id VALIDATION = Id::of("vizaza.validation");
constexpr float BOX_WIDTH = 600;
constexpr float BOX_HEIGHT = 450;
constexpr float CHOICE_HEIGHT = 28;
constexpr float CHOICE_GAP = 6;
// The distance between the tops of two lines of choices: 28 + 6 = 34.
constexpr float CHOICE_LINE = CHOICE_HEIGHT + CHOICE_GAP;

// `None` keeps the dialog open; the other two are acted on once, at the end of the frame.
enum class Action : std::uint8_t { None, Apply, Cancel };

// A row of choices breaking into lines at the box's right margin; answers
// the clicked index and the row's height.
struct Choices {
    std::optional<std::size_t> clicked;
    float height = 0;
};

// `names` may be shorter than `labels` or empty; a button past its end gets no separate name.
// `clicked` stays empty in a frame without a click.
Choices choice_row(Pass& pass, Id id, const Rect& box, float y, std::span<const std::string_view> labels,
                   std::span<const std::string_view> names, std::size_t selected) {
    auto& ui = pass.ui;
    Choices out;
    float x = 20, line = y;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const float w = std::max(ui.text_width(labels[i], TextStyle{12}) + 20, 40.0f);
        // In a box 600 wide the right limit is 580: a button 60 wide at x = 540 would end at 600,
        // so it moves to x = 20 one line down. The first button is exempt, or a very wide one
        // would leave an empty line above itself.
        if (i > 0 && x + w > box.w - 20) {
            x = 20;
            line += CHOICE_LINE;
        }
        const Id bid = id.with(i);
        if (ui.button(bid, {box.x + x, box.y + line, w, CHOICE_HEIGHT}, labels[i], {}, 13, ButtonStyle::Outlined,
                      i == selected)
                .clicked)
            out.clicked = i;
        if (i < names.size()) ui.interaction.name(bid, names[i]);
        x += w + CHOICE_GAP;
    }
    // From the top of the first line to the bottom of the last: two lines give 34 + 28 = 62.
    out.height = line - y + CHOICE_HEIGHT;
    return out;
}

// A field's label is no node of its own: the field carries it as its name.
void group_label(Pass& pass, std::optional<Id> id, const Rect& box, float y, std::string_view text) {
    auto& ui = pass.ui;
    const Rect r{box.x + 20, box.y + y, box.w - 40, 20};
    ui.painter.text_left(r, text, TextStyle{11}, ui.color(colour::text_secondary));
    // Without an id the text is painted and nothing more.
    if (id) ui.interaction.label(*id, r, text);
}

// The keys of one frame, in order, over the field with the focus.
Action dialog_keys(Pass& pass, ValidationDialog& d, std::span<const std::pair<std::size_t, std::string_view>> shown) {
    Action action = Action::None;
    // The clamp keeps the index inside the array whatever the focus holds.
    tavrinel_ui::textfield::LineEdit& field = d.fields[std::min<std::size_t>(d.focus, d.fields.size() - 1)];
    // The exchange empties the queue, so no key is handled a second time later in the frame. When
    // one frame brings both Enter and Escape, the later one decides.
    for (const KeyPress& k : std::exchange(pass.ui.interaction.keys, {})) {
        if (k.key == key::Enter) {
            action = Action::Apply;
        } else if (k.key == key::Escape) {
            action = Action::Cancel;
        } else if (k.key == key::Tab) {
            const auto at = std::ranges::find_if(shown, [&](const auto& f) { return f.first == d.focus; });
            // Tab goes round: from the last shown field back to the first, and from a lone field
            // to itself. A page without fields leaves the focus alone.
            if (at != shown.end()) d.focus = (at + 1 == shown.end() ? shown.begin() : at + 1)->first;
        } else {
            modal_edit_key(pass, field, k, false);
        }
    }
    return action;
}

}  // namespace

// The record is moved out of the app for the length of the frame. Putting it back at the end keeps
// the dialog open; each return before that closes it.
void validation_frame(App& app, Pass& pass) {
    if (!app.validation_dialog) return;
    ValidationDialog d = std::move(*app.validation_dialog);
    app.validation_dialog.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const std::string title = "Проверка данных — " + d.target.a1();
    const Rect box = modal_panel_frame(pass, VALIDATION, {.title = title, .width = BOX_WIDTH, .height = BOX_HEIGHT});
    Action action = Action::None;

    // Page tabs; the current one's click changes nothing.
    float x = 20;
    for (std::size_t i = 0; i < validation::PAGE_LABELS.size(); ++i) {
        const std::string_view label = validation::PAGE_LABELS[i];
        const float w = ui.button_size(label, false, 0, ButtonStyle::Outlined, CHOICE_HEIGHT).w;
        if (ui.button(VALIDATION.with("tab").with(i), {box.x + x, box.y + 44, w, CHOICE_HEIGHT}, label, {}, 13,
                      ButtonStyle::Outlined, i == d.page)
                .clicked &&
            i != d.page) {
            d.page = static_cast<std::uint8_t>(i);
            // The focus must follow the page, since each page shows other fields: page 1 starts at
            // field 3, page 2 at field 5. The rule page with kind 0 has no fields and falls back
            // to 0.
            const auto fields = validation::page_fields(d);
            d.focus = fields.empty() ? 0 : fields.front().first;
        }
        x += w + CHOICE_GAP;
    }

    // `y` counts from the top of the box, and each group moves it down by its own height, so a row
    // of choices that wraps pushes the rest down.
    float y = 86;
    if (d.page == 0) {
        group_label(pass, VALIDATION.with("kind-label"), box, y, "Тип данных");
        const Choices kinds =
            choice_row(pass, VALIDATION.with("kind"), box, y + 22, validation::KIND_LABELS, {}, d.kind);
        if (kinds.clicked) d.kind = static_cast<std::uint8_t>(*kinds.clicked);
        // 22 for the label above the row and 12 of space below it.
        y += kinds.height + 34;
        // A click above may have hidden the condition; `op` stays all the same.
        if (d.kind != 0 && d.kind != 3 && d.kind != 7) {
            group_label(pass, VALIDATION.with("op-label"), box, y, "Условие");
            const Choices ops = choice_row(pass, VALIDATION.with("op"), box, y + 22, validation::OPERATOR_BUTTONS,
                                           validation::OPERATOR_NAMES, d.op);
            if (ops.clicked) d.op = static_cast<std::uint8_t>(*ops.clicked);
            y += ops.height + 34;
        }
    } else if (d.page == 2) {
        group_label(pass, VALIDATION.with("style-label"), box, y, "Вид");
        const Choices styles =
            choice_row(pass, VALIDATION.with("style"), box, y + 22, validation::STYLE_LABELS, {}, d.style);
        if (styles.clicked) d.style = static_cast<std::uint8_t>(*styles.clicked);
        y += styles.height + 34;
    }

    // Asked after the choices above, so a click on a kind or a condition changes the fields in
    // this same frame.
    const auto shown = validation::page_fields(d);
    // A choice may have hidden the focused field: with the focus on field 1, going from condition
    // 0 to 2 leaves field 0 alone, and the focus moves there.
    if (!shown.empty() && std::ranges::none_of(shown, [&](const auto& f) { return f.first == d.focus; }))
        d.focus = shown.front().first;
    for (const auto& [index, label] : shown) {
        group_label(pass, std::nullopt, box, y, label);
        const Rect r{box.x + 20, box.y + y + 20, box.w - 40, 30};
        // The widget id uses the field's index in the record, not its place on the page, so a
        // field keeps its identity when its neighbours change.
        if (draw_field(pass, VALIDATION.with("field").with(index), r, label, d.fields[index], index == d.focus, {})
                .clicked)
            d.focus = index;
        y += 58;
    }

    const float by = box.y + box.h - 50;
    if (ui.button(VALIDATION.with("ok"), {box.x + box.w - 116, by, MODAL_BUTTON_WIDTH, MODAL_BUTTON_HEIGHT}, "ОК", {},
                  13, ButtonStyle::Primary, false)
            .clicked)
        action = Action::Apply;
    if (ui.button(VALIDATION.with("cancel"), {box.x + box.w - 220, by, MODAL_BUTTON_WIDTH, MODAL_BUTTON_HEIGHT},
                  "Отмена", {}, 13, ButtonStyle::Outlined, false)
            .clicked)
        action = Action::Cancel;
    if (ui.button(VALIDATION.with("clear"), {box.x + 20, by, 120, MODAL_BUTTON_HEIGHT}, "Очистить всё", {}, 13,
                  ButtonStyle::Outlined, false)
            .clicked) {
        // Removal takes the same path as "ОК": `set_validation_rule` reads kind 0 as a request to
        // remove.
        d.kind = 0;
        action = Action::Apply;
    }

    // Typed text goes to the focused field even when this page hides it.
    tavrinel_ui::textfield::LineEdit& field = d.fields[std::min<std::size_t>(d.focus, d.fields.size() - 1)];
    if (auto typed = modal_typed(std::exchange(ia.text, {}))) field.insert(*typed);
    // A field holds a single line, so what follows the first line of the pasted text is dropped.
    if (ia.clipboard) field.insert(first_line(*std::exchange(ia.clipboard, std::nullopt)));
    // Keys come after the text and the clipboard, so Enter stores what arrived in the same frame.
    // An action from the keys replaces one from a click.
    if (const Action keyed = dialog_keys(pass, d, shown); keyed != Action::None) action = keyed;
    pass.fields_take_tab = true;

    // The record is not put back, so the dialog closes and its edits are lost. The repaint draws
    // the window without it.
    if (action == Action::Cancel) {
        pass.requests.repaint = true;
        return;
    }
    if (action == Action::Apply) {
        // A refused rule shows its message and falls through to the last line, which keeps the
        // dialog open with the texts as typed.
        if (auto error = app.confirm_validation(d)) {
            app.say(*error, true);
        } else {
            pass.requests.repaint = true;
            return;
        }
    }
    app.validation_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::app
