// The clean data dialog and the comparison report, drawn and run once a frame.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/data_tools/reshape.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::compare {

namespace {

// Marks an empty side in words, so that a change from or to nothing does not leave a bare arrow.
std::string shown(const std::string& text) {
    return text.empty() ? std::string("(пусто)") : text;
}

}  // namespace

// The order of the labels is the numbering of Diff's kinds; a new kind needs its label at the same
// index, and a number past the end gives an empty label.
std::string_view kind_label(std::uint8_t kind) {
    static constexpr std::array<std::string_view, 7> LABELS = {"Значение", "Формула",    "Результат", "Добавлено",
                                                               "Удалено",  "Новый лист", "Нет листа"};
    return kind < LABELS.size() ? LABELS[kind] : std::string_view();
}

// Kinds 5 and 6 concern a whole sheet and have no cell to name. The row is widened before adding 1
// so that the largest value cannot wrap to 0.
std::string position(const Diff& d) {
    if (d.kind >= 5) return d.sheet;
    return d.sheet + "!" + grid::col_name(d.col) + std::to_string(std::uint64_t{d.row} + 1);
}

std::string detail(const Diff& d) {
    return d.kind >= 5 ? std::string() : shown(d.old_text) + " → " + shown(d.new_text);
}

// The total covers all kinds, but the breakdown only kinds 0 to 4. Differences of kinds 0, 0 and 5
// read as 3 in total with 2 values, the third being a whole sheet.
std::string summary(const CompareDialog& report) {
    std::string out;
    if (report.diffs.empty()) {
        out = "Отличий нет: книги совпадают";
    } else {
        std::array<std::size_t, 5> counts{};
        for (const Diff& d : report.diffs)
            if (d.kind < counts.size()) ++counts[d.kind];
        // The plus sign says that the report was cut at its limit, so the number is a lower bound.
        out = "Отличий: " + std::to_string(report.diffs.size()) + (report.truncated ? "+" : "") + " — значения " +
              std::to_string(counts[0]) + ", формулы " + std::to_string(counts[1]) + ", результаты " +
              std::to_string(counts[2]) + ", добавлено " + std::to_string(counts[3]) + ", удалено " +
              std::to_string(counts[4]);
    }
    if (!report.too_large.empty()) {
        out += "; пропущены большие листы: ";
        for (std::size_t i = 0; i < report.too_large.size(); ++i) out += (i ? ", " : "") + report.too_large[i];
    }
    return out;
}

}  // namespace tavrinel_vizaza::compare

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::widgets::ButtonStyle;

const Id CLEAN = Id::of("vizaza.clean-data");
const Id COMPARE = Id::of("vizaza.compare");
// Kept in the order of CLEAN_DATA_LABELS and of option(), as one index picks the id, the label and
// the flag.
constexpr std::array<std::string_view, 4> CLEAN_KEYS = {"spaces", "nonprint", "numbers", "dates"};

// The list shows this many rows of 40 px: the panel's height holds them.
constexpr std::size_t COMPARE_ROWS = 9;
constexpr float COMPARE_ROW_HEIGHT = 40;

std::string range_a1(const CleanDataDialog& d) {
    return grid::Range{d.first_row, d.first_col, d.last_row, d.last_col}.a1();
}

// Returns a reference so that a click on the checkbox flips the flag in the dialog's own options;
// any index from 3 up gives dates.
bool& option(CleanOptions& o, std::size_t i) {
    switch (i) {
        case 0:
            return o.spaces;
        case 1:
            return o.nonprint;
        case 2:
            return o.numbers;
        default:
            return o.dates;
    }
}

