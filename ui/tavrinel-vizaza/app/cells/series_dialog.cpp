/*
 * Fills the lines of a selection with a progression that continues the number in the first cell of
 * each line. open_series creates the dialog's state with settings guessed from the selection, and
 * series_frame draws it and edits it while it exists. Both the frame's accept callback and
 * confirm_series go through apply_series, which checks the step and the stop, works out the edits
 * of all lines and passes them to apply in one call. Nothing is written until every line has been
 * computed, so a bad field leaves the cells as they were.
 */
#include "tavrinel-vizaza/app/cells/series_dialog.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cells/fill.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

// How far past a stop value a step may land and still count as reaching it.
constexpr double STOP_SLACK = 1e-9;

// Days are numbered from Monday as 0, so 5 and 6 are Saturday and Sunday: serial 45297 gives 45302
// % 7 = 5, a Saturday. The second + 7 and % 7 bring the negative remainder of a negative serial
// back into 0 to 6.
bool weekend(std::int64_t serial) {
    return ((serial + 5) % 7 + 7) % 7 >= 5;
}

// `n` working days on from `day` (back for a negative n).
std::int64_t working_days_on(std::int64_t day, std::int64_t n) {
    // A day is counted only when the walk lands on a working day. From Friday 45296 one working
    // day on passes 45297 and 45298 and ends on Monday 45299. With n = 0 the day comes back
    // unchanged, even on a weekend.
    const std::int64_t sign = n < 0 ? -1 : 1;
    std::int64_t left = n < 0 ? -n : n;
    while (left > 0) {
        // From a working day a week on is five working days on, same weekday.
        if (left >= 5 && !weekend(day)) {
            // Whole weeks are jumped at once, so a very large n does not cost a turn per day: 12
            // days become two weeks and 2 single steps. A start on a weekend first walks to a
            // working day.
            day += 7 * sign * (left / 5);
            left %= 5;
            continue;
        }
        day += sign;
        if (!weekend(day)) --left;
    }
    return day;
}

// Halves go away from zero on both sides, 2.5 to 3 and -2.5 to -3, so a falling date series
// mirrors a rising one.
double rounded_away(double x) {
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

}  // namespace

void App::open_series() {
    commit_edit(0, 0);
    const grid::Range sel = selection();
    SeriesDialog d;
    d.step.set_text("1");
    // The format of the first selected cell decides the kind offered. It is put in lower case
    // first, so DD.MM and dd.mm are read alike.
    const std::string code =
        tavrinel_unicode::casing::to_lower_utf8(book.format(active_sheet, sel.first_row, sel.first_col));
    // Asking for both letters keeps a code such as [Red]0, which has a d but no m, from passing
    // for a date.
    const bool dates = (code.find('d') != std::string::npos && code.find('m') != std::string::npos) ||
                       code.find("yy") != std::string::npos;
    d.kind = dates ? SeriesDialog::DATES : SeriesDialog::ARITHMETIC;
    // The longer side of the selection gives the direction. A tie, a single cell included, goes to
    // columns.
    d.by_columns = sel.last_row - sel.first_row >= sel.last_col - sel.first_col;
    series_dialog = std::move(d);
}

