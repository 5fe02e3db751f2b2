// The sheet side model: everything of a worksheet besides its cell values,
// formulas and cell formats, as one record per sheet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/area.h"
#include "tavrinel-calc-xlsx/sheet/comments.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-calc-xlsx/sheet/filter.h"
#include "tavrinel-calc-xlsx/sheet/index_map.h"
#include "tavrinel-calc-xlsx/sheet/print.h"
#include "tavrinel-calc-xlsx/sheet/protect.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"
#include "tavrinel-calc-xlsx/sheet/validation.h"
#include "tavrinel-wire/wire.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::sheet_layout {

// An icon filter, kept as read and not evaluated: the icon set's name and
// the icon's index in it (none: the cells without an icon).
struct IconFilter {
    std::string icon_set;
    std::optional<std::uint32_t> icon_id;

    friend bool operator==(const IconFilter&, const IconFilter&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<IconFilter> take(tavrinel_wire::Reader& r);
};

// What a column keeps beside its condition: whether its header hides the
// filter button, and its icon filter.
struct ColumnExtra {
    bool hidden_button = false;
    std::optional<IconFilter> icon;

    friend bool operator==(const ColumnExtra&, const ColumnExtra&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<ColumnExtra> take(tavrinel_wire::Reader& r);
};

// The autofilter; its maps are keyed by the column's offset from the first
// column of `area`.
struct AutoFilter {
    Merge area;
    std::map<std::uint32_t, std::vector<std::string>> values;
    std::map<std::uint32_t, std::vector<filter::DateGroup>> dates;
    std::map<std::uint32_t, filter::ColumnCond> conditions;
    std::map<std::uint32_t, ColumnExtra> extras;

    // No column holds anything.
    bool bare() const { return values.empty() && dates.empty() && conditions.empty() && extras.empty(); }
    bool button_hidden(std::uint32_t offset) const {
        auto it = extras.find(offset);
        return it != extras.end() && it->second.hidden_button;
    }

    friend bool operator==(const AutoFilter&, const AutoFilter&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<AutoFilter> take(tavrinel_wire::Reader& r);
};

// An autoFilter element (a sheet's or a table's); none without a readable
// "ref".
std::optional<AutoFilter> read_autofilter(const tavrinel_xml::Element& e);
// The autoFilter element of `f` over `area`; `dxf` registers the
// differential formats its colour filters name.
std::string autofilter_xml(const AutoFilter& f, const Merge& area, const cond::DxfRegistrar& dxf);

// The look of one table, with its own autofilter.
struct TableLook {
    std::string style = "TableStyleMedium2";
    bool first_column = false;
    bool last_column = false;
    bool row_stripes = true;
    bool column_stripes = false;
    // Per table column: the totals-row function name and label.
    std::vector<std::pair<std::string, std::string>> totals;
    // Kept only when it filters some column; its area is the table's own,
    // whatever the part said, so it follows the table.
    std::optional<AutoFilter> filter;

    friend bool operator==(const TableLook&, const TableLook&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<TableLook> take(tavrinel_wire::Reader& r);
};

using Cell = std::pair<std::uint32_t, std::uint32_t>;  // (row, column)

// The items cut out of a sheet by a block move, until they are put back.
struct Block {
    std::vector<std::pair<Cell, comments::Comment>> comments;  // ascending by cell
    std::vector<Merge> merges;
    std::vector<validation::Hyperlink> hyperlinks;
    std::vector<validation::Validation> validations;
    std::vector<cond::CondFormat> cond_formats;
    std::vector<raw::RawCond> conds;
};

// A column width as the file states it, in characters of a 7-pixel digit
// rounded to hundredths: 8.43 is 7.71 (59 pixels), 9.140625 is 8.43.
double width_from_file(double file_width);

// Frozen panes are kept inside the grid, so a written pane names a cell.
inline constexpr std::uint32_t MAX_FROZEN_ROWS = 1'048'575;
inline constexpr std::uint32_t MAX_FROZEN_COLS = 16'383;

struct SheetLayout;

// The attributes of one row element the side model keeps, the first of each
// name, values unescaped.
struct RowAttrs {
    std::optional<std::string_view> ht, custom_height, hidden, outline_level, collapsed;
};

// The row fields of the side model, gathered one row element at a time: the
// tree reader and the streaming cell reader both feed it.
class RowsReader {
  public:
    void add(std::uint32_t row, const RowAttrs& attrs);
    void finish(SheetLayout& out);