std::string trimmed_end(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::string clean_preview(std::size_t n) {
    return n == 0 ? std::string(CLEAN_DATA_NOTHING) : std::string(CLEAN_DATA_WILL_CHANGE) + std::to_string(n);
}

// The dialog is moved out of the app for the frame and put back only if the modal is still open at
// the end. Both callbacks work on the local copy, so ticks and the cached count last to the next
// frame through that final move.
void clean_data_frame(App& app, Pass& pass) {
    if (!app.clean_data_dialog) return;
    const ModalLook look{
        .title = "Очистить данные", .width = 520, .height = 340, .confirm = "Очистить", .confirm_width = 110};
    std::size_t focus = 0;
    CleanDataDialog d = std::move(*app.clean_data_dialog);
    // Moving from the optional's content leaves the optional engaged, so without the reset the app
    // would still hold an emptied dialog after closing.
    app.clean_data_dialog.reset();
    const ModalEnd end = modal_frame(
        app, pass, CLEAN, look, focus,
        [&](ModalKit& kit) {
            auto& ui = pass.ui;
            const float x = kit.panel.x, y = kit.panel.y;
            const std::string range = "Диапазон: " + range_a1(d);
            ui.painter.text(x + 20, y + 42, range, TextStyle{11}, ui.color(colour::text_secondary));
            ui.interaction.label(CLEAN.with("range"), {x + 20, y + 42, 480, 20}, range);
            for (std::size_t i = 0; i < CLEAN_DATA_LABELS.size(); ++i) {
                bool& on = option(d.options, i);
                // Rows lie 32 apart, at 76, 108, 140 and 172, so the fourth ends at 198, above the
                // preview at 212; a fifth option would run into it.
                if (modal_check(pass, CLEAN.with(CLEAN_KEYS[i]), {x + 20, y + 76 + 32 * static_cast<float>(i), 480, 26},
                                CLEAN_DATA_LABELS[i], on))
                    on = !on;
            }
            // The count follows the options as they stand after this frame's clicks.
            if (!d.counted || !(d.counted->options == d.options) || d.counted->revision != app.edit_revision)
                d.counted = CleanDataDialog::Counted{d.options, app.edit_revision, app.clean_edits(d).size()};
            // The count is present by now: the condition above fills it whenever it is missing or
            // out of date.
            const std::string preview = clean_preview(d.counted->count);
            ui.painter.text(x + 20, y + 212, preview, TextStyle{12, Weight::SemiBold}, ui.color(colour::text));
            ui.interaction.label(CLEAN.with("preview"), {x + 20, y + 212, 480, 22}, preview);
        },
        [&]() -> std::optional<std::string> {
            // Uses the same options the preview counted. A failure goes back as its text, and an
            // empty optional means the change went through.
            auto done = app.apply_clean_data(d);
            if (!done) return std::move(done.error());
            app.say(
                *done == 0 ? std::string(CLEAN_DATA_NOTHING) : std::string(CLEAN_DATA_CHANGED) + std::to_string(*done),
                false);
            return std::nullopt;
        });
    if (end == ModalEnd::Open) app.clean_data_dialog = std::move(d);
}

// Returns true only when the selection has moved, which the report takes as its sign to close.
// Kind 6 names a sheet this book does not have, so there is nowhere to go.
bool App::jump_to_difference(const compare::Diff& d) {
    if (d.kind > 5) return false;
    std::optional<std::uint32_t> sheet;
    // The sheet is looked up by name, as a Diff holds no index, and the loop stops at the first
    // match.
    for (std::uint32_t s = 0, n = book.sheet_count(); s < n && !sheet; ++s)
        if (book.sheet_name(s) == d.sheet) sheet = s;
    if (!sheet) return false;
    // Typing in progress is committed while its own sheet is still active, and only once the jump
    // is certain. The switch then has to come before the selection, whose areas carry no sheet and
    // apply to the active one.
    commit_edit(0, 0);
    switch_sheet(*sheet);
    select_areas({{d.row, d.col, d.row, d.col}});
    reveal();
    return true;
}

// Takes the report out of the app, draws the visible rows, then settles clicks and keys. The
// report goes back into the app only if nothing closed it, with its scroll position kept.
void compare_frame(App& app, Pass& pass) {
    if (!app.compare_report) return;
    compare::CompareDialog report = std::move(*app.compare_report);
    app.compare_report.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const std::string title = "Сравнение книг: «" + report.name + "» → текущая";
    const Rect panel = modal_panel_frame(pass, COMPARE, {.title = title, .width = 680, .height = 516, .dim = 0x30});
    const float x = panel.x, y = panel.y;
    const std::string summary = compare::summary(report);
    ui.painter.text(x + 20, y + 40, summary, TextStyle{11}, ui.color(colour::text_secondary));
    ia.label(COMPARE.with("summary"), {x + 20, y + 40, 640, 22}, summary);

    std::size_t focus = 0;
    ModalKit kit{pass, COMPARE, panel, {}, focus};
    // The scroll helper works on a size_t by reference, so the position is copied out, adjusted
    // and stored back in the report.
    std::size_t first = report.scroll;
    kit.list_scroll(first, report.diffs.size(), COMPARE_ROWS, {x + 20, y + 68, 640, COMPARE_ROW_HEIGHT * COMPARE_ROWS});
    report.scroll = static_cast<std::uint32_t>(first);
    // The list is 640 by 360, nine rows of 40; the frame sits one pixel outside it on every side.
    ui.painter.stroke_rrect({x + 19, y + 67, 642, 362}, 4, 1, ui.color(colour::border));
    // The click is only noted while drawing and acted on after the loop, since a jump changes the
    // app's sheet and selection.
    std::optional<std::size_t> clicked;
    const std::size_t last = std::min(report.diffs.size(), first + COMPARE_ROWS);
    for (std::size_t i = first; i < last; ++i) {
        const compare::Diff& d = report.diffs[i];
        const Rect row{x + 20, y + 68 + COMPARE_ROW_HEIGHT * static_cast<float>(i - first), 640, COMPARE_ROW_HEIGHT};
        // The id follows the place in the whole list, not on the screen, so a row keeps its
        // identity while the list scrolls.
        const Id id = COMPARE.with("row").with(i);
        const auto hit = ia.hit_focusable(id, row, Cursor::Hand);
        const std::string where = compare::position(d), what = compare::detail(d);
        const std::string_view label = compare::kind_label(d.kind);
        // A whole-sheet difference has no detail, which would leave a space at the end of its
        // spoken name.
        ia.name(id, trimmed_end(std::string(label) + ": " + where + " " + what));
        if (hit.hovered) ui.painter.fill_rect(row, ui.color(colour::hover_soft));
        // Content found only in this book is tinted as success, content found only in the file as
        // danger, and changes on both sides as warning.
        const std::size_t tint = d.kind == 3 || d.kind == 5   ? colour::success
                                 : d.kind == 4 || d.kind == 6 ? colour::danger
                                                              : colour::warning;
        // Long sheet names and cell texts are cut at the row's edge instead of running over the
        // panel.
        ui.push_clip(row);
        ui.painter.text(x + 30, row.y + 13, label, TextStyle{11, Weight::SemiBold}, ui.color(tint));
        ui.painter.text(x + 130, row.y + 12, where, TextStyle{12}, ui.color(colour::text));
        ui.painter.text(x + 290, row.y + 12, what, TextStyle{12}, ui.color(colour::text_secondary));
        ui.pop_clip();
        if (i + 1 < last) ui.painter.fill_rect({row.x, row.y + row.h - 1, row.w, 1}, ui.color(colour::border));
        if (hit.clicked) clicked = i;
    }

    const std::string_view select_label = "Выделить отличия на листе";
    const float select_width = ui.text_width(select_label, TextStyle{13}) + 32;
    const bool select = ui.button(COMPARE.with("select"), {x + 20, y + 466, select_width, 32}, select_label, {}, 13,
                                  ButtonStyle::Outlined, false)
                            .clicked;
    bool close =
        ui.button(COMPARE.with("close"), {x + 564, y + 466, 96, 32}, "Закрыть", {}, 13, ButtonStyle::Primary, false)
            .clicked;
    // The report takes all keyboard input while open: typed text and paste are dropped and the key
    // list is emptied, so none of it is left for code that reads input later in the frame.
    ia.text.clear();
    ia.clipboard.reset();
    for (const auto& k : std::exchange(ia.keys, {}))
        if (k.key == key::Enter || k.key == key::Escape) close = true;
    // A jump that fails, as for a sheet only in the file, leaves the report open.
    if (clicked && app.jump_to_difference(report.diffs[*clicked])) close = true;
    // Closing wins over selecting when both fall in one frame. With no difference to select on
    // this sheet, the report stays open and a message says so.
    if (select && !close) {
        const std::uint32_t n = app.select_differences(report);
        if (n > 0) {
            app.say("Выделено отличий: " + std::to_string(n), false);
            close = true;
        } else {
            app.say("На этом листе отличий нет!", true);
        }
    }
    // This frame has already drawn the report, so closing asks for another one to clear it from
    // the screen.
    pass.requests.repaint = pass.requests.repaint || close;
    if (!close) app.compare_report = std::move(report);
}

}  // namespace tavrinel_vizaza::app