std::expected<std::size_t, std::string> App::apply_series(const SeriesDialog& d) {
    namespace props = tavrinel_unicode::props;
    // A number too large for a cell is no number either: a step of 1e400
    // would write infinities the workbook cannot save.
    const auto step = fill::parse_number(props::trim_white_space(d.step.text));
    if (!step || !std::isfinite(*step)) return std::unexpected(std::string(STEP_NOT_NUMBER_TEXT));
    std::optional<double> stop;
    // A blank stop field means no stop, while any other text has to be a finite number.
    if (const std::string_view text = props::trim_white_space(d.stop.text); !text.empty()) {
        stop = fill::parse_number(text);
        if (!stop || !std::isfinite(*stop)) return std::unexpected(std::string(STOP_NOT_NUMBER_TEXT));
    }
    const grid::Range sel = selection();
    const bool single = sel.first_row == sel.last_row && sel.first_col == sel.last_col;
    // The length includes the start cell, so a selection of 5 rows receives 4 new cells. The 1ull
    // makes the sum 64 bits wide.
    std::uint64_t length = d.by_columns ? sel.last_row - sel.first_row + 1ull : sel.last_col - sel.first_col + 1ull;
    // A single cell has no line to fill, so a stop value gives it one of SERIES_STOP_LINE cells
    // counting itself, 9,999 new ones at most.
    if (stop && single) length = SERIES_STOP_LINE;
    // This picks the side on which the stop is tested. A geometric step turns at 1 and the other
    // kinds at 0.
    const bool rising = d.kind == SeriesDialog::GEOMETRIC ? *step >= 1 : *step >= 0;
    std::vector<Edit> edits;
    const std::uint32_t lines = d.by_columns ? sel.last_col - sel.first_col + 1 : sel.last_row - sel.first_row + 1;
    for (std::uint32_t line = 0; line < lines; ++line) {
        const std::uint32_t row0 = d.by_columns ? sel.first_row : sel.first_row + line;
        const std::uint32_t col0 = d.by_columns ? sel.first_col + line : sel.first_col;
        const book::CellValue start = book.value(active_sheet, row0, col0);
        const double* s = std::get_if<double>(&start);
        // A line that does not start with a number is skipped and the others are still filled.
        if (s == nullptr) continue;
        const std::string format = book.format(active_sheet, row0, col0);
        // The date part is split from the time of day, which is added back once the date has
        // moved.
        const double day = std::floor(*s);
        const auto d0 = static_cast<std::int64_t>(day);
        for (std::uint64_t k = 1; k < length; ++k) {
            const std::uint64_t row = d.by_columns ? row0 + k : row0;
            const std::uint64_t col = d.by_columns ? col0 : col0 + k;
            // The series ends at the edge of the grid without an error.
            if (row >= grid::ROWS || col >= grid::COLS) break;
            double v = 0;
            const double kk = static_cast<double>(k);
            if (d.kind == SeriesDialog::ARITHMETIC) {
                // Each value is worked out from the start rather than from the cell before, so
                // rounding errors do not pile up along the line.
                v = *s + kk * *step;
            } else if (d.kind == SeriesDialog::GEOMETRIC) {
                v = *s * std::pow(*step, kk);
            } else {
                // A date moves by whole units, so a step of 0.5 gives offsets 1, 1, 2, 2 for the
                // first four cells. The limit below also has to come before the cast, because a
                // double outside the integer's range has no defined conversion.
                const double moved = rounded_away(kk * *step);
                // A step that leaves the calendar ends the line as a stop would.
                if (!std::isfinite(moved) || std::fabs(moved) > 1e9) break;
                const auto n = static_cast<std::int64_t>(moved);
                std::int64_t date = d0 + n;
                if (d.unit == SeriesDialog::WORKDAY)
                    date = working_days_on(d0, n);
                else if (d.unit == SeriesDialog::MONTH)
                    date = series::add_months(d0, n);
                else if (d.unit == SeriesDialog::YEAR)
                    date = series::add_months(d0, 12 * n);
                // A start of 45292.75 moved by two days becomes 45294.75, with its time of day
                // kept.
                v = *s - day + static_cast<double>(date);
            }
            // A value past what a cell can hold ends its line; the cells before it stay.
            if (!std::isfinite(v)) break;
            // From 0 by 0.1 to a stop of 0.3, the third value comes out slightly above 0.3 in
            // binary; the slack lets it in.
            if (stop && (rising ? v > *stop + STOP_SLACK : v < *stop - STOP_SLACK)) break;
            // The start cell's format goes along with each value, so a date series is shown as
            // dates.
            edits.push_back(Edit{.input = fill::number_input(v),
                                 .format = format,
                                 .sheet = active_sheet,
                                 .row = static_cast<std::uint32_t>(row),
                                 .col = static_cast<std::uint32_t>(col)});
        }
    }
    // This is reached when no line starts with a number, when the lines are one cell long, or when
    // the first step already passes the stop or another limit.
    if (edits.empty()) return std::unexpected(std::string(NO_SERIES_TEXT));
    // The count is taken before the edits are moved away.
    const std::size_t count = edits.size();
    if (auto failed = apply(std::move(edits))) return std::unexpected(std::move(*failed));
    return count;
}

void App::confirm_series() {
    if (!series_dialog) return;
    auto done = apply_series(*series_dialog);
    // On an error the dialog stays open with its fields as typed, so they can be corrected.
    if (!done) {
        say(std::move(done.error()), true);
        return;
    }
    series_dialog.reset();
    say(std::string(SERIES_DONE_TEXT) + std::to_string(*done), false);
}

