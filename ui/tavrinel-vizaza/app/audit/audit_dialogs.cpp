// The evaluate formula dialog, the error check panel and the circular
// reference panel.
#include "tavrinel-vizaza/app/audit/audit_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::ButtonStyle;

const Id EVAL = Id::of("vizaza.evaluate");
const Id CHECK = Id::of("vizaza.error-check");
const Id CYCLES = Id::of("vizaza.circular");
// The list shows this many circular cells; there is no scrolling.
constexpr std::size_t CYCLE_ROWS = 8;
constexpr std::string_view CYCLE_WARNING =
    "Есть одна или несколько циклических ссылок: формула ссылается на свою ячейку прямо или через другие формулы, "
    "поэтому может считаться неверно. Удалите или измените такие ссылки либо перенесите формулы в другие ячейки.";

bool button(Pass& pass, Id id, Rect r, std::string_view label, bool primary) {
    return pass.ui.button(id, r, label, {}, 13, primary ? ButtonStyle::Primary : ButtonStyle::Outlined, false).clicked;
}

// The range is half-open: {2, 5} covers bytes 2, 3 and 4. No range means nothing is inside.
bool inside(std::size_t at, const std::optional<std::pair<std::size_t, std::size_t>>& range) {
    return range && at >= range->first && at < range->second;
}

// "=" and the formula character by character: the next piece underlined,
// the last result in italics, a line broken before a character that would
// pass the box's inner right edge.
void formula_box(Pass& pass, const eval_formula::EvalDialog& d, Rect box) {
    auto& ui = pass.ui;
    ui.painter.stroke_rrect(box, 4, 1, ui.color(colour::border));
    // The formula is not scrolled, so lines that run below the box are cut off by this clip.
    ui.push_clip(box);
    float x = box.x + 10, y = box.y + 8;
    const std::string shown = "=" + d.formula;
    for (std::size_t pos = 0; pos < shown.size();) {
        const std::size_t at = pos;
        // Moves pos past one whole character, so a multi-byte letter is measured and drawn in one
        // piece; at keeps its first byte.
        tavrinel_unicode::utf::next_utf8(shown, pos);
        const std::string_view ch = std::string_view(shown).substr(at, pos - at);
        // The ranges in d count bytes of the formula without the "=", hence the shift by one: at =
        // 1 in the shown text is byte 0. The "=" itself gets npos and is never styled.
        const std::size_t byte = at == 0 ? std::string::npos : at - 1;  // in `formula`
        TextStyle style{13};
        style.italic = byte != std::string::npos && inside(byte, d.last);
        const float w = ui.text_width(ch, style);
        // The second condition stops a break at the start of a line, where a character wider than
        // the box would just leave an empty line.
        if (x + w > box.x + box.w - 10 && x > box.x + 10) {
            x = box.x + 10;
            y += 24;
        }
        ui.painter.text(x, y, ch, style, ui.color(colour::text));
        // Drawn under one character at a time at its full advance width, so neighbouring pieces
        // join into a single line.
        if (byte != std::string::npos && inside(byte, d.step))
            ui.painter.fill_rect({x, y + 18, w, 1.5f}, ui.color(colour::text));
        x += w;
    }
    ui.pop_clip();
    ui.interaction.label(EVAL.with("formula"), box, "Вычисление: " + d.formula);
}

std::string cell_name(std::uint32_t row, std::uint32_t col) {
    // Rows count from zero inside and from one on screen; widening first keeps the largest 32-bit
    // row from wrapping to 0.
    return grid::col_name(col) + std::to_string(std::uint64_t{row} + 1);
}

// Words joined into lines no wider than `width`.
std::vector<std::string> wrapped(const Pass& pass, std::string_view text, const TextStyle& style, float width) {
    // Starts with one empty line so lines.back() is valid from the first word on; empty text gives
    // that single empty line.
    std::vector<std::string> lines(1);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        const std::string candidate = lines.back().empty() ? std::string(word) : lines.back() + " " + std::string(word);
        // A word wider than the width by itself still gets a line of its own, because words are
        // not split.
        if (!lines.back().empty() && pass.ui.text_width(candidate, style) > width)
            lines.emplace_back(word);
        else
            lines.back() = candidate;
        // Steps over the space. After the last word this is size + 1, which also ends the loop.
        at = end + 1;
    }
    return lines;
}

}  // namespace

