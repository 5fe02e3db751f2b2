/*
 * Runs the modal password prompt: password_pass feeds it the frame's input and draws it, and
 * submit_password or cancel_password ends it according to its purpose. One prompt exists at a
 * time, in password_prompt; queued ones follow, then recovery copies waiting for a password. The
 * password lives in ordinary line edits, so moves, growth and destruction go through wipe to leave
 * no readable bytes in buffers given up. Once the prompt is reset, references into it are dead,
 * which is why the code that ends it returns straight away.
 */
#include "tavrinel-write/app/files/protect.h"

#include <string.h>

#include <cmath>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/files/open.h"
#include "tavrinel-write/app/keys.h"

namespace tavrinel_write::app {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::widgets::TextStyle;

namespace protect {

// A short string lives inside its object, so moving it copies the characters and may leave them in
// the source. Wiping the source afterwards leaves the password in the new prompt only.
PasswordPrompt::PasswordPrompt(PasswordPrompt&& other) noexcept
    : password(std::move(other.password)),
      confirmation(std::move(other.confirmation)),
      error(std::move(other.error)),
      purpose(std::move(other.purpose)),
      focus(other.focus) {
    wipe(other.password);
    wipe(other.confirmation);
}

PasswordPrompt& PasswordPrompt::operator=(PasswordPrompt&& other) noexcept {
    // Without this test, assigning a prompt to itself would wipe the password it is meant to keep.
    if (this == &other) return *this;
    // The old texts go first: the move assignment may free their buffers or overwrite them only in
    // part.
    wipe(password);
    wipe(confirmation);
    password = std::move(other.password);
    confirmation = std::move(other.confirmation);
    error = std::move(other.error);
    purpose = std::move(other.purpose);
    focus = other.focus;
    wipe(other.password);
    wipe(other.confirmation);
    return *this;
}

// Resetting password_prompt, or replacing it with emplace, ends up here, so callers need no wipe
// of their own.
PasswordPrompt::~PasswordPrompt() {
    wipe(password);
    wipe(confirmation);
}

// explicit_bzero is used because a plain memset on memory about to be released may be optimized
// away.
void wipe(std::string& text) {
    // The whole buffer: bytes past the size may still hold an older text.
    if (text.capacity() > 0) ::explicit_bzero(text.data(), text.capacity());
    text.clear();
}

// Caret, anchor and scroll go back to zero with the text, since the old offsets would point past
// its end.
void wipe(LineEdit& field) {
    wipe(field.text);
    field.caret = field.anchor = 0;
    field.scroll = 0;
}

void insert(LineEdit& field, std::string_view text) {
    std::string& value = field.text;
    // Both ends are clamped to the text, so stale offsets cannot reach outside it. With "abcdef",
    // caret 4 and anchor 1, inserting "X" replaces bytes 1 to 3: the result is "aXef" with the
    // caret at 2.
    const std::size_t lo = std::min({field.caret, field.anchor, value.size()});
    const std::size_t hi = std::min(std::max(field.caret, field.anchor), value.size());
    // No text this frame leaves a selection as it is.
    if (text.empty()) return;
    const std::size_t size = value.size() - (hi - lo) + text.size();
    if (size > value.capacity()) {
        // Growing in place would free the old buffer with the password in it.
        std::string grown;
        // Room is reserved before the copy, so neither the copy nor the replace below has to
        // reallocate. Doubling keeps such moves rare: a capacity of 15 that must hold 16 bytes
        // becomes at least 30.
        grown.reserve(std::max(size, 2 * value.capacity()));
        grown = value;
        // Wiped before the swap: afterwards `grown` owns the old buffer and frees it at the end of
        // the block.
        wipe(value);
        value.swap(grown);
    }
    value.replace(lo, hi - lo, text);
    field.caret = field.anchor = lo + text.size();
}

bool key(LineEdit& field, const ui::KeyPress& k) {
    namespace key = tavrinel_platform::key;
    ui::KeyPress press = k;
    // Ctrl with a letter of another layout is the same shortcut.
    if (k.ctrl) press.key = keys::latin_key(k.key);
    // Reporting the press as taken, without passing it on, is what keeps copy and cut from the
    // field.
    if (press.ctrl && (press.key == 'c' || press.key == 'x')) return true;
    if (press.ctrl) {
        // Word steps would show where the password's words end.
        if (press.key == key::Left || press.key == key::Right) {
            // Ctrl+Left and Ctrl+Right turn into Home and End, so the caret jumps over the whole
            // text whatever spaces it has.
            press.key = press.key == key::Left ? key::Home : key::End;
            press.ctrl = false;
        } else if (press.key == key::Backspace || press.key == key::Delete) {
            // Without a selection: all before or after the caret.
            if (field.caret == field.anchor) field.caret = press.key == key::Backspace ? 0 : field.text.size();
            // Moving the caret but not the anchor has selected the part to delete, and the press
            // goes on as a plain Backspace or Delete. In "secret" with the caret at 3,
            // Ctrl+Backspace selects bytes 0 to 3 and "ret" remains.
            press.ctrl = false;
        }
    }
    // Pasted text reaches the prompt as the frame's clipboard, which it inserts.
    tavrinel_ui::textfield::LineEditOutput out;
    return field.key(press, std::nullopt, out);
}

std::string typed_part(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // next_utf8 moves pos past the character it returns, so the loop advances even when the
        // character is then dropped.
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        tavrinel_unicode::utf::append_utf8(out, c);
    }
    return out;
}

// The result is a view into the caller's text, which must therefore be wiped only after the
// insert. "abc\r\n" becomes "abc", while line breaks inside the text stay.
std::string_view pasted_part(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string masked(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        tavrinel_unicode::utf::next_utf8(text, pos);
        // MASK takes three bytes in UTF-8, so the mask's length is three times the number of
        // characters. password_pass multiplies and divides by MASK.size() to convert offsets.
        out += MASK;
    }
    return out;
}

std::string_view title_for(const Purpose& purpose) {
    if (std::holds_alternative<OpenFile>(purpose)) return "Документ защищён паролем";
    if (std::holds_alternative<SetPassword>(purpose)) return "Зашифровать документ";
    return "Восстановить защищённый документ";
}

std::string note_for(const Purpose& purpose) {
    if (const auto* open = std::get_if<OpenFile>(&purpose))
        return "Введите пароль, чтобы открыть «" + opening::name_text(open->path).value_or("") + "».";
    if (std::holds_alternative<SetPassword>(purpose))
        return "При сохранении с паролем открытая история удалится. Старым зашифрованным версиям нужен прежний "
               "пароль. Пустой — снять защиту.";
    return "Введите пароль. При отмене копия останется в восстановлении Vav.";
}

}  // namespace protect