namespace {

using tavrinel_ui::text::TextStyle;

const Id SERIES = Id::of("vizaza.series");

// A radio item: a ring, a dot when chosen, the label; inert when disabled.
bool radio(Pass& pass, Id id, Rect r, std::string_view label, bool chosen, bool enabled) {
    auto& ui = pass.ui;
    // A disabled item is still registered and named like the others; its click is dropped in the
    // returned value.
    const bool clicked = ui.interaction.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Hand).clicked;
    ui.interaction.name(id, label);
    const auto ink = ui.color(enabled ? colour::accent : colour::text_muted);
    ui.painter.stroke_circle(r.x + 9, r.y + 14, 8, 1.5f, ink);
    if (chosen) ui.painter.fill_circle(r.x + 9, r.y + 14, 4, ink);
    const TextStyle font{12};
    ui.painter.text(r.x + 24, r.y + (r.h - font.size * 1.3f) / 2, label, font,
                    ui.color(enabled ? colour::text : colour::text_muted));
    return clicked && enabled;
}

void series_contents(Pass& pass, SeriesDialog& d, ModalKit& kit) {
    auto& ui = pass.ui;
    const float x = kit.panel.x + 20, y = kit.panel.y + 46;
    const TextStyle head{12, tavrinel_ui::text::Weight::SemiBold};
    const std::string_view heads[3] = {"Расположение", "Тип", "Единицы"};
    for (std::size_t g = 0; g < 3; ++g)
        ui.painter.text(x + 180.f * static_cast<float>(g), y + 3, heads[g], head, ui.color(colour::text_secondary));
    // Groups stand 180 apart and rows 30 apart: row 2 of group 1 starts at x + 180, y + 86.
    const auto item = [&](std::size_t group, std::size_t row) {
        return Rect{x + 180.f * static_cast<float>(group), y + 26 + 30.f * static_cast<float>(row), 200, 28};
    };
    const std::string_view places[2] = {"по строкам", "по столбцам"};
    for (std::size_t i = 0; i < 2; ++i)
        if (radio(pass, SERIES.with("place").with(i), item(0, i), places[i], d.by_columns == (i == 1), true))
            d.by_columns = i == 1;
    const std::string_view kinds[3] = {"арифметическая", "геометрическая", "даты"};
    // The index is stored as the kind, so the labels must stay in the order of SeriesDialog::Kind.
    // The units below depend on their enum in the same way.
    for (std::uint8_t i = 0; i < 3; ++i)
        if (radio(pass, SERIES.with("kind").with(i), item(1, i), kinds[i], d.kind == i, true)) d.kind = i;
    const std::string_view units[4] = {"день", "рабочий день", "месяц", "год"};
    // The units respond only for dates, but the chosen one is kept while another kind is selected.
    for (std::uint8_t i = 0; i < 4; ++i)
        if (radio(pass, SERIES.with("unit").with(i), item(2, i), units[i], d.unit == i, d.kind == SeriesDialog::DATES))
            d.unit = i;
    const TextStyle font{12};
    const std::string_view labels[2] = {"Шаг:", "Предельное значение:"};
    // The editors pair with the labels by index, so both arrays must keep the same order.
    tavrinel_ui::textfield::LineEdit* editors[2] = {&d.step, &d.stop};
    for (std::size_t i = 0; i < 2; ++i) {
        const float fy = kit.panel.y + 210 + 40.f * static_cast<float>(i);
        ui.painter.text(x, fy + (30 - font.size * 1.3f) / 2, labels[i], font, ui.color(colour::text));
        kit.field(labels[i], *editors[i], {x + 178, fy, 160, 30});
    }
}

}  // namespace

void series_frame(App& app, Pass& pass) {
    if (!app.series_dialog) return;
    const ModalLook look{.title = "Прогрессия", .width = 520, .height = 380};
    modal_step(
        app, pass, app.series_dialog, SERIES, look,
        [&](SeriesDialog& d, ModalKit& kit) { series_contents(pass, d, kit); },
        [&](SeriesDialog& d) -> std::optional<std::string> {
            // An error is handed back to modal_step as text, and the number of filled cells is
            // announced on success.
            auto done = app.apply_series(d);
            if (!done) return done.error();
            app.say(std::string(SERIES_DONE_TEXT) + std::to_string(*done), false);
            return std::nullopt;
        });
}

}  // namespace tavrinel_vizaza::app