  private:
    std::vector<std::pair<std::uint32_t, double>> custom_, plain_;
    std::set<std::uint32_t> hidden_, collapsed_;
    std::map<std::uint32_t, std::uint8_t> levels_;
};

// Rows and columns are 0-based. Maps and sets iterate in ascending order;
// lists keep the order items were read or added, which is the order they
// are written back. Copies share the drawing handles, never changed.
struct SheetLayout {
    std::optional<double> default_col_width;
    std::optional<double> default_row_height;
    std::optional<double> base_col_width;
    IndexMap<double> row_heights;  // from the file, without the custom mark
    IndexMap<double> col_widths;
    IndexMap<double> custom_row_heights;
    std::set<std::uint32_t> hidden_cols;
    std::set<std::uint32_t> hidden_rows;
    std::optional<protect::SheetProtection> sheet_protection;
    std::vector<protect::ProtectedRange> protected_ranges;
    std::map<std::uint32_t, std::uint8_t> row_levels;
    std::map<std::uint32_t, std::uint8_t> col_levels;
    std::set<std::uint32_t> collapsed_rows;
    std::set<std::uint32_t> collapsed_cols;
    bool summary_above = false;
    bool summary_left = false;
    std::vector<Merge> merges;
    std::pair<std::uint32_t, std::uint32_t> frozen{0, 0};  // (rows, columns)
    std::optional<AutoFilter> autofilter;
    std::vector<cond::CondFormat> cond_formats;
    print::PageSetup page_setup;
    bool hidden = false;
    drawing::SharedDrawing drawing;
    std::map<std::string, TableLook> table_looks;  // keyed by the lower-cased table name
    drawing::SharedDrawing pivot_part;
    drawing::SharedDrawing single_cells_part;
    raw::RawSheet raw;
    std::map<Cell, comments::Comment> comments;
    std::vector<validation::Validation> validations;
    std::vector<validation::Hyperlink> hyperlinks;
    std::set<std::uint32_t> row_breaks;
    std::set<std::uint32_t> col_breaks;
    // A chartsheet: its part (the group's name) and all it reaches, written
    // back in the sheet's place; such a sheet has no cells.
    drawing::SharedDrawing chartsheet;
    // The sheet view's grid lines ("showGridLines").
    bool show_gridlines = true;

    // Fields 1 to 20 and the page setup, from the children of the worksheet
    // root (SpreadsheetML under "x"); the package reader fills the rest.
    // Never fails: what does not read is left out element by element.
    static SheetLayout read(std::span<const tavrinel_xml::Node> children);

    double col_width(std::uint32_t col) const;
    double row_height(std::uint32_t row) const;
    // The look of a table by its name as the user gives it.
    const TableLook* table_look(std::string_view name) const;

    // What a worksheet part holds before sheetData: sheetPr, sheetViews,
    // sheetFormatPr (always) and cols, each when due.
    std::string head_xml() const;
    // The attributes of the row element of `row` after its r, each with its
    // leading space; empty when the row has none.
    std::string row_attrs(std::uint32_t row) const;
    // What follows sheetData up to the drawing: protection, protected
    // ranges, the autofilter, merges, conditional formats, validations,
    // hyperlinks, the page layout and the breaks. `dxf` registers the
    // differential formats the rules and the colour filters name.
    std::string tail_xml_with(const cond::DxfRegistrar& dxf) const;
    // The mergeCells element, or nothing without merges.
    std::string merges_xml() const;

    // Whole rows (or columns) inserted at `at` (count >= 0) or deleted from
    // it (count < 0) on the sheet named `sheet`: merges, comments, the
    // autofilter, validations and hyperlinks follow their cells.
    void restructure(bool rows, std::uint32_t at, std::int64_t count, std::string_view sheet);
    // The cells of a band were shifted: along rows within the columns lo to
    // hi, or along columns within those rows. Only items lying wholly in
    // the band move.
    void shift_band(bool rows, std::uint32_t at, std::int64_t count, std::uint32_t lo, std::uint32_t hi);
    // A block of cells moved: the items wholly inside `from` are cut out,
    // those inside the target block dropped, and the cut ones put back
    // `dr` rows and `dc` columns away.
    Block take_block(const Merge& from);
    void clear_block(const Merge& target);
    void put_block(Block block, std::int64_t dr, std::int64_t dc);
    // The last row (or column) that a comment or a merge reaches: content an
    // insertion must not push off the sheet, unlike row and column
    // attributes, which pile up on the last index.
    std::optional<std::uint32_t> last_content(bool rows) const;

    // Drawing handles compare by what they hold.
    friend bool operator==(const SheetLayout& a, const SheetLayout& b);
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<SheetLayout> take(tavrinel_wire::Reader& r);
};

}  // namespace tavrinel_calc_xlsx::sheet_layout
