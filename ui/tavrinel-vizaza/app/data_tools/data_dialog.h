#pragma once
// The sort and remove-duplicates dialog's state: one record, two forms.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-ui/menu.h"
#include "tavrinel-vizaza/app/data_tools/sort.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

// A sort takes at most this many levels.
inline constexpr std::size_t MAX_SORT_LEVELS = 8;
// The key drop-down lists at most this many columns (rows).
inline constexpr std::uint32_t KEY_LIST_ENTRIES = 40;
// The duplicates form lists at most this many columns.
inline constexpr std::uint32_t DEDUP_LISTED = 10;
// A colour scan reads the first row and at most this many after it, and
// stops at COLOUR_SCAN_MOST colours: it runs every frame a colour level shows.
inline constexpr std::uint32_t COLOUR_SCAN_ROWS = 5000;
inline constexpr std::size_t COLOUR_SCAN_MOST = 8;
inline constexpr std::uint32_t DEFAULT_FILL_KEY = 0xFFFF00;
inline constexpr std::uint32_t DEFAULT_FONT_KEY = 0xFF0000;

inline constexpr std::string_view SORTED_TEXT = "Отсортировано";
inline constexpr std::string_view NO_DUPLICATES_TEXT = "Повторов не найдено";
inline constexpr std::string_view NO_COLOURED_CELLS_TEXT = "в столбце нет цветных ячеек";
inline constexpr std::string_view CHOOSE_COLUMN_TEXT = "Отметьте хотя бы один столбец / mark at least one column";

struct DataDialog {
    enum class Form : std::uint8_t { Sort, Dedup };
    Form form = Form::Sort;
    grid::Range range;
    bool header = false;
    // The sort form.
    std::vector<SortLevel> levels;
    bool case_sensitive = false;
    bool by_columns = false;
    struct OpenList {
        std::size_t level = 0;
        float x = 0, y = 0;
        tavrinel_ui::menu::MenuState menu;
    };
    std::optional<OpenList> open_list;
    // The remove-duplicates form: one flag per column of the range.
    std::vector<bool> chosen;
    std::size_t focus = 0;
};

// Removed and remaining data rows.
struct DedupCount {
    std::uint32_t removed = 0;
    std::uint32_t remaining = 0;
    bool operator==(const DedupCount&) const = default;
};

struct App;
struct Pass;
// Draws and runs the open sort or remove-duplicates dialog.
void data_dialog_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
