#pragma once
// The spelling dialog's state and the window's spelling state that outlives
// it: the worker client, the request in flight, the dictionaries loaded, the
// words ignored for the window's life and the journaled addition of a word.
// Everything runs on the window thread and never waits: requests are
// submitted and their replies taken on later frames.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/bridge/spelling_worker/process.h"
#include "tavrinel-vizaza/bridge/spelling_worker/protocol.h"

namespace tavrinel_vizaza::app::spelling {

namespace sw = tavrinel_vizaza::spelling_worker;

inline constexpr std::string_view TITLE = "Орфография";
inline constexpr std::string_view NOTHING_TEXT = "На листе нет текста для проверки";
inline constexpr std::string_view DONE_CLEAN_TEXT = "Проверка правописания завершена: ошибок не найдено";
inline constexpr std::string_view DONE_TEXT = "Проверка правописания завершена";
inline constexpr std::string_view BOOK_CHANGED_TEXT = "Книга изменилась. Закройте окно и запустите проверку снова.";
inline constexpr std::string_view CELL_CHANGED_TEXT = "Ячейка изменилась. Запустите проверку снова.";
inline constexpr std::string_view RETRY_CHANGED_TEXT = "Книга изменилась. Запустите проверку снова.";
inline constexpr std::string_view UNAVAILABLE_TEXT = "Процесс орфографии недоступен";
inline constexpr std::string_view WAIT_WRITE_TEXT = "Сначала завершите предыдущее добавление слова в словарь";
inline constexpr std::string_view NO_DICTIONARY_TEXT = "Словари не найдены";
inline constexpr std::string_view NO_DICTIONARY_IN_TEXT =
    "Словари не найдены. Положите файлы словарей Hunspell (например, ru_RU.aff и ru_RU.dic) в папку ";
inline constexpr std::string_view BAD_REPLY_TEXT = "Некорректные данные словаря или ответа";
inline constexpr std::string_view WRITE_PENDING_TEXT = "Сначала завершите добавление слова";
inline constexpr std::string_view IGNORED_FULL_TEXT = "Список пропущенных слов заполнен";
inline constexpr std::string_view CANCELLED_TEXT = "Операция отменена";
inline constexpr std::string_view TOO_MUCH_TEXT = "Слишком много данных для одной замены";
inline constexpr std::string_view NOT_APPLIED_TEXT =
    "Замена не применена. Книга сохранена; повторите или закройте проверку.";
inline constexpr std::size_t MAX_REPLACED_BYTES = 33'554'432;
inline constexpr std::size_t MAX_REPLACED_EDITS = 200'000;
inline constexpr std::string_view LOAD_FIRST_TEXT = "Сначала загрузите словари";
inline constexpr std::string_view NO_FOLDER_TEXT = "Папка словарей недоступна";
inline constexpr std::string_view NO_OPERATION_TEXT = "Не удалось создать операцию";
inline constexpr std::string_view ADD_RUNNING_TEXT = "Добавление ещё выполняется";
inline constexpr std::string_view OLD_ADD_TEXT = "Завершите прежнее добавление слова";
inline constexpr std::string_view NO_SNAPSHOT_TEXT = "Снимок операции недоступен";
inline constexpr std::string_view REPEAT_TEXT = ". Повторите явно.";
inline constexpr std::string_view PROGRESS_TEXT = "Проверка… ячеек: ";
inline constexpr std::string_view NOT_IN_DICTIONARY_TEXT = "Нет в словаре — ";
inline constexpr std::string_view NO_SUGGESTIONS_TEXT = "(нет вариантов)";
inline constexpr std::string_view CHANGE_ALL_STEP = "Заменить все";
inline constexpr std::string_view CHANGE_STEP = "Замена слова";
inline constexpr std::size_t BATCH_CELLS = 256;
inline constexpr std::uint64_t CELLS_PER_FRAME = 4096;
inline constexpr std::size_t SHOWN_SUGGESTIONS = 6;
inline constexpr std::size_t MAX_IGNORED = 4096;
inline constexpr std::size_t MAX_IGNORED_BYTES = 262'144;

// The message a failure shows.
std::string_view failure_text(sw::Failure failure);
// The stage's message of an unconfirmed dictionary write.
std::string_view stage_text(std::uint8_t stage);

// What a reply must still find to be current.
struct Stamp {
    std::uint64_t book_id = 0, book_changes = 0, generation = 0, revision = 0;
    std::uint32_t sheet = 0;
    bool operator==(const Stamp&) const = default;
};

struct Miss {
    std::string text;
    std::vector<std::string> suggestions;
    std::uint32_t start = 0, end = 0, row = 0, column = 0;
    std::string_view word() const { return std::string_view(text).substr(start, end - start); }
};

struct SpellDialog {
    std::optional<std::uint32_t> change_all_marker;
    std::optional<Miss> miss;
    std::optional<std::string> message;
    std::optional<std::string> error;
    bool waiting = false;
    std::uint32_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;
    std::uint64_t start_index = 0;
    std::uint64_t scan = 0;
    std::uint32_t offset = 0;
    std::uint64_t generation = 0;
    Stamp stamp;
    std::size_t selected = 0, first_visible = 0;
    std::uint64_t misses = 0, serial = 0;

    std::uint64_t total() const;
    // The cell at a scan index: row by row from the start cell, wrapping.
    std::pair<std::uint32_t, std::uint32_t> cell(std::uint64_t index) const;
};

struct Loaded {
    bool has_source = false;
    sw::Source source;
    std::uint32_t dictionaries = 0;
    std::optional<std::filesystem::path> folder;
    bool listed = false;
};

enum class Purpose : std::uint8_t { Load = 0, Check = 1, List = 2, Write = 3 };

struct Pending {
    std::optional<std::filesystem::path> folder;
    Purpose purpose = Purpose::Load;
    std::uint8_t stage = 0;
    std::uint64_t reached = 0;
    std::uint64_t id = 0;
    std::uint64_t generation = 0;
    Stamp stamp;
};

// The addition being journaled.
struct Intent {
    std::optional<sw::Snapshot> prepared;
    std::filesystem::path folder;
    std::string word;
    std::string id;
    sw::Source source;
    std::uint64_t generation = 0;
    Stamp stamp;
};

struct Write {
    Intent intent;
    std::optional<std::string> error;
    bool in_flight = false;
    std::uint8_t stage = 0;
};

struct Unfinished {
    std::vector<sw::journal::RecoveryItem> items;
    std::size_t selected = 0, first_visible = 0;
    std::optional<std::string> error;
    std::optional<std::filesystem::path> folder;
    sw::Source source;
};

struct Spell {
    std::optional<Loaded> loaded;
    std::optional<sw::process::Client> client;
    std::optional<Pending> pending;
    std::optional<Write> write;
    Unfinished unfinished;
    std::optional<std::filesystem::path> folder;      // the profile's dictionaries
    std::optional<sw::process::CommandSpec> command;  // in place of this program, for tests
    std::set<std::string> ignored;
    sw::process::Waker waker;

    // Creates the client when needed and records the request; an error text
    // when it could not be sent.
    std::optional<std::string> submit(sw::Request request, Pending pending);
    // The command the workers run.
    std::optional<sw::process::CommandSpec> worker_command() const;
    bool ignore(std::string_view word);
};

bool same_folder(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b);

}  // namespace tavrinel_vizaza::app::spelling

namespace tavrinel_vizaza::app {
struct App;
struct Pass;
// The dialog, the addition notice and the unfinished operations, each frame.
void spelling_frame(App& app, Pass& pass);
}  // namespace tavrinel_vizaza::app
