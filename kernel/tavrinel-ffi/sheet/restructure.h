#pragma once
// Whole rows and columns inserted or deleted, and blocks of cells shifted,
// with the per-cell maps and the side model carried along.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet {

inline constexpr char BAND_RANGE_TEXT[] = "место или число вне листа / position or count out of range";
inline constexpr char BLOCK_RANGE_TEXT[] = "блок вне листа / block out of range";
inline constexpr char MERGE_PART_TEXT[] = "Нельзя изменить часть объединённой ячейки";

// Rows (or columns) within `cross` on one sheet: `count` > 0 inserts before
// `at`, < 0 deletes from it. The lanes across the band.
using Cross = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// Where an entry at `p` on the moved axis goes; none when it is deleted or
// pushed off the sheet (the engine drops such cells too).
std::optional<std::uint32_t> band_point(std::uint32_t p, std::uint32_t at, std::int64_t count, std::uint32_t limit);

// Fills every empty name with the first `stem` + n, n from its position
// (1-based) up, that no other name equals folded.
void name_new_columns(std::vector<std::string>& names, const std::string& stem);

// The map with the entries of `sheet` moved by the band rule.
FormatMap band_moved(const FormatMap& map, std::uint64_t sheet, bool columns, std::uint32_t at, std::int64_t count,
                     Cross cross);
StyleMap band_moved(const StyleMap& map, std::uint64_t sheet, bool columns, std::uint32_t at, std::int64_t count,
                    Cross cross);

// A band edit of an entered handle: guard, checks, then one transaction
// over the workbook, both maps and the side model, and a recalculation.
int restructure(TavrinelBook& book, std::uint32_t sheet, bool columns, std::uint32_t at, std::int64_t count);

// One row inserted before each listed row (ascending, a row listed n times
// getting n), in one transaction and one recalculation: the same as single
// insertions from the last listed row up.
int insert_rows_before(TavrinelBook& book, std::uint32_t sheet, std::span<const std::uint32_t> before);

}  // namespace tavrinel_ffi::sheet
