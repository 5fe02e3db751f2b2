#pragma once
// Conditional formats over the handle: the looks a sheet's rules give its
// cells, and the rule records that cross the C interface.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/bar_span.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::sheet_cond {

using tavrinel_calc_xlsx::cond::CondFormat;
using tavrinel_calc_xlsx::sheet_layout::Merge;

struct Bar {
    double length = 0;  // share of the cell's inner width, 0.1 to 0.9
    std::uint32_t color = 0;
    // The bar as the grid draws it, which printed pages show.
    tavrinel_calc_xlsx::bar_span::Span span;
    friend bool operator==(const Bar&, const Bar&) = default;
};

// What the rules give one cell; colours 0xRRGGBB.
struct CondLook {
    std::optional<Bar> bar;
    std::optional<std::uint32_t> fill;
    std::optional<std::uint32_t> font_color;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const CondLook&, const CondLook&) = default;
};

struct Cell {
    std::uint32_t row = 0, col = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};
struct CellHash {
    std::size_t operator()(const Cell& c) const {
        return std::hash<std::uint64_t>()((std::uint64_t(c.row) << 32) | c.col);
    }
};
using Looks = std::unordered_map<Cell, CondLook, CellHash>;

// A formula rule's part of an area is visited cell by cell up to this many
// cells; past it only stored cells are.
inline constexpr std::uint64_t MAX_FORMULA_CELLS = 200'000;

// The looks of the cells of `area` (inclusive) that some rule of the sheet
// matches; the sheet must be inside the workbook. Changes nothing.
Looks cond_looks(const TavrinelBook& book, std::uint32_t sheet, const sheet::Rect& area);

// Whether a formula or date-period rule holds at the cell, evaluated as the
// workbook stands (no recalculation).
bool formula_hit(const tavrinel_calc::book::Workbook& workbook, std::uint32_t sheet, const CondFormat& rule,
                 std::uint32_t row, std::uint32_t col);

// The numbers stored in the ranges, a cell in two ranges twice, unsorted.
std::vector<double> numbers(const TavrinelBook& book, std::uint32_t sheet, std::span<const Merge> ranges);

// The record of a rule and back; `from_record` records the refusal's message.
TavrinelCondRule to_record(const TavrinelBook& book, const CondFormat& rule);
std::optional<CondFormat> from_record(const TavrinelBook& book, const TavrinelCondRule& record);

// The sheet's rules replaced by the records in one step. A data bar's record
// that names the file's extension of a bar keeps it, edited in place where
// the record differs from the bar it replaces; the extension's rules no record
// names go. False, the rules untouched, when a record is refused.
bool replace_rules(const TavrinelBook& book, tavrinel_calc_xlsx::sheet_layout::SheetLayout& layout,
                   std::span<const TavrinelCondRule> records);

// Icon-set thresholds as text, "type value" pieces joined with ";", and
// back; nothing for a piece whose type is missing, unreadable or above 4.
std::string threshold_text(std::span<const tavrinel_calc_xlsx::cond::Point> points);
std::optional<std::vector<tavrinel_calc_xlsx::cond::Point>> read_thresholds(std::string_view text);

}  // namespace tavrinel_ffi::sheet_cond
