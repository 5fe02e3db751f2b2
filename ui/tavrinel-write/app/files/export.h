#pragma once
// Copies of the active document as PDF, ODT or OTT: the request, the panel
// that says what the copy loses, the save dialog and the kernel's write.
// The tab itself (path, title, password, modified flag) is never touched.
// ("export" is a keyword, so the namespace is "exporting".)
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_write::app::exporting {

struct Kind {
    std::string_view extension;
    std::string_view label;
};
inline constexpr std::array<Kind, 3> KINDS{{
    {"pdf", "PDF"},
    {"odt", "OpenDocument (.odt)"},
    {"ott", "Шаблон OpenDocument (.ott)"},
}};

// What was asked for, fixed when asked: a later edit must not slip into a
// copy the user confirmed for the earlier state.
struct Request {
    std::uint64_t tab = 0;
    std::uint64_t revision = 0;
    std::uint8_t kind = 0;
    bool is_protected = false;
    friend bool operator==(const Request&, const Request&) = default;
};

// The confirmation panel; without a request it is the import notice.
struct ExportConfirm {
    std::string title;
    std::vector<std::string> lines;
    std::optional<Request> request;
    float scroll = 0;
};

// None, the path written, or the error text.
using Result = std::optional<std::expected<std::filesystem::path, std::string>>;

inline constexpr std::string_view TAB_CLOSED_TEXT = "Исходный документ уже закрыт";
inline constexpr std::string_view WRONG_EXTENSION_TEXT = "Выберите расширение выбранного формата";
inline constexpr std::string_view CHANGED_TEXT =
    "Документ изменился после выбора экспорта. Отмените диалог и повторите экспорт.";
inline constexpr std::string_view COPY_LINE =
    "Будет создана отдельная копия. Исходный документ и несохранённые правки останутся в Duver.";
inline constexpr std::string_view NO_PASSWORD_LINE =
    "Копия будет БЕЗ ПАРОЛЯ. Любой, у кого есть этот файл, сможет прочитать его содержимое.";
inline constexpr std::string_view ODT_LINE =
    "ODT можно открыть в Duver как копию или редактировать в LibreOffice. "
    "Разметка в другом редакторе может отличаться.";
inline constexpr std::string_view OTT_LINE =
    "OTT — текстовый шаблон: при открытии в Duver создаётся новый "
    "несохранённый документ. Рабочий документ и шаблон сохраняйте отдельно.";
inline constexpr std::string_view SCROLL_HINT = "Все предупреждения: прокрутка или ↑ ↓, Home / End";
inline constexpr std::string_view INTRO =
    "Экспорт создаёт копию. Сохраните рабочий документ отдельно, чтобы продолжить редактирование.";
inline constexpr std::string_view TABLE_HEADING = "Форматы Duver и текущие ограничения";
inline constexpr std::string_view DOCUMENTS_FOLDER = "Documents";
// One entry wraps to at most this many lines; the rest is elided.
inline constexpr unsigned MAX_WRAP_LINES = 64;

struct FormatRow {
    std::string_view format;
    bool opens;
    std::string_view writes;
    bool password;
    std::string_view description;
};
inline constexpr std::array<FormatRow, 5> FORMATS{{
    {"KZX", true, "Документ", true, "Рабочий формат Quobrix; сохраняет поддерживаемую модель."},
    {"DOCX", true, "Документ", true,
     "Формат Word. Неподдержанные элементы исходника могут измениться; храните оригинал."},
    {"ODT", true, "Копия", false,
     "Импорт в редактируемую копию с предупреждениями. Сохранение в KZX/DOCX, экспорт в ODT; разметку нужно сверить."},
    {"OTT", true, "Шаблон", false,
     "Создаёт новый несохранённый документ из текстового шаблона. Шаблон хранится отдельно; разметку нужно сверить."},
    {"PDF", false, "Копия", false, "Фиксированная разметка с встроенными шрифтами. Редактируйте исходный KZX/DOCX."},
}};

// "Экспорт {label}: {title}".
std::string panel_title(std::uint8_t kind, std::string_view tab_title);
// The panel's entries for a request and the kernel's warnings text.
std::vector<std::string> panel_lines(std::uint8_t kind, bool is_protected, std::string_view warnings);
// Split at line feeds, a carriage return before one dropped, nothing after
// a final line feed.
std::vector<std::string> split_lines(std::string_view text);
// The file stem offered as the copy's name: a name whose only dot leads,
// and "..", stay whole.
std::string suggested_name(const std::filesystem::path& source);
// Where the dialog starts for a tab with or without a path.
std::optional<std::filesystem::path> start_folder(const std::optional<std::filesystem::path>& tab_path);
// The extension as text equals the kind's, ASCII case aside.
bool extension_fits(const std::filesystem::path& path, std::uint8_t kind);
// "{}: открыть {}, записать {}, пароль {}. {}".
std::string row_text(const FormatRow& row);

}  // namespace tavrinel_write::app::exporting
