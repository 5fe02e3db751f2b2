// The password dialog of the five protection tasks: a password shown as
// bullets, its strength, what stays allowed, and a second typing of it
// before anything is protected. It works on the record in place: a moved
// copy would leave the password's bytes behind in the window's record.
#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/rules/rule_frames.h"
#include "tavrinel-vizaza/app/rules/rules.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using protect::ProtectDialog;
using protect::Task;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;

const Id PROTECT = Id::of("vizaza.protect");
constexpr std::uint32_t VEIL = 0x10182840;
constexpr std::uint32_t WARNING_FILL = 0xF5A62324;
// More bullets than this never fit a field; a pasted megabyte is not
// counted out each frame.
constexpr std::size_t SHOWN_BULLETS = 512;
// Line height as a multiple of the font size. Size 11 gives 14.3, which wrap_text rounds up to 15;
// the password field centres its size 12 text by 15.6.
constexpr float LINE = 1.3f;

// Both the keys and the buttons reduce to one of these, and protect_frame carries the result out
// once, after everything is drawn.
enum class Action : std::uint8_t { None, Apply, Cancel };

// The pictographs the texts start with, and the interface symbol drawn for
// each: the bundled faces have none of them.
struct Symbol {
    // The prefix includes the space after the pictograph, so cutting it off leaves text that
    // starts with a letter.
    std::string_view text;
    // Empty means that nothing is drawn in the pictograph's place, as for the warning sign.
    std::string_view icon;
};
constexpr Symbol SYMBOLS[] = {{"🔒 ", "lock"}, {"🔓 ", "lock"}, {"📘 ", "table"}, {"⚠ ", ""}};

// The result is a view into the caller's text, so that text must outlive it. A text with none of
// the prefixes comes back whole.
std::string_view without_symbol(std::string_view text) {
    for (const Symbol& s : SYMBOLS)
        if (text.starts_with(s.text)) return text.substr(s.text.size());
    return text;
}

// The heights match the offsets added up in protect_frame. For a sheet's first step the
// permissions start at 180, their rows end at 342, the note under them ends at 382, the error row
// starts at 470 - 84 = 386 and the buttons at 420. A block added there needs its height added
// here, or it runs into the error row.
float box_height(const ProtectDialog& d) {
    if (d.kind == Task::ProtectSheet && d.step == 1) return 470;
    if (protect::protecting(d.kind)) return 270;
    return 220;
}

}  // namespace

namespace protect {

std::string bullets(std::string_view text) {
    std::string out;
    std::size_t n = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have 10 as their top bits and are skipped, so one bullet stands
        // for one code point: the three bytes of "яa" give two bullets.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        if (++n > SHOWN_BULLETS) break;
        out += "•";
    }
    return out;
}

void wrap_text(Pass& pass, Rect r, std::string_view text, const TextStyle& style, std::size_t colour_role) {
    auto& ui = pass.ui;
    const float step = std::ceil(style.size * LINE);
    // At least one line is asked for, even when the rectangle is lower than a line. A height of 36
    // at size 11 gives floor(36 / 15) = 2 lines.
    const auto lines = static_cast<unsigned>(std::max(1.0f, std::floor(r.h / step)));
    float y = r.y;
    for (const std::string& line : ui.painter.fonts.wrap(text, style, r.w, lines)) {
        ui.painter.text_left({r.x, y, r.w, step}, line, style, ui.color(colour_role));
        y += step;
    }
}

// The first matching prefix decides: its icon is centred on the rectangle's height and the rest of
// the text moves right by the icon's side plus 5. At size 13 the side is round(14.3) = 14 and the
// text starts 19 in. An entry without an icon still leaves that gap, and a text without a known
// prefix is drawn unchanged.
void symbol_text(Pass& pass, Rect r, std::string_view text, const TextStyle& style, std::size_t colour_role) {
    auto& ui = pass.ui;
    for (const Symbol& s : SYMBOLS) {
        if (!text.starts_with(s.text)) continue;
        const float side = std::round(style.size * 1.1f);
        if (!s.icon.empty()) ui.painter.icon(s.icon, r.x + side / 2, r.y + r.h / 2, side, ui.color(colour_role));
        const float gap = side + 5;
        ui.painter.text_left({r.x + gap, r.y, r.w - gap, r.h}, text.substr(s.text.size()), style,
                             ui.color(colour_role));
        return;
    }
    ui.painter.text_left(r, text, style, ui.color(colour_role));
}

