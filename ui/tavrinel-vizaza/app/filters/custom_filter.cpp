// The custom autofilter and top-ten dialog: two conditions joined by И or
// ИЛИ, or the first or last N items or per cent of a column.
#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/filters/filters.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

namespace {

namespace props = tavrinel_unicode::props;
using tavrinel_ui::menu::MenuItem;
using tavrinel_ui::menu::MenuOutcome;
using tavrinel_ui::menu::MenuState;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::ButtonStyle;

const Id CUSTOM = Id::of("vizaza.custom_filter");
constexpr float DIALOG_WIDTH = 540;
constexpr float CUSTOM_HEIGHT = 290;
constexpr float TOP_TEN_HEIGHT = 230;

// The remainder keeps a number beyond the table from reading outside it.
std::string_view op_label(std::uint32_t op) {
    return FILTER_OPERATORS[op % FILTER_OPERATORS.size()];
}

tavrinel_ui::textfield::LineEdit filled(std::string text) {
    tavrinel_ui::textfield::LineEdit e;
    e.set_text(text);
    return e;
}

bool toggle(Pass& pass, Id id, Rect r, std::string_view label, bool selected) {
    const bool clicked =
        pass.ui.button(id, r, label, {}, 12, selected ? ButtonStyle::Primary : ButtonStyle::Outlined, false).clicked;
    pass.ui.interaction.name(id, label);
    return clicked;
}

std::string column_name(const App& app, std::uint32_t column) {
    // The workbook's autofilter, else the window's record of one.
    std::optional<grid::Range> range = app.book.autofilter_range(app.active_sheet);
    // The record list may be shorter than the sheet number, so its size is tested before indexing.
    if (!range && app.active_sheet < app.filters.size() && app.filters[app.active_sheet])
        range = app.filters[app.active_sheet]->range;
    if (range) {
        // The name comes from the header cell in the range's first row. A blank header, like a
        // missing range, falls through to the column's letters.
        std::string text = app.book.text(app.active_sheet, range->first_row, column);
        if (!text.empty()) return text;
    }
    return grid::col_name(column);
}

// The operator button of condition `row`: a click opens the menu under it.
void op_button(Pass& pass, CustomFilterDialog& d, std::size_t row, Rect r, float left) {
    auto& ui = pass.ui;
    const Id id = CUSTOM.with("op").with(row);
    const std::string_view label = op_label(d.ops[row]);
    // The button is given no label; the text is painted separately under a clip, so a long
    // operator cannot run out of the button.
    const bool clicked = ui.button(id, r, {}, {}, 12, ButtonStyle::Outlined, false).clicked;
    // The number tells the two buttons apart when both show the same operator: the first row is
    // announced as condition 1.
    ui.interaction.name(id, "Условие " + std::to_string(row + 1) + ": " + std::string(label));
    const TextStyle font{12};
    ui.push_clip(r);
    ui.painter.text(r.x + 10, r.y + (r.h - font.size * 1.3f) / 2, label, font, ui.color(colour::text));
    ui.pop_clip();
    ui.painter.icon("chevron-down", r.x + 196, r.y + 15, 12, ui.color(colour::text_secondary));
    if (clicked) {
        // The menu is drawn later, by custom_filter_frame, which needs this to know which operator
        // the choice belongs to.
        d.menu_for = row;
        // A fresh state starts the menu with nothing chosen, two units under the button. The
        // caller passes the panel's left edge, so left + 20 is the button's own.
        d.menu = MenuState{std::nullopt, left + 20, r.y + r.h + 2};
    }
}

void custom_contents(App& app, Pass& pass, CustomFilterDialog& d, ModalKit& kit) {
    auto& ui = pass.ui;
    const Rect& p = kit.panel;
    if (d.top_ten) {
        if (toggle(pass, CUSTOM.with("top"), {p.x + 20, p.y + 56, 104, 30}, "Первые", d.top)) d.top = true;
        if (toggle(pass, CUSTOM.with("bottom"), {p.x + 130, p.y + 56, 104, 30}, "Последние", !d.top)) d.top = false;
        kit.field("Сколько", d.count, {p.x + 250, p.y + 56, 80, 30});
        if (toggle(pass, CUSTOM.with("items"), {p.x + 20, p.y + 100, 104, 30}, "элементов", !d.percent))
            d.percent = false;
        if (toggle(pass, CUSTOM.with("percent"), {p.x + 130, p.y + 100, 104, 30}, "процентов", d.percent))
            d.percent = true;
        // The top-ten form ends here, without operators or values, so its menu is never opened.
        return;
    }
    const std::string_view prompt = "Показать строки, в которых значение:";
    ui.painter.text(p.x + 20, p.y + 48, prompt, TextStyle{12}, ui.color(colour::text_secondary));
    ui.interaction.label(CUSTOM.with("prompt"), {p.x + 20, p.y + 44, p.w - 40, 24}, prompt);
    // The gap between the rows, from 106 to 164, holds the joining buttons drawn at 120.
    const float rows[2] = {76, 164};
    for (std::size_t row = 0; row < 2; ++row) {
        op_button(pass, d, row, {p.x + 20, p.y + rows[row], 210, 30}, p.x);
        kit.field(row == 0 ? "Значение условия 1" : "Значение условия 2", row == 0 ? d.value1 : d.value2,
                  {p.x + 240, p.y + rows[row], p.w - 260, 30});
    }
    if (toggle(pass, CUSTOM.with("and"), {p.x + 20, p.y + 120, 64, 28}, "И", d.and_join)) d.and_join = true;
    if (toggle(pass, CUSTOM.with("or"), {p.x + 90, p.y + 120, 64, 28}, "ИЛИ", !d.and_join)) d.and_join = false;
}

}  // namespace

