#pragma once
// The subtotals and consolidate dialogs' state and the texts they say.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/app/filters/filter.h"
#include "tavrinel-vizaza/model/edit.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

// The summary functions, their labels and the subtotal formula's codes.
inline constexpr std::array<std::string_view, 7> SUMMARY_FUNCTIONS = {
    "Сумма", "Количество", "Среднее", "Максимум", "Минимум", "Произведение", "Количество чисел"};
inline constexpr std::array<std::uint32_t, 7> SUBTOTAL_CODES = {9, 3, 1, 4, 5, 6, 2};
inline constexpr std::string_view SUBTOTAL_FUNCTION = "ПРОМЕЖУТОЧНЫЕ.ИТОГИ(";
// The subtotals dialog lists at most this many columns.
inline constexpr std::uint32_t SUBTOTAL_LISTED = 12;

inline constexpr std::string_view NEED_DATA_ROW_TEXT =
    "Нужны заголовки и хотя бы одна строка данных / headings and at least one data row are needed";
inline constexpr std::string_view MARK_TOTAL_COLUMNS_TEXT =
    "Отметьте столбцы, по которым считать итоги / mark the columns to total";
inline constexpr std::string_view NO_SOURCES_TEXT =
    "Добавьте хотя бы один диапазон в «Список диапазонов» / add at least one range to the list";
inline constexpr std::string_view BAD_REFERENCE_TEXT =
    "Ссылка не распознана: например, Лист2!A1:C5 / the reference is not understood: for example Лист2!A1:C5";
inline constexpr std::string_view DESTINATION_IN_SOURCE_TEXT =
    "Ячейка назначения не должна попадать в исходный диапазон / the destination must lie outside the sources";
inline constexpr std::string_view NO_SOURCE_DATA_TEXT =
    "В исходных диапазонах нет данных / the source ranges hold no data";

struct SubtotalsDialog {
    grid::Range region;
    std::vector<bool> checks;  // one per column of the region
    std::uint32_t key = 0;     // offset of the key column in the region
    std::uint32_t function = 0;
    bool replace = true;
    std::size_t focus = 0;
    // The first row shown of the key column's list and of the totals' list.
    std::size_t key_first = 0;
    std::size_t totals_first = 0;
};

struct ConsolidateDialog {
    tavrinel_ui::textfield::LineEdit reference;
    std::vector<std::string> sources;
    std::optional<std::size_t> selected;
    std::uint32_t function = 0;
    std::uint32_t sheet = 0;  // the destination
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool top_labels = false;
    bool left_labels = false;
    std::size_t focus = 0;
    std::size_t first = 0;  // the first source row shown
};

// The consolidate dialog shows this many sources at a time.
inline constexpr std::size_t CONSOLIDATE_LISTED = 6;

struct App;
struct Pass;
// Draw and run the open subtotals and consolidate dialogs.
void subtotals_frame(App& app, Pass& pass);
void consolidate_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
