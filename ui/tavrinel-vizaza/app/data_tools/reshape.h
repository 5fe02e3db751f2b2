#pragma once
// The tools that reshape texts: flash fill, clean data, text to columns and
// the comparison with another workbook. Their dialogs' state and the texts
// they say.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/model/clean_data.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

inline constexpr std::string_view FLASH_FILL_NO_DATA_NEAR_CELL =
    "Мгновенное заполнение: рядом с ячейкой нет данных / flash fill: there is no data next to the cell";
inline constexpr std::string_view FLASH_FILL_NO_DATA_NEAR_COLUMN =
    "Мгновенное заполнение: рядом со столбцом нет данных / flash fill: there is no data next to the column";
inline constexpr std::string_view FLASH_FILL_TYPE_EXAMPLE =
    "Мгновенное заполнение: введите пример результата в первую ячейку столбца / flash fill: type an example of "
    "the result in the first cell of the column";
inline constexpr std::string_view FLASH_FILL_COLUMN_FULL =
    "Мгновенное заполнение: все ячейки столбца уже заполнены / flash fill: every cell of the column is filled";
inline constexpr std::string_view FLASH_FILL_NOT_RECOGNISED =
    "Мгновенное заполнение не распознало образец: введите ещё один пример / flash fill did not see the pattern: "
    "type one more example";
inline constexpr std::string_view FLASH_FILL_DOES_NOT_FIT =
    "Мгновенное заполнение: образец не подходит к остальным строкам / flash fill: the pattern does not fit the "
    "other rows";
inline constexpr std::string_view FLASH_FILL_DONE = "Мгновенное заполнение: заполнено ячеек — ";

// Clean data visits at most this many cells per computation: the frame
// computes the list for the preview and again for the apply.
inline constexpr std::uint32_t CLEAN_DATA_MAX_CELLS = 200'000;

using clean_data::CleanOptions;

struct App;
// The active range grown by every selected area that meets it, until none
// sticks out: what clean data and text to columns work on.
grid::Range tool_range(const App& app);

inline constexpr std::array<std::string_view, 4> CLEAN_DATA_LABELS = {
    "Лишние пробелы (в том числе неразрывные)",
    "Непечатаемые знаки",
    "Числа, сохранённые как текст: 1 234,50 · (1 500) · 150-",
    "Даты, сохранённые как текст: 2026-10-06 · 06/10/2026",
};
inline constexpr std::string_view CLEAN_DATA_WILL_CHANGE = "Будет изменено ячеек: ";
inline constexpr std::string_view CLEAN_DATA_NOTHING = "Менять нечего";
inline constexpr std::string_view CLEAN_DATA_CHANGED = "Изменено ячеек: ";

struct CleanDataDialog {
    CleanOptions options;
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_col = 0;
    // The preview's last count, for these options at this edit revision: a
    // count over 200,000 cells takes too long to run on every frame.
    struct Counted {
        CleanOptions options;
        std::uint64_t revision = 0;
        std::size_t count = 0;
    };
    std::optional<Counted> counted;
};

// The dialog's preview line for the count of cells its options would change.
std::string clean_preview(std::size_t count);

// Text to columns reads at most this many cells as they are selected; a
// larger selection (a whole column) is cut to the used range.
inline constexpr std::uint32_t TEXT_COLUMNS_MAX_CELLS = 200'000;
// The sheet's columns: no piece is written past the last one.
inline constexpr std::uint32_t SHEET_COLUMNS = 16'384;

inline constexpr std::array<char32_t, 4> DELIMITER_CHARS = {U'\t', U';', U',', U' '};
inline constexpr std::array<std::string_view, 4> DELIMITER_LABELS = {"Знак табуляции", "Точка с запятой", "Запятая",
                                                                     "Пробел"};
inline constexpr std::array<std::string_view, 3> COLUMN_KIND_LABELS = {"Общий", "Текстовый", "Пропустить"};
inline constexpr std::string_view TEXT_COLUMNS_ONE_COLUMN =
    "Делить на столбцы можно только один столбец за раз / only one column at a time can be split";
inline constexpr std::string_view TEXT_COLUMNS_NO_DATA = "В столбце нет данных / the column holds no data";
inline constexpr std::string_view TEXT_COLUMNS_NO_ROOM =
    "Части не помещаются на лист справа / the pieces do not fit on the sheet to the right";
inline constexpr std::string_view TEXT_COLUMNS_NO_SNAPSHOT =
    "Не удалось запомнить книгу для отмены / the workbook could not be kept for undo";
inline constexpr std::string_view TEXT_COLUMNS_DONE = "Разделено строк: ";

struct TextColumnsDialog {
    std::string other_delimiter;  // its first character, if any, splits too
    std::vector<std::uint32_t> breaks;
    std::vector<std::uint8_t> column_kinds;  // 0 general, 1 text, 2 skip
    std::uint32_t first_row = 0;
    std::uint32_t column = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_column = 0;
    std::array<bool, 4> delimiters_on{};
    bool merge_delimiters = false;
    bool keep_quoted = true;
    bool fixed_width = false;
    std::u32string delimiters() const;
};

}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::text_columns {

// The texts a row's pieces write: trimmed, "'" before a text column's,
// nothing for a skipped one.
std::vector<std::string> formatted_parts(const std::vector<std::string>& parts, const std::vector<std::uint8_t>& kinds);

}  // namespace tavrinel_vizaza::text_columns

namespace tavrinel_vizaza::compare {

// A sheet's compared area past this many cells is listed, not compared.
inline constexpr std::uint64_t MAX_AREA_CELLS = 2'000'000;
// The report holds at most this many differences.
inline constexpr std::size_t MAX_DIFFS = 5'000;

inline constexpr std::string_view PICK_TITLE = "Сравнить с книгой";
inline constexpr std::string_view PICK_FILTER = "Книги Excel (.xlsx)";

// Kinds: 0 constants differ, 1 a formula on either side, 2 equal formulas
// showing different results, 3 empty in the file, 4 empty in this book, 5 a
// sheet only in this book, 6 a sheet only in the file.
struct Diff {
    std::string sheet;
    std::string old_text;  // the file's side
    std::string new_text;  // this book's side
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::uint8_t kind = 0;
    bool operator==(const Diff&) const = default;
};

struct Result {
    std::vector<Diff> diffs;
    bool truncated = false;
    std::vector<std::string> too_large;
};

Result compare(const book::Book& file, const book::Book& self);

struct CompareDialog {
    std::string name;
    std::vector<Diff> diffs;
    std::vector<std::string> too_large;
    std::uint32_t scroll = 0;
    bool truncated = false;
};

// The report's lines: a row's kind, where it lies and what changed, and the
// summary over the list.
std::string_view kind_label(std::uint8_t kind);
std::string position(const Diff& diff);
std::string detail(const Diff& diff);
std::string summary(const CompareDialog& report);

}  // namespace tavrinel_vizaza::compare

namespace tavrinel_vizaza::app {

struct Pass;
// Draw and run the open clean data dialog and comparison report.
void clean_data_frame(App& app, Pass& pass);
void compare_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