// Turns the dialog's fields into a condition without touching the workbook, so an error leaves the
// filter in force unchanged.
std::expected<book::FilterCond, std::string> custom_filter_cond(const CustomFilterDialog& d) {
    if (d.top_ten) {
        const auto n = fill::parse_number(props::trim_white_space(d.count.text));
        if (!n) return std::unexpected(std::string(COUNT_NOT_NUMBER_TEXT));
        const double bound = d.percent ? TOP_TEN_MAX_PERCENT : TOP_TEN_MAX_ITEMS;
        // Written as a negation so that NaN, for which both comparisons are false, is refused as
        // well. The range is tested before rounding: 0.5 is turned down although it would round to
        // 1, while 2.5 passes and becomes 3.
        if (!(*n >= 1 && *n <= bound))
            return std::unexpected(std::string(COUNT_RANGE_TEXT) + std::to_string(static_cast<int>(bound)));
        // std::round takes halves away from zero.
        return book::FilterCond{book::filter::Top10{.top = d.top, .percent = d.percent, .value = std::round(*n)}};
    }
    const std::string first(props::trim_white_space(d.value1.text));
    if (first.empty()) return std::unexpected(std::string(FIRST_VALUE_TEXT));
    // The remainder keeps the operator number within 0 to 11. The first value is required, so this
    // part is always complete.
    book::filter::Custom c{.op1 = d.ops[0] % 12, .text1 = first, .match_all = d.and_join};
    // A blank second value is no error: its operator and text stay unset, whatever its button
    // shows.
    if (std::string second(props::trim_white_space(d.value2.text)); !second.empty()) {
        c.op2 = d.ops[1] % 12;
        c.text2 = std::move(second);
    }
    return book::FilterCond{std::move(c)};
}

