#pragma once
// Rows, columns and blocks of the active sheet: the state of the insert and
// delete cells dialog, the outline's cached levels, and the texts both say.
#include <cstdint>
#include <memory>
#include <string_view>

#include "tavrinel-vizaza/bridge/side_model.h"

namespace tavrinel_vizaza::app {

// At most this many lines hidden, inserted or deleted at once: each is a
// kernel line edit that reflows every later line of the sheet.
inline constexpr std::uint32_t MAX_LINES = 10'000;
// The outline cache covers the used lines plus two, at most this many per
// axis: drawing reads it every frame.
inline constexpr std::uint32_t OUTLINE_CACHE_LINES = 200'000;

inline constexpr std::string_view TOO_MANY_LINES_TEXT =
    "Слишком много строк или столбцов для одной операции (до 10 000) / too many rows or columns for one operation "
    "(at most 10,000)";
inline constexpr std::string_view INSERT_ROWS_LIMIT_TEXT =
    "Выделите строки, перед которыми вставить новые (до 10 000) / select the rows to insert before (at most 10,000)";
inline constexpr std::string_view INSERT_COLS_LIMIT_TEXT =
    "Выделите столбцы, перед которыми вставить новые (до 10 000) / select the columns to insert before (at most "
    "10,000)";
inline constexpr std::string_view MERGE_ONE_CELL_TEXT =
    "Выделите несколько ячеек, чтобы объединить их / select several cells to merge them";
inline constexpr std::string_view NO_MERGES_TEXT =
    "В выделении нет объединённых ячеек / no merged cells in the selection";
inline constexpr std::string_view MERGED_NOTICE = "Объединено; значений удалено: ";
inline constexpr std::string_view MERGED_NOTICE_END = " — вернуть можно отменой";
inline constexpr std::string_view NO_ROOM_EDGE_TEXT =
    "Ячейки не помещаются: данные дошли бы до края листа / the cells do not fit: data would reach the sheet's edge";
inline constexpr std::string_view NO_GROUP_TEXT =
    "Здесь нет группы: выделите строки или столбцы и нажмите «Группировать» / no group here: select rows or columns "
    "and press Group";

// The insert (or delete) cells dialog: option 0 shifts right (left), 1 down
// (up), 2 whole rows, 3 whole columns.
struct CellsChoice {
    bool insert = true;
    std::uint8_t option = 0;
    std::size_t focus = 0;
};
inline constexpr std::string_view CELLS_INSERT_OPTIONS[4] = {"Ячейки, со сдвигом вправо", "Ячейки, со сдвигом вниз",
                                                             "Строку", "Столбец"};
inline constexpr std::string_view CELLS_DELETE_OPTIONS[4] = {"Ячейки, со сдвигом влево", "Ячейки, со сдвигом вверх",
                                                             "Строку", "Столбец"};

// The levels and collapsed flags the outline's drawing reads, built for one
// sheet at one edit revision and book generation.
struct OutlineCache {
    std::uint32_t sheet = ~std::uint32_t{0};
    std::uint64_t revision = 0;
    std::uint64_t generation = 0;
    std::shared_ptr<const book::OutlineLevels> rows;
    std::shared_ptr<const book::OutlineLevels> cols;
};

struct App;
struct Pass;
// Draws and runs the open insert or delete cells dialog.
void cells_dialog_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
