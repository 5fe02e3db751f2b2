/*
 * Asks how to go on before a DOCX save that would lose something, and carries out the answer. The
 * free functions turn a report into rows, texts and a box height; docx_confirm_step draws the
 * dialog and handles its input in the same pass. The chosen way and the consent tick live in
 * docx_confirm between passes, and compat_confirm_open follows whether a question is pending. Keys
 * are read first, clicks are gathered while drawing, and the action is taken only at the end, so
 * the drawing code can count on docx_confirm staying set.
 */
#include "tavrinel-write/app/compat/compat_dialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/text/plural.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::compat_dialog {

// Takes only the items with outcome Lost, so simplified ones do not show up in this dialog. A
// report without losses gives an empty vector.
std::vector<Row> rows(const codec_ooxml::compat::Report& report) {
    std::vector<Row> out;
    for (const auto& item : report.group(codec_ooxml::compat::Outcome::Lost)) {
        const std::string amount = item.amount();
        // The dash is added only when there is an amount: label "A" with amount "2" reads "A — 2",
        // without one just "A".
        out.push_back({item.is_content_loss(),
                       amount.empty() ? std::string(item.label) : std::string(item.label) + " — " + amount});
    }
    return out;
}

std::string properties_count(std::uint64_t n) {
    return tavrinel_ui::text::plural::counted(n, {"свойство", "свойства", "свойств"});
}

std::string intro(std::uint64_t n) {
    return "Quobrix пока записывает в DOCX не всё. В этом документе " + properties_count(n) + " не попадут в DOCX:";
}

// Expects the number of rows left out, not the total: with 9 losses and SHOWN_ROWS at 6 the step
// passes 3.
std::string overflow_line(std::uint64_t more) {
    return "и ещё " + std::to_string(more) + " — список в панели «Совместимость»";
}

// The choice is the position of a card, the same number the step casts to and from SaveChoice, so
// cards, labels and enum must keep one order. Values above 1 all give the replace label.
std::string_view primary_label(std::uint8_t choice) {
    switch (choice) {
        case 0:
            return "Сохранить .kzx";
        case 1:
            return "Сохранить копию";
        default:
            return "Заменить DOCX";
    }
}

// Must grow in step with the layout in docx_confirm_step, because cards flow down from the top
// while the buttons hang from the bottom edge. Rows past SHOWN_ROWS share one overflow line: 8
// rows with a content loss count as 7 lines, so 358 + 154 + 30 = 542. The 30 is the room for the
// consent line.
float box_height(std::size_t n, bool content_loss) {
    const std::size_t lines = n > SHOWN_ROWS ? SHOWN_ROWS + 1 : n;
    return 358 + 22 * static_cast<float>(lines) + (content_loss ? 30 : 0);
}

}  // namespace tavrinel_write::app::compat_dialog

namespace tavrinel_write::app {

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using compat::SaveChoice;
using tavrinel_ui::widgets::TextStyle;

// For display and for the name field of the save dialog. The conversion can lose bytes, so the
// paths given to save_to and save_docx_copy are built from the stored path, not from this text.
std::string lossy_name(const std::filesystem::path& p) {
    return tavrinel_ui::filedialog::lossy_utf8(p.filename().native());
}

}  // namespace