// Starts from defaults and takes over the column's present condition only when its kind matches
// the form asked for. A top-ten condition opened as a custom filter therefore shows blank values.
void App::open_custom_filter(std::uint32_t column, bool top_ten) {
    CustomFilterDialog d;
    d.column = column;
    d.top_ten = top_ten;
    d.count = filled("10");
    if (auto cond = book.filter_cond(active_sheet, column)) {
        if (const auto* c = std::get_if<book::filter::Custom>(&*cond); c && !top_ten) {
            d.ops = {c->op1, c->op2};
            d.value1 = filled(c->text1);
            // A condition with only one part has no second text, which leaves the field blank.
            d.value2 = filled(c->text2.value_or(""));
            d.and_join = c->match_all;
        } else if (const auto* t = std::get_if<book::filter::Top10>(&*cond); t && top_ten) {
            d.count = filled(grid::format_ru_places(t->value, 10));
            d.top = t->top;
            d.percent = t->percent;
        }
    }
    custom_filter = std::move(d);
}

void custom_filter_frame(App& app, Pass& pass) {
    if (!app.custom_filter) return;
    auto& ia = pass.ui.interaction;
    const bool top_ten = app.custom_filter->top_ten;
    const std::string title = std::string(top_ten ? "Первые 10 — «" : "Пользовательский автофильтр — «") +
                              column_name(app, app.custom_filter->column) + "»";
    const ModalLook look{.title = title,
                         .width = std::min(pass.window.w - 32, DIALOG_WIDTH),
                         .height = top_ten ? TOP_TEN_HEIGHT : CUSTOM_HEIGHT};
    // Under the open operator menu the fields get neither keys nor text:
    // they are kept aside for the menu, drawn over the whole dialog.
    std::vector<tavrinel_ui::ui::KeyPress> menu_keys;
    const ModalEnd end = modal_step(
        app, pass, app.custom_filter, CUSTOM, look,
        [&](CustomFilterDialog& d, ModalKit& kit) {
            // The contents run first because a click in them can open the menu; the test that
            // follows then covers this same frame.
            custom_contents(app, pass, d, kit);
            if (d.menu) {
                // Moving the keys out leaves the rest of the modal step none to act on, so Enter
                // or Escape meant for the menu does not reach the dialog.
                menu_keys = std::exchange(ia.keys, {});
                ia.text.clear();
                ia.clipboard.reset();
            }
        },
        [&](CustomFilterDialog& d) -> std::optional<std::string> {
            auto cond = custom_filter_cond(d);
            // Bad input returns its text before the workbook is asked to do anything.
            if (!cond) return cond.error();
            const std::string described = filter::describe_cond(*cond);
            if (auto failed = app.set_filter_cond(d.column, *cond)) return failed;
            app.say(std::string(FILTER_SET_TEXT) + described, false);
            return std::nullopt;
        });
    // modal_step may have ended the dialog, so the optional is tested again before a reference
    // into it is taken.
    if (end != ModalEnd::Open || !app.custom_filter || !app.custom_filter->menu) return;
    CustomFilterDialog& d = *app.custom_filter;
    std::vector<MenuItem> items;
    // Items follow the order of the operator table, which lets the chosen index serve directly as
    // the operator number.
    for (const std::string_view op : FILTER_OPERATORS) items.push_back({std::string(op), {}});
    // Only the menu sees the keys that were set aside.
    ia.keys = std::move(menu_keys);
    const MenuOutcome out = pass.ui.menu(CUSTOM.with("menu"), *d.menu, items);
    if (out.kind == MenuOutcome::Kind::Chosen) {
        // The choice goes to the row whose button opened the menu. Any outcome other than a choice
        // or a dismissal leaves the menu open for the next frame.
        d.ops[d.menu_for] = static_cast<std::uint32_t>(out.index);
        d.menu.reset();
    } else if (out.kind == MenuOutcome::Kind::Dismissed) {
        d.menu.reset();
    }
    // Keys the menu did not use are dropped, so nothing drawn later in the frame acts on them.
    ia.keys.clear();
}

}  // namespace tavrinel_vizaza::app
