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

struct PasswordPrompt {
    std::string password;
    std::string confirmation;  // only when setting a password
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
    std::string& focused() { return focus == 1 ? confirmation : password; }
};

// Zeroes the bytes before letting them go, so no copy lingers in freed memory.
void wipe(std::string& text);
// Typed text without the characters below U+0020 and U+007F..U+009F.
std::string typed_part(std::string_view text);
// Pasted text without the line feeds and carriage returns at its end.
std::string_view pasted_part(std::string_view text);
// One bullet per character.
std::string masked(std::string_view text);
// Drops the last character.
void pop_char(std::string& text);

std::string_view title_for(const Purpose& purpose);
std::string note_for(const Purpose& purpose);

}  // namespace tavrinel_write::app::protect