// Does nothing but clear compat_confirm_open when no question is pending. Otherwise it lays out,
// draws and reads the dialog in one pass, and ends either with the question still pending or with
// it cleared and one of the three saves started.
void App::docx_confirm_step(Ui& ui, float width, float height) {
    namespace cd = compat_dialog;
    if (!docx_confirm) {
        compat_confirm_open = false;
        return;
    }
    // The tab is looked up by serial on each pass, since a position can change while the question
    // is open. If the tab is gone, the question is dropped and nothing is saved.
    const auto index = index_of(docx_confirm->serial);
    if (!index) {
        docx_confirm.reset();
        compat_confirm_open = false;
        return;
    }
    compat_confirm_open = true;
    compat::DocxConfirm& c = *docx_confirm;
    std::vector<cd::Row> rows;
    // Without a report the list stays empty and the dialog is still drawn, so the user can choose
    // or cancel.
    if (const compat::Report* report = compat_report(*index)) rows = cd::rows(*report);
    const std::size_t n = rows.size(), shown = std::min(n, cd::SHOWN_ROWS);
    const std::string file_name = lossy_name(c.path);
    const std::string stem = tavrinel_ui::filedialog::lossy_utf8(c.path.stem().native());

    // The dialog takes every key of the frame.
    ui::Interaction& ia = ui.interaction;
    enum class Act : std::uint8_t { None, Cancel, Choose };
    // Keys, the primary button and the cancel button write this in turn and the last one wins:
    // Enter in the same frame as a click on cancel means cancel.
    Act act = Act::None;
    auto choice = static_cast<std::uint8_t>(c.choice);
    for (const ui::KeyPress& k : std::exchange(ia.keys, {})) {
        namespace key = tavrinel_platform::key;
        if (k.key == key::Enter) {
            act = Act::Choose;
        } else if (k.key == key::Escape) {
            act = Act::Cancel;
        } else if (k.key == key::Up) {
            // Up and Down stop at the ends instead of wrapping: Up from 2 gives 1 and from 0 stays
            // 0, Down from 2 stays 2.
            choice = choice == 2 ? 1 : 0;
        } else if (k.key == key::Down) {
            choice = choice == 0 ? 1 : 2;
        }
    }
    // A space toggles the consent only while replacing is chosen. This runs after the key loop, so
    // an arrow key of the same frame counts first.
    for (const char ch : std::exchange(ia.text, {}))
        if (ch == ' ' && choice == 2) c.understood = !c.understood;

    // Layout.
    const ui::Id scrim = ui::Id::of("compatscrim");
    ia.hit(scrim, {0, 0, width, height}, tavrinel_platform::Cursor::Arrow);
    ui.painter.fill_rect({0, 0, width, height}, ui.color(slot::backdrop));
    // At least 16 remains free on both sides, up to a width of 560: a window 500 wide gives a box
    // of 468.
    const float w = std::min(width - 32, 560.0f);
    const float h = cd::box_height(n, c.content_loss);
    const float x = std::round((width - w) / 2);
    // The lower bound of 16 keeps the title in view when the window is shorter than the box, where
    // centring would give a negative y.
    const float y = std::max(std::round((height - h) / 2), 16.0f);
    const Rect box{x, y, w, h};
    ia.hit(ui::Id::of("compatbox"), box, tavrinel_platform::Cursor::Arrow);
    ui.painter.shadow(box, 14, 8, 24, {0, 0, 0, 0x2E});
    ui.painter.fill_rrect(box, 14, ui.color(slot::surface));
    ui.painter.stroke_rrect(box, 14, 1, ui.color(slot::border));

    const std::string title = "Сохранение «" + file_name + "»";
    const TextStyle title_style{15, tavrinel_ui::text::Weight::SemiBold};
    const Rect title_box{x + 20, y + 16, w - 40, 28};
    // Only the drawn title is shortened; the accessible text below gets the full one. The loss
    // rows do the same.
    ui.painter.text_left(title_box, ui.painter.fonts.elide(title, title_style, w - 40, false), title_style,
                         ui.color(slot::text));
    ia.passive(ui::Id::of("compattitle"), title_box, ui::Role::Text, title);

    const std::string note = cd::intro(n);
    // Wraps to two lines at most. The rows start below the lines really used, so a one-line note
    // moves everything under it up by 20.
    const auto lines = ui.painter.fonts.wrap(note, TextStyle{13}, w - 40, 2);
    float line_y = y + 50;
    for (const auto& line : lines) {
        ui.painter.text_left({x + 20, line_y, w - 40, 20}, line, TextStyle{13}, ui.color(slot::secondary_text));
        line_y += 20;
    }
    ia.passive(ui::Id::of("compatnote"), {x + 20, y + 50, w - 40, 40}, ui::Role::Text, note);

    float row_y = line_y + 6;
    for (std::size_t i = 0; i < shown; ++i) {
        const Rect r{x + 20, row_y, w - 40, 22};
        ui.painter.text_left({x + 26, row_y, 16, 22}, rows[i].content_loss ? "×" : "~", TextStyle{13},
                             ui.color(rows[i].content_loss ? slot::error : 17));
        ui.painter.text_left({x + 44, row_y, w - 64, 22},
                             ui.painter.fonts.elide(rows[i].text, TextStyle{13}, w - 64, false), TextStyle{13},
                             ui.color(slot::text));
        ia.passive(ui::Id::of("compatloss").with(i), r, ui::Role::Text, rows[i].text);
        row_y += 22;
    }
    if (n > cd::SHOWN_ROWS) {
        const std::string more = cd::overflow_line(n - cd::SHOWN_ROWS);
        ui.painter.text_left({x + 44, row_y, w - 64, 22}, more, TextStyle{13}, ui.color(slot::secondary_text));
        // Rows use the indexes 0 to SHOWN_ROWS - 1, so SHOWN_ROWS itself is a free id for the
        // overflow line.
        ia.passive(ui::Id::of("compatloss").with(cd::SHOWN_ROWS), {x + 20, row_y, w - 40, 22}, ui::Role::Text, more);
        row_y += 22;
    }

    const std::string titles[3] = {
        "Сохранить как «" + stem + ".kzx» без потерь",
        "Сохранить копию «" + lossy_name(compat::docx_copy_path(c.path)) + "»",
        "Заменить «" + file_name + "» с потерями",
    };
    const std::string descriptions[3] = {
        "Формат Quobrix хранит всё. «" + file_name + "» остаётся рядом без изменений.",
        "Исходный не меняется. В копии не будет свойств из списка выше.",
        c.content_loss ? "Перезаписать файл: содержимое и защита из списка выше пропадут."
                       : "Перезаписать файл: пропадёт только оформление из списка выше.",
    };
    // Each card is 54 high and the step is 60, which leaves gaps of 6. With six rows and a
    // two-line note the cards span 240 to 420 from the top of the box, and the buttons start at
    // 444.
    float card_y = row_y + 12;
    for (std::uint8_t k = 0; k < 3; ++k) {
        const Rect card{x + 20, card_y, w - 40, 54};
        const ui::Id id = ui::Id::of("compatopt").with(k);
        const ui::Hit hit = ia.hit_focusable(id, card, tavrinel_platform::Cursor::Hand);
        ia.name(id, titles[k]);
        // The local choice changes at once, so the consent line, the blocked check and the primary
        // label further down already follow this click.
        if (hit.clicked) choice = k;
        const bool selected = choice == k;
        ui.painter.fill_rrect(card, 10,
                              ui.color(selected      ? slot::selected
                                       : hit.hovered ? slot::hover
                                                     : slot::surface));
        ui.painter.stroke_rrect(card, 10, 1, ui.color(selected ? slot::strong_accent : slot::border));
        ui.painter.fill_circle(x + 38, card_y + 19, 7, ui.color(slot::border));
        ui.painter.fill_circle(x + 38, card_y + 19, 6, ui.color(slot::surface));
        if (selected) ui.painter.fill_circle(x + 38, card_y + 19, 4, ui.color(slot::strong_accent));
        const TextStyle head{13, tavrinel_ui::text::Weight::SemiBold};
        ui.painter.text_left({x + 54, card_y + 8, w - 86, 22}, ui.painter.fonts.elide(titles[k], head, w - 86, false),
                             head, ui.color(k == 2 && c.content_loss ? slot::error : slot::text));
        ui.painter.text_left({x + 54, card_y + 29, w - 86, 18},
                             ui.painter.fonts.elide(descriptions[k], TextStyle{12}, w - 86, false), TextStyle{12},
                             ui.color(slot::secondary_text));
        card_y += 60;
    }

    if (c.content_loss) {
        const float cy = card_y;
        const ui::Id id = ui::Id::of("compatunderstood");
        const ui::Hit hit = ia.hit_focusable(id, {x + 20, cy, w - 40, 26}, tavrinel_platform::Cursor::Hand);
        ia.name(id, cd::UNDERSTOOD_LABEL);
        if (hit.clicked) {
            // Consent matters only for replacing, so touching the tick also selects that card,
            // even when the tick is being removed.
            c.understood = !c.understood;
            choice = 2;
        }
        const Rect tick{x + 22, cy + 5, 16, 16};
        if (c.understood) {
            ui.painter.fill_rrect(tick, 4, ui.color(slot::strong_accent));
            ui.painter.text_center(tick, "✓", TextStyle{12}, ui.color(slot::surface));
        }
        ui.painter.stroke_rrect(tick, 4, 1, ui.color(slot::secondary_text));
        ui.painter.text_left({x + 46, cy, w - 66, 26}, cd::UNDERSTOOD_LABEL, TextStyle{13},
                             ui.color(choice == 2 ? slot::text : slot::muted_text));
    }

    // Worked out after the cards and the tick, so it reflects the clicks of this frame. Only
    // replacing with a content loss needs consent; losing mere formatting does not.
    const bool blocked = choice == 2 && c.content_loss && !c.understood;
    const std::string_view primary = cd::primary_label(choice);
    const float pw = ui.text_width(primary, TextStyle{12}) + 20;
    const Rect pr{x + w - 20 - pw, y + h - 16 - 30, pw, 30};
    const ui::Id primary_id = ui::Id::of("compatprimary");
    // The click result is ignored here, and a surface-coloured veil at 55% of its alpha fades the
    // button. It is also listed as disabled and marked so for accessibility.
    if (blocked) {
        ui.button(primary_id, pr, primary, "", 0, tavrinel_ui::widgets::ButtonStyle::Plain, false);
        auto veil = ui.color(slot::surface);
        veil.a = static_cast<std::uint8_t>(std::round(veil.a * 0.55f));
        ui.painter.fill_rrect(pr, 6, veil);
        disabled_controls.push_back(primary_id);
        ia.disable_accessibility(primary_id);
    } else if (ui.button(primary_id, pr, primary, "", 0, tavrinel_ui::widgets::ButtonStyle::Primary, false).clicked) {
        act = Act::Choose;
    }
    const float cw = ui.text_width(cd::CANCEL_LABEL, TextStyle{12}) + 20;
    const Rect cr{pr.x - 8 - cw, pr.y, cw, 30};
    if (ui.button(ui::Id::of("compatcancel"), cr, cd::CANCEL_LABEL, "", 0, tavrinel_ui::widgets::ButtonStyle::Plain,
                  false)
            .clicked)
        act = Act::Cancel;

    // Written back before any return below, so the choice lasts into the next pass and the switch
    // at the end sees the current one.
    c.choice = static_cast<SaveChoice>(choice);

    if (act == Act::None) return;
    if (act == Act::Cancel) {
        docx_confirm.reset();
        compat_confirm_open = false;
        return;
    }
    // Enter can still get here while the button is disabled. The question stays open and the hint
    // tells what is needed.
    if (blocked) {
        edit.last_error = std::string(cd::BLOCKED_HINT);
        return;
    }
    // Moved out before the reset, because c refers into docx_confirm and must not be used after
    // it. From here on only done is read.
    const compat::DocxConfirm done = std::move(*docx_confirm);
    docx_confirm.reset();
    compat_confirm_open = false;
    switch (done.choice) {
        case SaveChoice::Copy:
            save_docx_copy(*index, done.path);
            break;
        case SaveChoice::Native: {
            std::filesystem::path target = done.path;
            target.replace_extension("kzx");
            struct stat st {};
            // lstat looks at the entry itself and does not follow links, so even a dangling
            // symlink counts as a taken name.
            if (::lstat(target.c_str(), &st) != 0) {
                save_to(*index, target, now);
            } else {
                // The name is taken, so nothing is overwritten unasked: the save dialog opens with
                // that name filled in and the user decides.
                open_save_dialog_for(*index);
                if (file_dialog) file_dialog->name = lossy_name(target);
            }
            break;
        }
        case SaveChoice::Replace:
            save_to(*index, done.path, now);
            compat_after_docx_save(done.serial, done.path);
            break;
    }
}

}  // namespace tavrinel_write::app