// Matches the Russian spelling of the error exactly, and any other text gets the general line at
// the end. The result points at string literals, so callers may keep the view.
std::string_view error_explanation(std::string_view error) {
    static constexpr std::pair<std::string_view, std::string_view> TEXTS[] = {
        {"#Н/Д", "Значение недоступно: поиск не нашёл искомое"},
        {"#ИМЯ?", "Неизвестное имя: функция или имя не найдены — проверьте написание"},
        {"#ДЕЛ/0!", "Деление на ноль: делитель равен нулю или пустой ячейке"},
        {"#ЗНАЧ!", "Неверный тип значения: например, текст в арифметическом действии"},
        {"#ЧИСЛО!", "Недопустимое число: например, корень из отрицательного или слишком большое число"},
        {"#ПУСТО!", "Пустое пересечение: у диапазонов нет общих ячеек"},
        {"#ССЫЛКА!", "Неверная ссылка: ячейка, на которую ссылается формула, удалена"},
    };
    for (const auto& [e, text] : TEXTS)
        if (e == error) return text;
    return "Ошибка в формуле";
}

// Draws the dialog from app.eval_dialog, then collects clicks and keys into two flags, step and
// shut, and acts on them last. The state stays inside the app while drawing, unlike in
// error_check_frame.
void eval_dialog_frame(App& app, Pass& pass) {
    if (!app.eval_dialog) return;
    auto& ui = pass.ui;
    const Rect panel = modal_panel_frame(pass, EVAL, {.title = "Вычисление формулы", .width = 640, .height = 340});
    const float x = panel.x, y = panel.y;
    // A reference into the app's own state: it must not be used after the reset or eval_step at
    // the end of the function.
    const eval_formula::EvalDialog& d = *app.eval_dialog;
    // The sheet may have been removed since the dialog opened; its name is then left empty instead
    // of being looked up with a bad index.
    const std::string sheet = d.sheet < app.book.sheet_count() ? app.book.sheet_name(d.sheet) : std::string();
    const std::string where = "Ссылка: " + sheet + "!" + cell_name(d.row, d.col);
    ui.painter.text(x + 20, y + 44, where, TextStyle{12}, ui.color(colour::text_secondary));
    ui.interaction.label(EVAL.with("cell"), {x + 20, y + 44, 600, 22}, where);
    formula_box(pass, d, {x + 20, y + 72, 600, 150});
    const std::string_view hint = d.finished ? "Вычисление завершено: это результат формулы."
                                             : "Подчёркнуто то, что будет вычислено следующим; курсивом — результат "
                                               "прошлого шага.";
    ui.painter.text(x + 20, y + 230, hint, TextStyle{11}, ui.color(colour::text_secondary));
    ui.interaction.label(EVAL.with("hint"), {x + 20, y + 230, 600, 20}, hint);
    const Rect close{x + panel.w - 20 - 110, y + panel.h - 50, 110, 32};
    // One button serves both cases. Its label changes once the evaluation is finished, but the
    // click leads to the same eval_step call.
    bool step =
        button(pass, EVAL.with("step"), {close.x - 128, close.y, 120, 32}, d.finished ? "Заново" : "Вычислить", true);
    bool shut = button(pass, EVAL.with("close"), close, "Закрыть", false);
    auto& ia = ui.interaction;
    ia.text.clear();
    ia.clipboard.reset();
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter) step = true;
        if (k.key == key::Escape) shut = true;
    }
    // Closing wins when both flags are set in one frame, so no step is run on a dialog about to go
    // away.
    if (shut) {
        app.eval_dialog.reset();
    } else if (step) {
        if (auto done = app.eval_step(); !done) app.say(done.error(), true);
    }
    pass.requests.repaint = pass.requests.repaint || shut || step;
}

