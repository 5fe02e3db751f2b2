// Which rows of a sheet its autofilter lets through: value lists, date
// groups and the column conditions, over the workbook's current values and
// a caller's view of how each cell looks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/filter.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc_xlsx::filter {

// How a cell looks to its user: the text its number format shows and its
// fill and font colours (0xRRGGBB).
struct CellLook {
    std::string text;
    std::optional<std::uint32_t> fill;
    std::optional<std::uint32_t> font;
};
using CellView = std::function<CellLook(std::uint32_t row, std::uint32_t col)>;

// One evaluation of a filter over many rows: the numbers of a top or
// average column are gathered and ranked once, and today is read once, so
// testing every row of a sheet stays linear in its rows.
class RowFilter {
  public:
    RowFilter(const tavrinel_calc::book::Workbook& workbook, std::size_t sheet, const sheet_layout::AutoFilter& filter);
    // What a value list answered for each shown text, kept over the rows of
    // one pass so each distinct text is lower-cased and looked up once.
    struct Memo {
        // Texts past this many bytes are worked out each time.
        static constexpr std::size_t MAX_BYTES = std::size_t{16} << 20;
        std::vector<std::unordered_map<std::string, bool>> lists;
        std::size_t bytes = 0;
    };
    // Rows outside the data rows (the header row, rows past the last) pass.
    bool visible(std::uint32_t row, const CellView& view) const;
    // The same answer, with `memo` kept by the caller over many rows.
    bool visible(std::uint32_t row, const CellView& view, Memo& memo) const;
    // False once the clock has moved past the day this filter took as today:
    // its date periods then need a new filter.
    bool current() const;

  private:
    struct Column {
        std::uint32_t offset = 0;
        std::optional<std::uint32_t> col;        // none past the grid
        std::unordered_set<std::string> values;  // lower-cased
        bool has_values = false;
        const std::vector<DateGroup>* dates = nullptr;
    };
    struct Condition {
        std::uint32_t offset = 0;
        std::optional<std::uint32_t> col;
        const ColumnCond* cond = nullptr;
        std::optional<ColumnThreshold> threshold;  // top and averages
    };
    tavrinel_calc::value::Value value_at(const std::optional<std::uint32_t>& col, std::uint32_t row) const;
    bool column_passes(const Condition& c, std::uint32_t row, const CellView& view) const;
    bool listed(std::size_t list, const std::string& text, Memo* memo) const;
    bool visible_with(std::uint32_t row, const CellView& view, Memo* memo) const;

    const tavrinel_calc::book::Workbook& workbook_;
    std::size_t sheet_;
    bool sheet_exists_;
    tavrinel_calc::date::DateSystem system_;
    sheet_layout::Merge area_;
    std::vector<Column> lists_;
    std::vector<Condition> conditions_;
    std::optional<tavrinel_calc::date::Ymd> today_;
    // For filters with date periods: the serial of `today_`, and seconds of
    // the clock known to lie in that local day.
    std::int64_t serial_ = 0;
    std::optional<std::pair<std::int64_t, std::int64_t>> day_;
};

// The own filters of a sheet's tables that have one, each over its table's
// rows less the totals rows. A row such a filter hides is a filtered row, as
// one the sheet's autofilter hides, not one hidden by hand.
std::vector<sheet_layout::AutoFilter> table_filters(const tavrinel_calc::book::Workbook& workbook, std::size_t sheet,
                                                    const sheet_layout::SheetLayout& layout);
// The sheet's autofilter, then its tables' filters.
std::vector<sheet_layout::AutoFilter> sheet_filters(const tavrinel_calc::book::Workbook& workbook, std::size_t sheet,
                                                    const sheet_layout::SheetLayout& layout);

// Whether `row` passes the filter; one evaluation for one row.
bool row_visible(const tavrinel_calc::book::Workbook& workbook, std::size_t sheet,
                 const sheet_layout::AutoFilter& filter, std::uint32_t row, const CellView& view);

}  // namespace tavrinel_calc_xlsx::filter