void App::request_encrypt() {
    if (!active) return;
    backstage_page.reset();
    // The prompt remembers the tab's serial, not its index, because indexes can shift while it is
    // up; submit_password looks the serial up again.
    password_prompt.emplace(protect::SetPassword{docs[*active].serial});
}

void App::password_pass(Ui& ui, float width, float height) {
    using namespace protect;
    if (!password_prompt) {
        // Queued prompts come before recovery copies; next_recovery_prompt is asked only when the
        // queue is empty.
        if (password_queue.empty()) {
            next_recovery_prompt();
            if (!password_prompt) return;
        } else {
            password_prompt.emplace(std::move(password_queue.front()));
            password_queue.pop_front();
        }
    }
    PasswordPrompt& p = *password_prompt;
    ui::Interaction& ia = ui.interaction;
    const std::size_t fields = p.fields();
    // Keeps focus on an existing field: with one field it is forced to 0, the password.
    p.focus = std::min<std::uint64_t>(p.focus, fields - 1);

    // The frame's typed text goes in before its key presses are handled, then the clipboard. Each
    // source is wiped once inserted, so no later reader of this frame's input sees the password.
    insert(p.focused(), typed_part(ia.text));
    wipe(ia.text);
    if (ia.clipboard) {
        insert(p.focused(), pasted_part(*ia.clipboard));
        wipe(*ia.clipboard);
        ia.clipboard.reset();
    }
    bool submit = false;
    // Taking the list empties it, so widgets handled later in the frame do not act on the same
    // presses.
    const std::vector<ui::KeyPress> keys = std::exchange(ia.keys, {});
    for (const ui::KeyPress& k : keys) {
        namespace key = tavrinel_platform::key;
        // With two fields, Enter on the password moves to the confirmation, and Enter there
        // submits. Presses after the submitting Enter are discarded.
        if (k.key == key::Enter) {
            if (p.focus + 1 < fields) {
                ++p.focus;
            } else {
                submit = true;
                break;
            }
        } else if (k.key == key::Escape) {
            // cancel_password destroys the prompt that `p` refers to, so nothing below may run.
            cancel_password();
            return;
        } else if (k.key == key::Tab) {
            if (fields == 2) p.focus = 1 - p.focus;
        } else {
            protect::key(p.focused(), k);
        }
    }

    // The prompt owns the keyboard: nothing registered before it keeps focus.
    const bool setting = fields == 2;
    const float w = std::min(width - 32, 420.0f);
    // The heights follow the layout: with two fields they start at 144 and 206, the second ends at
    // 236 and the buttons begin at 314 - 48 = 266. With one, the field ends at 146 and the buttons
    // begin at 176.
    const float h = setting ? 314 : 224;
    const float x = std::round((width - w) / 2);
    const float y = std::round(height * 0.28f);
    const Rect box{x, y, w, h};
    ia.hit(ui::Id::of("passwordscrim"), {0, 0, width, height}, tavrinel_platform::Cursor::Arrow);
    ui.painter.fill_rect({0, 0, width, height}, ui.color(slot::backdrop));
    ia.hit(ui::Id::of("passwordbox"), box, tavrinel_platform::Cursor::Arrow);
    // The shadow is built from eight faint layers reaching 1.5 to 12 beyond the box and shifted
    // down by 8. They overlap most next to the box, so it fades outwards.
    for (int k = 1; k <= 8; ++k) {
        const float g = 1.5f * static_cast<float>(k);
        ui.painter.fill_rrect({x - g, y + 8 - g, w + 2 * g, h + 2 * g}, 14 + g, {0, 0, 0, 6});
    }
    ui.painter.fill_rrect(box, 14, ui.color(slot::surface));
    ui.painter.stroke_rrect(box, 14, 1, ui.color(slot::border));

    const TextStyle title_style{15, tavrinel_ui::text::Weight::SemiBold};
    const Rect title_box{x + 20, y + 16, w - 40, 28};
    ui.painter.text_left(title_box, title_for(p.purpose), title_style, ui.color(slot::text));
    ia.passive(ui::Id::of("passwordtitle"), title_box, ui::Role::Text, title_for(p.purpose));

    const TextStyle note_style{12};
    const std::string note = note_for(p.purpose);
    // The limit of 4 or 2 lines at 18 each matches the 72 or 36 height registered for the note
    // below.
    const auto lines = ui.painter.fonts.wrap(note, note_style, w - 40, setting ? 4 : 2);
    for (std::size_t i = 0; i < lines.size(); ++i)
        ui.painter.text_left({x + 20, y + 46 + 18 * static_cast<float>(i), w - 40, 18}, lines[i], note_style,
                             ui.color(slot::secondary_text));
    ia.passive(ui::Id::of("passwordnote"), {x + 20, y + 46, w - 40, setting ? 72.0f : 36.0f}, ui::Role::Text, note);

    const float t = setting ? 144 : 116;
    const TextStyle label_style{11, tavrinel_ui::text::Weight::SemiBold};
    const TextStyle mask_style{13};
    for (std::size_t k = 0; k < fields; ++k) {
        const Rect field{x + 20, y + t + 62 * static_cast<float>(k), w - 40, 30};
        const std::string_view label = k == 0 ? "Пароль" : "Подтверждение";
        ui.painter.text_left({field.x, field.y - 22, field.w, 18}, label, label_style, ui.color(slot::secondary_text));
        const std::string n = std::to_string(k);
        LineEdit& edit = k == 0 ? p.password : p.confirmation;
        // The field edits and draws its mask, one bullet per character: the
        // offsets go over and come back by character.
        const auto chars = [](std::string_view text, std::size_t at) {
            std::size_t count = 0;
            for (std::size_t pos = 0; pos < std::min(at, text.size()); ++count)
                tavrinel_unicode::utf::next_utf8(text, pos);
            return count;
        };
        const auto offset = [](std::string_view text, std::size_t count) {
            std::size_t pos = 0;
            for (; count > 0 && pos < text.size(); --count) tavrinel_unicode::utf::next_utf8(text, pos);
            return pos;
        };
        // Offsets in the text are bytes, so they go through character counts. In "жук" a caret at
        // byte 4 is after 2 characters, or byte 6 of the mask; a returned 6 gives 6 / 3 = 2
        // characters and byte 4 again.
        LineEdit shown{masked(edit.text), chars(edit.text, edit.caret) * MASK.size(),
                       chars(edit.text, edit.anchor) * MASK.size(), edit.scroll, edit.dragging};
        const bool focused = p.focus == k;
        // A composition in progress would show the password's letters.
        const std::string preedit = std::exchange(ia.preedit, {});
        const auto drawn = shown.draw(ui, ui::Id::of("passwordfield-hit").with(n), field,
                                      {field.x + 10, field.y, field.w - 20, field.h}, "", mask_style, focused);
        // Restored after each field, so the composition is hidden only while the field draws.
        ia.preedit = preedit;
        edit.caret = offset(edit.text, shown.caret / MASK.size());
        edit.anchor = offset(edit.text, shown.anchor / MASK.size());
        edit.scroll = shown.scroll;
        edit.dragging = shown.dragging;
        // The field was already drawn with the old focus, so the change shows on it in the next
        // frame.
        if (drawn.hit.clicked) p.focus = k;
        // The text handed over here is the row of bullets, not the password.
        ia.text_field(ui::Id::of("passwordfield").with(n), field, label, shown.text);
    }

    if (p.error) {
        const TextStyle error_style{11};
        const auto error_lines = ui.painter.fonts.wrap(*p.error, error_style, w - 220, 2);
        for (std::size_t i = 0; i < error_lines.size(); ++i)
            ui.painter.text_left({x + 20, y + h - 46 + 15 * static_cast<float>(i), w - 220, 15}, error_lines[i],
                                 error_style, ui.color(slot::error));
        ia.passive(ui::Id::of("passworderror"), {x + 20, y + h - 46, w - 200, 30}, ui::Role::Text, *p.error);
    }

    const TextStyle ok_face{12, tavrinel_ui::text::Weight::Medium};
    // The buttons are laid out from the right edge, since the widths depend on the measured
    // labels; Cancel is placed 8 to the left of OK.
    const float ok_w = ui.text_width("ОК", ok_face) + 20;
    const Rect ok{x + w - 20 - ok_w, y + h - 48, ok_w, 30};
    const float cancel_w = ui.text_width("Отмена", TextStyle{12}) + 20;
    const Rect cancel{ok.x - 8 - cancel_w, ok.y, cancel_w, 30};
    const bool ok_clicked =
        ui.button(ui::Id::of("passwordok"), ok, "ОК", "", 0, tavrinel_ui::widgets::ButtonStyle::Primary, false).clicked;
    const bool cancel_clicked = ui.button(ui::Id::of("passwordcancel"), cancel, "Отмена", "", 0,
                                          tavrinel_ui::widgets::ButtonStyle::Outlined, false)
                                    .clicked;
    // Cancel wins if Enter arrived in the same frame. Submitting waits until everything is drawn,
    // because it may destroy the prompt that the drawing code reads.
    if (cancel_clicked) {
        cancel_password();
        return;
    }
    if (submit || ok_clicked) submit_password();
}

