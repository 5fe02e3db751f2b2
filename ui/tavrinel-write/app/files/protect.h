#pragma once
// The password prompt: what it asks for, the texts typed into it, and the
// few rules for what may reach a password. The password typed to open a
// file or set a tab's protection is kept in the tab only; the prompt wipes
// its own copy when it closes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-ui/ui.h"

namespace tavrinel_write::app::protect {

struct OpenFile {
    std::filesystem::path path;
};
struct SetPassword {
    std::uint64_t serial = 0;
};
// A protected recovery copy found at start-up.
struct RestoreCopy {
    std::filesystem::path copy;
    std::string title;
    std::optional<std::filesystem::path> source;
};
using Purpose = std::variant<OpenFile, SetPassword, RestoreCopy>;

inline constexpr std::string_view MISMATCH_TEXT = "Пароли не совпадают";
inline constexpr std::string_view NOT_CHANGED_TEXT = "Защита не изменена: ";
inline constexpr std::string_view WRONG_OPEN_TEXT = "Неверный пароль. Проверьте раскладку и Caps Lock.";
inline constexpr std::string_view WRONG_RESTORE_TEXT = "Неверный пароль. Копия сохранена; попробуйте ещё раз.";
inline constexpr std::string_view RESTORE_FAILED_TEXT = "Копия сохранена: ";
inline constexpr std::string_view RESTORED_TEXT = "Защищённый документ восстановлен. Сохраните его в выбранную папку.";
inline constexpr std::string_view MASK = "•";

using tavrinel_ui::textfield::LineEdit;

struct PasswordPrompt {
    // The toolkit's one-line field, drawn as its mask; its text is the password.
    LineEdit password;
    LineEdit confirmation;  // only when setting a password
    std::optional<std::string> error;
    Purpose purpose;
    std::uint64_t focus = 0;  // 0 the password, 1 the confirmation

    explicit PasswordPrompt(Purpose p) : purpose(std::move(p)) {}
    PasswordPrompt(const PasswordPrompt&) = delete;
    PasswordPrompt& operator=(const PasswordPrompt&) = delete;
    PasswordPrompt(PasswordPrompt&& other) noexcept;
    PasswordPrompt& operator=(PasswordPrompt&& other) noexcept;
    ~PasswordPrompt();

    std::size_t fields() const { return std::holds_alternative<SetPassword>(purpose) ? 2 : 1; }
    LineEdit& focused() { return focus == 1 ? confirmation : password; }
};

// Zeroes the bytes before letting them go, so no copy lingers in freed memory.
void wipe(std::string& text);
void wipe(LineEdit& field);
// Replaces the field's selection with `text` as it is (a pasted password may
// hold a tab); a longer value moves to a new buffer and the old one is wiped.
void insert(LineEdit& field, std::string_view text);
// One editing press, as every one-line field takes it, except that a
// password is never copied or cut and is one word to the word keys. True
// when the field took it.
bool key(LineEdit& field, const tavrinel_ui::ui::KeyPress& press);
// Typed text without the characters below U+0020 and U+007F..U+009F.
std::string typed_part(std::string_view text);
// Pasted text without the line feeds and carriage returns at its end.
std::string_view pasted_part(std::string_view text);
// One bullet per character.
std::string masked(std::string_view text);

std::string_view title_for(const Purpose& purpose);
std::string note_for(const Purpose& purpose);

}  // namespace tavrinel_write::app::protect
