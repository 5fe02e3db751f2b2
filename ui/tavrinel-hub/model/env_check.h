#pragma once
// The environment check's vocabulary: what a check is told, its thirteen
// rows with their table of titles, and the report built from them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel_hub::env_check {

enum class Status : std::uint8_t { Ok = 0, Warn = 1, Fail = 2, Skip = 3 };
enum class Action : std::uint8_t { None = 0, Assoc = 1, How = 2, Command = 3 };

// "ok", "warn", "fail", "skip" and "-", "assoc", "how", "cmd".
std::string_view status_name(Status status);
std::string_view action_name(Action action);
std::optional<Status> status_from(std::string_view name);
// Every name but the three gives `None`.
Action action_from(std::string_view name);

struct Request {
    std::string backend;  // "X11", "XWayland"; empty from the command line
    float scale = 0.0f;
    std::uint32_t width = 0, height = 0;  // the frame in device pixels
    std::uint32_t a11y_total = 0, a11y_named = 0;
    bool present = false;  // a live window sent it: the window rows are tested
    std::filesystem::path profile;
    bool save = false;  // store a receipt under `profile`
    bool operator==(const Request&) const = default;
};

struct Row {
    std::string id, code;
    std::string g5;  // "S01" … "S15" or "—"
    std::string result, detail, meaning, hint;
    Status status = Status::Ok;
    Action action = Action::None;
    bool operator==(const Row&) const = default;
};

struct Report {
    std::vector<Row> rows;
    std::string os;
    std::optional<std::string> saved;  // the receipt's file name when one was stored
    std::uint64_t duration_ms = 0;
    bool operator==(const Report&) const = default;
};

struct RowName {
    std::string_view id, title, subtitle;
};

inline constexpr std::size_t ROW_COUNT = 13;

inline constexpr std::array<RowName, ROW_COUNT> ROWS = {{
    {"os", "ОС и версия", "версия системы, архитектура"},
    {"gfx", "Окно и графика", "сервер окон, отрисовка"},
    {"dpi", "Масштаб экрана", "масштаб окна Vav"},
    {"font", "Шрифты комплекта", "fontpack: наличие и SHA-256"},
    {"ime", "Ввод (IME)", "метод ввода системы"},
    {"clip", "Буфер обмена", "большие вставки"},
    {"dnd", "Перетаскивание", "приём файлов окном"},
    {"assoc", "Ассоциации файлов", "кто открывает .docx .odt .xlsx .csv"},
    {"perm", "Права на профиль", "запись, жёсткая ссылка, свободное место"},
    {"dict", "Словари", "Hunspell ru_RU и en_US, свой словарь"},
    {"a11y", "Чтец экрана", "дерево доступности окна"},
    {"vault", "Хранилище ОС", "хранилище секретов системы"},
    {"net", "Лента обновлений (сеть)", "HTTPS-запрос манифеста, подпись"},
}};

// (title, subtitle); ("?", "") for an id not in the table.
std::pair<std::string_view, std::string_view> name_of(std::string_view id);

// A row from its parts in the reply's order of meaning.
Row row(std::string_view id, Status status, std::string_view code, std::string_view g5, std::string result,
        std::string detail, std::string meaning, Action action = Action::None, std::string hint = {});

}  // namespace tavrinel_hub::env_check