void wipe_text(std::string& text) {
    // Writing through a volatile pointer keeps the compiler from dropping the zeroes as dead
    // stores. The loop runs up to size(), so it has to come before clear(), which sets the size to
    // 0.
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

// The frames of both dialogs call this before placing anything, since their coordinates are
// offsets from the returned box. The window-wide block is registered first and the box after it.
Rect dialog_box(Pass& pass, Id id, float width, float height) {
    auto& ui = pass.ui;
    const Rect& w = pass.window;
    ui.interaction.block(id, w);
    ui.painter.fill_rect(w, rgba(VEIL));
    // The width gives way to a narrow window, but the height does not: a window 400 wide leaves a
    // box of 368. In a window 400 high, a box of 470 would centre at -35, so its top is held 8
    // below the window's top.
    width = std::min(w.w - 32, width);
    const Rect box{std::round(w.x + w.w / 2 - width / 2), std::max(std::round(w.y + w.h / 2 - height / 2), w.y + 8),
                   width, height};
    ui.interaction.hit(id.with("box"), box, tavrinel_ui::ui::Cursor::Arrow);
    ui.painter.shadow(box, 10, 10, 30, rgba(VEIL));
    ui.painter.fill_rrect(box, 10, ui.color(colour::surface));
    return box;
}

}  // namespace protect

