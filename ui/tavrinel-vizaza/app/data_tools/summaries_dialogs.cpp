// The subtotals and consolidate dialogs, drawn and run once a frame.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/model/data_tools.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::ButtonStyle;

// Draws two modal dialogs once a frame and hands their settings to App. Each frame function
// returns at once while its optional state is empty; otherwise it gives modal_step one callback
// that draws the body and edits the state in place, and a second that applies it and returns
// nullopt or an error text. A widget reports its click from the same call that draws it, so
// whatever is drawn further down already sees the change. The workbook is changed through
// apply_subtotals and run_consolidate; the other edits stay in the dialog's state.
const Id SUBTOTALS = Id::of("vizaza.subtotals");
const Id CONSOLIDATE = Id::of("vizaza.consolidate");

// The label is the text of the region's first row, and an empty heading falls back to the column's
// letters. col is a sheet column, so callers add region.first_col to the offsets the dialog keeps.
std::string column_name(const App& app, const grid::Range& region, std::uint32_t col) {
    std::string text = app.book.text(app.active_sheet, region.first_row, col);
    return text.empty() ? grid::col_name(col) : text;
}

bool plain_button(Pass& pass, Id id, Rect r, std::string_view label) {
    const bool clicked = pass.ui.button(id, r, label, {}, 12, ButtonStyle::Outlined, false).clicked;
    pass.ui.interaction.name(id, label);
    return clicked;
}

}  // namespace

void subtotals_frame(App& app, Pass& pass) {
    if (!app.subtotals_dialog) return;
    const std::string title = "Промежуточный итог — " + app.subtotals_dialog->region.a1();
    const ModalLook look{.title = title, .width = 760, .height = 460};
    // The body only sets this flag. The dialog is dropped after modal_step has returned, not while
    // the body still works on d.
    bool remove_all = false;
    const ModalEnd end = modal_step(
        app, pass, app.subtotals_dialog, SUBTOTALS, look,
        [&](SubtotalsDialog& d, ModalKit& kit) {
            auto& ui = pass.ui;
            const float x = kit.panel.x + 20, y = kit.panel.y + 48;
            const TextStyle head{11, tavrinel_ui::text::Weight::SemiBold};
            ui.painter.text(x, y, "При каждом изменении в:", head, ui.color(colour::text));
            ui.painter.text(x + 250, y, "Операция:", head, ui.color(colour::text));
            ui.painter.text(x + 500, y, "Добавить итоги по:", head, ui.color(colour::text));
            const float rows = kit.panel.y + 72;
            const std::size_t columns = d.checks.size();
            const std::size_t listed = std::min<std::size_t>(columns, SUBTOTAL_LISTED);
            kit.list_scroll(d.key_first, columns, listed, {x, rows, 230, 27.f * static_cast<float>(listed)});
            kit.list_scroll(d.totals_first, columns, listed, {x + 500, rows, 230, 27.f * static_cast<float>(listed)});
            for (std::size_t k = 0; k < listed; ++k) {
                // d.key holds an offset in the region, not a sheet column: in a region that starts
                // at C, offset 1 is column D. The widget id is built from that offset rather than
                // from the slot k, so it follows the column when the list scrolls.
                const auto i = static_cast<std::uint32_t>(d.key_first + k);
                if (modal_row(pass, SUBTOTALS.with("key").with(i), {x, rows + 27.f * k, 230, 26},
                              column_name(app, d.region, d.region.first_col + i), d.key == i))
                    d.key = i;
            }
            for (std::size_t k = 0; k < listed; ++k) {
                // This list scrolls apart from the key list. The index stays inside checks as long
                // as totals_first is at most columns - listed: with 20 columns and 12 listed, the
                // largest offset is 8 and the last index is 19.
                const std::size_t i = d.totals_first + k;
                if (modal_row(pass, SUBTOTALS.with("col").with(i), {x + 500, rows + 27.f * k, 230, 26},
                              column_name(app, d.region, d.region.first_col + static_cast<std::uint32_t>(i)),
                              d.checks[i]))
                    d.checks[i] = !d.checks[i];
            }
            // d.function is an index into SUMMARY_FUNCTIONS, not a formula code. SUBTOTAL_CODES
            // runs in the same order, so index 2, the average, goes with code 1; reordering one
            // array means reordering the other.
            for (std::uint32_t f = 0; f < SUMMARY_FUNCTIONS.size(); ++f)
                if (modal_row(pass, SUBTOTALS.with("fn").with(f), {x + 250, rows + 27.f * f, 230, 26},
                              SUMMARY_FUNCTIONS[f], d.function == f))
                    d.function = f;
            // 12 px below the seventh row of the lists.
            if (modal_check(pass, SUBTOTALS.with("replace"), {x, kit.panel.y + 273, 260, 24}, "Заменить текущие итоги",
                            d.replace))
                d.replace = !d.replace;
            if (plain_button(pass, SUBTOTALS.with("remove"), {x, kit.panel.y + kit.panel.h - 50, 130, 32},
                             "Убрать все")) {
                // The second argument picks removal, which runs straight from the body without the
                // confirm button. On failure the error is said and the flag stays false, so the
                // dialog keeps its settings.
                if (auto done = app.apply_subtotals(d, true); done) {
                    remove_all = true;
                    app.say("Промежуточные итоги убраны", false);
                } else {
                    app.say(done.error(), true);
                }
            }
        },
        [&](SubtotalsDialog& d) -> std::optional<std::string> {
            auto done = app.apply_subtotals(d, false);
            if (!done) return done.error();
            app.say("Групп с итогами: " + std::to_string(*done), false);
            return std::nullopt;
        });
    // Only a dialog that modal_step left open still has to be closed here after a successful
    // removal.
    if (remove_all && end == ModalEnd::Open) app.subtotals_dialog.reset();
}

