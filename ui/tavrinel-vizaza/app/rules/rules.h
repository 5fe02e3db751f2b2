#pragma once
// The window's side of a cell's checks and marks: validation rules and
// their dialog, links, notes, and sheet, workbook and range protection.
// The records here are what the dialogs hold; the operations are the App's.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/model/edit.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

namespace validation {

inline constexpr std::array<std::string_view, 8> KIND_LABELS = {
    "Любое значение", "Целое число", "Дробное число", "Список", "Дата", "Время", "Длина текста", "Другой"};
inline constexpr std::array<std::string_view, 8> OPERATOR_BUTTONS = {"между", "вне", "=", "≠", ">", "<", "≥", "≤"};
inline constexpr std::array<std::string_view, 8> OPERATOR_NAMES = {
    "между", "вне", "равно", "не равно", "больше", "меньше", "больше или равно", "меньше или равно"};
inline constexpr std::array<std::string_view, 3> STYLE_LABELS = {"Остановка", "Предупреждение", "Сведения"};
inline constexpr std::array<std::string_view, 3> PAGE_LABELS = {"Параметры", "Сообщение для ввода",
                                                                "Сообщение об ошибке"};

// Circling reads cells in row-major order up to this position and keeps at
// most this many marks: a huge sheet costs a bounded pass, and more circles
// than a screen shows help nobody.
inline constexpr std::uint64_t CIRCLE_LAST_POSITION = 200'000;
inline constexpr std::size_t CIRCLE_MARKS = 255;

inline constexpr std::string_view CIRCLED_TEXT = "Обведено неверных значений: ";
inline constexpr std::string_view NO_INVALID_TEXT = "Неверных данных нет";
inline constexpr std::string_view SET_TEXT = "Проверка данных: ";
inline constexpr std::string_view REMOVED_TEXT = "Проверка данных убрана";

// Fields by index: 0 first value, 1 second value, 2 error message, 3 input
// title, 4 input message, 5 error title.
struct ValidationDialog {
    std::array<tavrinel_ui::textfield::LineEdit, 6> fields;
    grid::Range target;
    std::uint8_t page = 0;
    std::size_t focus = 0;
    std::uint8_t kind = 3;
    std::uint8_t op = 0;
    std::uint8_t style = 0;
};

// The fields a page shows, in order: (field index, label).
std::vector<std::pair<std::size_t, std::string_view>> page_fields(const ValidationDialog& dialog);

// A stored bound as the user edits it: serials as dates or times by kind,
// "=10" as 10, any formula kept.
std::string plain_bound(std::string_view text, std::uint8_t kind);

// The link dialog: its one field and the cell of the current sheet.
struct LinkDialog {
    tavrinel_ui::textfield::LineEdit field;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
};

enum class LinkKind : std::uint8_t { Place, Address, Removal };
// How a trimmed text is stored: "#…" or a "!" without "://" is a place.
LinkKind link_kind(std::string_view trimmed);

inline constexpr std::uint32_t LINK_BLUE = 0x0563C1;
inline constexpr std::string_view OPENING_TEXT = "Открывается: ";
// Shown in the window rather than left to the opener's standard error.
inline constexpr std::string_view LINK_REFUSED_TEXT = "Ссылка не открыта: адрес этого вида не поддерживается";
inline constexpr std::string_view BAD_PLACE_TEXT = "Неверное место ссылки: ";
inline constexpr std::string_view LINK_SET_TEXT = "Ссылка: ";
inline constexpr std::string_view LINK_REMOVED_TEXT = "Ссылка удалена";
inline constexpr std::string_view LINK_NEVER_OPENS_TEXT = "Адрес этого вида открываться не будет";
// An address that following the link would refuse (not http, https or mailto).
bool link_never_opens(std::string_view text);

}  // namespace validation

namespace notes {

// The name new notes carry: "USER", then "USERNAME", then "Quobrix".
std::string author();

inline constexpr std::string_view NO_NOTES_TEXT = "На листе нет примечаний";

struct NoteEditor {
    tavrinel_ui::textfield::LineEdit field;
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
};

// Pasted text as the note field takes it: each line break a space.
std::string pasted(std::string_view text);

}  // namespace notes