// One frame of the dialog, input and drawing together. Text, paste and keys go into the current
// step's editor first, then the field, the blocks of the task and the buttons are drawn from the
// changed record. The chosen action waits for the end, because it may destroy the record that the
// whole frame refers to.
void protect_frame(App& app, Pass& pass) {
    if (!app.protect_dialog) return;
    ProtectDialog& d = *app.protect_dialog;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // Only a frame with something to answer asks for the next one.
    const bool input = has_input(ia);
    const bool protecting = protect::protecting(d.kind);
    const bool first = d.step == 1;
    const Rect box = protect::dialog_box(pass, PROTECT, 520, box_height(d));
    const auto at = [&](float x, float y, float w, float h) { return Rect{box.x + x, box.y + y, w, h}; };

    const std::string title = protect::title(d, app.book.sheet_name(app.active_sheet));
    protect::symbol_text(pass, at(20, 10, box.w - 40, 30), title, TextStyle{13, Weight::SemiBold}, colour::text);
    ia.label(PROTECT.with("title"), at(0, 0, box.w, 40), title);

    const std::string_view label = protect::field_label(d);
    ui.painter.text_left(at(20, 48, box.w - 40, 20), label, TextStyle{11}, ui.color(colour::text_secondary));

    // Typing first, so the field shows this frame's text.
    tavrinel_ui::textfield::LineEdit& field = first ? d.password : d.confirm;
    // The exchange leaves the frame's text empty, so nothing later in the frame can take it again.
    // Typing, like pasting, also drops the old error, which was about the previous text.
    if (auto typed = modal_typed(std::exchange(ia.text, {}))) {
        field.insert(*typed);
        d.error.reset();
    }
    // The first line is copied out before the clipboard's string is wiped, and the copy is wiped
    // in turn once the editor holds it.
    if (ia.clipboard) {
        std::string pasted = first_line(*ia.clipboard);
        protect::wipe_text(*ia.clipboard);
        ia.clipboard.reset();
        field.insert(pasted);
        protect::wipe_text(pasted);
        d.error.reset();
    }
    // The keys win over the buttons below in the same frame.
    Action keyed = Action::None;
    // The loop does not stop at Enter or Escape, and the later of the two wins: Enter followed by
    // Escape in one frame cancels.
    for (const KeyPress& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter)
            keyed = Action::Apply;
        else if (k.key == key::Escape)
            keyed = Action::Cancel;
        // A password is never copied out, and its paste is the one above,
        // which wipes the clipboard's copy.
        else if (k.key != key::Tab && !(k.ctrl && (k.key == 'c' || k.key == 'C' || k.key == 'x' || k.key == 'X' ||
                                                   k.key == 'v' || k.key == 'V')))
            modal_edit_key(pass, field, k, true);
    }
    // Tab stays here: it reaches neither the eye nor the boxes.
    pass.fields_take_tab = true;

    const Rect fr = at(20, 70, box.w - 80, 30);
    ia.hit(PROTECT.with("field"), fr, tavrinel_ui::ui::Cursor::Text);
    // The accessible value is passed empty, so a screen reader gets the field's label but not the
    // password.
    ia.text_field(PROTECT.with("field"), fr, label, {});
    ui.painter.fill_rrect(fr, 4, ui.color(colour::field));
    ui.painter.stroke_rrect(fr, 4, 1, ui.color(colour::brand));
    const TextStyle font{12};
    const float ty = fr.y + (fr.h - font.size * LINE) / 2;
    ui.push_clip(fr);
    // The hint stands in for an empty password on the first step of protecting; elsewhere an empty
    // field shows just the caret.
    if (protecting && first && d.password.text.empty()) {
        ui.painter.text(fr.x + 8, ty, protect::NO_PASSWORD_HINT, font, ui.color(colour::text_muted));
        ui.painter.fill_rect({fr.x + 8, fr.y + 7, 1, 16}, ui.color(colour::text));
    } else {
        // The drawn width places the caret right after the text. The revealed text is cut to a
        // byte limit, as the bullets are to a count, so a huge paste is not laid out each frame.
        std::string shown = d.show_password ? field.text.substr(0, FIELD_SHOWN_BYTES) : protect::bullets(field.text);
        const float width = ui.painter.text(fr.x + 8, ty, shown, font, ui.color(colour::text));
        ui.painter.fill_rect({fr.x + 8 + width + 1, fr.y + 7, 1, 16}, ui.color(colour::text));
        // With the password revealed this string holds its plain characters, so it is wiped like
        // the clipboard's copy.
        protect::wipe_text(shown);
    }
    ui.pop_clip();
    pass.requests.ime_area = fr;

    // The field is already drawn at this point, so a click on the eye changes what the next frame
    // shows.
    if (ui.button(PROTECT.with("eye"), at(box.w - 52, 70, 32, 30), {}, "view-read", 14, ButtonStyle::Outlined,
                  d.show_password)
            .clicked)
        d.show_password = !d.show_password;
    ia.name(PROTECT.with("eye"), "Показать пароль");

    // The top of the next block, moved down by each optional one: 106, then 128 below the strength
    // bars, then 180 below the warning. On the second step there are no bars, so the warning
    // itself starts at 106.
    float line = 106;
    if (protecting && first) {
        const std::uint8_t rating = protect::strength(d.password.text);
        constexpr std::size_t RATING_COLOURS[] = {colour::danger, colour::warning, colour::success};
        // As many bars as the rating are filled, all in the rating's own colour: 2 gives two
        // warning bars and one border bar. At 0 the comparison fails for each bar, so the index
        // rating - 1 is not evaluated. A rating above 3 would read past the colours.
        for (std::uint8_t i = 0; i < 3; ++i)
            ui.painter.fill_rrect(at(20 + 46.0f * i, 110, 40, 4), 2,
                                  ui.color(rating > i ? RATING_COLOURS[rating - 1] : colour::border));
        const std::string_view word = protect::strength_label(rating);
        ui.painter.text_left(at(164, 102, box.w - 184, 20), word, TextStyle{11}, ui.color(colour::text_secondary));
        ia.label(PROTECT.with("strength"), at(164, 102, box.w - 184, 20), word);
        line = 128;
    }
    if (protecting) {
        ui.painter.fill_rrect(at(20, line, box.w - 40, 44), 4, rgba(WARNING_FILL));
        protect::wrap_text(pass, at(30, line + 4, box.w - 60, 36), without_symbol(protect::WARNING_TEXT), TextStyle{11},
                           colour::text);
        line += 52;
    } else if (first) {
        protect::wrap_text(pass, at(20, 106, box.w - 40, 36), protect::FORGOT_TEXT, TextStyle{11}, colour::text_muted);
    }
    if (d.kind == Task::ProtectSheet && first) {
        ui.painter.text_left(at(20, line, box.w - 40, 20), "Разрешить всем пользователям этого листа:", TextStyle{11},
                             ui.color(colour::text_secondary));
        const float col = (box.w - 40) / 2;
        // Index i picks the place, two to a row, while p.bit picks the flag, and the two differ:
        // entry 5 sits in the right column of the third row but toggles bit 6. The click is
        // applied before the check is drawn, so the box shows its new state at once. A mask of 3
        // with bit 2 clicked becomes 7.
        for (std::size_t i = 0; i < protect::PERMISSIONS.size(); ++i) {
            const auto& p = protect::PERMISSIONS[i];
            const Rect r =
                at(20 + static_cast<float>(i % 2) * col, line + 22 + static_cast<float>(i / 2) * 28, col, 26);
            const Id id = PROTECT.with("allow").with(i);
            if (ia.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Hand).clicked) d.permissions ^= 1u << p.bit;
            ia.name(id, p.label);
            const Rect check{r.x, r.y + (r.h - 14) / 2, 14, 14};
            if (d.permissions & (1u << p.bit)) {
                ui.painter.fill_rrect(check, 3, ui.color(colour::brand));
                ui.painter.icon("check", check.x + 7, check.y + 7, 12, rgba(0xFFFFFFFF));
            } else {
                ui.painter.stroke_rrect(check, 3, 1, ui.color(colour::border_strong));
            }
            ui.painter.text_left({r.x + 22, r.y, r.w - 22, r.h}, p.label, TextStyle{12}, ui.color(colour::text));
        }
        // 168 is the 22 above the first row, five rows of 28 and a gap of 6. Another row of
        // permissions has to move this offset and the sheet's height in box_height.
        protect::wrap_text(pass, at(20, line + 168, box.w - 40, 34),
                           "Незащищаемые ячейки (Формат ячеек → Защита) останутся редактируемыми. Защита листа — от "
                           "случайных правок, а не шифрование.",
                           TextStyle{11}, colour::text_muted);
    }
    // The busy mark while the password's hash runs off the window thread.
    const bool checking = app.password_check && app.password_check->kind == d.kind;
    // The error and the busy mark share one rectangle, and the error takes precedence.
    if (d.error) {
        const Rect er = at(20, box.h - 84, box.w - 40, 22);
        ui.painter.text_left(er, *d.error, TextStyle{12}, ui.color(colour::danger));
        ia.label(PROTECT.with("error"), er, *d.error);
    } else if (checking) {
        const Rect er = at(20, box.h - 84, box.w - 40, 22);
        ui.painter.text_left(er, protect::CHECKING_TEXT, TextStyle{12}, ui.color(colour::text_secondary));
        ia.label(PROTECT.with("checking"), er, protect::CHECKING_TEXT);
    }

    const float by = box.h - 50;
    Action action = Action::None;
    if (ui.button(PROTECT.with("ok"), at(box.w - 116, by, MODAL_BUTTON_WIDTH, MODAL_BUTTON_HEIGHT), "ОК", {}, 13,
                  ButtonStyle::Primary, false)
            .clicked)
        action = Action::Apply;
    if (ui.button(PROTECT.with("cancel"), at(box.w - 220, by, MODAL_BUTTON_WIDTH, MODAL_BUTTON_HEIGHT), "Отмена", {},
                  13, ButtonStyle::Outlined, false)
            .clicked)
        action = Action::Cancel;
    // The short circuit keeps the button from being created at all on the first step.
    if (!first && ui.button(PROTECT.with("back"), at(20, by, MODAL_BUTTON_WIDTH, MODAL_BUTTON_HEIGHT), "← Назад", {},
                            13, ButtonStyle::Outlined, false)
                      .clicked)
        protect::back(d);
    if (keyed != Action::None) action = keyed;

    // Apply closes the dialog just when confirm_protect answers Closed; it then continues as
    // Cancel, so the record is dropped in one place. With Stays the record remains for the next
    // frame.
    if (action == Action::Apply && app.confirm_protect(d) == protect::Outcome::Closed) action = Action::Cancel;
    // The record's destructor wipes both passwords.
    if (action == Action::Cancel) app.protect_dialog.reset();
    if (input || action != Action::None) pass.requests.repaint = true;
}

}  // namespace tavrinel_vizaza::app