void consolidate_frame(App& app, Pass& pass) {
    if (!app.consolidate_dialog) return;
    const ModalLook look{.title = "Консолидация", .width = 720, .height = 420};
    modal_step(
        app, pass, app.consolidate_dialog, CONSOLIDATE, look,
        [&](ConsolidateDialog& d, ModalKit& kit) {
            auto& ui = pass.ui;
            const float x = kit.panel.x + 20, y = kit.panel.y + 44;
            const TextStyle head{12};
            ui.painter.text(x, y, "Функция:", head, ui.color(colour::text));
            for (std::uint32_t f = 0; f < SUMMARY_FUNCTIONS.size(); ++f)
                if (modal_row(pass, CONSOLIDATE.with("fn").with(f), {x, y + 24 + 27.f * f, 200, 26},
                              SUMMARY_FUNCTIONS[f], d.function == f))
                    d.function = f;
            const float rx = x + 230;
            ui.painter.text(rx, y, "Ссылка:", head, ui.color(colour::text));
            kit.field("Ссылка:", d.reference, {rx, y + 22, 330, 30});
            if (plain_button(pass, CONSOLIDATE.with("add"), {rx + 340, y + 22, 110, 30}, "Добавить")) {
                std::vector<std::string> names;
                for (std::uint32_t s = 0; s < app.book.sheet_count(); ++s) names.push_back(app.book.sheet_name(s));
                // The names are gathered in sheet order, so the sheet number in the result can be
                // used directly as an index into the book.
                if (auto s = consolidate::parse_source(d.reference.text, names, app.active_sheet)) {
                    // The list keeps the text rebuilt from the parsed sheet and range, not what
                    // was typed. Two spellings that parse to the same source therefore give equal
                    // strings, and the second is not added.
                    std::string text = consolidate::source_text(app.book.sheet_name(s->sheet), s->range);
                    if (std::ranges::find(d.sources, text) == d.sources.end()) d.sources.push_back(std::move(text));
                } else {
                    app.say(std::string(BAD_REFERENCE_TEXT), true);
                }
                // The selection is dropped whether or not the reference was understood, so the
                // remove button has nothing to act on until a row is picked again.
                d.selected.reset();
            }
            ui.painter.text(rx, y + 64, "Список диапазонов:", head, ui.color(colour::text));
            // Counted after the add button has run, so a source added in this frame is already
            // included.
            const std::size_t shown = std::min(d.sources.size(), CONSOLIDATE_LISTED);
            kit.list_scroll(d.first, d.sources.size(), shown, {rx, y + 86, 330, 27.f * static_cast<float>(shown)});
            for (std::size_t k = 0; k < shown; ++k) {
                const std::size_t i = d.first + k;
                // An empty selected compares unequal to every index, so no row is highlighted
                // until one is picked.
                if (modal_row(pass, CONSOLIDATE.with("src").with(i), {rx, y + 86 + 27.f * k, 330, 26}, d.sources[i],
                              d.selected == i)) {
                    // The source goes to the field, so an edit of it adds a second one.
                    d.selected = i;
                    d.reference.set_text(d.sources[i]);
                }
            }
            // Handled after the rows are drawn: erasing earlier would leave shown too large for
            // the loop above.
            if (plain_button(pass, CONSOLIDATE.with("remove"), {rx + 340, y + 86, 110, 30}, "Удалить")) {
                if (d.selected && *d.selected < d.sources.size())
                    d.sources.erase(d.sources.begin() + static_cast<std::ptrdiff_t>(*d.selected));
                // Erasing moves the later sources down by one, so a kept index would now point at
                // the neighbour and a second click would remove that one.
                d.selected.reset();
            }
            ui.painter.text(rx, y + 256, "Использовать в качестве имён:", head, ui.color(colour::text));
            if (modal_check(pass, CONSOLIDATE.with("top"), {rx, y + 280, 240, 24}, "подписи верхней строки",
                            d.top_labels))
                d.top_labels = !d.top_labels;
            if (modal_check(pass, CONSOLIDATE.with("left"), {rx + 240, y + 280, 240, 24}, "значения левого столбца",
                            d.left_labels))
                d.left_labels = !d.left_labels;
        },
        [&](ConsolidateDialog& d) -> std::optional<std::string> {
            // On success the pair holds the two sizes of the result, said as first × second; on
            // failure the error text goes back to modal_step.
            auto done = app.run_consolidate(d);
            if (!done) return done.error();
            app.say("Консолидация: итог " + std::to_string(done->first) + " × " + std::to_string(done->second), false);
            return std::nullopt;
        });
}

}  // namespace tavrinel_vizaza::app