namespace protect {

enum class Task : std::uint32_t {
    ProtectSheet = 0,
    UnprotectSheet = 1,
    ProtectWorkbook = 2,
    UnprotectWorkbook = 3,
    UnlockRange = 4
};

inline constexpr bool protecting(Task t) {
    return t == Task::ProtectSheet || t == Task::ProtectWorkbook;
}

// The ten permissions the dialog offers: label and SpreadsheetML bit.
struct Permission {
    std::string_view label;
    std::uint32_t bit;
};
inline constexpr std::array<Permission, 10> PERMISSIONS = {{
    {"Выделять заблокированные ячейки", 0},
    {"Выделять незаблокированные ячейки", 1},
    {"Форматировать ячейки", 2},
    {"Форматировать столбцы", 3},
    {"Форматировать строки", 4},
    {"Вставлять строки", 6},
    {"Удалять строки", 9},
    {"Сортировать", 10},
    {"Использовать автофильтр", 11},
    {"Изменять объекты", 13},
}};
// Both kinds of selection permitted, nothing else.
inline constexpr std::uint32_t START_PERMISSIONS = 3;

inline constexpr std::string_view CHECKING_TEXT = "Проверяем пароль…";
inline constexpr std::string_view CHECK_BUSY_TEXT = "Пароль уже проверяется: дождитесь ответа";

// A password checked with its hash off the window thread, on the thread
// "vizaza-password": a stored spin count of millions takes seconds. One at
// a time; its answer is applied when it comes, if the dialog still waits.
struct PasswordCheck {
    struct Shared {
        std::optional<book::PasswordTry> attempt;
        std::atomic<bool> finished{false};
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::jthread thread;
    Task kind = Task::UnprotectSheet;
    std::uint64_t book_id = 0;
    // The notice a match gives.
    std::string done;
    bool running() const { return !shared->finished.load(std::memory_order_acquire); }
};

// The password dialog. The window keeps a password only in these editors;
// they are wiped when the dialog closes.
struct ProtectDialog {
    tavrinel_ui::textfield::LineEdit password;
    tavrinel_ui::textfield::LineEdit confirm;
    std::optional<std::string> error;
    Task kind = Task::ProtectSheet;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::uint32_t permissions = 0;
    bool show_password = false;
    std::uint8_t step = 1;
    ProtectDialog() = default;
    ProtectDialog(const ProtectDialog&) = default;
    ProtectDialog(ProtectDialog&&) = default;
    ProtectDialog& operator=(const ProtectDialog&) = default;
    ProtectDialog& operator=(ProtectDialog&&) = default;
    ~ProtectDialog();
};

struct RangesDialog {
    tavrinel_ui::textfield::LineEdit name;
    tavrinel_ui::textfield::LineEdit cells;
    tavrinel_ui::textfield::LineEdit password;
    std::optional<std::string> error;
    std::size_t focus = 0;
    RangesDialog() = default;
    RangesDialog(const RangesDialog&) = default;
    RangesDialog(RangesDialog&&) = default;
    RangesDialog& operator=(const RangesDialog&) = default;
    RangesDialog& operator=(RangesDialog&&) = default;
    ~RangesDialog();
};

// The locked-cell card, shown until `until` on the window's clock.
struct ProtectNotice {
    std::uint64_t until = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool formula = false;
};

// How long the locked-cell card stays: long enough to read two lines.
inline constexpr std::uint64_t CARD_MS = 8000;
// The ranges dialog lists this many; the rest stay in the workbook.
inline constexpr std::size_t LISTED_RANGES = 6;

// 0 empty, 1 weak, 2 medium, 3 strong.
std::uint8_t strength(std::string_view password);
std::string_view strength_label(std::uint8_t rating);

// Overwrites an editor's text before it goes, so no copy of a password
// outlives its dialog in freed memory.
void wipe(tavrinel_ui::textfield::LineEdit& editor);

// The password dialog's texts for its state.
std::string title(const ProtectDialog& dialog, std::string_view sheet_name);
std::string_view field_label(const ProtectDialog& dialog);

inline constexpr std::string_view MISMATCH_TEXT = "Пароли не совпадают. Проверьте раскладку и Caps Lock.";
inline constexpr std::string_view NO_PASSWORD_HINT = "Без пароля защиту снимет любой";
inline constexpr std::string_view WARNING_TEXT =
    "⚠ Пароль нельзя восстановить. Если его забыть, снять защиту не сможет никто — ни вы, ни Quobrix.";
inline constexpr std::string_view FORGOT_TEXT =
    "Забыли пароль? Восстановить его нельзя — понадобится копия книги без защиты.";
inline constexpr std::string_view RANGES_PROTECTED_TEXT =
    "🔒 Лист защищён — диапазоны можно менять только после снятия защиты.";
inline constexpr std::string_view NO_RANGES_TEXT = "Диапазонов пока нет";
inline constexpr std::string_view RANGE_NAME_STEM = "Диапазон";
inline constexpr std::string_view UNLOCKED_TEXT = "🔓 Диапазон разблокирован до закрытия книги — ячейки можно править";

// How a confirming click on the password dialog ends.
enum class Outcome : std::uint8_t { Stays, Closed };

// "← Назад": step 1 again, the repetition emptied, the first kept.
void back(ProtectDialog& dialog);

}  // namespace protect

}  // namespace tavrinel_vizaza::app
