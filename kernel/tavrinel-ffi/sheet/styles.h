#pragma once
// Cell styles, number-format codes, column widths, row heights and frozen
// panes: the C record of a cell's look and its conversion.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet::styles {

inline constexpr std::uint32_t MAX_FONT_SIZE = 40'900;
inline constexpr std::uint8_t MAX_INDENT = 250;
inline constexpr double MAX_WIDTH = 255;
inline constexpr double MAX_HEIGHT = 409;
inline constexpr double DEFAULT_WIDTH = 8.43;
inline constexpr double DEFAULT_HEIGHT = 15;

// Allowed-action bits of a protected sheet for these edits.
inline constexpr std::uint32_t FORMAT_CELLS = 0x4;
inline constexpr std::uint32_t FORMAT_COLUMNS = 0x8;
inline constexpr std::uint32_t FORMAT_ROWS = 0x10;

// What a record reads as for a stored style (the protection flags left out).
TavrinelCellStyle to_record(const CellStyle& style);
// The record as a style without the protection flags, or nothing with the
// refusal recorded.
std::optional<CellStyle> from_record(const TavrinelCellStyle& record);
// The records of a call as styles, or nothing with the first refusal recorded.
std::optional<std::vector<CellStyle>> from_records(const TavrinelCellStyle* records, std::uint64_t count);

// "General" in any letter case.
bool general(std::string_view code);
// One cell's style and code stored, checks done: the cell's protection
// flags stay; the default style and an empty or general code remove the entry.
void store_style(TavrinelBook& book, const CellKey& key, const CellStyle& look);
void store_format(TavrinelBook& book, const CellKey& key, std::string_view code);

// The width a column shows and the height a row shows, as the readers give them.
double col_width(const SheetLayout* layout, std::uint32_t col);
// The width of a column not given one of its own.
double other_col_width(const SheetLayout* layout);
double row_height(const SheetLayout* layout, std::uint32_t row);

}  // namespace tavrinel_ffi::sheet::styles