// Shows one finding at a time and offers a fix that depends on its kind. The state is moved out of
// the app at the start and stored again on the last line, so each return in between closes the
// panel.
void error_check_frame(App& app, Pass& pass) {
    if (!app.error_check_state) return;
    error_check::ErrorCheck c = std::move(*app.error_check_state);
    app.error_check_state.reset();
    // Must come before the clamp below, where size() - 1 would wrap on an empty list.
    if (c.findings.empty()) return;
    c.current = std::min(c.current, c.findings.size() - 1);
    const error_check::Found& f = c.findings[c.current];
    // Null here means the other kind of finding, a number stored as text. The heading, the
    // explanation, the fix label and the fix itself all turn on this pointer.
    const auto* error = std::get_if<error_check::FormulaError>(&f.finding);
    const std::string cell = cell_name(f.row, f.col);
    const std::string heading =
        error ? "Ошибка в ячейке " + cell + ": " + error->text : "Число в ячейке " + cell + " сохранено как текст";
    const std::string_view explained =
        error ? error_explanation(error->text) : "Такое значение не участвует в суммах и сравнениях как число";

    auto& ui = pass.ui;
    // The lighter backdrop: the sheet behind stays readable while walking it.
    const Rect panel = modal_panel_frame(pass, CHECK, {.title = heading, .width = 540, .height = 260, .dim = 0x20});
    const float x = panel.x, y = panel.y;
    ui.painter.text(x + 20, y + 48, explained, TextStyle{12}, ui.color(colour::text));
    ui.painter.text(x + 20, y + 76, app.book.input(app.active_sheet, f.row, f.col), TextStyle{12},
                    ui.color(colour::text_secondary));
    const std::string position =
        "Поиск ошибок — " + std::to_string(c.current + 1) + " из " + std::to_string(c.findings.size());
    ui.painter.text(x + 20, y + 104, position, TextStyle{11}, ui.color(colour::text_secondary));
    ui.interaction.label(CHECK.with("finding"), {x + 20, y + 48, 500, 24}, heading + ". " + std::string(explained));
    ui.interaction.label(CHECK.with("position"), {x + 20, y + 104, 500, 20}, position);

    const std::string_view fix_label = error ? "Вычислить формулу" : "Преобразовать в число";
    const bool fix = button(pass, CHECK.with("fix"),
                            {x + 20, y + 150, ui.text_width(fix_label, TextStyle{13}) + 32, 32}, fix_label, false);
    const Rect close{x + panel.w - 20 - 96, y + panel.h - 50, 96, 32};
    bool next = button(pass, CHECK.with("next"), {close.x - 104, close.y, 96, 32}, "Далее", true);
    const bool back = button(pass, CHECK.with("back"), {close.x - 208, close.y, 96, 32}, "Назад", false);
    bool shut = button(pass, CHECK.with("close"), close, "Закрыть", false);
    auto& ia = ui.interaction;
    ia.text.clear();
    ia.clipboard.reset();
    // Enter acts as the "next" button and not as the fix, so walking the list from the keyboard
    // changes no cell.
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter) next = true;
        if (k.key == key::Escape) shut = true;
    }
    pass.requests.repaint = pass.requests.repaint || shut || next || back || fix;
    if (shut) return;
    const std::size_t n = c.findings.size();
    // Selects the finding's cell as a single cell and scrolls it into view. The index must be
    // valid, since it is not checked here.
    const auto go = [&](std::size_t index) {
        c.current = index;
        app.cursor = app.anchor = {c.findings[index].row, c.findings[index].col};
        app.extra_areas.clear();
        app.reveal();
    };
    // For a formula error the fix is to step through the formula. open_eval_dialog takes no cell,
    // so the selection is set first. The return drops the check panel even if the dialog could not
    // be opened, in which case the reason is shown.
    if (fix && error) {
        app.cursor = app.anchor = {f.row, f.col};
        app.extra_areas.clear();
        if (auto opened = app.open_eval_dialog(); !opened) app.say(opened.error(), true);
        return;
    }
    if (fix) {
        // Enters the cell's text again without the white space around it, so " 12 " goes in as
        // "12".
        const std::string text(
            tavrinel_unicode::props::trim_white_space(app.book.text(app.active_sheet, f.row, f.col)));
        // A value coming back means the input was refused: the message is shown and the finding
        // stays in the list.
        if (auto failed = app.input_cell(f.row, f.col, text)) {
            app.say(*failed, true);
        } else {
            // From here on f and error no longer refer to the finding that was fixed, so nothing
            // below may read them.
            c.findings.erase(c.findings.begin() + static_cast<std::ptrdiff_t>(c.current));
            if (c.findings.empty()) {
                app.say("Проверка ошибок завершена", false);
                return;
            }
            // After the erase the same index names the following finding. If the last one was
            // removed the index steps back: with three findings and current = 2, two are left and
            // it becomes 1.
            go(std::min(c.current, c.findings.size() - 1));
        }
    } else if (next) {
        // Wraps round at the end: with three findings, 2 goes to 0.
        go((c.current + 1) % n);
    } else if (back) {
        // Adding n first keeps the unsigned value from going below zero: with three findings, 0
        // goes to 2.
        go((c.current + n - 1) % n);
    }
    app.error_check_state = std::move(c);
}

