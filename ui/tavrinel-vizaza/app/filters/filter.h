#pragma once
// The window's form of a sheet's autofilter, read from the workbook, and the
// words the drop-down and the custom dialog show for a column's condition.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/bridge/side_model.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

inline constexpr std::string_view SELECT_TABLE_TEXT = "Выделите таблицу с заголовками / select a table with headings";
inline constexpr std::string_view FILTER_NEEDS_DATA_TEXT =
    "Для фильтра нужны заголовки и хотя бы одна строка данных / a filter needs headings and at least one data row";
inline constexpr std::string_view NO_FILTER_TEXT = "На листе нет фильтра / the sheet has no filter";
inline constexpr std::string_view FILTER_NOT_ON_TEXT = "Не удалось включить фильтр / the filter did not turn on";
inline constexpr std::string_view CELL_OUTSIDE_FILTER_TEXT =
    "Ячейка вне данных фильтра / the cell is outside the filter's data";
inline constexpr std::string_view NO_NUMBERS_TEXT = "В столбце нет чисел / the column holds no numbers";

// The range's first row is the header. `hidden_texts` holds, per column
// filtered by a value list, the displayed texts it does not show (compared
// byte for byte); `none_selected` the columns showing nothing at all.
struct AutoFilter {
    grid::Range range;
    std::map<std::uint32_t, std::set<std::string>> hidden_texts;
    std::set<std::uint32_t> none_selected;
    std::map<std::uint32_t, book::FilterCond> conds;
    // The columns whose header shows no button.
    std::set<std::uint32_t> hidden_buttons;
    bool operator==(const AutoFilter&) const = default;

    bool filtered(std::uint32_t col) const {
        return hidden_texts.contains(col) || none_selected.contains(col) || conds.contains(col);
    }
    bool any_filtered() const { return !hidden_texts.empty() || !none_selected.empty() || !conds.empty(); }
};

// A column's distinct displayed text and how many data rows show it.
struct FilterValue {
    std::string text;
    std::size_t count = 0;
    bool operator==(const FilterValue&) const = default;
};
using FilterValues = std::vector<FilterValue>;

struct FilterDate {
    std::uint32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    bool operator==(const FilterDate&) const = default;
};
// Displayed texts that stand for dates; the upper row decides a text's date.
using FilterDates = std::map<std::string, FilterDate>;

// No colour: no fill, or the automatic text colour.
struct FilterColor {
    std::optional<std::uint32_t> rgb;
    std::size_t count = 0;
    bool operator==(const FilterColor&) const = default;
};

struct TreeRow;
using FilterColors = std::vector<FilterColor>;

// One column's lists as last computed, and what they were computed for.
// Handed-out lists are shared, so a refresh never pulls one from a holder.
struct ValuesCache {
    std::shared_ptr<const FilterValues> values;
    std::shared_ptr<const FilterDates> dates;
    std::uint64_t revision = 0;
    std::uint64_t book_generation = 0;
    grid::Range range;
    std::uint32_t sheet = 0;
    std::uint32_t column = 0;
    // The colour lists read on first use; which rows count hangs on the
    // filter too, so they are kept for the filter they were read under.
    struct Colors {
        AutoFilter filter;
        std::shared_ptr<const FilterColors> fill;
        std::shared_ptr<const FilterColors> font;
    };
    std::optional<Colors> colors;
    // The drop-down's rows for one search and expansion: its height and its
    // list read the same rows in a frame, and the next frames reuse them.
    struct Tree {
        std::string search;
        std::set<std::uint32_t> expanded;
        std::shared_ptr<const std::vector<TreeRow>> rows;
    };
    std::optional<Tree> tree;
    // How often the colours and the rows were worked out for these values.
    std::uint64_t color_reads = 0;
    std::uint64_t tree_builds = 0;
};

// What a filter command does on a sheet without a filter.
enum class WithoutFilter : std::uint8_t {
    RAW_ALONE,  // runs its raw operation with no step
    REFUSE,     // fails with NO_FILTER_TEXT
    GO_ON,      // records the region a new filter takes
};

// The window's pop-up kind of the autofilter drop-down.
inline constexpr std::uint8_t FILTER_POPUP = 8;

namespace filter {

// The drop-down of the column whose panel is open: what was typed into its
// search, the first tree row shown, the expanded date nodes, and the page
// (0 main, 1 filter by colour, 2 sort by colour, 3 date filters).
struct MenuState {
    std::string search;
    std::size_t scroll = 0;
    std::set<std::uint32_t> expanded;
    std::uint32_t column = 0;
    bool seeded = false;
    std::uint8_t page = 0;
    bool operator==(const MenuState&) const = default;
};

// Only reads the book, so the undo worker runs it on a detached copy; a
// refused query gives no filter or leaves that column unfiltered.
std::optional<AutoFilter> load_book_filter(const book::Book& book, std::uint32_t sheet);

// Whether a packed YYYYMMDD group (month or day 0: the whole year or month)
// holds the date.
bool in_date_group(std::uint32_t group, std::int32_t year, std::int32_t month, std::int32_t day);

std::string describe_cond(const book::FilterCond& cond);
// "#RRGGBB" for an explicit colour, else "Авто" for fonts, "Без заливки" for fills.
std::string color_label(std::optional<std::uint32_t> rgb, bool word);

}  // namespace filter
}  // namespace tavrinel_vizaza::app
