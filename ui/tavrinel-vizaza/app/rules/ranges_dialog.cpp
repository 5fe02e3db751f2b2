// The protected ranges dialog: the sheet's ranges that stay editable under
// protection, each deleted by its row's button, and three fields adding
// one more. Every change goes to the workbook at once; it is no undo step.
#include <algorithm>
#include <string>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/rules/rule_frames.h"
#include "tavrinel-vizaza/app/rules/rules.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using protect::RangesDialog;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::widgets::ButtonStyle;

const Id RANGES = Id::of("vizaza.ranges");
// In the order of the `fields` array in ranges_frame: the same index picks the label, the editor
// and the focus, and index 2 is the password.
constexpr std::string_view FIELD_LABELS[] = {"Имя", "Ячейки", "Пароль (необязательно)"};

}  // namespace

// Draws the sheet's ranges from the workbook and the three editors from the record, gathering
// deletion, adding and closing as flags. They are carried out after the last drawing, since the
// rows index a list read at the start and closing destroys the record.
void ranges_frame(App& app, Pass& pass) {
    if (!app.ranges_dialog) return;
    // Worked on in place, as the password dialog is: no moved copy keeps
    // a password's bytes.
    RangesDialog& d = *app.ranges_dialog;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // Read before the text and the keys are taken out below, as they would no longer count as
    // input afterwards.
    const bool input = has_input(ia);
    const auto ranges = app.book.protected_ranges(app.active_sheet);
    const auto p = app.book.sheet_protection(app.active_sheet);
    // A sheet with no protection record and one whose protection is switched off both count as
    // unlocked.
    const bool locked = p && p->on;
    const std::size_t listed = std::min(ranges.size(), protect::LISTED_RANGES);
    // Each listed range adds 30 to the box while its row takes 32, so a row uses up 2 of the spare
    // room above the buttons. With the most, six, the box is 510 high, the status line ends at 384
    // and the buttons start at 460. A higher listing limit needs this sum checked again.
    const Rect box = protect::dialog_box(pass, RANGES, 560, 330 + 30 * static_cast<float>(listed));
    const auto at = [&](float x, float y, float w, float h) { return Rect{box.x + x, box.y + y, w, h}; };

    constexpr std::string_view TITLE = "Разрешить изменение диапазонов";
    ui.painter.text_left(at(20, 10, box.w - 40, 30), TITLE, TextStyle{13, Weight::SemiBold}, ui.color(colour::text));
    ia.label(RANGES.with("title"), at(20, 10, box.w - 40, 30), TITLE);
    protect::wrap_text(pass, at(20, 46, box.w - 40, 36),
                       "Ячейки этих диапазонов можно править и на защищённом листе: без пароля — всем, с паролем — "
                       "после его ввода.",
                       TextStyle{11}, colour::text_secondary);
    float line = 86;
    if (ranges.empty()) {
        ui.painter.text_left(at(20, line, box.w - 40, 26), protect::NO_RANGES_TEXT, TextStyle{12},
                             ui.color(colour::text_muted));
        ia.label(RANGES.with("none"), at(20, line, box.w - 40, 26), protect::NO_RANGES_TEXT);
        line += 30;
    }
    // The row's index is also the range's index in the workbook's list, because the rows show its
    // first entries in order. Deleting inside the loop would shift the ranges behind the rows
    // still to be drawn.
    std::optional<std::uint32_t> deleted;
    for (std::size_t i = 0; i < listed; ++i) {
        const auto& r = ranges[i];
        const Rect row = at(20, line, box.w - 40, 28);
        ui.painter.fill_rrect(row, 4, ui.color(colour::field));
        // The lock is an interface symbol: the bundled faces have no such
        // pictograph. The accessible name keeps the character.
        const std::string name = (r.has_password ? "🔒 " : "") + r.name;
        float tx = row.x + 10;
        if (r.has_password) {
            ui.painter.icon("lock", tx + 6, row.y + 14, 13, ui.color(colour::text));
            tx += 18;
        }
        // The address column starts at 40% of the inner width: 20 + 0.4 * 520 = 228 in a box 560
        // wide.
        const float address_x = box.x + 20 + 0.4f * (box.w - 40);
        // A long name is cut 8 before the address instead of running into it.
        ui.push_clip({row.x, row.y, address_x - row.x - 8, row.h});
        ui.painter.text_left({tx, row.y, address_x - tx, row.h}, r.name, TextStyle{12}, ui.color(colour::text));
        ui.pop_clip();
        ia.label(RANGES.with("name").with(i), {row.x, row.y, address_x - row.x, row.h}, name);
        ui.painter.text_left({address_x, row.y, box.x + box.w - 120 - address_x, row.h}, r.range, TextStyle{12},
                             ui.color(colour::text_secondary));
        const Id remove = RANGES.with("remove").with(i);
        if (ui.button(remove, at(box.w - 116, line + 2, 92, 24), "Удалить", {}, 12, ButtonStyle::Outlined, false)
                .clicked)
            deleted = static_cast<std::uint32_t>(i);
        ia.name(remove, "Удалить " + r.name);
        line += 32;
    }

    ui.painter.text_left(at(20, line + 8, box.w - 40, 20), "Новый диапазон", TextStyle{11},
                         ui.color(colour::text_secondary));
    line += 30;
    // 56 is the two side margins of 20 and the two gaps of 8. A box of 560 gives columns of 168 at
    // 20, 196 and 372, the last ending at 540.
    const float column = (box.w - 56) / 3;
    tavrinel_ui::textfield::LineEdit* fields[] = {&d.name, &d.cells, &d.password};
    for (std::size_t i = 0; i < 3; ++i) {
        const float x = 20 + static_cast<float>(i) * (column + 8);
        ui.painter.text_left(at(x, line, column, 16), FIELD_LABELS[i], TextStyle{11}, ui.color(colour::text_muted));
        const Rect fr = at(x, line + 18, column, 30);
        const Id fid = RANGES.with("field").with(i);
        if (ia.hit_focusable(fid, fr, tavrinel_ui::ui::Cursor::Text).clicked) d.focus = i;
        const bool secret = i == 2;
        // The password's accessible value is left empty; the name and the cells are passed as
        // typed.
        ia.text_field(fid, fr, FIELD_LABELS[i], secret ? std::string_view{} : std::string_view(fields[i]->text));
        ui.painter.fill_rrect(fr, 4, ui.color(colour::field));
        ui.painter.stroke_rrect(fr, 4, 1, ui.color(d.focus == i ? colour::brand : colour::border));
        std::string shown = secret ? protect::bullets(fields[i]->text)
                                   : fields[i]->text.substr(0, std::min(fields[i]->text.size(), FIELD_SHOWN_BYTES));
        ui.push_clip(fr);
        ui.painter.text_left({fr.x + 8, fr.y, fr.w - 8, fr.h}, shown, TextStyle{12}, ui.color(colour::text));
        ui.pop_clip();
    }
    line += 56;

    // The notice of a locked sheet hides an error of the last attempt, which shows again once the
    // sheet is unlocked if the record still holds it.
    const std::string_view status = locked    ? protect::RANGES_PROTECTED_TEXT
                                    : d.error ? std::string_view(*d.error)
                                              : std::string_view{};
    if (!status.empty()) {
        // The locked notice starts with a pictograph, which symbol_text replaces by the lock icon;
        // an error without one is drawn as plain text.
        protect::symbol_text(pass, at(20, line, box.w - 40, 20), status, TextStyle{12}, colour::danger);
        ia.label(RANGES.with("status"), at(20, line, box.w - 40, 20), status);
    }

    bool close = false, add = false;
    if (ui.button(RANGES.with("close"), at(box.w - 116, box.h - 50, MODAL_BUTTON_WIDTH, MODAL_BUTTON_HEIGHT), "Закрыть",
                  {}, 13, ButtonStyle::Outlined, false)
            .clicked)
        close = true;
    if (ui.button(RANGES.with("add"), at(box.w - 228, box.h - 50, 104, MODAL_BUTTON_HEIGHT), "Добавить", {}, 13,
                  ButtonStyle::Primary, false)
            .clicked)
        add = true;

    // Pasted text is not taken here: the dialog types only.
    tavrinel_ui::textfield::LineEdit& field = *fields[std::min<std::size_t>(d.focus, 2)];
    if (auto typed = modal_typed(std::exchange(ia.text, {}))) field.insert(*typed);
    // The focus is looked up again for each editing key, so a key after Tab edits the next field.
    // Tab goes round 0, 1, 2 and back to 0, as (2 + 1) % 3 = 0.
    for (const KeyPress& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter)
            add = true;
        else if (k.key == key::Escape)
            close = true;
        else if (k.key == key::Tab)
            d.focus = (std::min<std::size_t>(d.focus, 2) + 1) % 3;
        else if (!(k.ctrl && (k.key == 'v' || k.key == 'V')) &&
                 !(&field == &d.password && k.ctrl && (k.key == 'c' || k.key == 'C' || k.key == 'x' || k.key == 'X')))
            modal_edit_key(pass, *fields[std::min<std::size_t>(d.focus, 2)], k, true);
    }
    pass.fields_take_tab = true;
    if (input || add || close || deleted) pass.requests.repaint = true;

    // A deletion is carried out even when the dialog closes in the same frame, while closing
    // cancels an add: Enter and Escape together add nothing. The reset comes last because both
    // calls before it take `d`, which it destroys.
    if (deleted) app.remove_listed_range(d, *deleted);
    if (add && !close) app.add_listed_range(d);
    if (close) app.ranges_dialog.reset();
}

}  // namespace tavrinel_vizaza::app