// The purpose lives inside the prompt, so the copy is released before the reset. The other
// purposes hold nothing to give back.
void App::cancel_password() {
    // A recovered copy goes back to the store for a later start.
    if (password_prompt)
        if (const auto* restore = std::get_if<protect::RestoreCopy>(&password_prompt->purpose))
            release_recovery({restore->copy, restore->title, restore->source});
    password_prompt.reset();
}

void App::submit_password() {
    using namespace protect;
    // password_prompt must be set; password_pass calls this only while it is.
    PasswordPrompt& p = *password_prompt;
    if (const auto* set = std::get_if<SetPassword>(&p.purpose)) {
        if (p.password.text != p.confirmation.text) {
            p.error = std::string(MISMATCH_TEXT);
            // Only the confirmation is cleared and focused, so the first entry need not be typed
            // again.
            wipe(p.confirmation);
            p.focus = 1;
            return;
        }
        // No copy sealed with the old password, or plain, may outlive the change.
        const std::uint64_t serial = set->serial;
        // The tab may be gone by now; both lookups then find nothing and the prompt just closes.
        if (index_of(serial)) {
            // Clearing comes before the password changes. On failure the tab keeps its old
            // password and the prompt stays up with the reason.
            if (auto cleared = clear_recovery_for_protection(serial); !cleared) {
                p.error = std::string(NOT_CHANGED_TEXT) + cleared.error();
                return;
            }
        }
        if (const auto at = index_of(serial)) {
            Doc& d = docs[*at];
            if (d.password) wipe(*d.password);
            // An empty entry, confirmed by an empty confirmation, removes the protection.
            d.password = p.password.text.empty() ? std::nullopt : std::optional<std::string>(p.password.text);
            d.modified = true;
            // A new copy is written under the new password before the prompt closes. The revision
            // has not changed, but clearing dropped its record from recovery.written, so
            // autosave_start does not skip it.
            autosave_collect(true, std::nullopt);
            autosave_start(true);
        }
        password_prompt.reset();
        return;
    }
    if (const auto* open = std::get_if<OpenFile>(&p.purpose)) {
        auto outcome = kernel::KernelDoc::open_checked(open->path, p.password.text);
        if (std::holds_alternative<kernel::NeedsPassword>(outcome)) {
            p.error = std::string(WRONG_OPEN_TEXT);
            wipe(p.password);
            return;
        }
        // Unlike a wrong password, another failure leaves the typed text in place for a retry.
        if (auto* failed = std::get_if<kernel::Failed>(&outcome)) {
            p.error = failed->error.text;
            return;
        }
        const std::filesystem::path path = open->path;
        add_doc(opening::title_of(path), path, std::move(std::get<kernel::Opened>(outcome).doc));
        // The tab keeps its own copy of the password, since the prompt's is wiped by the reset
        // below.
        docs.back().password = p.password.text;
        compat_start(docs.back().serial, path, p.password.text);
        backstage_page.reset();
        recent_touch(path);
        password_prompt.reset();
        return;
    }
    // The other two purposes have returned by now, so this get cannot throw.
    const auto& restore = std::get<RestoreCopy>(p.purpose);
    auto outcome = kernel::KernelDoc::open_checked(restore.copy, p.password.text);
    if (std::holds_alternative<kernel::NeedsPassword>(outcome)) {
        p.error = std::string(WRONG_RESTORE_TEXT);
        wipe(p.password);
        return;
    }
    if (auto* failed = std::get_if<kernel::Failed>(&outcome)) {
        p.error = std::string(RESTORE_FAILED_TEXT) + failed->error.text;
        return;
    }
    // The tab keeps no path, so a save asks where to go.
    adopt_recovery({restore.copy, restore.title, restore.source}, std::move(std::get<kernel::Opened>(outcome).doc),
                   p.password.text);
    // The reset comes last: `restore` and `p` both point into the prompt.
    backstage_page.reset();
    notices.emplace_back(RESTORED_TEXT);
    password_prompt.reset();
}

}  // namespace tavrinel_write::app