// One panel with two contents, chosen by two flags. The warning comes first when both are set, and
// closing clears both, so the list does not appear after the warning.
void circular_frame(App& app, Pass& pass) {
    if (!app.new_cycle && !app.circular_list) return;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const bool warning = app.new_cycle;
    const std::size_t rows = warning ? 0 : std::min(app.cycle_cells.size(), CYCLE_ROWS);
    // Eight rows give 30 * 8 + 120 = 360; the 120 holds the title above the list and the button
    // below it.
    const float height = warning ? 200 : 30 * static_cast<float>(rows) + 120;
    const Rect panel = modal_panel_frame(
        pass, CYCLES,
        {.title = warning ? "Циклическая ссылка" : "Циклические ссылки", .width = 520, .height = height, .dim = 0x30});
    const float x = panel.x, y = panel.y;
    // Holds a copy of the clicked cell, so it stays valid even if cycle_cells changes during the
    // jump.
    std::optional<SheetCell> jump;
    if (warning) {
        const TextStyle style{12};
        const auto lines = wrapped(pass, CYCLE_WARNING, style, 480);
        for (std::size_t i = 0; i < lines.size(); ++i)
            ui.painter.text(x + 20, y + 48 + 20 * static_cast<float>(i), lines[i], style, ui.color(colour::text));
        ia.label(CYCLES.with("text"), {x + 20, y + 48, 480, 20 * static_cast<float>(lines.size())}, CYCLE_WARNING);
    } else {
        ui.painter.stroke_rrect({x + 19, y + 49, 482, 30 * static_cast<float>(rows) + 2}, 4, 1,
                                ui.color(colour::border));
        for (std::size_t i = 0; i < rows; ++i) {
            const SheetCell& c = app.cycle_cells[i];
            const Rect row{x + 20, y + 50 + 30 * static_cast<float>(i), 480, 30};
            const Id id = CYCLES.with("row").with(i);
            const auto hit = ia.hit_focusable(id, row, tavrinel_ui::ui::Cursor::Hand);
            const std::string sheet = c.sheet < app.book.sheet_count() ? app.book.sheet_name(c.sheet) : std::string();
            const std::string position = sheet + "!" + cell_name(c.row, c.col);
            ia.name(id, "Перейти: " + position);
            if (hit.hovered) ui.painter.fill_rect(row, ui.color(colour::hover_soft));
            ui.push_clip(row);
            ui.painter.text(x + 30, row.y + 7, position, TextStyle{12}, ui.color(colour::text));
            const std::string input = app.book.input(c.sheet, c.row, c.col);
            const float w = ui.text_width(input, TextStyle{11});
            // Aligned to the right, ending 10 units inside the row. A long formula grows leftwards
            // towards the cell name, and the clip cuts what passes the row's edge.
            ui.painter.text(row.x + 470 - w, row.y + 8, input, TextStyle{11}, ui.color(colour::text_secondary));
            ui.pop_clip();
            if (hit.clicked) jump = c;
        }
    }
    bool close = button(pass, CYCLES.with("ok"), {x + 404, y + panel.h - 50, 96, 32}, "ОК", true);
    ia.text.clear();
    ia.clipboard.reset();
    // Taking the keys with exchange empties the queue, so the Enter that closes this panel is not
    // seen again by later readers in the frame.
    for (const auto& k : std::exchange(ia.keys, {}))
        if (k.key == key::Enter || k.key == key::Escape) close = true;
    if (jump) {
        // The pending edit is committed before the sheet and the cursor change, while they still
        // stand where it was being made.
        app.commit_edit(0, 0);
        app.switch_sheet(jump->sheet);
        app.cursor = app.anchor = {jump->row, jump->col};
        app.extra_areas.clear();
        app.reveal();
        // Unlike the accessibility list, this panel closes after a jump.
        close = true;
    }
    if (close) {
        app.new_cycle = false;
        app.circular_list = false;
        pass.requests.repaint = true;
    }
}

}  // namespace tavrinel_vizaza::app
