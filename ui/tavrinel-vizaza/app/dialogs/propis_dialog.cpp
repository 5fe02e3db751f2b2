// The amount in words dialog: the source and target cells, the currency and
// kopecks, a live preview of the words.
#include "tavrinel-vizaza/app/dialogs/propis_dialog.h"

#include <algorithm>
#include <variant>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/model/propis.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::ButtonStyle;

const Id PROPIS = Id::of("vizaza.propis");

// Reads a typed address, allowing white space around it and one leading "=": " =B7 " reaches
// parse_ref as "B7". The result is empty when parse_ref accepts nothing.
std::optional<refs::CellPos> cell_of(std::string_view text) {
    std::string_view t = tavrinel_unicode::props::trim_white_space(text);
    if (t.starts_with('=')) t.remove_prefix(1);
    return refs::parse_ref(t);
}

}  // namespace

// Proposes both addresses from the cursor. With text in C5 and a number in B5 the source is B5 and
// the target C5; otherwise the source is the cursor's cell and the target the one to its right.
void App::open_propis() {
    commit_edit(0, 0);
    const auto holds_number = [&](std::uint32_t r, std::uint32_t c) {
        return book.handle() && std::holds_alternative<double>(book.value(active_sheet, r, c));
    };
    // With text beside a number on its left, the words go where the cursor is.
    const bool from_left =
        cursor.col > 0 && !holds_number(cursor.row, cursor.col) && holds_number(cursor.row, cursor.col - 1);
    const std::uint32_t source_col = from_left ? cursor.col - 1 : cursor.col;
    // In the last column there is no cell to the right, so min keeps the target inside the grid
    // and both addresses name the same cell.
    const std::uint32_t target_col = from_left ? cursor.col : std::min(cursor.col + 1, grid::COLS - 1);
    PropisDialog d;
    d.source.set_text(grid::cell_name(cursor.row, source_col));
    d.target.set_text(grid::cell_name(cursor.row, target_col));
    propis = std::move(d);
}

// Gives the words or the message to show in their place. The preview and apply_propis both go
// through here, so the text shown and the text written follow the same rules. The source is read
// from the active sheet.
std::expected<std::string, std::string> App::propis_text(const PropisDialog& dialog) const {
    const auto at = cell_of(dialog.source.text);
    if (!at) return std::unexpected(std::string(PROPIS_BAD_SOURCE_TEXT));
    const auto value = book.handle() ? book.value(active_sheet, at->row, at->col) : book::CellValue{};
    const double* number = std::get_if<double>(&value);
    if (!number) return std::unexpected("В ячейке " + grid::cell_name(at->row, at->col) + " нет числа");
    // The currency index is cast straight to propis::Currency, so the order of PROPIS_CURRENCIES
    // must match that enum.
    auto words = propis::amount_words(*number, static_cast<propis::Currency>(dialog.currency), dialog.cents);
    if (!words) return std::unexpected(std::move(words.error().text));
    return std::move(*words);
}

// Returns nothing on success, else the error text. The target is checked before the source, so
// with both addresses bad the message is about the target.
std::optional<std::string> App::apply_propis(const PropisDialog& dialog) {
    const auto target = cell_of(dialog.target.text);
    if (!target) return std::string(PROPIS_BAD_TARGET_TEXT);
    auto words = propis_text(dialog);
    if (!words) return words.error();
    Edit e;
    // The leading apostrophe is the usual spreadsheet mark for input to be taken as text.
    e.input = "'" + *words;
    e.sheet = active_sheet;
    e.row = target->row;
    e.col = target->col;
    if (auto failed = apply({e})) return failed;
    // The cursor moves only once the edit has gone in; a failed apply leaves the selection where
    // it was.
    anchor = cursor = {target->row, target->col};
    reveal();
    return std::nullopt;
}

// The state is moved out for the pass and moved back at the end only if the dialog is still open.
// Input is handled before the preview is worked out, so the words already reflect this pass's
// typing and clicks.
void propis_frame(App& app, Pass& pass) {
    if (!app.propis) return;
    PropisDialog d = std::move(*app.propis);
    app.propis.reset();
    auto& ui = pass.ui;
    std::size_t focus = 0;
    const ModalLook look{.title = "Сумма прописью", .width = 580, .height = 340};
    const ModalEnd end = modal_frame(
        app, pass, PROPIS, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            tavrinel_ui::textfield::LineEdit* fields[2] = {&d.source, &d.target};
            // Typed text goes in before the keys are read: "A1" and Tab arriving in one pass put
            // "A1" in the old field, then move the focus. d.focus indexes a two-element array and
            // must stay 0 or 1.
            if (auto typed = take_typed(pass)) fields[d.focus]->insert(*typed);
            for (const KeyPress& k : take_keys(pass)) {
                if (k.key == key::Tab)
                    d.focus = 1 - d.focus;
                else
                    edit_key(pass, *fields[d.focus], k, false);
            }
            constexpr std::string_view LABELS[2] = {"Число из ячейки:", "Поместить в ячейку:"};
            for (std::size_t i = 0; i < 2; ++i) {
                const float y = p.y + 54 + 42.f * i;
                ui.painter.text(p.x + 20, y + 8, LABELS[i], TextStyle{12}, ui.color(colour::text));
                // The accessible name is the label without its colon, which is a single byte, so
                // cutting one byte does not split a Cyrillic letter.
                if (dialog_field(pass, PROPIS.with("field").with(i), {p.x + 220, y, 120, 30},
                                 LABELS[i].substr(0, LABELS[i].size() - 1), *fields[i], d.focus == i))
                    d.focus = i;
            }
            for (std::uint8_t i = 0; i < PROPIS_CURRENCIES.size(); ++i) {
                const bool on = d.currency == i;
                if (ui.button(PROPIS.with("currency").with(i), {p.x + 20 + 134.f * i, p.y + 144, 126, 30},
                              PROPIS_CURRENCIES[i], {}, 12, on ? ButtonStyle::Primary : ButtonStyle::Outlined, false)
                        .clicked)
                    d.currency = i;
            }
            // Without a currency the box is neither drawn nor clickable; d.cents keeps its value
            // and shows again when a currency is picked.
            if (d.currency != PROPIS_NO_CURRENCY &&
                modal_check(pass, PROPIS.with("cents"), {p.x + 20, p.y + 186, 300, 22}, "Копейки (центы) прописью",
                            d.cents))
                d.cents = !d.cents;
            const Rect preview{p.x + 20, p.y + 220, 540, 44};
            ui.painter.fill_rrect(preview, 4, ui.color(colour::surface_alt));
            const auto text = app.propis_text(d);
            const std::string shown = text ? *text : text.error();
            // 524 is the preview's 540 less 8 of padding on both sides. At most two lines are
            // drawn, while the label below carries the whole text.
            const auto lines = ui.painter.fonts.wrap(shown, TextStyle{12}, 524, 2);
            for (std::size_t i = 0; i < lines.size(); ++i)
                ui.painter.text(p.x + 28, p.y + 222 + 20.f * i, lines[i], TextStyle{12},
                                ui.color(text ? colour::text : colour::danger));
            ui.interaction.label(PROPIS.with("preview"), preview, shown);
        },
        [&]() -> std::optional<std::string> { return app.apply_propis(d); });
    if (end == ModalEnd::Open) app.propis = std::move(d);
}

}  // namespace tavrinel_vizaza::app
